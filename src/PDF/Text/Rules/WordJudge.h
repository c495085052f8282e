#pragma once

#include <cmath>
#include <cstdint>

#include "PDF/Text/Rules/WordGap.h"

namespace plx::PDF {

// Whether a gap between two pieces of text on a line parts words: the one place where the
// text engine answers it, for the glyphs of one string (the glyph loop) and for the runs of a
// line (when the line is written).
//
// Measure, then judge: each stage hands the judge the gap's evidence, an object that answers
// the questions below about what the page shows there, each measured when a rule first asks
// (some cost a look-up in the font, or a walk along the line, and most gaps are decided
// before). The judge asks them in the order of its rules; the first rule that speaks decides.
// A stage that cannot see a fact answers as GapEvidence does.

// Where the gap lies.
enum class GapSite : uint8_t {
    e_in_string,    // between two glyphs of one string, as the glyph loop reads them
    e_between_runs, // between two runs of a line
    e_spaced_in_run // between fragments of a run that only its character spacing parts
};

// The rule that decided, in the order the judge asks them.
enum class WordRule : uint8_t {
    e_line_spacing,    // spaced in a run: the letters of the line keep that spacing, or not
    e_words_by_blanks, // spaced in a run whose words blanks part: its spacing tracks letters
    e_marks_on_letter, // combining marks stand on the letter across the gap
    e_blank,           // a blank stands in the gap, and no letter covers it
    e_drop_cap,        // between runs, a drop cap starts the word after it
    e_string_start,    // in a string, nothing stands before the glyph: the line judges it
    e_mirrored,        // mirrored mode: only a blank run or a wide gap parts words
    e_marks_gap,       // marks stand for letters: the gap between those letters
    e_set_over,        // between runs, the run after starts back over characters of the
                       // one before: text set over text
    e_mark,            // in a string, a combining mark never starts a word
    e_tracked_line,    // the pen's move against the spacing of a tracked line
    e_kerning,         // too narrow to be a space
    e_tracked_string,  // the pen's move keeps the tracking of its string
    e_unspaced,        // a narrow space between characters of scripts without word spaces
    e_spacing_alone,   // in a string, only the character spacing parts it: the line decides
    e_word_space,      // as wide as a word space
    e_narrow_space,    // a narrow space in a string
    e_tracking,        // between runs, a narrow space: the tracking of the letters around it
    e_even_stretch,    // a break between lone letters drawn evenly spaced is none
};

struct WordVerdict {
    bool word;
    WordRule rule;
};

// The gap between the pieces, from where the pen stops after the first (where its ink
// reaches beyond), the height of the text and the mean character widths of both sides.
struct GapDistances {
    double gap = 0;
    double height = 0;
    double width_a = 0, width_b = 0;
};

// What a gap shows where a stage does not look: nothing. Each stage's evidence derives from
// it and answers what it measures (the names hide these).
struct GapEvidence {
    // In a string, nothing of it stands before the glyph after the gap.
    bool NothingBefore() { return false; }
    // Between runs, the run before the gap is a drop cap set into its line.
    bool AfterDropCap() { return false; }
    // Between runs, combining marks on one side stand on the letter on the other.
    bool MarksStandOnLetterAcross() { return false; }
    // Between runs, the marks on either side stand for the letters they stand on: the
    // distances and the blank are those between the letters.
    bool StandsForLetters() { return false; }
    // The page is read in mirrored mode; between runs, then, a blank run stands beside the
    // gap.
    bool Mirrored() { return false; }
    bool BlankRunBeside() { return false; }
    // In a string, the glyph after the gap is a combining mark.
    bool MarkFollows() { return false; }
    // Between runs, how far their boxes overlap along the line (0 or less where they do not).
    double Overlap() { return 0; }
    // Between runs, the gap lies in a stretch of lone letters drawn evenly spaced.
    bool InEvenLetterStretch() { return false; }
    // Letters on both sides of the gap, or digits on both (a tracked heading spaces its
    // figures as its letters; a letter beside a digit tells nothing). Between runs: the line's
    // letters are tracked, keeping `LineSpacing`; the pen's move across the gap when the runs were
    // drawn one after the other (NaN when not known); the character spacing of the run before.
    bool LineTracked() { return false; }
    double LineSpacing() { return 0; }
    double PenGap() { return NAN; }
    double SpacingBefore() { return 0; }
    bool LettersBothSides() { return false; }
    // In a string, the character spacing along the line, the pen's move from where it
    // stopped after the glyph before (NaN when it tells nothing), and whether that glyph
    // advances the pen at all.
    double StringSpacing() { return 0; }
    double StringPenGap() { return NAN; }
    bool LastGlyphAdvances() { return false; }
    // Characters of the scripts without word spaces on both sides, and the gap such
    // characters keep on the line (NaN where the line does not show it).
    bool MeetUnspaced() { return false; }
    double UnspacedSpacing() { return NAN; }
    // Between runs, the tracking that the letters on the two sides of the gap keep (0 for
    // none).
    double TrackingAcross() { return 0; }
    // Spaced in a run: the run's character spacing, the spacing its line's letters keep (NaN
    // where the line shows none), and whether blanks part the run's words.
    double RunSpacing() { return 0; }
    double LineLetterSpacing() { return NAN; }
    bool BlanksPartWords() { return false; }
};

namespace WordJudgeDetail {

// The rules of JudgeWordGap from the fifth on (see there).
template <class Gap>
[[gnu::always_inline]] inline WordVerdict JudgeSpaces(Gap& g, const GapDistances& d) {
    using R = WordRule;
    constexpr bool in_string = Gap::kSite == GapSite::e_in_string;
    // Mirrored: a string's blanks are runs of their own; between runs a blank run or a wide
    // gap parts ("mirrored, a gap of a character").
    if (g.Mirrored())
        return {!in_string && (g.BlankRunBeside() ||
                               IsMirroredWordGap(d.gap, d.height, d.width_a, d.width_b)),
                R::e_mirrored};
    // Marks stand for letters: any space between those letters parts ("marks for letters a
    // narrow space apart").
    if (g.StandsForLetters())
        return {ClassifyGap(d.gap, d.height, d.width_a, d.width_b) != GapKind::e_letters,
                R::e_marks_gap};
    // Runs that overlap by more than two characters of either are strings set over each other
    // (a clipped cell's hidden overflow under the next cell), not letters of one word: kerning,
    // or an accent built over its letter, takes back less ("runs set over each other").
    if (!in_string && IsSetOver(g.Overlap(), d.width_a, d.width_b)) return {true, R::e_set_over};
    // A combining mark never starts a word ("a combining mark after a word space").
    if (g.MarkFollows()) return {false, R::e_mark};
    // A tracked line: the pen keeping the line's spacing, or the run's own between letters,
    // joins; standing out by a blank's width parts; between, the gap decides ("a tracked line,
    // the pen keeping its spacing").
    if (g.LineTracked()) {
        const double pen = g.PenGap(), spacing = g.LineSpacing();
        const double slack = Words::kTrackingSlackHeights * d.height;
        const bool stands_out = StandsOutFromSpacing(pen, spacing, d.height);
        if (!std::isnan(pen) &&
            (pen - spacing <= slack ||
             (std::fabs(pen - g.SpacingBefore()) <= slack && g.LettersBothSides()) || stands_out) &&
            std::isnan(g.UnspacedSpacing()))
            return {stands_out, R::e_tracked_line};
    }
    // Kerning: too narrow to be a space ("kerning").
    const GapKind kind = ClassifyGap(d.gap, d.height, d.width_a, d.width_b);
    if (kind == GapKind::e_letters) return {false, R::e_kerning};
    // A string tracked by its spacing spaces its letters alike: the pen keeping the tracking
    // joins, whatever the side bearings ("a tracked string, the pen keeping its tracking").
    if (in_string && Tracking(g.StringSpacing(), d.height) != 0) {
        const double pen = g.StringPenGap();
        if (std::isfinite(pen) && g.LastGlyphAdvances() &&
            !IsWordGap(pen, d.height, d.width_a, d.width_b, g.StringSpacing()))
            return {false, R::e_tracked_string};
    }
    // Scripts without word spaces at a narrow space: in a string they keep its spacing ("a
    // narrow space among characters without word spaces"); between runs only a gap that stands
    // out from those their characters keep on the line parts them ("... standing out").
    if (kind == GapKind::e_narrow_space) {
        if (in_string) {
            if (g.MeetUnspaced()) return {false, R::e_unspaced};
        } else if (const double unspaced = g.UnspacedSpacing(); !std::isnan(unspaced)) {
            return {StandsOutFromSpacing(d.gap, unspaced, d.height), R::e_unspaced};
        }
    }
    // In a string, spacing alone between letters, or between digits, however wide: a break the
    // line decides, while digits spaced as widely as words stand in the columns of a table
    // ("only the character spacing of tracked letters, or digits", "... as wide as a word
    // space", "only the character spacing, a letter beside a digit").
    if (in_string && IsLineTracking(g.StringSpacing(), d.height) && g.LettersBothSides() &&
        KeepsSpacing(g.StringPenGap(), g.StringSpacing(), d.height))
        return {true, R::e_spacing_alone};
    // A word space ("a word space").
    if (kind == GapKind::e_word_space) return {true, R::e_word_space};
    // A narrow space in a string parts: producers that place words on their own leave spaces
    // narrower than a blank ("a narrow space").
    if (in_string) return {true, R::e_narrow_space};
    // Between runs, a narrow space at the tracking of the letters around it joins, else parts
    // ("a narrow space at the tracking of the letters around it").
    return {!IsTrackedLetterGap(d.gap, g.TrackingAcross(), d.height), R::e_tracking};
}

} // namespace WordJudgeDetail

// Asks the rules of words, in order, of the gap `g` (a GapEvidence, see above) at
// `Gap::kSite`: the first rule that speaks decides, but for the last, which overrules a break.
// Each rule gives its reason and the WordJudgeTest case that shows it; docs/TEXT-RULES.md
// lists them. Inline at each stage, so that the rules a stage cannot see cost it nothing.
template <class Gap> [[gnu::always_inline]] inline WordVerdict JudgeWordGap(Gap& g) {
    using R = WordRule;
    if constexpr (Gap::kSite == GapSite::e_spaced_in_run) {
        // Spacing alone parts a run's letters only where it stands out from the spacing of its
        // line's letters ("the line keeping the run's spacing", "... standing out").
        const double height = g.Distances().height, line = g.LineLetterSpacing();
        if (!std::isnan(line))
            return {StandsOutFromSpacing(g.RunSpacing(), line, height), R::e_line_spacing};
        // Where the line shows none, a run whose words blanks part spaces its letters by its
        // tracking ("no spacing shown, blanks part the run's words").
        if (g.BlanksPartWords()) return {false, R::e_words_by_blanks};
        return {StandsOutFromSpacing(g.RunSpacing(), 0, height), R::e_line_spacing};
    } else {
        // Marks stand on the letter across the gap: part of its word ("marks stand on the
        // letter across a blank").
        if (g.MarksStandOnLetterAcross()) return {false, R::e_marks_on_letter};
        // A blank that no letter covers or follows on from parts ("a blank no letter covers").
        if (g.OpenBlank()) return {true, R::e_blank};
        // The gap after a drop cap clears its ink: the cap is the first letter of the word
        // after it, which only a blank parts from it ("after a drop cap").
        if (g.AfterDropCap()) return {false, R::e_drop_cap};
        // Nothing of the string before the glyph: the line judges ("the first glyph of the
        // string").
        if (g.NothingBefore()) return {false, R::e_string_start};
        const WordVerdict verdict = WordJudgeDetail::JudgeSpaces(g, g.Distances());
        // Last, overruling: a break in an even stretch of lone letters is none, as
        // letter-spaced headings place every letter by itself ("a word space in an even
        // stretch of lone letters").
        if (verdict.word && g.InEvenLetterStretch()) return {false, R::e_even_stretch};
        return verdict;
    }
}

} // namespace plx::PDF
