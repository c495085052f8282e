#include "PDF/Text/Rules/ParagraphJudge.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/TPara.h"

namespace plx::PDF {

namespace {

double Overlap(const Block& a, const Block& b) {
    return std::max(b.box.x1, a.box.x1) - std::min(b.box.x2, a.box.x2);
}

} // namespace

NextLineEvidence NextLineEvidence::OfDrawnNext(const Block& last, const Block& run,
                                               double mean_height, double mean_spacing) {
    NextLineEvidence e;
    e.drawn_next = true;
    e.height_spread = std::fabs(mean_height - run.height);
    e.ref_height = last.height;
    e.overlap = Overlap(last, run);
    e.width = std::fabs(run.box.x2 - run.box.x1);
    e.step = last.box.y1 - run.box.y1;
    e.spacing = mean_spacing;
    return e;
}

NextLineEvidence NextLineEvidence::OfPlaced(const Block& block, const Block& line) {
    NextLineEvidence e;
    const Block* ref = &block;
    if (block.GetKind() == Block::e_para) {
        const auto& para = static_cast<const TPara&>(block);
        // The paragraph's last line for a line below it, its first for a line above it.
        if (!para.lines.empty() && block.box.y1 > line.box.y2)
            ref = para.lines.back().get();
        else if (!para.lines.empty() && line.box.y1 > block.box.y2)
            ref = para.lines.front().get();
        else
            e.beside = true;
        e.spacing = std::fabs(para.spacing);
    }
    e.height_spread = std::fabs(block.height - line.height);
    e.ref_height = ref->height;
    e.overlap = Overlap(*ref, line);
    e.width = std::fabs(line.box.x2 - line.box.x1);
    e.step = std::fabs(ref->box.y1 - line.box.y1);
    return e;
}

NextLineVerdict JudgeNextLine(const NextLineEvidence& e) {
    using R = ParagraphRule;
    const double h = e.ref_height;
    // Neither above nor below the paragraph ("LinesMetByTheirPlacesMustOverlapAndKeepTheSpacing",
    // the line beside).
    if (e.beside) return {false, R::e_beside};
    // Heights too different ("much taller").
    if (e.height_spread > Paragraphs::kHeightSpread * h) return {false, R::e_other_size};
    // No overlap with the line it would follow ("beside").
    if (e.overlap >= 0) return {false, R::e_no_overlap};
    // Too little of the line overlaps; drawn next, the order says the producer wrote it after
    // the line above, and less will do ("overlapping a third", "half overlap").
    const double share =
        e.drawn_next ? Paragraphs::kDrawnOverlapShare : Paragraphs::kPlacedOverlapShare;
    if (share * e.width > -e.overlap) return {false, R::e_narrow_overlap};
    // Too close or too far ("too far", "too close").
    const double step = std::fabs(e.step);
    if (step > Paragraphs::kMaxStepHeights * h || step < Paragraphs::kMinStepHeights * h)
        return {false, R::e_step};
    if (e.spacing == 0) return {true, R::e_next};
    // Stepping the other way than the paragraph ("above a group that goes down").
    if ((e.step < 0) != (e.spacing < 0)) return {false, R::e_other_direction};
    // Closer than the spacing: a new paragraph's lines ("closer than the spacing").
    const double spacing = std::fabs(e.spacing);
    if (step <
        (e.drawn_next ? Paragraphs::kDrawnMinSpacingShare : Paragraphs::kPlacedMinSpacingShare) *
            spacing)
        return {false, R::e_closer};
    // Further than the spacing: a blank line parts paragraphs ("wider than the spacing").
    if (step >
        (e.drawn_next ? Paragraphs::kDrawnMaxSpacingShare : Paragraphs::kPlacedMaxSpacingShare) *
            spacing)
        return {false, R::e_wider};
    // The next line ("next line", "at the spacing").
    return {true, R::e_next};
}

} // namespace plx::PDF
