/*
 * Turns calculator text into a flat instruction vector in one pass, a keyword at a time.
 * ParseExpression drives the loop; each OprDispatch call lets the inherited lexer gather operands,
 * appends them, then handles the keyword that ended them. A conditional follows its procedures in
 * the text, so an opening brace leaves a placeholder whose index waits on m_cur_expr until if or
 * ifelse fills in the jump. The caller's vector must start empty, because jump targets are
 * absolute indices and the outermost brace has to land at index 0.
 */
#include "PDF/Function/PostScriptFunctionParser.h"

#include <cstring>

#include "Common/Exception.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Funct {

namespace {

using Code = PostScriptInstruction::Code;

// The operator keywords, indexed by their codes.
constexpr const char* kKeywords[] = {
    "abs", "add",  "and", "atan",   "bitshift", "ceiling", "copy",  "cos",   "cvi",
    "cvr", "div",  "dup", "eq",     "exch",     "exp",     "false", "floor", "ge",
    "gt",  "idiv", "if",  "ifelse", "index",    "le",      "ln",    "log",   "lt",
    "mod", "mul",  "ne",  "neg",    "not",      "or",      "pop",   "roll",  "round",
    "sin", "sqrt", "sub", "true",   "truncate", "xor",
};
// Checks only the length. The order has to match the enum as well, since a position in the table
// is cast straight to a Code.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == PostScriptInstruction::e_expression);

// Narrows [lo, hi) until a probe matches: "exch" is compared with ifelse, div and floor, then
// found at index 13, which is e_exch. An unknown word empties the range and yields e_null.
Code LookupKeyword(const char* word) {
    // Alphabetical, so a binary search finds a whole, case-sensitive match.
    size_t lo = 0, hi = PostScriptInstruction::e_expression;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int cmp = std::strcmp(word, kKeywords[mid]);
        if (cmp == 0) return static_cast<Code>(mid);
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return PostScriptInstruction::e_null;
}

} // namespace

PostScriptFunctionParser::PostScriptFunctionParser(SDF::DocBase* doc, Filters::Filter* input,
                                                   std::vector<PostScriptInstruction>& funct)
    : SDF::Parser(doc, input), m_funct(funct) {
    m_token.reserve(1024);
    m_operand_stack.reserve(256);
    m_cur_expr.reserve(8);
}

bool PostScriptFunctionParser::OprDispatch() {
    ClearStack();
    while (GetObj()) {
    }
    const char* keyword = GetToken();
    if (keyword[0] == 0) {
        ClearStack(); // operands without a keyword after them are dropped
        return false;
    }
    // Operands go in ahead of the keyword's own instruction, so "3 4 add" becomes two pushes and
    // an e_add.
    for (SDF::Obj* operand : m_operand_stack) {
        PostScriptInstruction ins{PostScriptInstruction::e_null, 0};
        if (operand->IsBool()) {
            ins.instruct_id =
                operand->GetBool() ? PostScriptInstruction::e_true : PostScriptInstruction::e_false;
        } else if (operand->IsNumber()) {
            ins.instruct_id = PostScriptInstruction::e_push;
            ins.value = operand->GetNumber();
        } else {
            PLX_RAISE("Invalid operand to a PostScript function");
        }
        m_funct.push_back(ins);
    }
    ClearStack();

    if (std::strcmp(keyword, "{") == 0) {
        PLX_VERIFY_AS(m_cur_expr.size() < kMaxNesting, "m_cur_expr.size()<kMaxNesting",
                      "PostScript function is nested too deeply");
        // Taken before the placeholder is appended, so the index names the placeholder itself. It
        // stays here past the closing brace, until if or ifelse consumes it.
        m_cur_expr.push_back(static_cast<int32_t>(m_funct.size()));
        m_funct.push_back({PostScriptInstruction::e_expression, 0});
    } else if (std::strcmp(keyword, "}") == 0) {
        // Procedures are delimited by their opening braces and by if and ifelse.
    } else if (std::strcmp(keyword, "if") == 0) {
        PLX_VERIFY_AS(m_cur_expr.size() > 0 && m_cur_expr.back() < (int)m_funct.size(),
                      "m_cur_expr.size()>0&& m_cur_expr.back()<(int)m_funct.size()",
                      "Invalid PostScript function");
        PostScriptInstruction& proc = m_funct[m_cur_expr.back()];
        PLX_VERIFY_AS(proc.instruct_id == PostScriptInstruction::e_expression,
                      "m_funct[m_cur_expr.back()].instruct_id == e_expression",
                      "Invalid PostScript function");
        proc.instruct_id = PostScriptInstruction::e_if;
        // In "{ dup 0 lt { neg } if }" the inner brace is instruction 4 and neg is 5, so
        // instruction 4 becomes e_if with value 6. The keyword itself adds no instruction.
        proc.value = static_cast<double>(m_funct.size());
        m_cur_expr.pop_back();
    } else if (std::strcmp(keyword, "ifelse") == 0) {
        PLX_VERIFY_AS(m_cur_expr.size() > 1 && m_cur_expr.back() < (int)m_funct.size(),
                      "m_cur_expr.size()>1&& m_cur_expr.back()<(int)m_funct.size()",
                      "Invalid PostScript function");
        PostScriptInstruction& second = m_funct[m_cur_expr.back()];
        PLX_VERIFY_AS(second.instruct_id == PostScriptInstruction::e_expression,
                      "m_funct[m_cur_expr.back()].instruct_id == e_expression",
                      "Invalid PostScript function");
        PostScriptInstruction& first = m_funct[m_cur_expr[m_cur_expr.size() - 2]];
        PLX_VERIFY_AS(first.instruct_id == PostScriptInstruction::e_expression,
                      "m_funct[m_cur_expr[m_cur_expr.size()-2]].instruct_id == e_expression",
                      "Invalid PostScript function");
        // In "{ 0 lt {1} {2} ifelse }" the inner braces are instructions 3 and 5 and the list
        // holds 7 entries: the second gets value 6 and stays an e_expression, while the first
        // becomes e_ifelse with value 5. An empty second procedure gets its own index.
        second.value = static_cast<double>(m_funct.size() - 1);
        first.instruct_id = PostScriptInstruction::e_ifelse;
        first.value = static_cast<double>(m_cur_expr.back());
        m_cur_expr.resize(m_cur_expr.size() - 2);
    } else {
        const Code code = LookupKeyword(keyword);
        PLX_VERIFY_AS(code != PostScriptInstruction::e_null, "ins.instruct_id != e_null",
                      "Unknown operator: %s encountered in a PostScript function", keyword);
        m_funct.push_back({code, 0});
    }
    return true;
}

void PostScriptFunctionParser::ParseExpression() {
    OprDispatch();
    PLX_VERIFY_AS(m_funct.size() == 1 &&
                      m_funct[0].instruct_id == PostScriptInstruction::e_expression,
                  "m_funct.size() == 1 && m_funct[0].instruct_id == e_expression",
                  "Invalid PostScript function");
    while (OprDispatch()) {
    }
    m_funct[0].value = static_cast<double>(m_funct.size() - 1);
    // An if removes one open index and an ifelse two, so only the outermost brace may remain. A
    // procedure that no conditional uses, as in "{ {1} }", leaves two and raises.
    PLX_VERIFY_AS(m_cur_expr.size() == 1, "m_cur_expr.size() == 1",
                  "Invalid PostScript function. if/ifelse statements don't match the procedure "
                  "brackets.");
}

} // namespace plx::PDF::Funct
