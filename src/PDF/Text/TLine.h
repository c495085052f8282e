#pragma once

#include <memory>

#include "Common/Quad.h"

#include "PDF/Text/Block.h"
#include "PDF/Text/RunList.h"
#include "PDF/Text/TRun.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

// Runs on one line, left to right. Text drawn right to left adds every run at the front, so
// the runs keep room there (RunList): a line of many runs costs no more built backwards than
// forwards.
class TLine final : public Block {
public:
    using Runs = RunList;

    TLine() : Block(e_line) {}

    // Takes `run` over: the first run gives the line its box, height and quad; a later run
    // goes to the end when it starts right of the line's left edge, else to the front (but
    // for combining marks, see MarkGoesAfter), and its height is averaged in.
    void AddRun(std::unique_ptr<TRun> run);

    double GetLowerLimit() const override { return box.y1 - Lines::kLowerReachHeights * height; }
    double GetParaLowerLimit() const override {
        return box.y1 - Paragraphs::kLowerReachHeights * height;
    }
    // The run at the line's end (`back`) or start that tells where the line stands across:
    // that run itself, unless it is a sub- or superscript (clearly smaller than the text it
    // follows and off its baseline), then the run it stands beside. Scripts set one after
    // the other (a charge after a count) are passed over up to Lines::kMaxStackedScripts.
    const TRun& GetBodyRun(bool back) const {
        const TRun& end = back ? *runs.back() : *runs.front();
        // No smaller than the line's mean: text of the line's own size (most lines end so).
        return end.height >= height ? end : GetScriptBody(back);
    }

    Block* IsJoinable(Block* other) override;
    Block* Join(Block* other) override;
    void Emit(TextResultBuilder& out, const EmitContext& context) override;

    Runs runs;
    // Corners p0..p3 on the page: the union of the runs' (see TRun::GetQuad).
    Common::Quad quad{};

private:
    // GetBodyRun for a line whose end is smaller than its mean.
    const TRun& GetScriptBody(bool back) const;
    // True when `run`, of combining marks or drawn after them, goes to the end of the line,
    // false for the front (see AddRun); `prev`, drawn just before it, is the line's first or
    // last run.
    bool MarkGoesAfter(const TRun& run, const TRun& prev) const;
    Block* JoinRun(TRun* run);
    Block* JoinLine(TLine* line);
    Block* InsertRun(TRun* run);
};

} // namespace plx::PDF
