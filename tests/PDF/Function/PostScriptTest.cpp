/*
 * Checks the calculator function from program text to result. Building a function compiles its
 * program into a flat list of instructions in which procedures are reached by jumps, and
 * evaluation runs that list over a stack that starts with the input. The outputs are then taken
 * from the top of the stack and clipped to Range. The tests follow that path: the compiled list,
 * operator results, stack growth, and the errors of both stages, where compile errors come from
 * building and stack errors from evaluating.
 */
#include "PDF/Function/PostScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PDF/Function.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::Function;
using plx::PDF::FunctionImpl;
using plx::PDF::Funct::PostScript;
using plx::PDF::Funct::PostScriptInstruction;
using plx::test::ObjectFixture;

namespace {

using Ins = PostScriptInstruction;

// A one-input calculator function over `program` with `outputs` outputs of a wide Range.
class Calculator {
public:
    // Range is required and its pairs set the number of outputs. The default pairs are wide enough
    // not to clip the results tested here; when `range` is given it is used alone and `outputs` is
    // ignored.
    explicit Calculator(const std::string& program, int outputs = 1,
                        const std::string& range = "") {
        std::string r = range;
        if (r.empty())
            for (int i = 0; i < outputs; ++i) r += " -10000000000 10000000000";
        m_num = m_fx.AddStream("/FunctionType 4 /Domain [0 1] /Range [" + r + "]", program);
    }
    // The program is compiled here and not in the constructor, so a test can create a Calculator
    // from a bad program and expect the error from this call.
    Function Build() { return Function(m_fx.Get(m_num)); }
    // Errors of building and of running both surface here, because the function is built first.
    // The output vector takes its size from the function, since Eval gets only bare pointers.
    std::vector<double> Eval(double x) {
        const Function f = Build();
        std::vector<double> out(static_cast<size_t>(f.GetOutputCardinality()));
        f.Eval(&x, out.data());
        return out;
    }

private:
    ObjectFixture m_fx;
    int m_num;
};

} // namespace

// Jump values are absolute indices into the list. In the first program the procedure at 2 becomes
// e_if with value 4, the entry just past its body. In the second, e_ifelse holds 3, the index of
// the else procedure's marker. An e_expression holds the index of the last instruction of its
// procedure, which is 4 in all three programs.
TEST(PostScriptTest, CompilesProceduresIntoForwardJumps) {
    struct Case {
        const char* program;
        std::vector<std::pair<uint8_t, double>> expected;
    } cases[] = {
        {"{ 2 { neg } if 1 }",
         {{Ins::e_expression, 4},
          {Ins::e_push, 2},
          {Ins::e_if, 4},
          {Ins::e_neg, 0},
          {Ins::e_push, 1}}},
        {"{ { neg } { abs } ifelse }",
         {{Ins::e_expression, 4},
          {Ins::e_ifelse, 3},
          {Ins::e_neg, 0},
          {Ins::e_expression, 4},
          {Ins::e_abs, 0}}},
        {"{ true false 1.5 pop }",
         {{Ins::e_expression, 4},
          {Ins::e_true, 0},
          {Ins::e_false, 0},
          {Ins::e_push, 1.5},
          {Ins::e_pop, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Calculator calc(c.program);
        const Function f = calc.Build();
        EXPECT_EQ(FunctionImpl::e_postscript, f.GetType());
        const auto& program = static_cast<const PostScript*>(f.GetImpl())->GetProgram();
        ASSERT_EQ(c.expected.size(), program.size());
        for (size_t i = 0; i < program.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.expected[i].first, program[i].instruct_id);
            // For true and false the instruction id says everything, so their value is left out of
            // the comparison.
            if (program[i].instruct_id != Ins::e_true && program[i].instruct_id != Ins::e_false) {
                EXPECT_EQ(c.expected[i].second, program[i].value);
            }
        }
    }
}

// The stack starts with the input, which is why programs that do not need it begin with pop.
// Numbers and booleans are not the same as conditions: 0 still runs the procedure of if, while
// false skips it, yet for ifelse 0 selects the second procedure.
TEST(PostScriptTest, EvaluatesOperatorsAsTheCalculatorDefinesThem) {
    struct Case {
        const char* program;
        double in;
        double expected;
    } cases[] = {
        {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", 0.7, 1},
        {"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }", 0.5, 0},
        {"{ pop 0 { 5 } if }", 0, 5}, // a number runs the procedure
        {"{ pop false { 5 } if 6 }", 0, 6},
        {"{ pop 0 { 5 } { 6 } ifelse }", 0, 6},
        {"{ pop true { true { 1 } { 2 } ifelse } { 3 } ifelse }", 0, 1},
        {"{ pop true { false { 1 } { 2 } ifelse } { 3 } ifelse }", 0, 2},
        {"{ pop false { true { 1 } { 2 } ifelse } { 3 } ifelse }", 0, 3},
        {"{ pop 1 0 div }", 0, 1},
        {"{ pop 7 0 mod }", 0, 7},
        {"{ pop 7 2 idiv }", 0, 3},
        {"{ pop -7 2 idiv }", 0, -3},
        {"{ pop -7 2 mod }", 0, -1},
        {"{ pop 7 -2 mod }", 0, 1},
        {"{ pop -2147483648 -1 idiv }", 0, -2147483648.0},
        {"{ pop 1 1 atan }", 0, 45},
        {"{ pop -1 0 atan }", 0, 270},
        {"{ pop 1 -1 atan }", 0, 135},
        {"{ pop -1 -1 atan }", 0, 225},
        {"{ pop 0 0 atan }", 0, 0},
        {"{ pop 2.5 round }", 0, 3},
        {"{ pop -2.5 round }", 0, -3},
        {"{ pop -2.7 truncate }", 0, -2},
        {"{ pop -2.7 cvi }", 0, -2},
        {"{ pop 9999999999 cvi }", 0, 2147483647.0},
        {"{ pop 1.2 ceiling -1.2 floor add }", 0, 0},
        {"{ pop 1 4 bitshift }", 0, 16},
        {"{ pop 16 -2 bitshift }", 0, 4},
        {"{ pop 1 40 bitshift }", 0, 0},
        {"{ pop -1 -28 bitshift }", 0, 15},
        {"{ pop 12 10 and 12 10 or add 12 10 xor add }", 0, 8 + 14 + 6},
        {"{ pop true false xor { 1 } { 0 } ifelse }", 0, 1},
        {"{ pop 0 not }", 0, -1},
        {"{ pop true not { 1 } { 0 } ifelse }", 0, 0},
        {"{ pop 2 3 exp }", 0, 8},
        {"{ pop 100 log 1 ln add }", 0, 2},
        {"{ pop -4 sqrt 0 ln add }", 0, -4}, // left as they were
        {"{ pop 2 2 eq 1 2 ne and { 1 } { 0 } ifelse }", 0, 1},
        {"{ pop 1 2 3 2 index add add add }", 0, 1 + 2 + 3 + 1},
        {"{ pop 1 2 2 copy add add add }", 0, 6},
        {"{ pop 1 2 exch sub }", 0, 1},
        {"{ pop pop 3 }", 0, 3}, // pop on an empty stack does nothing
        {"{ 2 mul 1 cvr add }", 0.25, 1.5},
        {"{ 1 add", 0.5, 1.5}, // no closing brace is needed
    };
    // Several rows pin down edge cases. Division or mod by zero leaves the first operand, so 1 0
    // div is 1. The one idiv whose quotient overflows 32 bits gives -2147483648, and cvi stops at
    // 2147483647. Halves round away from zero, atan answers in degrees from 0 up to 360, and a
    // right shift fills with zeros: -1 shifted by -28 leaves the top four bits, 15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Calculator calc(c.program);
        // The comparison is exact, so a change that moves a result by one last bit, such as the 45
        // of atan, fails here.
        EXPECT_EQ(c.expected, calc.Eval(c.in)[0]);
    }
}

TEST(PostScriptTest, TrigonometryAgreesWithTheMathLibrary) {
    for (double deg : {0.0, 30.0, 45.0, 90.0, 180.0, 270.0, -60.0}) {
        SCOPED_TRACE(deg);
        // The operators take degrees, the math library radians. std::to_string writes a plain
        // decimal without an exponent, which the program's number syntax can hold.
        Calculator sin_calc("{ pop " + std::to_string(deg) + " sin }");
        Calculator cos_calc("{ pop " + std::to_string(deg) + " cos }");
        // A tolerance is needed because the library's sine of 180 degrees is about 1.2e-16 and not
        // 0.
        EXPECT_NEAR(std::sin(deg * M_PI / 180), sin_calc.Eval(0)[0], 1e-15);
        EXPECT_NEAR(std::cos(deg * M_PI / 180), cos_calc.Eval(0)[0], 1e-15);
    }
}

TEST(PostScriptTest, RollMovesEntriesAndOutputsAreClippedToRange) {
    // Outputs come out with the top of the stack last. One step of a positive roll moves the top
    // entry below the others of the group, so 1 2 3 becomes 3 1 2; a negative step moves the
    // lowest entry to the top.
    Calculator right("{ pop 1 2 3 3 1 roll }", 3);
    EXPECT_EQ((std::vector<double>{3, 1, 2}), right.Eval(0));
    Calculator left("{ pop 1 2 3 3 -1 roll }", 3);
    EXPECT_EQ((std::vector<double>{2, 3, 1}), left.Eval(0));
    // Only the top three entries take part, so 1 stays in place, and 7 steps among 3 entries equal
    // 1 step: 2 3 4 becomes 4 2 3.
    Calculator far("{ pop 1 2 3 4 3 7 roll }", 4);
    EXPECT_EQ((std::vector<double>{1, 4, 2, 3}), far.Eval(0));
    // A group of 0 entries is valid and moves nothing, whatever the step count; the roll must not
    // divide by it.
    Calculator none("{ pop 1 2 0 5 roll }", 2);
    EXPECT_EQ((std::vector<double>{1, 2}), none.Eval(0));

    // Domain is [0 1], so a clipped input of 7 would give 2; the doubled 14 cut to 10 proves that
    // only the output is limited.
    Calculator doubled("{ 2 mul }", 1, "0 10");
    EXPECT_EQ(0.6, doubled.Eval(0.3)[0]);
    EXPECT_EQ(10, doubled.Eval(7)[0]); // the input is not clipped, the output is
    // Entries below the outputs are dropped.
    Calculator extra("{ 5 6 }", 1);
    EXPECT_EQ(6, extra.Eval(0)[0]);
}

TEST(PostScriptTest, StackGrowsPastItsInlineRoomOneEntryAtATime) {
    std::string program = "{";
    for (int i = 0; i < 300; ++i) program += " dup";
    for (int i = 0; i < 300; ++i) program += " add";
    program += " }";
    Calculator calc(program);
    // The 300 dups leave 301 entries of 0.5 and the 300 adds reduce them to one sum, 150.5. The
    // limit that copy puts on the stack size does not apply to dup.
    EXPECT_EQ(301 * 0.5, calc.Eval(0.5)[0]);
}

// These programs compile, and the fault shows only against the single entry that evaluation starts
// with. Counts and indices are checked after they are popped: in "{ 5 index }" only the input is
// left, so 5 is out of range. The last two rows leave too few entries for the outputs, 0 for 1 and
// 2 for 3.
TEST(PostScriptTest, EvaluationErrorsNeverReadOutsideTheStack) {
    struct Case {
        const char* program;
        int outputs;
        const char* cond;
    } cases[] = {
        {"{ add add }", 1, "exec_stack.size()>=2"},
        {"{ pop abs }", 1, "!exec_stack.empty()"},
        {"{ pop { 1 } if }", 1, "!exec_stack.empty()"},
        {"{ exch }", 1, "stack_sz>=2"},
        {"{ pop 1 and }", 1, "sz>=2"},
        {"{ 5 index }", 1, "i1<stack_sz"},
        {"{ -1 index }", 1, "i1<stack_sz"},
        {"{ 2 copy }", 1, "i1<=stack_sz && i1+stack_sz<101"},
        {"{ 3 1 roll }", 1, "i1>=0 && i1<=stack_sz"},
        {"{ -1 1 roll }", 1, "i1>=0 && i1<=stack_sz"},
        {"{ pop }", 1, "exec_stack.size()>=m_output_sz"},
        {"{ 1 }", 3, "exec_stack.size()>=m_output_sz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Calculator calc(c.program, c.outputs);
        EXPECT_RAISES(calc.Eval(0.5), c.cond, "");
    }
    // A copy that would bring the stack to 101 entries.
    std::string program = "{";
    // With the input these make 50 entries. One more 1 gives 51, and copying 50 would reach 101,
    // which is refused; without it the copy ends at 100 and passes.
    for (int i = 0; i < 49; ++i) program += " 1";
    Calculator at_limit(program + " 1 50 copy }");
    EXPECT_RAISES(at_limit.Eval(0), "i1<=stack_sz && i1+stack_sz<101", "");
    Calculator below_limit(program + " 50 copy }");
    EXPECT_EQ(1, below_limit.Eval(0)[0]);
}

// A program must be exactly one braced procedure, each inner procedure must be taken by an if or
// ifelse, and operator names are case-sensitive, so Add is unknown. The run of 100 open braces
// must be stopped by the nesting limit, while the 60 levels of the next test have to stay within
// it.
TEST(PostScriptTest, CompileErrorsNameTheirCause) {
    struct Case {
        std::string program;
        const char* cond;
        const char* message;
    } cases[] = {
        {"1 { add }", "m_funct.size() == 1 && m_funct[0].instruct_id == e_expression",
         "Invalid PostScript function"},
        {"", "m_funct.size() == 1 && m_funct[0].instruct_id == e_expression",
         "Invalid PostScript function"},
        {"{ 1 { 2 } }", "m_cur_expr.size() == 1",
         "Invalid PostScript function. if/ifelse statements don't match the procedure brackets."},
        {"{ foo }", "ins.instruct_id != e_null",
         "Unknown operator: foo encountered in a PostScript function"},
        {"{ Add }", "ins.instruct_id != e_null",
         "Unknown operator: Add encountered in a PostScript function"},
        {"{ /x }", "false", "Invalid operand to a PostScript function"},
        {"{ (s) pop }", "false", "Invalid operand to a PostScript function"},
        {"{ ifelse }", "m_cur_expr.size()>1&& m_cur_expr.back()<(int)m_funct.size()",
         "Invalid PostScript function"},
        // The outermost procedure taken by if leaves none open.
        {"{ 1 if }", "m_cur_expr.size() == 1",
         "Invalid PostScript function. if/ifelse statements don't match the procedure brackets."},
        {std::string(100, '{'), "m_cur_expr.size()<kMaxNesting",
         "PostScript function is nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Calculator calc(c.program);
        EXPECT_RAISES(calc.Build(), c.cond, c.message);
    }
    // Calculator always writes a Range, so the case without one needs a stream made by hand.
    ObjectFixture fx;
    const int no_range = fx.AddStream("/FunctionType 4 /Domain [0 1]", "{ }");
    EXPECT_RAISES(Function f(fx.Get(no_range)), "m_clip_to_range",
                  "PostScript function is missing the range");
}

TEST(PostScriptTest, DeeplyNestedTrueBranchesRunWithoutRecursion) {
    // 60 nested ifelse, every condition true: the innermost pushes 7.
    std::string program = "{ pop";
    for (int i = 0; i < 60; ++i) program += " true {";
    program += " 7";
    for (int i = 0; i < 60; ++i) program += " } { 0 } ifelse";
    program += " }";
    Calculator calc(program);
    // After the 7 is pushed, each level has to jump over its own { 0 }. If one of them ran, its 0
    // would be on top and become the output.
    EXPECT_EQ(7, calc.Eval(0)[0]);
}
