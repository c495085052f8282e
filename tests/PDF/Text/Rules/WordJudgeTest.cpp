/*
 * Asks JudgeWordGap whether a gap parts two words, at three sites: between runs, inside a string,
 * and between fragments of a run parted by character spacing. The first two share a table format:
 * a case sets a few Facts, FakeGap hands them out through its methods, and ExpectVerdicts compares
 * the answer and the rule. The third has its own small evidence type. The site is a compile-time
 * constant of the evidence type, so the same facts can be judged differently at another site.
 * Facts that a case leaves alone must stay neutral, or an earlier rule would speak before the one
 * under test.
 */
#include "PDF/Text/Rules/WordJudge.h"

#include <gtest/gtest.h>

#include <cmath>

using plx::PDF::GapDistances;
using plx::PDF::GapEvidence;
using plx::PDF::GapSite;
using plx::PDF::JudgeWordGap;
using plx::PDF::WordRule;
using plx::PDF::WordVerdict;

namespace {

// What a gap shows, set by hand: text 10 high, characters 5 wide, and no gap unless set.
struct Facts {
    // Overlap is set apart from gap, because a negative gap alone does not mean that glyphs cover
    // each other: between runs, gap = -15 with overlap = -1 stands clear of the run before and is
    // e_kerning, while gap = -11 with overlap = 11 is e_set_over.
    double gap = 0, overlap = 0;
    bool marks_on_letter = false, stands_for_letters = false;
    bool open_blank = false, nothing_before = false, after_drop_cap = false;
    bool mirrored = false, blank_run_beside = false;
    bool mark_follows = false, even_stretch = false;
    bool line_tracked = false;
    // NAN marks a distance that is not known; ordered comparisons with it are false, whereas 0
    // would pass for a measured one. With a gap of 1.2 between runs, unspaced_spacing = 0 is
    // answered by e_unspaced, and NAN lets the question go on to e_tracking.
    double line_spacing = 0, pen_gap = NAN, spacing_before = 0;
    bool letters_both_sides = false;
    double string_spacing = 0, string_pen_gap = NAN;
    // The one flag that starts out true, since false is the exception: it stops the pen's distance
    // from speaking for the string's tracking.
    bool last_glyph_advances = true;
    bool meet_unspaced = false;
    double unspaced_spacing = NAN;
    // Taken off the gap before a narrow space is weighed: 1.2 against a tracking of 1.2 leaves
    // nothing and joins, while 1.2 against 0 is beyond the limit of 1 and parts words.
    double tracking_across = 0;
};

template <GapSite kWhere> struct FakeGap : GapEvidence {
    static constexpr GapSite kSite = kWhere;
    Facts f;

    // The gap is the one distance that cases vary. Height and widths stay fixed, so the limits can
    // be read in the tables as plain points; changing them here would shift the limits under the
    // cases.
    GapDistances Distances() { return {f.gap, 10, 5, 5}; }
    bool MarksStandOnLetterAcross() { return f.marks_on_letter; }
    bool StandsForLetters() { return f.stands_for_letters; }
    bool OpenBlank() { return f.open_blank; }
    bool NothingBefore() { return f.nothing_before; }
    bool AfterDropCap() { return f.after_drop_cap; }
    bool Mirrored() { return f.mirrored; }
    bool BlankRunBeside() { return f.blank_run_beside; }
    bool MarkFollows() { return f.mark_follows; }
    double Overlap() { return f.overlap; }
    bool InEvenLetterStretch() { return f.even_stretch; }
    bool LineTracked() { return f.line_tracked; }
    double LineSpacing() { return f.line_spacing; }
    double PenGap() { return f.pen_gap; }
    double SpacingBefore() { return f.spacing_before; }
    bool LettersBothSides() { return f.letters_both_sides; }
    double StringSpacing() { return f.string_spacing; }
    double StringPenGap() { return f.string_pen_gap; }
    bool LastGlyphAdvances() { return f.last_glyph_advances; }
    bool MeetUnspaced() { return f.meet_unspaced; }
    double UnspacedSpacing() { return f.unspaced_spacing; }
    double TrackingAcross() { return f.tracking_across; }
};

// Shared by the tables of the first two sites; the site itself is not part of a case but is chosen
// by the call to ExpectVerdicts.
struct Case {
    const char* name;
    Facts facts;
    bool word;
    WordRule rule;
};

template <GapSite kWhere> void ExpectVerdicts(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        // A new gap for each case, so that no fact carries over from the one before. It is not
        // const because the evidence methods are not.
        FakeGap<kWhere> gap;
        gap.f = c->facts;
        const WordVerdict verdict = JudgeWordGap(gap);
        EXPECT_EQ(c->word, verdict.word);
        EXPECT_EQ(c->rule, verdict.rule);
    }
}

// Fragments of a run parted by its character spacing alone.
struct SpacedFragments : GapEvidence {
    static constexpr GapSite kSite = GapSite::e_spaced_in_run;
    // Without defaults, unlike the facts above: both spacings decide at this site, so a case has
    // to give them, with NAN for a line that shows no spacing.
    double run_spacing, line_spacing;
    bool blanks = false;
    // No gap and no widths, so that the verdict has to come from the spacings and the blanks.
    GapDistances Distances() { return {0, 10, 0, 0}; }
    double RunSpacing() { return run_spacing; }
    double LineLetterSpacing() { return line_spacing; }
    bool BlanksPartWords() { return blanks; }
};

// Lets a table row name just the facts it changes, in one expression. The lambdas capture nothing,
// which is what allows them to be passed as a plain function pointer.
Facts With(void (*set)(Facts&)) {
    Facts f;
    set(f);
    return f;
}

} // namespace

// Each rule of the judge, in the order it asks them, with the rule before it that it must
// not overrule; the gaps are in points of text 10 high with characters 5 wide (a word space
// from 1.5, a narrow one from 1 beyond the letters' spacing, kerning below 0.3).
TEST(WordJudgeTest, BetweenRunsTheFirstRuleThatSpeaksDecides) {
    // Rows that set two facts show which rule comes first: open_blank wins over after_drop_cap and
    // even_stretch but loses to marks_on_letter. A gap of nothing, or one drawn back without
    // covering enough, ends as e_kerning, which is also where a tracked line lands when its pen
    // stands 0.5 from the spacing, too far to keep it and too near to stand out.
    const Case cases[] = {
        {"marks stand on the letter across a blank",
         With([](Facts& f) { f.marks_on_letter = f.stands_for_letters = f.open_blank = true; }),
         false, WordRule::e_marks_on_letter},
        {"a blank no letter covers", With([](Facts& f) { f.open_blank = true; }), true,
         WordRule::e_blank},
        {"a blank after a drop cap",
         With([](Facts& f) { f.after_drop_cap = f.open_blank = true, f.gap = 2; }), true,
         WordRule::e_blank},
        {"after a drop cap", With([](Facts& f) { f.after_drop_cap = true, f.gap = 2; }), false,
         WordRule::e_drop_cap},
        {"mirrored, a blank run beside",
         With([](Facts& f) { f.mirrored = f.blank_run_beside = true; }), true,
         WordRule::e_mirrored},
        {"mirrored, a gap of a character", With([](Facts& f) { f.mirrored = true, f.gap = 5; }),
         true, WordRule::e_mirrored},
        {"mirrored, a word space narrower than three quarters of a character",
         With([](Facts& f) { f.mirrored = true, f.gap = 3; }), false, WordRule::e_mirrored},
        {"marks for letters a narrow space apart",
         With([](Facts& f) { f.stands_for_letters = true, f.gap = 1.2; }), true,
         WordRule::e_marks_gap},
        {"marks for letters that touch", With([](Facts& f) { f.stands_for_letters = true; }), false,
         WordRule::e_marks_gap},
        {"a tracked line, the pen keeping its spacing", With([](Facts& f) {
             // The pen is 0.1 from the line's spacing, within kerning, so the runs join although a
             // gap of 2.5 would be a word space by itself.
             f.line_tracked = true, f.line_spacing = 2, f.pen_gap = 2.1, f.gap = 2.5;
         }),
         false, WordRule::e_tracked_line},
        {"a tracked line, the pen standing out from its spacing",
         With([](Facts& f) { f.line_tracked = true, f.line_spacing = 2, f.pen_gap = 3.5; }), true,
         WordRule::e_tracked_line},
        {"a tracked line, the pen keeping the run's own spacing between letters",
         With([](Facts& f) {
             // Against the line's spacing of 0.5 the pen stands out by 1, but it matches the 1.5
             // that the run itself kept before, and with letters on both sides that is enough to
             // join.
             f.line_tracked = true, f.line_spacing = 0.5, f.pen_gap = 1.5, f.spacing_before = 1.5;
             f.letters_both_sides = true, f.gap = 2;
         }),
         false, WordRule::e_tracked_line},
        {"a tracked line, the pen between keeping and standing out",
         With([](Facts& f) { f.line_tracked = true, f.line_spacing = 2, f.pen_gap = 2.5; }), false,
         WordRule::e_kerning},
        {"a tracked line of characters without word spaces", With([](Facts& f) {
             // The pen stands out by 1.5, which would part words on a tracked line. The unspaced
             // characters are asked first: the gap of 1.2 is just 0.2 beyond the 1 they keep, so
             // it joins.
             f.line_tracked = true, f.line_spacing = 2, f.pen_gap = 3.5, f.gap = 1.2;
             f.unspaced_spacing = 1;
         }),
         false, WordRule::e_unspaced},
        {"runs set over each other", With([](Facts& f) { f.gap = -11, f.overlap = 11; }), true,
         WordRule::e_set_over},
        {"a letter moved back under its accent", With([](Facts& f) { f.gap = -6, f.overlap = 6; }),
         false, WordRule::e_kerning},
        {"a run drawn back before the one before it, not over it",
         With([](Facts& f) { f.gap = -15, f.overlap = -1; }), false, WordRule::e_kerning},
        {"kerning", With([](Facts& f) { f.gap = 0.2; }), false, WordRule::e_kerning},
        {"a narrow space among characters without word spaces, standing out",
         With([](Facts& f) { f.gap = 1.2, f.unspaced_spacing = 0; }), true, WordRule::e_unspaced},
        {"a narrow space among characters without word spaces, as they keep it",
         With([](Facts& f) { f.gap = 1.2, f.unspaced_spacing = 1; }), false, WordRule::e_unspaced},
        {"a word space", With([](Facts& f) { f.gap = 2; }), true, WordRule::e_word_space},
        {"a word space among characters without word spaces, as they keep it",
         With([](Facts& f) { f.gap = 2, f.unspaced_spacing = 2; }), true, WordRule::e_word_space},
        {"a narrow space at the tracking of the letters around it",
         With([](Facts& f) { f.gap = 1.2, f.tracking_across = 1.2; }), false, WordRule::e_tracking},
        {"a narrow space beyond the tracking of the letters around it",
         With([](Facts& f) { f.gap = 1.2; }), true, WordRule::e_tracking},
        {"a word space in an even stretch of lone letters",
         With([](Facts& f) { f.gap = 2, f.even_stretch = true; }), false, WordRule::e_even_stretch},
        {"a blank in an even stretch of lone letters",
         With([](Facts& f) { f.open_blank = f.even_stretch = true; }), true, WordRule::e_blank},
    };
    ExpectVerdicts<GapSite::e_between_runs>(std::begin(cases), std::end(cases));
}

// Some facts get another answer here than between runs: a mirrored gap of 5 no longer parts words,
// and a glyph set back by 11 over its string is e_kerning, not e_set_over. A case moved from one
// table to the other therefore needs its expectation worked out again.
TEST(WordJudgeTest, InAStringTheGlyphLoopsRulesDecide) {
    const Case cases[] = {
        {"a blank taken or held open",
         With([](Facts& f) { f.open_blank = f.nothing_before = true; }), true, WordRule::e_blank},
        {"the first glyph of the string", With([](Facts& f) { f.nothing_before = true; }), false,
         WordRule::e_string_start},
        {"mirrored, a word space", With([](Facts& f) { f.mirrored = true, f.gap = 5; }), false,
         WordRule::e_mirrored},
        {"a combining mark after a word space",
         With([](Facts& f) { f.mark_follows = true, f.gap = 2; }), false, WordRule::e_mark},
        {"kerning", With([](Facts& f) { f.gap = 0.2; }), false, WordRule::e_kerning},
        {"a glyph set back over characters of its string",
         With([](Facts& f) { f.gap = -11, f.overlap = 11; }), false, WordRule::e_kerning},
        {"a tracked string, the pen keeping its tracking",
         With([](Facts& f) { f.string_spacing = 1.5, f.string_pen_gap = 1.4, f.gap = 2; }), false,
         WordRule::e_tracked_string},
        {"a tracked string, the pen standing out",
         With([](Facts& f) { f.string_spacing = 1.5, f.string_pen_gap = 3, f.gap = 3; }), true,
         WordRule::e_word_space},
        {"a tracked string, the pen after a glyph without advance", With([](Facts& f) {
             // The same spacing, pen and gap as the row in which the string keeps its tracking.
             // With no advance on the last glyph the pen is not believed, and the gap of 2 decides
             // as a word space.
             f.string_spacing = 1.5, f.string_pen_gap = 1.4, f.gap = 2;
             f.last_glyph_advances = false;
         }),
         true, WordRule::e_word_space},
        {"a narrow space among characters without word spaces",
         With([](Facts& f) { f.gap = 1.2, f.meet_unspaced = true; }), false, WordRule::e_unspaced},
        {"a narrow space among characters without word spaces, only their character spacing",
         With([](Facts& f) {
             // The facts of the next row plus meet_unspaced, which is asked first and turns the
             // answer from a word to none.
             f.gap = 1.2, f.string_spacing = f.string_pen_gap = 0.5, f.letters_both_sides = true;
             f.meet_unspaced = true;
         }),
         false, WordRule::e_unspaced},
        {"only the character spacing of tracked letters, or digits", With([](Facts& f) {
             // The pen moved by exactly the character spacing, 0.5, and that still parts words
             // here. Contrast the tracked string above, where a spacing of 1.5 kept by the pen
             // joins. Without letters_both_sides the same numbers fall through to e_narrow_space.
             f.gap = 1.2, f.string_spacing = f.string_pen_gap = 0.5, f.letters_both_sides = true;
         }),
         true, WordRule::e_spacing_alone},
        {"only the character spacing of tracked letters, as wide as a word space",
         With([](Facts& f) {
             // A gap of 2 would be a word space anyway; the expected rule shows that
             // e_spacing_alone is asked before it.
             f.gap = 2, f.string_spacing = f.string_pen_gap = 0.8, f.letters_both_sides = true;
         }),
         true, WordRule::e_spacing_alone},
        {"only the character spacing, a letter beside a digit",
         With([](Facts& f) { f.gap = 1.2, f.string_spacing = f.string_pen_gap = 0.5; }), true,
         WordRule::e_narrow_space},
        {"a word space", With([](Facts& f) { f.gap = 2; }), true, WordRule::e_word_space},
        {"a word space among characters without word spaces",
         With([](Facts& f) { f.gap = 2, f.meet_unspaced = true; }), true, WordRule::e_word_space},
        {"a narrow space", With([](Facts& f) { f.gap = 1.2; }), true, WordRule::e_narrow_space},
    };
    ExpectVerdicts<GapSite::e_in_string>(std::begin(cases), std::end(cases));
}

TEST(WordJudgeTest, FragmentsPartedBySpacingAloneJoinWhereTheLineKeepsIt) {
    struct SpacedCase {
        const char* name;
        // The empty braces that open each initializer are for the GapEvidence base; the spacings
        // and the blanks flag follow in order of declaration.
        SpacedFragments gap;
        bool word;
        WordRule rule;
    } cases[] = {
        {"the line keeping the run's spacing", {{}, 1.5, 1.5}, false, WordRule::e_line_spacing},
        {"the line keeping the run's spacing, standing out",
         {{}, 1.5, 0.2},
         true,
         WordRule::e_line_spacing},
        {"the line keeping it, blanks part the run's words",
         {{}, 1.5, 0.2, true},
         true,
         WordRule::e_line_spacing},
        {"no spacing shown, blanks part the run's words",
         {{}, 1.5, NAN, true},
         false,
         WordRule::e_words_by_blanks},
        {"no spacing shown, no blank", {{}, 1.5, NAN}, true, WordRule::e_line_spacing},
        {"no spacing shown, spacing within kerning of none",
         {{}, 0.5, NAN},
         false,
         WordRule::e_line_spacing},
    };
    // By non-const reference, because the case's own gap is handed to the judge and its methods
    // are not const.
    for (SpacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WordVerdict verdict = JudgeWordGap(c.gap);
        EXPECT_EQ(c.word, verdict.word);
        EXPECT_EQ(c.rule, verdict.rule);
    }
}
