#pragma once

#include <algorithm>
#include <cmath>

#include "Common/Utf16.h"
#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

// The mean width of a character over `width` taken by `glyphs` glyphs of text `height` high.
inline double MeanCharWidth(double width, double glyphs, double height) {
    return std::max(Words::kMinCharWidthHeights * height, glyphs > 0 ? width / glyphs : 0.0);
}

// What a horizontal gap between two pieces of text of one line reads as.
enum class GapKind {
    e_letters,      // no word space: kerning or the spacing of letters
    e_narrow_space, // a word space narrower than 0.3 of the mean character width
    e_word_space,   // a gap as wide as a word space, whatever the spacing of the letters
};

// A gap reads as a word space when wider than 0.03 of the text's height, and wider than 0.3
// of the mean character width of the two sides (a word space) or, beyond `letter_spacing`,
// than a tenth of the height (a narrow one). Kerning stays well below a tenth of the height,
// while producers that place every word on its own (or set its spaces by character
// spacing) often leave narrower spaces than their font's width of a blank, and wide fonts
// would otherwise lose them. `letter_spacing` is the spacing that the text keeps between
// every pair of its letters (its character spacing): tracked text spaces all its letters
// alike, and only a gap that stands out from that spacing is a narrow word space. Used
// between the glyphs of one text element and between the runs of a line, so that spacing
// reads the same whether the producer set it with character spacing inside a string or by
// placing each word on its own.
inline GapKind ClassifyGap(double gap, double height, double char_width_a, double char_width_b,
                           double letter_spacing = 0) {
    if (!(gap > Words::kMinBreakGap * height)) return GapKind::e_letters;
    if (gap > Words::kBreakWidthShare * (char_width_a + char_width_b) * 0.5)
        return GapKind::e_word_space;
    return gap - letter_spacing > Words::kWordSpaceHeights * height ? GapKind::e_narrow_space
                                                                    : GapKind::e_letters;
}

// True when a gap reads as a word space, narrow or not (see ClassifyGap).
inline bool IsWordGap(double gap, double height, double char_width_a, double char_width_b,
                      double letter_spacing = 0) {
    return ClassifyGap(gap, height, char_width_a, char_width_b, letter_spacing) !=
           GapKind::e_letters;
}

// IsWordGap for the runs of a page read in mirrored mode, where every blank is a run of its
// own and parts words by itself: only a gap wider than 0.75 of the mean character width of
// the two sides reads as a word space there.
inline bool IsMirroredWordGap(double gap, double height, double char_width_a, double char_width_b) {
    return gap > Words::kMinBreakGap * height &&
           gap > Words::kMirroredBreakWidthShare * (char_width_a + char_width_b) * 0.5;
}

// True when two runs of a line overlap along it by `overlap`, more than Words::kSetOverWidths
// mean character widths of either side: one is set over the other by more than kerning, or
// an accent built over its letter, ever takes back.
inline bool IsSetOver(double overlap, double char_width_a, double char_width_b) {
    return overlap > Words::kSetOverWidths * std::max(char_width_a, char_width_b);
}

// True when a piece of text drawn right after another carries on its word: the pen starts
// where it stopped after the other (`pen_move` from there, within the rounding of
// positions), and its ink, `gap` from where the other's ink ends, leaves no space between
// them (ClassifyGap) nor is set back over it. Producers that draw every letter on its own
// place it so.
inline bool CarriesOnWord(double pen_move, double gap, double height, double char_width_a,
                          double char_width_b) {
    return std::fabs(pen_move) <= Words::kPenRoundingHeights * height &&
           ClassifyGap(gap, height, char_width_a, char_width_b) == GapKind::e_letters &&
           !IsSetOver(-gap, char_width_a, char_width_b);
}

// The character spacing `spacing` of text `height` high when it tracks the text (spaces its
// letters by at least a tenth of the height, as letter-spaced headings do), else 0: lines
// justified by character spacing change it by less.
inline double Tracking(double spacing, double height) {
    return spacing >= Words::kTrackingHeights * height ? spacing : 0.0;
}

// True when `gap` between two pieces of text is no wider than the tracking `tracking` (see
// Tracking) that the letters on both sides keep: letters of one word that a producer placed
// on their own, or set in another size (small capitals), go on spaced by the tracking, up to
// a kerning adjustment of 0.015 of the text's `height`. A word space stands out from the
// tracking by the width of a blank. Tracking of 0 joins nothing.
inline bool IsTrackedLetterGap(double gap, double tracking, double height) {
    return tracking > 0 && gap <= tracking + Words::kTrackingSlackHeights * height;
}

// True when a line whose letters keep `spacing` between them (along the line, text `height`
// high) is tracked: spaced by at least 0.04 of the height, well beyond kerning and the
// character spacing that justifies a line, and by less than half the height, as wide as
// word spaces, beyond which letters placed one by one are columns rather than a word.
inline bool IsLineTracking(double spacing, double height) {
    return spacing >= Words::kLineTrackingHeights * height &&
           spacing < Words::kMaxLineTrackingHeights * height;
}

// True when the pen's move `gap` between two letters of a tracked line whose letters keep
// `line_spacing` parts words: it stands out from that spacing by more than a tenth of the
// text's `height`, as a word space does by the width of a blank, while kerning stays below.
inline bool StandsOutFromSpacing(double gap, double line_spacing, double height) {
    return gap - line_spacing > Words::kWordSpaceHeights * height;
}

// True when the pen's move `move` from where it stopped after a glyph is the character
// spacing `spacing` of tracked text alone, up to kerning: whether that parts words is the
// line's to say.
inline bool KeepsSpacing(double move, double spacing, double height) {
    return std::abs(move - spacing) <= Words::kTrackingSlackHeights * height;
}

// How far along the line the glyph after a blank may start and still cover it: from where
// the blank starts, moved by the character spacing (`start`), up to kerning, bounded by the
// blank's own `width` (the text's height may be far from its size: a Type 3 font's matrix).
inline double BlankCoverLimit(double start, double width, double height) {
    const double slack =
        std::min(Words::kCoverSlackHeights * height, Words::kOverBlankShare * width);
    return start + slack + Words::kCoverRoundingHeights * height;
}

// True when a glyph whose origin stands at `origin` along the line covers the blank before
// it: no further on than `limit` (BlankCoverLimit), not back before `back` (where the text
// before the blank starts), on the blank's baseline (`baseline_offset` from it).
inline bool CoversBlank(double origin, double limit, double back, double baseline_offset,
                        double height) {
    return origin <= limit && origin >= back &&
           baseline_offset <= Words::kSameBaselineHeights * height;
}

// True when a blank that starts at `blank_x1`, `blank_width` wide, is drawn back over the
// glyph before it, which starts at `glyph_x1` on a baseline `baseline_offset` from the
// blank's and whose text's next character belongs at `next_x`: the blank starts before that
// by a good part of its own width and well beyond the rounding of positions (a producer that
// sets a ligature, then the space its layout kept under it).
inline bool IsDrawnBackOver(double blank_x1, double blank_width, double glyph_x1, double next_x,
                            double baseline_offset, double height) {
    return !(baseline_offset > Words::kSameBaselineHeights * height) && !(blank_x1 < glyph_x1) &&
           !(next_x - blank_x1 <=
             std::max(Words::kOverBlankShare * blank_width, Words::kOverSlackHeights * height));
}

// True when a blank that ends at `blank_x2` along the line stands behind a glyph that starts
// at `glyph_x1` on a baseline `baseline_offset` from the blank's: it ends no further on than
// that glyph starts, up to kerning. A producer that draws the letters on both sides of a word
// space first and the blank after them, at its place between them, leaves such a blank; it
// stands in a gap already passed, not in the gap after the glyph.
inline bool IsDrawnBehind(double blank_x2, double glyph_x1, double baseline_offset, double height) {
    return blank_x2 <= glyph_x1 + Words::kMinBreakGap * height &&
           baseline_offset <= Words::kSameBaselineHeights * height;
}

// True when a glyph that starts `offset` along the line from where the text under a blank
// drawn back over it goes on, on a baseline `baseline_offset` from that text's, follows on:
// the blank then opens no space on the page.
inline bool FollowsOn(double offset, double baseline_offset, double height) {
    return baseline_offset <= Words::kSameBaselineHeights * height &&
           offset <= Words::kOverSlackHeights * height;
}

// True for a letter; digits, punctuation (the dots of a leader), symbols, private-use codes
// and spaces are not letters here. Units beyond ASCII count as letters but for punctuation,
// symbols and private use.
inline bool IsLetterUnit(char16_t u) {
    if (u < 0x80) return (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
    return u >= 0xC0 && !(u >= 0x2000 && u <= 0x2BFF) && !(u >= 0xE000 && u <= 0xF8FF);
}

// A small letter of the Latin, Greek or Cyrillic alphabets: a word that goes on, at the start
// of a line the sentence of the line before.
inline bool IsSmallLetterUnit(char16_t u) {
    return (u >= 'a' && u <= 'z') || (u >= 0xDF && u <= 0xFF && u != 0xF7) ||
           (u >= 0x3AC && u <= 0x3CE) || (u >= 0x430 && u <= 0x45F);
}

// True for a digit 0 to 9.
inline bool IsDigitUnit(char16_t u) {
    return u >= u'0' && u <= u'9';
}

// True for a unit whose spacing tells how a line is tracked: a letter (IsLetterUnit) or a
// digit, as tracked headings space the figures among their words like their letters.
inline bool IsTrackedUnit(char16_t u) {
    return IsLetterUnit(u) || IsDigitUnit(u);
}

// True when units `a` and `b` side by side are both letters or both digits, whose spacing
// tells a line's tracking. A letter beside a digit tells nothing: producers that set word
// spaces by character spacing put them there as well ("1 to 2" drawn as "1t" and "o2").
inline bool AreTrackedAlike(char16_t a, char16_t b) {
    return IsLetterUnit(a) ? IsLetterUnit(b) : IsDigitUnit(a) && IsDigitUnit(b);
}

// True for a unit of the scripts that set no spaces between their words: Han ideographs
// (with their radicals, strokes and the high surrogates of the ideographs beyond the basic
// plane), Hiragana, Katakana and Bopomofo, and the punctuation (with the dashes, quotation
// marks and ellipsis that they share with Latin text), enclosed, squared and full-width
// forms set among them. Hangul, which spaces its words, and the ideographic space are not
// among them.
inline bool IsUnspacedScriptUnit(char16_t u) {
    if (u < 0x2E80)
        return u >= 0x2014 && (u <= 0x2015 || (u >= 0x2018 && u <= 0x201F) || u == 0x2026);
    if (u <= 0x33FF)
        return u != 0x3000 && !(u >= 0x3130 && u <= 0x318F) && !(u >= 0x3200 && u <= 0x321E) &&
               !(u >= 0x3260 && u <= 0x327F);
    return (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xD840 && u <= 0xD8BF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF01 && u <= 0xFF9F);
}

// True when text whose last unit is `last`, after `before_last` (0 for none), ends with a
// character of the scripts without word spaces: a low surrogate tells nothing of its
// character's script; the high one before it does.
inline bool EndsUnspaced(char16_t before_last, char16_t last) {
    return IsUnspacedScriptUnit(Common::IsLowSurrogate(last) ? before_last : last);
}

// How far apart boxes `a` and `b` stand along the line, 0 where they overlap or touch.
inline double DistanceAlongLine(const Box& a, const Box& b) {
    return std::max({0.0, b.x1 - a.x2, a.x1 - b.x2});
}

// True when combining marks whose boxes make `marks` stand on a letter whose box is `letter`,
// of text `height` high. A mark's box reaches from its origin over its advance, which is
// none or tiny, while its ink may lie over the letter before or after the origin: the mark
// stands on a letter that it meets up to kerning.
inline bool StandsOn(const Box& marks, const Box& letter, double height) {
    return DistanceAlongLine(marks, letter) <= Words::kMinBreakGap * height;
}

// True when a combining mark whose origin stands at `origin` along the line and whose box is
// `mark`, on a baseline `baseline_offset` from the glyph drawn just before it, is drawn back
// onto that glyph, whose box is `glyph` and whose text's next character belongs at `next_x`:
// the pen moved back from there, well beyond the rounding of positions, and the mark stands on
// the glyph. Producers that turn a right-to-left word round cluster by cluster draw each
// mark so, after its letter; a mark drawn before its letter is placed ahead of the pen.
inline bool IsDrawnBackOnto(double origin, const Box& mark, double next_x, const Box& glyph,
                            double baseline_offset, double height) {
    return origin < next_x - Words::kOverSlackHeights * height && baseline_offset <= height &&
           StandsOn(mark, glyph, height);
}

} // namespace plx::PDF
