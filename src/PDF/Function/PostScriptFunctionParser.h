#pragma once

#include <cstdint>
#include <vector>

#include "PDF/Function/PostScriptInstruction.h"
#include "SDF/Read/Parser.h"

namespace plx::PDF::Funct {

// Compiles the text of a PostScript calculator function into a flat instruction list in
// which the procedures of if and ifelse become forward jumps (PostScriptInstruction says
// what each value means). It uses the lexer of SDF::Parser for numbers, booleans and
// keywords; braces are one-byte keywords. Lives only while its function is built.
class PostScriptFunctionParser : public SDF::Parser {
public:
    // Procedures that may be open at once; deeper nesting is refused, so that running a
    // program never needs more than this many nested branches.
    static constexpr size_t kMaxNesting = 64;

    // Reads `input` (not owned) into `funct` (borrowed for the parser's life).
    PostScriptFunctionParser(SDF::DocBase* doc, Filters::Filter* input,
                             std::vector<PostScriptInstruction>& funct);

    // Compiles the whole text. Raises "Invalid PostScript function" when it does not begin
    // with an opening brace, "Invalid PostScript function. if/ifelse statements don't
    // match the procedure brackets." when a procedure other than the outermost stays
    // open, and what OprDispatch raises.
    void ParseExpression();
    // Reads the operands up to the next keyword and appends their instructions and the
    // keyword's; false at the end of the text. Raises "Invalid operand to a PostScript
    // function", "Unknown operator: <word> encountered in a PostScript function",
    // "Invalid PostScript function" for an if or ifelse without its procedures, and
    // "PostScript function is nested too deeply".
    bool OprDispatch();

private:
    std::vector<PostScriptInstruction>& m_funct;
    std::vector<int32_t> m_cur_expr; // indices of the procedures still open
};

} // namespace plx::PDF::Funct
