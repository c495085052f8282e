#pragma once

#include <cstdint>
#include <vector>

#include "PDF/Function/FunctionImpl.h"
#include "PDF/Function/PostScriptInstruction.h"
#include "PDF/Function/PostScriptStack.h"

namespace plx::PDF::Funct {

// A PostScript calculator function (FunctionType 4): its stream's program is compiled once
// into a flat list of instructions (PostScriptFunctionParser), and each evaluation runs
// that list on its own operand stack, which starts with the inputs (input 0 deepest) and
// ends with the outputs (the last output on top), each clipped to Range. The inputs are
// not clipped to Domain.
//
// The program only ever jumps forward, so a run takes at most one step per instruction,
// and true branches of ifelse nest no deeper than the procedures of the text.
class PostScript final : public FunctionImpl {
public:
    using Stack = PostScriptStack;

    // Raises "PostScript function is missing the range" without Range, and what
    // compiling the stream raises.
    explicit PostScript(SDF::Obj* obj);

    Type GetType() const override { return e_postscript; }
    // Raises, with an empty message and the failed condition, for a missing operand, an
    // index/copy/roll count out of range and a program that leaves fewer entries than
    // outputs; the outputs are then unwritten or partly written.
    void Eval(const double* in, double* out) const override;

    // Runs the instructions from `first` up to `end` (exclusive) on `exec_stack`.
    void Execute(int32_t first, int32_t end, Stack& exec_stack) const;
    // True when the two top entries are numbers whose values are 32-bit integers; raises
    // (condition "sz>=2") when there are not two entries.
    static bool IsInt2Opr(const Stack& exec_stack);

    // The compiled program; valid while the function lives.
    const std::vector<PostScriptInstruction>& GetProgram() const { return m_funct; }

private:
    std::vector<PostScriptInstruction> m_funct;
};

} // namespace plx::PDF::Funct
