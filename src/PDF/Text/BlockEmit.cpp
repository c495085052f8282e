// How the blocks of a page write themselves into the result: paragraphs open a line record
// per line, lines decide where words break between their runs, runs write their glyphs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/AlmostEqual.h"
#include "PDF/Font.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/Rules/WordJudge.h"
#include "PDF/Text/ProcessingFlags.h"

namespace plx::PDF {

namespace {

bool Encloses(const ImageCover& cover, const Box& b) {
    return cover.x1 <= b.x1 && b.x2 <= cover.x2 && cover.y1 <= b.y1 && b.y2 <= cover.y2;
}

// Takes `count` tests of text against images from `left` (null for no bound); false, and
// none left, when fewer remain.
bool TakeCoverTests(uint64_t* left, uint64_t count) {
    if (!left) return true;
    if (*left >= count) {
        *left -= count;
        return true;
    }
    *left = 0;
    return false;
}

// The first opaque image drawn after the run that covers all of it, as a position in the
// covers; the end when there is none, or when the tests `left` run out.
size_t FindCoveringImage(const std::vector<ImageCover>& covers, const TRun& run, uint64_t* left) {
    // The covers are in drawing order: those drawn before the run are passed over at once.
    const auto after = std::upper_bound(
        covers.begin(), covers.end(), run.element_index,
        [](uint64_t element, const ImageCover& c) { return element < c.element_index; });
    const size_t from = static_cast<size_t>(after - covers.begin());
    if (!TakeCoverTests(left, covers.size() - from)) return covers.size();
    for (size_t i = from; i < covers.size(); ++i) {
        const ImageCover& c = covers[i];
        if (!c.see_through && Encloses(c, run.box)) return i;
    }
    return covers.size();
}

// Whether `b`, a glyph's box, lies under an image from `first` (the run's cover) on; false
// when the tests `left` run out.
bool IsHiddenUnder(const std::vector<ImageCover>& covers, size_t first, const Box& b,
                   uint64_t* left) {
    // Most glyphs lie within their run's cover: only the others search the later images.
    if (Encloses(covers[first], b)) return true;
    if (!TakeCoverTests(left, covers.size() - first - 1)) return false;
    for (size_t i = first + 1; i < covers.size(); ++i)
        if (Encloses(covers[i], b)) return true;
    return false;
}

bool BlankBetween(const TRun& a, const TRun& b) {
    return (b.DrawnRightAfter(a) && (a.GetLastGlyph().flags & GlyphRecord::e_blank_after)) ||
           (b.GetGlyph(0).flags & GlyphRecord::e_blank_before);
}

// The gap from where the pen stops after run `a` to run `b`.
double GapBetween(const TRun& a, const TRun& b) {
    return b.box.x1 - (a.box.x2 - a.GetOverhang());
}

// True when the first word fragment of `run` holds two characters or more.
bool FirstFragmentHasLetters(const TRun& run) {
    const uint32_t first = run.GetGlyph(0).char_index;
    for (uint32_t k = 1; k < static_cast<uint32_t>(run.glyph_count); ++k) {
        const GlyphRecord& g = run.GetGlyph(k);
        if (g.flags & GlyphRecord::e_fragment_start) return false;
        if (g.char_index != first) return true;
    }
    return false;
}

// True when the last word fragment of `run` holds two characters or more.
bool LastFragmentHasLetters(const TRun& run) {
    const GlyphRecord& last = run.GetLastGlyph();
    if (last.flags & GlyphRecord::e_fragment_start) return false;
    for (uint32_t k = static_cast<uint32_t>(run.glyph_count) - 1; k-- > 0;) {
        const GlyphRecord& g = run.GetGlyph(k);
        if (g.char_index != last.char_index) return true;
        if (g.flags & GlyphRecord::e_fragment_start) return false;
    }
    return false;
}

// True when `run` is one word fragment.
bool IsOneFragment(const TRun& run) {
    for (uint32_t k = 1; k < static_cast<uint32_t>(run.glyph_count); ++k)
        if (run.GetGlyph(k).flags & GlyphRecord::e_fragment_start) return false;
    return true;
}

// A lone glyph keeps no spacing between letters of its own.
constexpr double kNoneShown = -1;

// The spacing that the letters of a fragment of `run` keep: the run's tracking when the
// fragment holds two characters or more (`has_letters`), else kNoneShown.
double ShownTracking(const TRun& run, bool has_letters) {
    return has_letters ? Tracking(run.GetSpacing(), run.height) : kNoneShown;
}

// The tracking that the letters on both sides of the gap between runs `a` and `b` keep, the
// smaller where both show one, else 0. A lone glyph shows none of its own: `carried`, the
// tracking that joined it to the run before (kNoneShown for none), stands for it in `a`, and
// in `b` the tracking of the run `c` after it, when it goes on to `c` by that tracking.
double TrackingAcross(const TRun& a, const TRun& b, const TRun* c, double carried) {
    double before = ShownTracking(a, LastFragmentHasLetters(a));
    if (before == kNoneShown) before = carried;
    double after = ShownTracking(b, FirstFragmentHasLetters(b));
    if (after == kNoneShown && c && !c->IsEmpty() && IsOneFragment(b) && !BlankBetween(b, *c)) {
        const double next = ShownTracking(*c, FirstFragmentHasLetters(*c));
        const double gap = GapBetween(b, *c);
        if (IsTrackedLetterGap(gap, next, c->height) &&
            ClassifyGap(gap, c->height, b.GetMeanCharWidth(), c->GetMeanCharWidth()) !=
                GapKind::e_word_space)
            after = next;
    }
    if (before == kNoneShown) return after == kNoneShown ? 0.0 : after;
    if (after == kNoneShown) return before;
    return std::min(before, after);
}

// The tracking that joined the lone glyph of `run` to the run before it.
struct Carried {
    const TRun* run = nullptr;
    double tracking = 0;
};

// True when run `a` ends and run `b` starts with characters of the scripts that set no
// spaces between words (see IsUnspacedScriptUnit, EndsUnspaced).
bool MeetUnspaced(const TRun& a, const TRun& b) {
    if (!IsUnspacedScriptUnit(b.GetGlyph(0).unit)) return false;
    const auto count = static_cast<uint32_t>(a.glyph_count);
    return EndsUnspaced(count > 1 ? a.GetGlyph(count - 2).unit : u'\0',
                        a.GetGlyph(count - 1).unit);
}

// True when a blank between runs `a` and `b`, drawn right after it on its baseline, is
// covered by the first letter of `b` (a space moved back under the next word, a string
// placed over it): the letters on its two sides leave no gap for it.
bool BlankCoveredBetween(const TRun& a, const TRun& b) {
    // The pens of runs placed in other frames do not compare: on the page, `b` must go on
    // from the last glyph of `a`.
    return b.DrawnRightAfter(a) &&
           CoversBlank(b.pen_start, b.GetBlankCover(), a.pen_start,
                       std::fabs(a.baseline - b.baseline), b.height) &&
           b.box.x1 >= a.box.x2 - (a.box.x2 - a.box.x1) / a.glyph_count;
}

// True when a blank stands between runs `a` and `b` that the letter after it does not cover;
// in mirrored mode, where blanks are runs of their own, any blank.
bool OpenBlankBetween(const TRun& a, const TRun& b, bool mirror) {
    return BlankBetween(a, b) && (mirror || !BlankCoveredBetween(a, b));
}

// The run whose place the run at `i` takes when words are parted: for a run of combining
// marks, the nearest run of letters on either side that it stands on (the nearer one, the
// one before where they are as near); `i` itself for a run of letters and for marks that
// stand on none.
size_t StandIn(const TLine::Runs& runs, size_t i) {
    const TRun& run = *runs[i];
    if (!run.marks_only) return i;
    size_t at = i;
    double nearest = 0;
    const auto look = [&](size_t k) {
        const TRun& other = *runs[k];
        if (other.IsEmpty() || other.marks_only) return false;
        const double distance = DistanceAlongLine(run.box, other.box);
        if (StandsOn(run.box, other.box, other.height) && (at == i || distance < nearest)) {
            nearest = distance;
            at = k;
        }
        return true;
    };
    for (size_t k = i; k-- > 0 && i - k <= Words::kMaxStackedMarks;)
        if (look(k)) break;
    for (size_t k = i + 1; k < runs.size() && k - i <= Words::kMaxStackedMarks; ++k)
        if (look(k)) break;
    return at;
}

// The tracking that the letters on both sides of the gap between `runs[i]` and `runs[i + 1]`
// keep (see TrackingAcross), with `carried` the tracking that joined a lone glyph to the run
// before it.
double TrackingAcrossGap(const TLine::Runs& runs, size_t i, const Carried& carried) {
    const TRun& a = *runs[i];
    const TRun* c = i + 2 < runs.size() ? runs[i + 2].get() : nullptr;
    return TrackingAcross(a, *runs[i + 1], c, carried.run == &a ? carried.tracking : kNoneShown);
}

// How far the pen moved from run `a` to run `b`, drawn right after it on its baseline
// without a blank between them; TRun::kNoPen when that is not known.
double PenGap(const TRun& a, const TRun& b) {
    if (!b.DrawnRightAfter(a) || BlankBetween(a, b) ||
        std::fabs(a.baseline - b.baseline) > Words::kSameBaselineHeights * b.height)
        return TRun::kNoPen;
    return b.pen_start - a.pen_end;
}

// True when `run` is one letter of a spaced script, or one digit, drawn on its own (the
// multiplication and division signs among the letters are not).
bool IsLoneLetter(const TRun& run) {
    if (run.glyph_count != 1) return false;
    const char16_t u = run.GetGlyph(0).unit;
    return IsTrackedUnit(u) && u != 0xD7 && u != 0xF7 && !IsUnspacedScriptUnit(u);
}

// The widest spacing at which lone glyphs, `unit` the one after the gap, may be a tracked
// stretch: digits spread wider than letters before they stand as words of their own.
inline double MaxStretchSpacing(char16_t unit, double height) {
    return (IsDigitUnit(unit) ? Words::kMaxDigitStretchSpacingHeights
                              : Words::kMaxStretchSpacingHeights) *
           height;
}

// True when runs `a` and `b` hold a glyph each, the pen moving from one to the other by less
// than MaxStretchSpacing: the few word breaks that an evenly spaced stretch of
// letters may join (see InEvenLetterStretch), told apart cheaply from the many that it may not.
inline bool MayTrackLoneLetters(const TRun& a, const TRun& b) {
    if (a.glyph_count != 1 || b.glyph_count != 1) return false;
    const double pen = b.pen_start - a.pen_end;
    return pen < Words::kMaxStretchSpacingHeights * b.height ||
           (pen < Words::kMaxDigitStretchSpacingHeights * b.height &&
            IsDigitUnit(b.GetGlyph(0).unit));
}

// The pen's move from `runs[i]` to `runs[i + 1]` when both are lone letters, or both lone
// digits (see PenGap); kNoPen otherwise or outside the line.
double LoneLetterGap(const TLine::Runs& runs, size_t i) {
    if (i + 1 >= runs.size() || !IsLoneLetter(*runs[i]) || !IsLoneLetter(*runs[i + 1]) ||
        !AreTrackedAlike(runs[i]->GetGlyph(0).unit, runs[i + 1]->GetGlyph(0).unit))
        return TRun::kNoPen;
    return PenGap(*runs[i], *runs[i + 1]);
}

// True when the gap from `runs[i]` to `runs[i + 1]` lies in a stretch of at least four
// letters or digits, each drawn on its own, that the pen spaces evenly by less than a fifth
// of the height (digits alone on their line: half of it, see MaxStretchSpacing): letter-spaced code
// listings and headings (and the figures among them), tracked only there, place every letter by
// itself. Letters and digits set one a word (the initials of a chart's axis, one-letter cells, the
// variables of a formula, figures in columns) stand farther apart, or centred on their places
// and not evenly spaced, or fewer in a row.
bool InEvenLetterStretch(const TLine::Runs& runs, size_t i) {
    const double gap = LoneLetterGap(runs, i);
    const double height = runs[i + 1]->height;
    if (!(gap < MaxStretchSpacing(runs[i + 1]->GetGlyph(0).unit, height))) return false;
    // Digits spaced wider than letters may be are one figure only as a line of their own (a
    // year under a heading): in a line of words they are numbers listed a word apart.
    if (!(gap < Words::kMaxStretchSpacingHeights * height) &&
        !std::all_of(runs.begin(), runs.end(), [](const auto& run) {
            return run->IsEmpty() || (run->glyph_count == 1 && IsDigitUnit(run->GetGlyph(0).unit));
        }))
        return false;
    const auto same = [&](size_t k) {
        return std::fabs(LoneLetterGap(runs, k) - gap) <= Words::kTrackingSlackHeights * height;
    };
    int even = 1;
    for (size_t k = i; even < Words::kMinStretchGaps && k > 0 && same(k - 1); --k) ++even;
    for (size_t k = i + 1; even < Words::kMinStretchGaps && same(k); ++k) ++even;
    return even >= Words::kMinStretchGaps;
}

// The pairs of neighbouring units of `run` that no word break parts and that `counts`
// (a predicate on the unit before and the unit after) holds for.
template <class Counts> double PairsOf(const TRun& run, Counts counts) {
    double pairs = 0;
    char16_t before = run.GetGlyph(0).unit;
    for (uint32_t k = 1; k < static_cast<uint32_t>(run.glyph_count); ++k) {
        const GlyphRecord& g = run.GetGlyph(k);
        const bool parted =
            (g.flags & GlyphRecord::e_fragment_start) && !(g.flags & GlyphRecord::e_spacing_start);
        if (!parted && counts(before, g.unit)) ++pairs;
        before = g.unit;
    }
    return pairs;
}

// The pairs of neighbouring letters, or digits, of `run` that no word break parts.
double LetterPairs(const TRun& run) {
    return PairsOf(run, AreTrackedAlike);
}

// A spacing between letters, shown by `pairs` pairs of them.
struct SpacingSample {
    double spacing, pairs;
};

// The spacing that half the pairs keep or less: of `zero_pairs` pairs that keep none and of
// the `samples` (put in order when needed); kNoPen for no pair. Most lines keep no spacing
// between most of their letters, and their median is found without sorting.
double MedianSpacing(double zero_pairs, std::vector<SpacingSample>& samples) {
    double total = zero_pairs, below = 0;
    for (const SpacingSample& s : samples) {
        total += s.pairs;
        if (s.spacing < 0) below += s.pairs;
    }
    if (total == 0) return TRun::kNoPen;
    if (2 * below < total && 2 * (below + zero_pairs) >= total) return 0;
    std::sort(samples.begin(), samples.end(),
              [](const SpacingSample& x, const SpacingSample& y) { return x.spacing < y.spacing; });
    // The pairs that keep none stand between the samples below 0 and those above.
    double seen = 0;
    bool zero_seen = false;
    for (const SpacingSample& s : samples) {
        if (!zero_seen && s.spacing > 0) {
            zero_seen = true;
            seen += zero_pairs;
            if (zero_pairs > 0 && 2 * seen >= total) return 0;
        }
        seen += s.pairs;
        if (2 * seen >= total) return s.spacing;
    }
    return 0;
}

// The spacing that most pairs of letters of a line keep, and whether the line is tracked by
// it.
struct SpacingOfLetters {
    double spacing = TRun::kNoPen;
    bool tracked = false;
};

// True when the pen's moves `samples` between letters placed one by one fall into two
// clusters: two or more keep `spacing` up to kerning, and the others, one at least, stand out
// from it as word spaces do (StandsOutFromSpacing). A tracked line whose letters are all
// placed on their own, without blanks, shows its words so; letters set one a word keep one
// spacing, and recognised text over a scan none.
// The moves `across` between a letter and a digit tell only of word spaces, where they
// stand out so.
bool FallsIntoLettersAndWords(const std::vector<SpacingSample>& samples,
                              const std::vector<SpacingSample>& across, double spacing,
                              double height) {
    double kept = 0, wider = 0;
    for (const SpacingSample& s : samples) {
        if (std::fabs(s.spacing - spacing) <= Words::kTrackingSlackHeights * height)
            kept += s.pairs;
        else if (StandsOutFromSpacing(s.spacing, spacing, height))
            wider += s.pairs;
        else
            return false;
    }
    for (const SpacingSample& s : across)
        if (StandsOutFromSpacing(s.spacing, spacing, height)) wider += s.pairs;
    return kept >= Words::kMinSpacedPairs && wider > 0;
}

// The median of the character spacing of the line's runs, counted once a pair of their
// letters or digits, and of the pen's moves between letters or digits of runs drawn one after
// the other. Tracked lines show their tracking there whether it was set by character
// spacing, by adjustments in text arrays or by placing every letter or word on its own; the
// dots of a leader do not count. Letters placed one by one as far apart as word spaces
// (formulas, letters listed in a line) read as tracked only where the line sets its word
// spaces with blanks, where its runs track their own letters, or where its word spaces stand
// out from the spacing of its letters (FallsIntoLettersAndWords).
SpacingOfLetters MeasureLineSpacing(const TLine::Runs& runs, double height) {
    // A line none of whose runs has character spacing, with letters side by side in one of
    // them, keeps none: gaps between its runs would count only narrower than none by a word
    // space. Most lines are such, and their glyphs need not be read.
    bool spaced = false, side_by_side = false;
    for (const auto& run : runs) {
        spaced = spaced || run->GetSpacing() != 0;
        side_by_side = side_by_side || run->glyph_count > 1;
    }
    if (!spaced && side_by_side) return {};
    // The pairs of letters inside runs that keep no spacing are only counted.
    thread_local std::vector<SpacingSample> in_runs, between, across;
    in_runs.clear();
    between.clear();
    across.clear();
    double zero_pairs = 0;
    bool shown = false, blanks = false;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TRun& run = *runs[i];
        if (run.IsEmpty()) continue;
        if (run.glyph_count > 1) {
            if (run.GetSpacing() == 0) {
                zero_pairs += run.glyph_count - 1.0;
            } else if (const double pairs = LetterPairs(run); pairs > 0) {
                in_runs.push_back({run.GetSpacing(), pairs});
                shown = shown || IsLineTracking(run.GetSpacing(), height);
            }
        }
        if (i + 1 < runs.size() && !runs[i + 1]->IsEmpty()) {
            const TRun& next = *runs[i + 1];
            if (BlankBetween(run, next)) {
                shown = blanks = true;
            } else if (const double gap = PenGap(run, next); !std::isnan(gap)) {
                const char16_t before = run.GetLastGlyph().unit, after = next.GetGlyph(0).unit;
                if (AreTrackedAlike(before, after))
                    between.push_back({gap, 1});
                else if (IsTrackedUnit(before) && IsTrackedUnit(after))
                    across.push_back({gap, 1});
            }
        }
    }
    // Runs that hold letters tell the spacing of letters best. A gap between runs counts only
    // where no run does (every letter placed on its own), or where it is narrower than the
    // runs' spacing by a word space: then the character spacing inside the runs sets words
    // apart, and the letters stand in runs of their own without it.
    // Gaps between runs wider than the runs' spacing by a word space show the line's words.
    const bool one_by_one = zero_pairs == 0 && in_runs.empty();
    bool words_stand_out = false;
    if (!one_by_one) {
        const double runs_spacing = MedianSpacing(zero_pairs, in_runs);
        const auto kept =
            std::remove_if(between.begin(), between.end(), [&](const SpacingSample& x) {
                return !StandsOutFromSpacing(runs_spacing, x.spacing, height);
            });
        const auto word_space = [&](const SpacingSample& x) {
            return StandsOutFromSpacing(x.spacing, runs_spacing, height);
        };
        words_stand_out = std::any_of(kept, between.end(), word_space) ||
                          std::any_of(across.begin(), across.end(), word_space);
        between.erase(kept, between.end());
    }
    in_runs.insert(in_runs.end(), between.begin(), between.end());
    double total = zero_pairs;
    for (const SpacingSample& s : in_runs) total += s.pairs;
    // Where blanks or wider gaps part the words, letters that stand without them are letters
    // of one word: fewer pairs show their spacing. So it is for letters placed one by one,
    // which show it only where their word spaces stand out (FallsIntoLettersAndWords).
    if (total <
        (blanks || words_stand_out || one_by_one ? Words::kMinSpacedPairs : Words::kMinLetterPairs))
        return {};
    SpacingOfLetters line;
    line.spacing = MedianSpacing(zero_pairs, in_runs);
    if (shown) {
        line.tracked = IsLineTracking(line.spacing, height);
    } else if (one_by_one) {
        // Letters placed one by one keep the narrowest of the pen's moves; the word spaces,
        // which may be as many, stand out from it.
        const double narrowest =
            std::min_element(in_runs.begin(), in_runs.end(), [](const auto& x, const auto& y) {
                return x.spacing < y.spacing;
            })->spacing;
        if (FallsIntoLettersAndWords(in_runs, across, narrowest, height)) {
            line.spacing = narrowest;
            line.tracked = IsLineTracking(narrowest, height);
        }
    }
    return line;
}

// The gap that most neighbouring characters of the scripts without word spaces keep on a
// line: the median of the gaps between runs that end and start with such characters,
// without a blank between them, and of the character spacing of the pairs of them inside
// runs; kNoPen where fewer than Words::kMinLetterPairs pairs show it. Typeset text keeps its
// tracking there, recognised text over a scan the gaps of the scanned characters' ink.
double MeasureUnspacedSpacing(const TLine::Runs& runs) {
    thread_local std::vector<SpacingSample> samples;
    samples.clear();
    double zero_pairs = 0, total = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TRun& run = *runs[i];
        if (run.IsEmpty()) continue;
        const double pairs = PairsOf(run, [](char16_t before, char16_t u) {
            return IsUnspacedScriptUnit(before) && IsUnspacedScriptUnit(u);
        });
        if (run.GetSpacing() == 0)
            zero_pairs += pairs;
        else if (pairs > 0)
            samples.push_back({run.GetSpacing(), pairs});
        total += pairs;
        if (i + 1 < runs.size() && !runs[i + 1]->IsEmpty() && MeetUnspaced(run, *runs[i + 1]) &&
            !BlankBetween(run, *runs[i + 1])) {
            samples.push_back({GapBetween(run, *runs[i + 1]), 1});
            ++total;
        }
    }
    return total < Words::kMinLetterPairs ? TRun::kNoPen : MedianSpacing(zero_pairs, samples);
}

// Hands every glyph of the run to `emit` in order, with its position in the store, closing a
// word between its fragments; fragments that only the character spacing parts stay one word
// when `join_spaced`.
template <class EmitGlyph>
void EmitGlyphs(const TRun& run, TextResultBuilder& out, bool join_spaced, EmitGlyph emit) {
    const auto count = static_cast<uint32_t>(run.glyph_count);
    const uint8_t joined = join_spaced ? GlyphRecord::e_spacing_start : 0;
    for (uint32_t k = 0; k < count; ++k) {
        const GlyphRecord& g = run.GetGlyph(k);
        // Most glyphs neither start a fragment nor follow their letter: one test passes them.
        if (g.flags & (GlyphRecord::e_fragment_start | GlyphRecord::e_after_its_letter)) {
            if (k != 0 && (g.flags & GlyphRecord::e_fragment_start) && !(g.flags & joined))
                out.EndWord(false);
            if (g.flags & GlyphRecord::e_after_its_letter) [[unlikely]]
                out.NoteMarkAfterItsLetter();
        }
        emit(g, run.first_glyph + k);
    }
}

// The evidence of the gap between runs `runs[i]` and `runs[i + 1]` of a line, as the line
// measures it for the word judge.
struct RunGap : GapEvidence {
    static constexpr GapSite kSite = GapSite::e_between_runs;

    // What the line measures once for all its gaps.
    struct Line {
        // Where the line's letters are tracked, the pen's moves between runs tell its word
        // spaces: the glyphs' boxes stand as far apart between narrow letters.
        Line(const TLine::Runs& runs, double height, bool mirror)
            : runs(runs), mirror(mirror),
              spacing(mirror ? SpacingOfLetters{} : MeasureLineSpacing(runs, height)),
              marks(!mirror && std::any_of(runs.begin(), runs.end(),
                                           [](const auto& r) { return r->marks_only; })) {}

        const TLine::Runs& runs;
        bool mirror;
        SpacingOfLetters spacing;
        // Runs of combining marks take the place of the letter they stand on.
        bool marks;
        // The gaps that characters of the scripts without word spaces keep, measured at the
        // line's first pair of them that needs it.
        double unspaced = TRun::kNoPen;
        bool unspaced_measured = false;
        // The tracking that joined a lone glyph to the run before it.
        Carried carried;
    };

    RunGap(Line& line, size_t i)
        : line(line), i(i), a(*line.runs[i]), b(*line.runs[i + 1]),
          stand_a(line.marks ? StandIn(line.runs, i) : i),
          stand_b(line.marks ? StandIn(line.runs, i + 1) : i + 1) {}

    Line& line;
    size_t i;
    const TRun& a;
    const TRun& b;
    // The runs whose letters `a` and `b` stand for (themselves but for combining marks).
    size_t stand_a, stand_b;
    // The tracking across the gap, once TrackingAcross has measured it.
    double tracking = 0;

    bool StandsForLetters() { return stand_a != i || stand_b != i + 1; }
    bool MarksStandOnLetterAcross() {
        return StandsForLetters() && (stand_a == i + 1 || stand_b == i || stand_a == stand_b);
    }
    bool OpenBlank() {
        if (OpenBlankBetween(a, b, line.mirror)) return true;
        return StandsForLetters() &&
               OpenBlankBetween(*line.runs[stand_a], *line.runs[stand_b], false);
    }
    GapDistances Distances() {
        const TRun& x = *line.runs[stand_a];
        const TRun& y = *line.runs[stand_b];
        return {GapBetween(x, y), y.height, x.GetMeanCharWidth(), y.GetMeanCharWidth()};
    }
    double Overlap() {
        const TRun& x = *line.runs[stand_a];
        const TRun& y = *line.runs[stand_b];
        return std::min(x.box.x2, y.box.x2) - std::max(x.box.x1, y.box.x1);
    }
    bool AfterDropCap() { return a.drop_cap; }
    bool Mirrored() { return line.mirror; }
    bool BlankRunBeside() {
        return IsWhiteSpaceCode(a.GetLastGlyph().unit) || IsWhiteSpaceCode(b.GetGlyph(0).unit);
    }
    bool InEvenLetterStretch() {
        return !StandsForLetters() && MayTrackLoneLetters(a, b) &&
               ::plx::PDF::InEvenLetterStretch(line.runs, i);
    }
    bool LineTracked() { return line.spacing.tracked; }
    double LineSpacing() { return line.spacing.spacing; }
    double PenGap() { return ::plx::PDF::PenGap(a, b); }
    double SpacingBefore() { return a.GetSpacing(); }
    bool LettersBothSides() { return AreTrackedAlike(a.GetLastGlyph().unit, b.GetGlyph(0).unit); }
    double UnspacedSpacing() {
        if (line.mirror || !::plx::PDF::MeetUnspaced(a, b)) return TRun::kNoPen;
        if (!line.unspaced_measured) {
            line.unspaced = MeasureUnspacedSpacing(line.runs);
            line.unspaced_measured = true;
        }
        return line.unspaced;
    }
    double TrackingAcross() {
        tracking = TrackingAcrossGap(line.runs, i, line.carried);
        return tracking;
    }
};

// The evidence of the fragments of `run` that only its character spacing parts.
struct SpacedFragments : GapEvidence {
    static constexpr GapSite kSite = GapSite::e_spaced_in_run;
    const TRun& run;
    double line_spacing; // EmitContext::line_spacing

    GapDistances Distances() { return {0, run.height, 0, 0}; }
    double RunSpacing() { return run.GetSpacing(); }
    // The spacing of the line's letters; a run that is a line of its own shows its own where
    // it has letters enough.
    double LineLetterSpacing() {
        if (!std::isnan(line_spacing)) return line_spacing;
        return LetterPairs(run) >= Words::kMinLetterPairs ? run.GetSpacing() : TRun::kNoPen;
    }
    bool BlanksPartWords() { return run.blanks_part_words; }
};

} // namespace

void TRun::Emit(TextResultBuilder& out, const EmitContext& context) {
    if (IsEmpty()) return;
    if (GetGlyph(0).flags & GlyphRecord::e_word_start) out.EndWord(false);
    // Fragments that only the character spacing parted stay one word where the word judge
    // finds that spacing kept by the letters of the line (without spacing, none is marked).
    bool join_spaced = false;
    if (GetSpacing() != 0) {
        SpacedFragments fragments{{}, *this, context.line_spacing};
        join_spaced = !JudgeWordGap(fragments).word;
    }

    static const std::vector<ImageCover> kNoImages;
    const std::vector<ImageCover>& covers = context.images ? *context.images : kNoImages;
    size_t covering = covers.size();
    if (Given(out.GetFlags(), e_remove_hidden_text))
        covering = FindCoveringImage(covers, *this, context.cover_tests_left);

    if (!out.KeepsLayout() && covering == covers.size()) {
        // Only the text is kept: no glyph needs its box.
        static const Box kNoBox;
        static const Common::Quad kNoQuad{};
        EmitGlyphs(*this, out, join_spaced, [&](const GlyphRecord& g, uint32_t) {
            out.AddChar(g.unit, g.char_index, kNoBox, kNoQuad, TextResultBuilder::kGlyphReserved);
        });
        return;
    }
    SDF::Obj* font = GetFont();
    out.SetStyle(font, height, GetColor());

    // All glyphs of a font get the vertical extent of the font's box, mapped once per run
    // through the glyph base; each glyph then only moves it to its origin.
    Box font_box;
    bool use_font_box = context.caches && GetFontBox(*context.caches, font, font_box) &&
                        !Common::AlmostEqual(font_box.y2 - font_box.y1, 0);
    if (use_font_box) {
        Common::Quad ignored;
        TransformBox(font_box, GetGlyphBase(), ignored);
    }

    GlyphStore::YWalk origins(GetGlyphStore(), first_glyph);
    const Common::Matrix2D& m = GetPageMatrix();
    EmitGlyphs(*this, out, join_spaced, [&](const GlyphRecord& g, uint32_t at) {
        Box box;
        Common::Quad page_quad;
        if (covering < covers.size() || !use_font_box) {
            page_quad = GetPageQuad(g);
            box = QuadBBox(page_quad);
            if (covering < covers.size() &&
                IsHiddenUnder(covers, covering, box, context.cover_tests_left))
                return;
        }
        if (!use_font_box) {
            out.AddChar(g.unit, g.char_index, box, page_quad, TextResultBuilder::kGlyphReserved);
            return;
        }
        const double y = origins.At(at);
        const double bottom = font_box.y1 + y, top = font_box.y2 + y;
        const double xs[4] = {g.text_box.x1, g.text_box.x2, g.text_box.x2, g.text_box.x1};
        const double ys[4] = {bottom, bottom, top, top};
        Common::Quad quad;
        for (int k = 0; k < 4; ++k) {
            quad[2 * k] = MapX(m, xs[k], ys[k]);
            quad[2 * k + 1] = MapY(m, xs[k], ys[k]);
        }
        out.AddChar(g.unit, g.char_index, QuadBBox(quad), quad, TextResultBuilder::kGlyphReserved);
    });
}

void TLine::Emit(TextResultBuilder& out, const EmitContext& context) {
    RunGap::Line line(runs, height, context.mirror);
    EmitContext run_context = context;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < runs.size() && !runs[i]->IsEmpty() && !runs[i + 1]->IsEmpty()) {
            RunGap gap(line, i);
            const WordVerdict verdict = JudgeWordGap(gap);
            if (verdict.word) runs[i + 1]->GetGlyph(0).flags |= GlyphRecord::e_word_start;
            // A lone glyph joined by the tracking of its letters carries it to the next gap.
            if (verdict.rule == WordRule::e_tracking && !verdict.word && IsOneFragment(gap.b))
                line.carried = {&gap.b, gap.tracking};
        }
        run_context.line_spacing = line.spacing.spacing;
        runs[i]->Emit(out, run_context);
    }
}

void TPara::Emit(TextResultBuilder& out, const EmitContext& context) {
    out.BeginParagraph();
    for (auto& line : lines) {
        if (line->runs.empty()) continue;
        // A drop cap reaches down beside the lines below: the words of its line keep boxes
        // of their own instead of the line's.
        const TRun& first = *line->runs.front();
        out.BeginLine(QuadBBox(line->quad), line->quad, first.upright && !first.drop_cap);
        line->Emit(out, context);
        out.EndLine();
    }
    out.EndParagraph();
}

} // namespace plx::PDF
