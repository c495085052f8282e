/*
 * Judges from position and size whether two pieces of text belong together. One function scores a
 * pair of runs on a line, the other accepts or refuses a line as the neighbour of a block. Both
 * scale their limits by a text height and keep no state between calls.
 */
#include "PDF/Text/LineJoin.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

double LineJoinScore(const TRun& a, const TRun& b) {
    const double h = a.height;
    // Negative when the boxes overlap: 10..50 and 53..90 give 53 - 50 = 3, while 10..50 and 45..90
    // give -5.
    const double gap = std::max(a.box.x1, b.box.x1) - std::min(a.box.x2, b.box.x2);
    if (std::fabs(a.baseline - b.baseline) > Lines::kPlacedBaselineShare * h)
        return Lines::kOtherLineScore;
    if (std::fabs(h - b.height) > Lines::kHeightSpread * h) return Lines::kOtherSizeScore;
    if (gap < Lines::kTouchingHeights * h) {
        if (-gap > Lines::kOverlapHeights * h)
            return (-gap - Lines::kOverlapHeights * h) * Lines::kOverlapScorePerPoint +
                   Lines::kOverlapScore;
        return gap + Lines::kTouchingScore;
    }
    const double w = Lines::kReachWidths * std::max(a.GetMeanCharWidth(), b.GetMeanCharWidth());
    if (gap <= w) {
        const bool neighbours = b.prev == &a || a.prev == &b;
        // Doubling moves the score away from zero, so a negative score gets better for runs that
        // are already linked.
        return neighbours ? (gap + Lines::kWithinReachScore) * 2 : gap + Lines::kWithinReachScore;
    }
    return std::fabs(w - gap) * Lines::kApartScorePerPoint;
}

bool IsParagraphContinuation(const Block& block, const Block& line) {
    const Block* ref = &block;
    const TPara* para = block.GetKind() == Block::e_para ? static_cast<const TPara*>(&block)
                                                           : nullptr;
    if (para) {
        if (para->lines.empty()) return false;
        // The line has to lie clear of the paragraph in y; it is then measured against the
        // paragraph's last line on the lower-y side, its first on the other.
        if (block.box.y1 > line.box.y2)
            ref = para->lines.back().get();
        else if (line.box.y1 > block.box.y2)
            ref = para->lines.front().get();
        else
            return false;
    }
    const double h = ref->height;
    if (std::fabs(block.height - line.height) > Paragraphs::kHeightSpread * h) return false;
    const double overlap =
        std::max(line.box.x1, ref->box.x1) - std::min(line.box.x2, ref->box.x2);
    if (overlap >= 0) return false;
    // The share is of the line's own width: a short line beside a long one can pass, a long line
    // beside a much shorter one fails.
    if (Paragraphs::kPlacedOverlapShare * std::fabs(line.box.x2 - line.box.x1) > -overlap)
        return false;
    const double dy = std::fabs(ref->box.y1 - line.box.y1);
    if (dy > Paragraphs::kMaxStepHeights * h || dy < Paragraphs::kMinStepHeights * h) return false;
    // A spacing of 0 sets no expectation, so the step limits above are enough.
    if (!para || para->spacing == 0) return true;
    const double spacing = std::fabs(para->spacing);
    return !(dy < Paragraphs::kPlacedMinSpacingShare * spacing ||
             dy > Paragraphs::kPlacedMaxSpacingShare * spacing);
}

} // namespace plx::PDF
