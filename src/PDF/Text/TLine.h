#pragma once

#include <memory>

#include "PDF/Text/Block.h"
#include "PDF/Text/RunList.h"
#include "PDF/Text/TRun.h"

namespace plx::PDF {

// Runs on one line, left to right. Text drawn right to left adds every run at the front, so
// the runs keep room there (RunList): a line of many runs costs no more built backwards than
// forwards.
class TLine final : public Block {
public:
    using Runs = RunList;

    TLine() : Block(e_line) {}

    // Takes `run` over: the first run gives the line its box, height and quad; a later run
    // goes to the end when it starts right of the line's left edge, else to the front, and
    // its height is averaged in.
    void AddRun(std::unique_ptr<TRun> run);

    double GetLowerLimit() const override { return box.y1 - 0.5 * height; }
    double GetParaLowerLimit() const override { return box.y1 - 1.5 * height; }
    Block* IsJoinable(Block* other) override;
    Block* Join(Block* other) override;
    void Emit(TextResultBuilder& out, const EmitContext& context) override;

    Runs runs;

private:
    Block* JoinRun(TRun* run);
    Block* JoinLine(TLine* line);
    Block* InsertRun(TRun* run);
};

} // namespace plx::PDF
