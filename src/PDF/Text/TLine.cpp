#include "PDF/Text/TLine.h"

#include <algorithm>
#include <iterator>

#include "Common/AlmostEqual.h"
#include "PDF/Text/Rules/LineJudge.h"
#include "PDF/Text/Rules/ParagraphJudge.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

void TLine::AddRun(std::unique_ptr<TRun> run) {
    if (runs.empty()) {
        box = run->box;
        height = run->height;
        quad = run->GetQuad();
        runs.push_back(std::move(run));
        return;
    }
    const Common::Quad run_quad = run->GetQuad();
    Common::UnionQuads(quad.data(), run_quad.data(), 1);
    if (run->drop_cap) {
        // The cap is the line's first letter: it stands on the line's baseline, and the
        // line, whose lines below stand beside the cap, reaches only along to take it in.
        run->baseline = runs.front()->baseline;
        box.x1 = std::min(box.x1, run->box.x1);
        runs.insert(runs.begin(), std::move(run));
        return;
    }
    GrowBox(box, run->box);
    const double run_height = run->height;
    // The run drawn before may be gone: only one of the line's is looked at.
    const TRun* prev = run->DrawnRightAfter(*runs.back())    ? runs.back().get()
                       : run->DrawnRightAfter(*runs.front()) ? runs.front().get()
                                                             : nullptr;
    const bool beside = prev != nullptr;
    if (beside && (run->marks_only || prev->marks_only) ? MarkGoesAfter(*run, *prev)
                                                        : run->box.x1 > box.x1)
        runs.push_back(std::move(run));
    else
        runs.insert(runs.begin(), std::move(run));
    AverageInHeight(run_height, runs.size());
}

bool TLine::MarkGoesAfter(const TRun& run, const TRun& prev) const {
    // Combining marks drawn on their own stay beside the letter they stand on, in the order
    // they were drawn in: a mark that a run drawn right to left put after its letter stands
    // before it on the line (and the mark's box may start right of the letter's).
    if (StandsOn(run.box, prev.box, std::max(run.height, prev.height)))
        return &prev == runs.back().get();
    return run.box.x1 > box.x1;
}

const TRun& TLine::GetScriptBody(bool back) const {
    const size_t n = runs.size();
    const TRun& end = back ? *runs.back() : *runs.front();
    for (size_t k = 1; k < n && k <= Lines::kMaxStackedScripts; ++k) {
        const TRun& run = back ? *runs[n - 1 - k] : *runs[k];
        // The first run clearly taller than the end tells whether the end is its script.
        if (end.height < Lines::kScriptShare * run.height)
            return Common::AlmostEqual(end.baseline, run.baseline) ? end : run;
    }
    return end;
}

Block* TLine::IsJoinable(Block* other) {
    switch (other->GetKind()) {
    case e_run: return JoinRun(static_cast<TRun*>(other));
    case e_line: return JoinLine(static_cast<TLine*>(other));
    default: return nullptr;
    }
}

Block* TLine::JoinRun(TRun* run) {
    const double gap = std::max(box.x1, run->box.x1) - std::min(box.x2, run->box.x2);
    if (-gap == run->box.x2 - run->box.x1) return InsertRun(run);
    const bool back = run->box.x1 > box.x1;
    const TRun& end = back ? *runs.back() : *runs.front();
    if (!JudgeSameLine(LineEvidence::OfPlaced(end, *run).OnBodies(GetBodyRun(back), *run)).same)
        return nullptr;
    AddRun(std::unique_ptr<TRun>(run));
    return this;
}

Block* TLine::InsertRun(TRun* run) {
    double best = Lines::kInsertScoreProduct;
    size_t best_at = 0;
    size_t from = 0;
    size_t to = runs.size();
    if (to > Passes::kInsertWindowRuns) {
        // The runs lie left to right, but for text set over other text; a window centred
        // where the run's left edge falls holds the neighbours that may want it.
        size_t lo = 0;
        size_t hi = runs.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (runs[mid]->box.x1 < run->box.x1)
                lo = mid + 1;
            else
                hi = mid;
        }
        from = lo > Passes::kInsertWindowRuns / 2 ? lo - Passes::kInsertWindowRuns / 2 : 0;
        to = std::min(runs.size(), from + Passes::kInsertWindowRuns);
    }
    for (size_t i = from; i + 1 < to; ++i) {
        const TRun& p = *runs[i];
        const TRun& q = *runs[i + 1];
        const double with_p = JudgeSameLine(LineEvidence::OfPlaced(p, *run)).score;
        const double with_q = JudgeSameLine(LineEvidence::OfPlaced(q, *run)).score;
        const double apart = JudgeSameLine(LineEvidence::OfPlaced(p, q)).score;
        if (apart <= with_p || apart <= with_q) continue;
        const double product = with_p * with_q;
        if (product > best) {
            best = product;
            best_at = i + 1;
        }
    }
    if (best_at == 0) return nullptr;
    const double run_height = run->height;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(best_at), std::unique_ptr<TRun>(run));
    AverageInHeight(run_height, runs.size());
    return this;
}

Block* TLine::JoinLine(TLine* line) {
    const bool after = line->box.x1 > box.x1;
    const TRun& end = after ? *runs.back() : *runs.front();
    const TRun& start = after ? *line->runs.front() : *line->runs.back();
    const LineEvidence evidence =
        LineEvidence::OfPlaced(end, start).OnBodies(GetBodyRun(after), line->GetBodyRun(!after));
    if (!JudgeSameLine(evidence).same) return nullptr;
    GrowBox(box, line->box);
    Common::UnionQuads(quad.data(), line->quad.data(), 1);
    if (height != line->height) {
        const double mine = static_cast<double>(runs.size());
        const double theirs = static_cast<double>(line->runs.size());
        height = (theirs * line->height + mine * height) / (mine + theirs);
    }
    auto at = after ? runs.end() : runs.begin();
    runs.insert(at, std::make_move_iterator(line->runs.begin()),
                std::make_move_iterator(line->runs.end()));
    delete line;
    return this;
}

Block* TLine::Join(Block* other) {
    if (other->GetKind() == e_para ||
        !JudgeNextLine(NextLineEvidence::OfPlaced(*this, *other)).next)
        return nullptr;
    auto para = std::make_unique<TPara>();
    para->AddLine(std::unique_ptr<TLine>(this));
    para->AddLine(AsLine(other));
    return para.release();
}

} // namespace plx::PDF
