/*
 * Runs calculator functions on a small stack machine. The constructor lets the parser fill the
 * flat instruction list m_funct from the decoded stream; Eval pushes the inputs, has Execute run
 * the list and takes the outputs off the top. Stack entries are instructions too: a number is an
 * e_push with its value, a boolean an e_true or e_false. Procedures lie inline in the list, and
 * conditionals pass over them by index. Each evaluation has its own stack and only reads m_funct.
 */
#include "PDF/Function/PostScript.h"

#include <cmath>
#include <memory>
#include <utility>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "PDF/Function/PostScriptFunctionParser.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Funct {

namespace {

using Ins = PostScriptInstruction;

// The operators sin, cos and atan work in degrees, the C++ library in radians.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// A number is not true, whatever its value; only an e_true entry is.
bool IsTrue(const Ins& e) {
    return e.instruct_id == Ins::e_true;
}

// Changes the kind of the entry in place and leaves its value field as it was.
void SetBool(Ins& e, bool value) {
    e.instruct_id = value ? Ins::e_true : Ins::e_false;
}

int32_t ToInt(double v) {
    return SDF::ToInt32(v);
}

} // namespace

PostScript::PostScript(SDF::Obj* obj) : FunctionImpl(obj) {
    // Range is required because it alone gives the output count here, and Eval clips with its
    // pairs without asking whether they exist.
    PLX_VERIFY(m_clip_to_range, "PostScript function is missing the range");
    m_funct.reserve(128);
    std::unique_ptr<Filters::Filter> text = obj->GetDecodedStream();
    PostScriptFunctionParser parser(obj->GetDocBase(), text.get(), m_funct);
    parser.ParseExpression();
}

// Tells whether and, or and xor work on bits or on truth values: both top entries must be numbers
// without a fraction. 3.0 qualifies, 3.5 and true do not. It raises with fewer than two entries,
// which is the only operand check those operators have.
bool PostScript::IsInt2Opr(const Stack& exec_stack) {
    const uint32_t sz = exec_stack.size();
    PLX_VERIFY_AS(sz >= 2, "sz>=2", "%s", "");
    const Ins& a = exec_stack[sz - 1];
    const Ins& b = exec_stack[sz - 2];
    return a.instruct_id == Ins::e_push && b.instruct_id == Ins::e_push &&
           a.value == ToInt(a.value) && b.value == ToInt(b.value);
}

void PostScript::Eval(const double* in, double* out) const {
    Stack exec_stack;
    exec_stack.Reserve(static_cast<uint32_t>(m_input_sz));
    // Pushed in order, so the last input ends up on top. The inputs are not clipped to Domain.
    for (int32_t i = 0; i < m_input_sz; ++i) exec_stack.push({Ins::e_push, in[i]});
    Execute(0, static_cast<int32_t>(m_funct.size()), exec_stack);
    PLX_VERIFY_AS(exec_stack.size() >= static_cast<uint32_t>(m_output_sz),
                  "exec_stack.size()>=m_output_sz", "%s", "");
    // The top of the stack is the last output, so the array is filled backwards. With 2 outputs
    // and a stack of 7 8 9, out[1] is 9 and out[0] is 8; the 7 is ignored.
    for (int32_t j = m_output_sz - 1; j >= 0; --j) {
        out[j] = Clip(exec_stack.top().value, m_range[2 * j], m_range[2 * j + 1]);
        exec_stack.pop();
    }
}

// The operand checks; the condition texts name the stack as the messages always have.
#define PLX_NEED1() PLX_VERIFY_AS(!exec_stack.empty(), "!exec_stack.empty()", "%s", "")
#define PLX_NEED2() PLX_VERIFY_AS(exec_stack.size() >= 2, "exec_stack.size()>=2", "%s", "")

// Runs the instructions from first up to, but not including, end. Binary operators take the top
// entry as their right operand and overwrite the one below with the result, so "10 4 sub" leaves
// 6. Too few operands raise, except for pop.
void PostScript::Execute(int32_t first, int32_t end, Stack& exec_stack) const {
    // A true ifelse runs its first procedure as a nested run up to the second procedure's
    // record, then resumes after the second procedure. The nested runs are kept here
    // instead of on the call stack; the parser bounds their depth.
    struct Branch {
        int32_t end;
        int32_t resume;
    };
    Branch branches[PostScriptFunctionParser::kMaxNesting + 1];
    int32_t depth = 0;

    const Ins* prog = m_funct.data();
    int32_t i = first;
    // Finished runs are closed in a loop rather than once, because the place where an inner run
    // resumes can itself be the end of the run around it.
    for (;;) {
        while (depth > 0 && i >= branches[depth - 1].end) i = branches[--depth].resume;
        if (i >= end) break;
        // The index moves on before the instruction runs, so a jump only has to assign i.
        const Ins& ins = prog[i++];
        switch (ins.instruct_id) {
        // Neither changes the stack: e_expression is a record that control may pass through, and
        // cvr has nothing to do since numbers are held as doubles.
        case Ins::e_expression:
        case Ins::e_cvr:
            break;
        // The instruction itself becomes the stack entry, keeping its kind and value.
        case Ins::e_push:
        case Ins::e_true:
        case Ins::e_false:
            exec_stack.push(ins);
            break;
        case Ins::e_abs: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            if (v < 0) v = -v;
            break;
        }
        case Ins::e_neg:
            PLX_NEED1();
            exec_stack.top().value = -exec_stack.top().value;
            break;
        case Ins::e_ceiling:
            PLX_NEED1();
            exec_stack.top().value = std::ceil(exec_stack.top().value);
            break;
        case Ins::e_floor:
            PLX_NEED1();
            exec_stack.top().value = std::floor(exec_stack.top().value);
            break;
        case Ins::e_round: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
            v = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
            break;
        }
        case Ins::e_truncate: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            v = v >= 0 ? std::floor(v) : std::ceil(v);
            break;
        }
        case Ins::e_cvi:
            PLX_NEED1();
            exec_stack.top().value = ToInt(exec_stack.top().value);
            break;
        case Ins::e_sin:
            PLX_NEED1();
            exec_stack.top().value = std::sin(exec_stack.top().value * kDegToRad);
            break;
        case Ins::e_cos:
            PLX_NEED1();
            exec_stack.top().value = std::cos(exec_stack.top().value * kDegToRad);
            break;
        case Ins::e_ln: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            // Zero and negative operands stay as they are, so no infinity or NaN arises from them;
            // log does the same, and sqrt does so for negative ones.
            if (v > 0) v = std::log(v);
            break;
        }
        case Ins::e_log: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            if (v > 0) v = std::log10(v);
            break;
        }
        case Ins::e_sqrt: {
            PLX_NEED1();
            double& v = exec_stack.top().value;
            if (v >= 0) v = std::sqrt(v);
            break;
        }
        case Ins::e_not: {
            PLX_NEED1();
            Ins& e = exec_stack.top();
            // A number is cut to an integer and its bits are inverted, so 5 gives -6; a boolean is
            // flipped.
            if (e.instruct_id == Ins::e_push)
                e.value = ~ToInt(e.value);
            else
                SetBool(e, !IsTrue(e));
            break;
        }
        case Ins::e_add:
        case Ins::e_sub:
        case Ins::e_mul:
        case Ins::e_div:
        case Ins::e_exp:
        case Ins::e_atan: {
            PLX_NEED2();
            // The right operand is copied before the pop, and the reference to the left one is
            // taken only afterwards, when that entry is on top.
            const double top = exec_stack.top().value;
            exec_stack.pop();
            double& second = exec_stack.top().value;
            switch (ins.instruct_id) {
            case Ins::e_add:
                second += top;
                break;
            case Ins::e_sub:
                second -= top;
                break;
            case Ins::e_mul:
                second *= top;
                break;
            case Ins::e_div:
                // A zero divisor leaves the dividend as the result.
                if (top != 0) second /= top;
                break;
            case Ins::e_exp:
                second = std::pow(second, top);
                break;
            default: { // atan: second is the numerator
                double angle = std::atan2(second, top) * kRadToDeg;
                // atan2 answers -180 to 180 degrees, and negative angles move up a full turn: -1
                // over 0 gives -90, then 270. A tiny negative angle can round to exactly 360 in
                // that sum, which the next line turns into 0.
                if (angle < 0) angle += 360.0;
                second = angle < 360.0 ? angle : 0.0;
                break;
            }
            }
            break;
        }
        case Ins::e_idiv:
        case Ins::e_mod: {
            PLX_NEED2();
            const int64_t divisor = ToInt(exec_stack.top().value);
            exec_stack.pop();
            double& second = exec_stack.top().value;
            // The divisor is already popped, so the dividend stays as the result, as with div.
            if (divisor == 0) break;
            // In 64 bits, so that the lowest integer divided by -1 stays defined.
            const int64_t dividend = ToInt(second);
            // Both operators round towards zero, so -7 and 3 give -2 for idiv and -1 for mod.
            const int64_t result =
                ins.instruct_id == Ins::e_idiv ? dividend / divisor : dividend % divisor;
            // Wraps to 32 bits: -2147483648 divided by -1 is 2147483648, which comes back as
            // -2147483648.
            second = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(result)));
            break;
        }
        case Ins::e_bitshift: {
            PLX_NEED2();
            const int32_t shift = ToInt(exec_stack.top().value);
            exec_stack.pop();
            double& second = exec_stack.top().value;
            // Shifting is done unsigned, so a right shift fills with zeros: -8 shifted by -1 gives
            // 2147483644. Distances of 32 or more, which C++ leaves undefined for this type, give
            // 0.
            const uint32_t bits = static_cast<uint32_t>(ToInt(second));
            uint32_t shifted = bits;
            if (shift > 0)
                shifted = shift < 32 ? bits << shift : 0;
            else if (shift < 0)
                shifted = shift > -32 ? bits >> -shift : 0;
            second = static_cast<int32_t>(shifted);
            break;
        }
        case Ins::e_eq:
        case Ins::e_ne: {
            PLX_NEED2();
            const Ins top = exec_stack.top();
            exec_stack.pop();
            Ins& second = exec_stack.top();
            // The kind of the top entry decides: for a number the values are compared, otherwise
            // the truth of both entries.
            const bool equal = top.instruct_id == Ins::e_push ? second.value == top.value
                                                              : IsTrue(second) == IsTrue(top);
            SetBool(second, ins.instruct_id == Ins::e_eq ? equal : !equal);
            break;
        }
        case Ins::e_ge:
        case Ins::e_gt:
        case Ins::e_le:
        case Ins::e_lt: {
            PLX_NEED2();
            const double top = exec_stack.top().value;
            exec_stack.pop();
            Ins& second = exec_stack.top();
            // Copied out because the entry turns into the boolean result. "3 5 lt" compares 3 < 5
            // and leaves true.
            const double v = second.value;
            bool result = false;
            switch (ins.instruct_id) {
            case Ins::e_ge:
                result = v >= top;
                break;
            case Ins::e_gt:
                result = v > top;
                break;
            case Ins::e_le:
                result = v <= top;
                break;
            default:
                result = v < top;
                break;
            }
            SetBool(second, result);
            break;
        }
        case Ins::e_and:
        case Ins::e_or:
        case Ins::e_xor: {
            // Has to be asked before the pop, while both operands are still on the stack.
            const bool ints = IsInt2Opr(exec_stack);
            const Ins top = exec_stack.top();
            exec_stack.pop();
            Ins& second = exec_stack.top();
            if (ints) {
                // Bitwise on 32 bits: 12 and 10 give 8 for and, 14 for or, 6 for xor.
                const uint32_t a = static_cast<uint32_t>(ToInt(second.value));
                const uint32_t b = static_cast<uint32_t>(ToInt(top.value));
                const uint32_t r = ins.instruct_id == Ins::e_and  ? (a & b)
                                   : ins.instruct_id == Ins::e_or ? (a | b)
                                                                  : (a ^ b);
                second.value = static_cast<int32_t>(r);
            } else {
                const bool a = IsTrue(second), b = IsTrue(top);
                SetBool(second, ins.instruct_id == Ins::e_and  ? (a && b)
                                : ins.instruct_id == Ins::e_or ? (a || b)
                                                               : (a != b));
            }
            break;
        }
        case Ins::e_dup:
            PLX_NEED1();
            exec_stack.push(exec_stack.top());
            break;
        case Ins::e_exch: {
            const uint32_t stack_sz = exec_stack.size();
            PLX_VERIFY_AS(stack_sz >= 2, "stack_sz>=2", "%s", "");
            std::swap(exec_stack[stack_sz - 1], exec_stack[stack_sz - 2]);
            break;
        }
        case Ins::e_pop:
            // Unlike the other operators, pop accepts an empty stack and does nothing.
            if (!exec_stack.empty()) exec_stack.pop();
            break;
        case Ins::e_copy: {
            PLX_NEED1();
            const int32_t i1 = ToInt(exec_stack.top().value);
            exec_stack.pop();
            const int64_t stack_sz = exec_stack.size();
            // The count is already off the stack here. It may not exceed the entries left, and the
            // stack may hold at most 100 entries after copying.
            PLX_VERIFY_AS(i1 <= stack_sz && i1 + stack_sz < 101, "i1<=stack_sz && i1+stack_sz<101",
                          "%s", "");
            if (i1 <= 0) break;
            exec_stack.Reserve(static_cast<uint32_t>(stack_sz + i1));
            // Fixed before the first push, so the source does not shift as the stack grows: 1 2 3
            // with a count of 2 starts at 1 and becomes 1 2 3 2 3.
            const uint32_t from = static_cast<uint32_t>(stack_sz - i1);
            for (uint32_t k = 0; k < static_cast<uint32_t>(i1); ++k)
                exec_stack.push(exec_stack[from + k]);
            break;
        }
        case Ins::e_index: {
            PLX_NEED1();
            const int32_t i1 = ToInt(exec_stack.top().value);
            exec_stack.pop();
            const int64_t stack_sz = exec_stack.size();
            PLX_VERIFY_AS(i1 >= 0 && i1 < stack_sz, "i1<stack_sz", "%s", "");
            // Counts down from the top, with 0 as the top entry itself: in 7 8 9, index 2 reads
            // position 3 - 1 - 2 = 0 and pushes 7.
            exec_stack.push(exec_stack[static_cast<uint32_t>(stack_sz - 1 - i1)]);
            break;
        }
        case Ins::e_roll: {
            PLX_NEED2();
            const int32_t j = ToInt(exec_stack.top().value);
            exec_stack.pop();
            const int32_t i1 = ToInt(exec_stack.top().value);
            exec_stack.pop();
            const int64_t stack_sz = exec_stack.size();
            PLX_VERIFY_AS(i1 >= 0 && i1 <= stack_sz, "i1>=0 && i1<=stack_sz", "%s", "");
            // Nothing to rotate, and the remainder below would divide by zero.
            if (i1 == 0) break;
            // Brings any j into 0 to i1 - 1, since the C++ remainder keeps the sign of j: for i1 =
            // 3, j = -1 gives -1 + 3 = 2, and j = 4 gives 1.
            const int32_t r = ((j % i1) + i1) % i1;
            // Rotate the top i1 entries by r towards the top: three reversals, no buffer.
            Ins* base = &exec_stack[static_cast<uint32_t>(stack_sz - i1)];
            const auto reverse = [](Ins* a, Ins* b) {
                for (; a < b; ++a, --b) std::swap(*a, *b);
            };
            if (r != 0) {
                // For a b c and r = 1 the steps give c b a, then c b a again (one entry reversed),
                // then c a b: the top entry went to the bottom of the group.
                reverse(base, base + i1 - 1);
                reverse(base, base + r - 1);
                reverse(base + r, base + i1 - 1);
            }
            break;
        }
        case Ins::e_if: {
            PLX_NEED1();
            // Any entry but false runs the procedure, a number included, whereas ifelse takes its
            // first procedure for true alone.
            const bool run = exec_stack.top().instruct_id != Ins::e_false;
            exec_stack.pop();
            // The procedure follows directly, so running it means simply going on; otherwise
            // control continues at the index kept in the instruction.
            if (!run) i = static_cast<int32_t>(ins.value);
            break;
        }
        case Ins::e_ifelse: {
            PLX_NEED1();
            const bool first_branch = IsTrue(exec_stack.top());
            exec_stack.pop();
            const int32_t second = static_cast<int32_t>(ins.value);
            // Both ways out of ifelse rely on this record: its position separates the two
            // procedures, and its value leads past the second.
            PLX_VERIFY_AS(prog[second].instruct_id == Ins::e_expression,
                          "m_funct[i].instruct_id==e_expression", "%s", "");
            if (first_branch) {
                // The parser refuses deeper nesting of procedures than the array holds.
                PLX_VERIFY_AS(depth <= static_cast<int32_t>(PostScriptFunctionParser::kMaxNesting),
                              "depth<=kMaxNesting", "%s", "");
                // With second = 8 and a value of 11 there, the first procedure runs until i
                // reaches 9 and control resumes at 12. A condition that is not true starts at 9
                // instead and runs on into 12 without a branch entry.
                branches[depth++] = {second + 1, static_cast<int32_t>(prog[second].value) + 1};
            } else {
                i = second + 1;
            }
            break;
        }
        default:
            break;
        }
    }
}

#undef PLX_NEED1
#undef PLX_NEED2

} // namespace plx::PDF::Funct
