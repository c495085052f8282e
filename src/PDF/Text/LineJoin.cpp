#include "PDF/Text/LineJoin.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/TPara.h"

namespace plx::PDF {

double LineJoinScore(const TRun& a, const TRun& b) {
    const double h = a.height;
    const double gap = std::max(a.box.x1, b.box.x1) - std::min(a.box.x2, b.box.x2);
    if (std::fabs(a.baseline - b.baseline) > 0.5 * h) return 1000000;
    if (std::fabs(h - b.height) > 0.6 * h) return 100000;
    if (gap < 0.03 * h) {
        if (-gap > 0.3 * h) return (-gap - 0.3 * h) * 10000 + 1000;
        return gap - 1000000;
    }
    const double w = 1.5 * std::max(a.GetMeanCharWidth(), b.GetMeanCharWidth());
    if (gap <= w) {
        const bool neighbours = b.prev == &a || a.prev == &b;
        return neighbours ? (gap - 100000) * 2 : gap - 100000;
    }
    return std::fabs(w - gap) * 10;
}

bool IsParagraphContinuation(const Block& block, const Block& line) {
    const Block* ref = &block;
    const TPara* para = block.GetKind() == Block::e_para ? static_cast<const TPara*>(&block)
                                                           : nullptr;
    if (para) {
        if (para->lines.empty()) return false;
        if (block.box.y1 > line.box.y2)
            ref = para->lines.back().get();
        else if (line.box.y1 > block.box.y2)
            ref = para->lines.front().get();
        else
            return false;
    }
    const double h = ref->height;
    if (std::fabs(block.height - line.height) > 0.6 * h) return false;
    const double overlap =
        std::max(line.box.x1, ref->box.x1) - std::min(line.box.x2, ref->box.x2);
    if (overlap >= 0) return false;
    if (0.85 * std::fabs(line.box.x2 - line.box.x1) > -overlap) return false;
    const double dy = std::fabs(ref->box.y1 - line.box.y1);
    if (dy > 4.0 * h || dy < 0.5 * h) return false;
    if (!para || para->spacing == 0) return true;
    const double spacing = std::fabs(para->spacing);
    return !(dy < 0.9 * spacing || dy > 1.1 * spacing);
}

} // namespace plx::PDF
