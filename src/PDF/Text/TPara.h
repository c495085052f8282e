#pragma once

#include <memory>
#include <vector>

#include "PDF/Text/Block.h"
#include "PDF/Text/TLine.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

// Lines of one paragraph, top down.
class TPara final : public Block {
public:
    TPara() : Block(e_para) {}

    // Takes `line` over: the first line gives the paragraph its box, height and quad; later
    // lines grow them and update the mean height and the mean line spacing.
    void AddLine(std::unique_ptr<TLine> line);

    double GetLowerLimit() const override { return 0.0; }
    double GetParaLowerLimit() const override {
        return box.y1 - Paragraphs::kLowerReachHeights * height;
    }
    // A paragraph never joins on a line.
    Block* IsJoinable(Block*) override { return nullptr; }
    Block* Join(Block* other) override;
    void Emit(TextResultBuilder& out, const EmitContext& context) override;

    std::vector<std::unique_ptr<TLine>> lines;
    // Corners p0..p3 on the page: the union of the lines'.
    Common::Quad quad{};
    // Mean of the y1 differences between neighbouring lines; 0 until it is known.
    double spacing = 0;
};

// A line of its own holding `run` (taken over).
std::unique_ptr<TLine> WrapInLine(std::unique_ptr<TRun> run);
// `block` (a run or a line, taken over) as a line.
std::unique_ptr<TLine> AsLine(Block* block);

} // namespace plx::PDF
