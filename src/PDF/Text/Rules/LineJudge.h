#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Common/AlmostEqual.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/TRun.h"

namespace plx::PDF {

// Whether a later run goes on an earlier one's line: the one place where the text engine
// answers it. The stage that asks measures the two runs once (LineEvidence::OfDrawnNext while
// the page is read, LineEvidence::OfPlaced in the merging passes); JudgeSameLine decides from
// those distances against the thresholds of Lines (Rules/Thresholds.h).

// The rule that decided, in the order the judge asks them.
enum class LineRule : uint8_t {
    e_drop_cap,           // drawn next, a drop cap before its first line
    e_other_line,         // baselines too far apart
    e_other_size,         // heights too different
    e_mirrored_touch,     // mirrored mode: runs that touch or overlap go on
    e_set_over,           // one run is set over the other
    e_touching,           // the runs touch
    e_framed_by_prose,    // in a row framed by prose lines that run across its gaps
    e_beyond_reach,       // the gap is wider than the runs' reach
    e_within_reach,       // met by their places, within reach
    e_same_baseline,      // drawn next, on one baseline (or combining marks)
    e_overlapping,        // drawn next, overlapping enough across the line
    e_within_a_character, // drawn next, no further apart than a character
    e_offset_apart,       // drawn next on another baseline, further apart than a character
};

// What two runs show about sharing a line, `a` the earlier (the line's end it meets) and `b`
// the later: a view of the two runs that measures each distance when a rule asks for it (most
// pairs are told apart by their baselines alone). Distances are in points along and across
// the line. Across the line, a run that ends a line is measured by the text it stands on: a
// sub- or superscript at the line's end (see TLine::GetBodyRun) says nothing of where the
// line's baseline lies. The runs must outlive the evidence.
class LineEvidence {
public:
    // `b` drawn right after `a` while the page is read, with the position adjustment of its
    // text array before it (negative moves the pen on), in mirrored mode or not.
    static LineEvidence OfDrawnNext(const TRun& a, const TRun& b, double tj_adjustment,
                                    bool mirrored) {
        return {a, b, true, tj_adjustment, mirrored};
    }
    // `a` and `b` met by their places in the merging passes.
    static LineEvidence OfPlaced(const TRun& a, const TRun& b) { return {a, b, false, 0, false}; }
    // The same, where `a` ends a line whose text stands on `a_body`, and `b` starts one whose
    // text stands on `b_body` (each the run itself when it is no script).
    LineEvidence& OnBodies(const TRun& a_body, const TRun& b_body) {
        mp_a_body = &a_body;
        mp_b_body = &b_body;
        return *this;
    }
    // `a` and `b` met by their places across a gap of a row whose every gap a line of prose
    // just above or below runs across (the row pass).
    static LineEvidence OfFramed(const TRun& a, const TRun& b) {
        LineEvidence e{a, b, false, 0, false};
        e.m_framed = true;
        return e;
    }

    bool DrawnNext() const { return m_drawn_next; }
    // Met in a row that lines of prose just above and below frame.
    bool Framed() const { return m_framed; }
    // Drawn next: the page is read in mirrored mode, where every blank is a run of its own;
    // the position adjustment before `b`.
    bool Mirrored() const { return m_mirrored; }
    double TjAdjustment() const { return m_tj_adjustment; }
    // Met by their places: one of the runs was drawn right after the other.
    bool Neighbours() const { return m_b.DrawnRightAfter(m_a) || m_a.DrawnRightAfter(m_b); }
    double BaselineOffset() const { return std::fabs(mp_a_body->baseline - mp_b_body->baseline); }
    double HeightA() const { return mp_a_body->height; }
    double HeightB() const { return mp_b_body->height; }
    // Along the line between the boxes, negative where they overlap.
    double Gap() const {
        return std::max(m_a.box.x1, m_b.box.x1) - std::min(m_a.box.x2, m_b.box.x2);
    }
    // The larger mean character width of the two.
    double MeanWidth() const { return std::max(m_a.GetMeanCharWidth(), m_b.GetMeanCharWidth()); }
    // The boxes' overlap across the line as a share of the height they span together
    // (negative where they stand apart).
    double CrossOverlap() const {
        const Box& a = mp_a_body->box;
        const Box& b = mp_b_body->box;
        const double apart = std::max(a.y1, b.y1) - std::min(a.y2, b.y2);
        const double joint = std::max(a.y2, b.y2) - std::min(a.y1, b.y1);
        return -apart / joint;
    }
    bool SameBaseline() const {
        return Common::AlmostEqual(mp_a_body->baseline, mp_b_body->baseline);
    }
    // Either run is of combining marks.
    bool Marks() const { return m_a.marks_only || m_b.marks_only; }
    // `b` starts back over the first half of `a`.
    bool StartsBack() const {
        return m_a.GetCenterX() > m_b.GetCenterX() || m_a.GetCenterX() >= m_b.box.x1;
    }
    // Both hold two glyphs or more.
    bool BothWords() const { return m_a.glyph_count >= 2 && m_b.glyph_count >= 2; }
    // `a` is one letter at least Lines::kDropCapLines as tall as `b`, ending before `b` starts
    // by no more than its own width, its top level with `b`'s line (Lines::kDropCapTopHeights)
    // and its foot a line or more below it: a drop cap, `b` the start of its first line.
    bool DropCapBefore() const {
        const double hb = HeightB();
        const Box& cap = m_a.box;
        const Box& line = mp_b_body->box;
        const double baseline = mp_b_body->baseline;
        const double reach = Lines::kDropCapTopHeights * hb;
        return m_a.glyph_count == 1 && m_a.height >= Lines::kDropCapLines * hb &&
               IsLetterUnit(m_a.GetGlyph(0).unit) && m_b.box.x1 >= cap.x2 &&
               m_b.box.x1 - cap.x2 <= cap.x2 - cap.x1 && cap.y2 >= baseline - reach &&
               cap.y2 <= line.y2 + reach && cap.y1 <= baseline - hb;
    }

private:
    LineEvidence(const TRun& a, const TRun& b, bool drawn_next, double tj_adjustment, bool mirrored)
        : m_a(a), m_b(b), mp_a_body(&a), mp_b_body(&b), m_drawn_next(drawn_next),
          m_mirrored(mirrored), m_tj_adjustment(tj_adjustment) {}

    const TRun& m_a;
    const TRun& m_b;
    const TRun* mp_a_body;
    const TRun* mp_b_body;
    bool m_drawn_next;
    bool m_mirrored;
    bool m_framed = false;
    double m_tj_adjustment;
};

struct LineVerdict {
    bool same;
    LineRule rule;
    // Met by their places: how well `b` goes on `a`'s line, negative when it does (the more
    // negative, the better), so that a run set inside a line goes where its neighbours want
    // it most. 0 for runs drawn next.
    double score;
};

// Inline: the line assembly asks it for every run, and the merging passes many times a line.
inline LineVerdict JudgeSameLine(const LineEvidence& e);

namespace LineJudgeDetail {

// How far along the line `b` may stand from `a` and go on its line, in mean character widths.
inline double ReachWidths(const LineEvidence& e) {
    if (!e.DrawnNext()) return Lines::kReachWidths;
    // In mirrored mode the runs of a line touch; otherwise an adjustment that moves the pen on
    // is the producer spacing its words, one that moves it back is no sign of the line.
    if (e.Mirrored()) return Lines::kMirroredReachWidths;
    if (e.TjAdjustment() == 0) return Lines::kDrawnReachWidths;
    return e.TjAdjustment() < 0 ? Lines::kDrawnReachAfterMoveWidths : Lines::kReachWidths;
}

inline LineVerdict Same(LineRule rule, double score = 0) {
    return {true, rule, score};
}
inline LineVerdict Apart(LineRule rule, double score = 0) {
    return {false, rule, score};
}

} // namespace LineJudgeDetail

inline LineVerdict JudgeSameLine(const LineEvidence& e) {
    using namespace LineJudgeDetail;
    using R = LineRule;
    const double h = e.HeightA();
    const bool drawn_next = e.DrawnNext();
    const double baseline_reach = drawn_next ? Lines::kDrawnBaselineShare * std::max(h, e.HeightB())
                                             : Lines::kPlacedBaselineShare * h;
    const bool other_baseline = e.BaselineOffset() > baseline_reach;
    // Drawn right before its line, a drop cap is that line's first letter, however far its
    // baseline lies below ("a drop cap before its line").
    if (other_baseline && drawn_next && e.DropCapBefore()) return Same(R::e_drop_cap);
    // Other lines: baselines apart; the drawing order lets a raised or lowered piece go on a
    // little further ("other baseline").
    if (other_baseline) return Apart(R::e_other_line, Lines::kOtherLineScore);
    // Other text: heights too different ("much taller", "other height").
    if (std::fabs(h - e.HeightB()) > Lines::kHeightSpread * h)
        return Apart(R::e_other_size, Lines::kOtherSizeScore);
    const double gap = e.Gap();
    if (gap < Lines::kTouchingHeights * h) {
        // Mirrored, every later run starts left of the earlier one ("set over in mirrored
        // mode").
        if (drawn_next && e.Mirrored()) return Same(R::e_mirrored_touch);
        // Overlapping much, text set over other text; drawn next, only a run of words that
        // starts back over the first half of the other ("set over the start", "overlapping
        // much").
        if (-gap > Lines::kOverlapHeights * h && (!drawn_next || (e.StartsBack() && e.BothWords())))
            return Apart(R::e_set_over, drawn_next ? 0
                                                   : (-gap - Lines::kOverlapHeights * h) *
                                                             Lines::kOverlapScorePerPoint +
                                                         Lines::kOverlapScore);
        // Touching ("touching").
        return Same(R::e_touching, drawn_next ? 0 : gap + Lines::kTouchingScore);
    }
    // A row framed by lines of prose that run across its gaps is a line of that prose, set
    // justified or with wide gaps, however wide its gaps against its letters ("framed by
    // prose, gaps of a few heights").
    if (e.Framed() && gap <= Lines::kFramedGapHeights * h) return Same(R::e_framed_by_prose);
    // Beyond the reach of the drawing order or of the places ("far without TJ", "far").
    const double width = e.MeanWidth();
    const double reach = ReachWidths(e) * width;
    if (gap > reach)
        return Apart(R::e_beyond_reach,
                     drawn_next ? 0 : std::fabs(reach - gap) * Lines::kApartScorePerPoint);
    // By place, within reach; neighbours in drawing order are wanted twice as much ("near").
    if (!drawn_next)
        return Same(R::e_within_reach, e.Neighbours() ? (gap + Lines::kWithinReachScore) * 2
                                                      : gap + Lines::kWithinReachScore);
    // Drawn next on one baseline; combining marks have offsets of their own ("next word").
    if (e.SameBaseline() || e.Marks()) return Same(R::e_same_baseline);
    // On baselines that differ, overlapping across the line ("raised but overlapping").
    if (e.CrossOverlap() >= Lines::kOverlapShare) return Same(R::e_overlapping);
    // Clear of the line, only within a character ("lowered clear of the line, a character
    // off", "... further off").
    return gap <= width ? Same(R::e_within_a_character) : Apart(R::e_offset_apart);
}

} // namespace plx::PDF
