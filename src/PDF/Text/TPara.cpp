/*
 * Grows a paragraph downwards: Join asks the next-line judge about a block, AsLine turns an
 * accepted run into a line, and AddLine appends it. Join takes `other` over only when it returns
 * the paragraph. On null the caller still owns it.
 */
#include "PDF/Text/TPara.h"

#include "PDF/Text/Rules/ParagraphJudge.h"

namespace plx::PDF {

std::unique_ptr<TLine> WrapInLine(std::unique_ptr<TRun> run) {
    auto line = std::make_unique<TLine>();
    line->AddRun(std::move(run));
    return line;
}

std::unique_ptr<TLine> AsLine(Block* block) {
    if (block->GetKind() == Block::e_run)
        return WrapInLine(std::unique_ptr<TRun>(static_cast<TRun*>(block)));
    // Whatever is not a run is cast to a line, so a paragraph must be turned away before this, as
    // both Join methods here do.
    return std::unique_ptr<TLine>(static_cast<TLine*>(block));
}

void TPara::AddLine(std::unique_ptr<TLine> line) {
    if (lines.empty()) {
        box = line->box;
        height = line->height;
        quad = line->quad;
        lines.push_back(std::move(line));
        return;
    }
    // Measured before the push, while lines.back() is still the line above.
    const double step = lines.back()->box.y1 - line->box.y1;
    GrowBox(box, line->box);
    Common::UnionQuads(quad.data(), line->quad.data(), 1);
    const double line_height = line->height;
    lines.push_back(std::move(line));
    AverageInHeight(line_height, lines.size());
    const double n = static_cast<double>(lines.size());
    spacing = spacing == 0 ? step : (spacing * (n - 1) + step) / n;
}

Block* TPara::Join(Block* other) {
    if (other->GetKind() == e_para ||
        !JudgeNextLine(NextLineEvidence::OfPlaced(*this, *other)).next)
        return nullptr;
    AddLine(AsLine(other));
    return this;
}

} // namespace plx::PDF
