#pragma once

#include <cstddef>
#include <cstdint>

// Every threshold by which the text engine decides where words break, which runs share a
// line, which lines make a paragraph, which gaps part the cells of a row, and how flows and
// copies are found: named once, each with its reason, by level. Distances are measured in
// heights of the text (its size on the page) unless a name says otherwise, so that the rules
// read the same at every size. Counts and shares (of rows, lines, cells) are named as well,
// and the bounds on the passes (Passes). The judges that use them are in this folder; see
// docs/TEXT-RULES.md for the rules in order.
namespace plx::PDF {

// Where words break: between the glyphs of one string and between the runs of a line.
namespace Words {
// A character counts at least this many heights wide when gaps are measured against
// character widths, so that runs of narrow glyphs (i, l, punctuation) do not make every small
// gap a word space.
inline constexpr double kMinCharWidthHeights = 0.3;
// A gap narrower than this never parts words: kerning.
inline constexpr double kMinBreakGap = 0.03;
// A gap wider than this share of the mean character width of its two sides is a word space.
inline constexpr double kBreakWidthShare = 0.3;
// A word space stands out from the spacing of the letters around it by this much: producers
// that place every word on its own leave spaces narrower than a blank, kerning stays below.
inline constexpr double kWordSpaceHeights = 0.1;
// In mirrored mode every blank is a run of its own: only a gap wider than this share of the
// mean character width is a word space there as well.
inline constexpr double kMirroredBreakWidthShare = 0.75;
// A run set back over more than this many mean character widths of the run before it is text
// set over that text (a clipped cell's hidden overflow under the next cell), not a letter of
// its word: an accent built over its letter, the letter moved back under it, overlaps one.
inline constexpr double kSetOverWidths = 2.0;
// Character spacing of at least this much tracks the text (a letter-spaced heading); lines
// justified by character spacing change it by less.
inline constexpr double kTrackingHeights = 0.1;
// Spacing of letters beyond their tracking by up to this much is a kerning adjustment.
inline constexpr double kTrackingSlackHeights = 0.015;
// A line whose letters keep at least this spacing is tracked, beyond kerning and the spacing
// that justifies a line ...
inline constexpr double kLineTrackingHeights = 0.04;
// ... and below this, as wide as word spaces, letters placed one by one are columns.
inline constexpr double kMaxLineTrackingHeights = 0.5;
// Glyphs of one line stand on its baseline within this much.
inline constexpr double kSameBaselineHeights = 0.1;
// A blank is drawn back over the glyph before it when it starts before where the text's next
// character belongs by more than this share of its own width ...
inline constexpr double kOverBlankShare = 0.4;
// ... and by more than this, well beyond the rounding of positions; the glyph after such a
// blank follows on from that glyph within the same distance.
inline constexpr double kOverSlackHeights = 0.05;
// The glyph after a blank covers it when it starts where the blank does, up to a kerning
// adjustment of this much (or of kOverBlankShare of the blank's width, whichever is less) ...
inline constexpr double kCoverSlackHeights = 0.02;
// ... and positions that agree up to this much are the same.
inline constexpr double kCoverRoundingHeights = 1e-6;
// A string whose pen starts within this much of where the pen stopped after the string drawn
// before it goes on from there: producers that show letters one by one write their positions
// to three decimals or more (rounded to a thousandth of a point, a position at 10 points is
// off by half of this at most).
inline constexpr double kPenRoundingHeights = 1e-4;
// Runs of combining marks set one after the other are passed over up to this many when the
// letter they stand on is looked for.
inline constexpr size_t kMaxStackedMarks = 4;
// Lone letters spaced by more than this are words of their own, not a tracked stretch: prose
// sets its narrowest word spaces (between initials, the variables of a formula) wider.
inline constexpr double kMaxStretchSpacingHeights = 0.2;
// Lone digits that make a line, spaced evenly by less than this, are one tracked figure (a
// year under a letter-spaced heading): numbers of one digit each stand in the columns of a
// table or on the marks of an axis, half a height apart and more. Among words, digits spaced
// wider than letters may be are numbers listed a word space apart.
inline constexpr double kMaxDigitStretchSpacingHeights = 0.5;
// Letters drawn one by one read as one tracked word only over at least this many even gaps.
inline constexpr int kMinStretchGaps = 3;
// A spacing shown by fewer pairs of letters tells nothing: a word of two or three letters set
// apart by character spacing may as well be letters set as words.
inline constexpr double kMinLetterPairs = 3;
// Where blanks part a line's words, or its word spaces stand out from its letters' spacing,
// this many pairs of letters that keep one spacing show it: letters set as words would stand
// a word space apart.
inline constexpr double kMinSpacedPairs = 2;
} // namespace Words

// Which runs share a line. Runs drawn one right after the other are judged by their drawing
// order as well as their places; runs met later only by their places are held to less.
namespace Lines {
// Text angles are told apart in steps of 1 / this many radians, 50 steps over half a turn
// (about 3.6 degrees a step): runs whose angles fall into one step share a layout and may
// share lines; text turned by a step or more is another layout. Rounding moves the angle of
// a page's text by far less, and text set at an angle on purpose by far more.
inline constexpr double kAngleStepsPerRadian = 15.91549;
// Runs whose baselines lie further apart than this share of the taller run's height stand on
// other lines, for runs drawn one after the other ...
inline constexpr double kDrawnBaselineShare = 0.55;
// ... and than this share of the earlier run's height for runs met by their places: the
// drawing order lets a raised or lowered piece (a superscript) go on with its line.
inline constexpr double kPlacedBaselineShare = 0.5;
// Runs whose heights differ by more than this share of the earlier one's are other text.
inline constexpr double kHeightSpread = 0.6;
// Runs closer than this touch: they go on one line unless set over each other.
inline constexpr double kTouchingHeights = 0.03;
// Runs that overlap by more than this are text set over other text.
inline constexpr double kOverlapHeights = 0.3;
// Runs drawn one after the other go on across up to this many mean character widths without
// a position adjustment, ...
inline constexpr double kDrawnReachWidths = 3.0;
// ... this many after an adjustment that moves the pen on (a word spaced in a text array),
// ...
inline constexpr double kDrawnReachAfterMoveWidths = 5.0;
// ... and this many after one that moves it back, as runs met by their places do.
inline constexpr double kReachWidths = 1.5;
// In mirrored mode every blank is a run of its own and the runs of a line touch: only a gap
// this narrow keeps them together.
inline constexpr double kMirroredReachWidths = 0.75;
// Runs drawn one after the other on baselines that differ overlap by at least this share of
// their joint height, or stand within a character width, to go on one line.
inline constexpr double kOverlapShare = 0.2;
// A run smaller than this share of the run it follows and off its baseline is a sub- or
// superscript: the line keeps the baseline and height of the text the script stands on, and
// a run after the script is measured from that text. Small capitals stand on the baseline.
inline constexpr double kScriptShare = 0.8;
// Scripts set one after the other (a charge after a count, HCO3-) are passed over up to this
// many when the text they stand on is looked for.
inline constexpr size_t kMaxStackedScripts = 2;
// A lone letter at least this many times as tall as the text drawn after it spans lines of
// that text: a drop cap, read as the first letter of the line it starts ...
inline constexpr double kDropCapLines = 2.0;
// ... when its top stands level with that line: from this much below the line's baseline (its
// descenders) to this much above its top.
inline constexpr double kDropCapTopHeights = 0.5;
// A later run still joins a line whose bottom lies up to this much above its top.
inline constexpr double kLowerReachHeights = 0.5;
// Scores of runs met by their places (negative: they join, the more the better): runs on other
// lines, runs of other sizes, runs set over each other (from, growing with the overlap),
// touching runs and runs within reach (to which the gap is added).
inline constexpr double kOtherLineScore = 1000000;
inline constexpr double kOtherSizeScore = 100000;
inline constexpr double kOverlapScore = 1000;
inline constexpr double kOverlapScorePerPoint = 10000;
inline constexpr double kTouchingScore = -1000000;
inline constexpr double kWithinReachScore = -100000;
inline constexpr double kApartScorePerPoint = 10;
// A run set inside a line takes a place only where both neighbours want it much more than
// each other: the product of their two scores clears this bar (two near kWithinReachScore do).
inline constexpr double kInsertScoreProduct = 10000000000.0;
// A row whose every gap the lines of prose just above or below run across is a line of that
// prose where its gaps are at most this many heights: a justified line short of words, or a
// manual's line drawn in pieces, spreads its words that far (1.4 to 1.6); cells, and the
// gutters between columns, mostly stand further apart.
inline constexpr double kFramedGapHeights = 2.0;
} // namespace Lines

// Which line is the next of a paragraph. Lines drawn one after the other are judged as they
// come (the group being built); lines met later only by their places are held to less.
namespace Paragraphs {
// Lines whose heights differ by more than this share of the height of the line above are
// other text.
inline constexpr double kHeightSpread = 0.6;
// The next line overlaps the line above by this share of its own width, when drawn next ...
inline constexpr double kDrawnOverlapShare = 0.7;
// ... and when met by its place: an indented or short last line still overlaps that much.
inline constexpr double kPlacedOverlapShare = 0.85;
// The next line stands at least this many heights below ...
inline constexpr double kMinStepHeights = 0.5;
// ... and at most this many.
inline constexpr double kMaxStepHeights = 4.0;
// Once the paragraph's spacing is known, a line drawn next steps down by at least this share
// of it (a closer one starts a paragraph of its own with the line above) ...
inline constexpr double kDrawnMinSpacingShare = 0.7;
// ... and at most this share (a blank line between parts paragraphs);
inline constexpr double kDrawnMaxSpacingShare = 1.45;
// a line met by its place keeps the spacing more closely: from this share ...
inline constexpr double kPlacedMinSpacingShare = 0.9;
// ... to this share.
inline constexpr double kPlacedMaxSpacingShare = 1.1;
// A paragraph still takes a line whose top lies up to this much below its bottom.
inline constexpr double kLowerReachHeights = 1.5;
} // namespace Paragraphs

// Which gaps part the cells of a row (a listing, a table, code and its comments).
namespace Rows {
// Pieces whose baselines lie within this share of the smaller height stand on one row.
inline constexpr double kSameBaseline = 0.2;
// The rows of one listing or table stand at most this many heights apart ...
inline constexpr double kMaxRowStep = 2.5;
// ... and a gap is looked for at most this many rows down.
inline constexpr size_t kMaxRowsAhead = 8;
// The lines of a cell that wraps stand less than this share of the row pitch apart.
inline constexpr double kWrapStep = 0.8;
// The further lines of a wrapped cell start no further left than this share of its height.
inline constexpr double kWrapIndent = 0.5;
// A line of prose is at least this many heights wide and holds at least this many words ...
inline constexpr double kProseWidth = 8.0;
inline constexpr int kProseWords = 4;
// ... and a line of running text is at least this many heights wide.
inline constexpr double kRunningTextWidth = 16.0;
// The lines of a paragraph that fill a column, but its last, are at least this share of its
// widest line: the words of running text wrap where the column ends.
inline constexpr double kFullLine = 0.75;
// A gap wider than this many heights parts pages or columns set side by side, not cells.
inline constexpr double kMaxCellGap = 35.0;
// Pieces whose heights differ by more than this share of the larger stay apart, as on a line.
inline constexpr double kHeightSpread = 0.6;
// Text set at most this share of the size of the text across a gap is small print (notes at
// 7 or 8 points beside text of 10, 0.7 to 0.8); the sizes of one body of text (a heading a
// point larger, a cell in bold) differ less ...
inline constexpr double kSmallPrintShare = 0.85;
// ... and its lines going on one to the next down this many rows or more show a column of it:
// two lines may be a cell that wraps; ...
inline constexpr uint32_t kMinSmallPrintRows = 3;
// ... where more than this share of its lines after the first go on the sentence above: a
// column of notes whose lines start anew as often is cells, one note a row.
inline constexpr double kSmallPrintGoingOnShare = 0.5;
// A stack shows a gap of cells only with this many rows or more (its own and those that carry
// it on): a lone pair of pieces has no row beside it to show that the gap parts cells, and
// one line of running text beside one piece tells nothing of a column.
inline constexpr uint32_t kMinStackRows = 2;
// A stack with lines of prose on both sides of at least this share of its own gaps is a
// gutter between columns of text, not a gap of cells: cells of a table hold prose now and
// then, columns of text on most of their lines.
inline constexpr double kGutterProseShare = 0.5;
// Text of a neighbouring row that reaches this share of a height into a gap's row fills the
// gap: the pieces on either side are then not neighbours.
inline constexpr double kFillsGap = 0.4;
// A paragraph of this many lines or more that gives fewer than this share of them to rows
// stays whole: it is text set beside the rows, meeting them now and then; a cell that wraps
// gives most of its lines to rows, and a paragraph of two lines may be such a cell.
inline constexpr size_t kWholeParagraphLines = 3;
inline constexpr double kWholeParagraphRowShare = 0.5;
// A space between the runs of a line at least this many heights wide is no word space: the
// line is a row whose cells stand close enough for the line assembly to join them.
inline constexpr double kCellSpace = 1.0;
// Entries that continue one another down both sides of a stack, this many a side or more, are
// a list set in columns: a table whose keys are sorted has its values in order by chance
// only, one time in 4! or more, while a list of so few a column is rarely set in columns.
inline constexpr uint32_t kMinListEntries = 4;
// The entries of a list are compared by up to this many of their first letters and digits.
inline constexpr size_t kListKeyUnits = 24;
// Lines of prose just above and below a row, their baselines at most this many heights from
// its, frame it as a line of their paragraph.
inline constexpr double kFrameStep = 2.0;
// Lines down one side of a stack that start at this many places or more, each further than
// kSameStart heights from the others, that mostly end further than that short of their right
// edge and set operators apart, are set by their structure (code): a column of prose starts
// its lines at its edge, its paragraphs' first lines at one indent, and a justified one ends
// them at its edge.
inline constexpr uint32_t kStructureStarts = 3;
inline constexpr double kSameStart = 0.5;
// Such lines are set by their structure when fewer than this share of them end within
// kSameStart of their right edge ...
inline constexpr double kStructureEdgeShare = 0.5;
// ... and at least this share set marks apart (an operator, a bracket), which prose seldom
// does.
inline constexpr double kStructureMarksShare = 0.5;
// Blocks side by side that each open with a title over short lines (the boxes of a graph)
// show themselves by a stack of this many rows or more, the titles' row and two under it: a
// title over one row shows nothing of a block ...
inline constexpr uint32_t kMinTitledRows = 3;
// ... where every gap but the titles' is more than this many times as wide as the gap between
// the titles: the titles nearly meet, the short lines under them stand far apart.
inline constexpr double kTitledGapWidths = 2.0;
// Two paragraphs drawn each whole whose lines meet out of step are two columns of one table
// when every row they meet in holds this many cells or more (each row another gap besides
// theirs): two columns of text set at pitches of their own meet with nothing beside them.
inline constexpr uint32_t kMinTableCells = 3;
// A row of cells reads cell by cell (a band) when this many of its cells of words or more
// wrap (with one of running text, or with further lines that go on): a single cell that
// wraps may be a note under its row, and reads so unless it wraps filling its lines.
inline constexpr uint32_t kMinWrappedCells = 2;
} // namespace Rows

// How the words of the result are styled.
namespace Styles {
// Text whose sizes (a run's height, in points) differ by less than this is of one style:
// sizes worked out from matrices differ in their last digits, and no reader tells a
// hundredth of a point.
inline constexpr double kSizeSlackPoints = 0.01;
} // namespace Styles

// What of a page counts.
namespace Pages {
// Glyphs within this many points of the clip rectangle still count as inside it.
inline constexpr double kClipSlackPoints = 1.0;
} // namespace Pages

// How blocks follow each other in reading order.
namespace Flows {
// A flow goes on to a block at most this many heights below its last one.
inline constexpr double kMaxFlowStep = 4.0;
// Blocks further than this many heights right of a flow's first block do not narrow its
// column.
inline constexpr double kRightReach = 5.0;
// Blocks beside each other whose tops, bottoms or right edges differ by less than this share
// of a height are level: the one further left or reaching lower is met first only beyond it.
inline constexpr double kLevelShare = 0.3;
} // namespace Flows

// Which glyphs and runs are copies of others drawn again (fake bold, shadows).
namespace Copies {
// A glyph drawn again with its origin moved by less than this share of its advance (a
// kashida stretched by overlapping tatweels, a rule drawn with a glyph) is one glyph with
// the one before; letters set side by side, even tightly kerned, stand most of an advance
// apart.
inline constexpr double kGlyphOffsetShare = 0.5;
// A run drawn again with the same glyphs within this much along the line ...
inline constexpr double kRunOffsetHeights = 0.1;
// ... and within this much across it is a copy.
inline constexpr double kRunLiftHeights = 0.2;
} // namespace Copies

// How far the passes go on pages far beyond the ordinary (a line of many thousands of runs, a
// damaged stream that draws every run at one point): bounds that keep them from costing the
// square of the page or going on without end. Ordinary pages stay well inside them; a page
// that reaches one reads as the bounded pass leaves it.
namespace Passes {
// Line joining repeats while a pass joins something; each such pass removes at least one
// block, and ordinary pages settle after two or three.
inline constexpr int kMaxLinePasses = 16;
// Passes of the removal of copies from a finished layout; every pass that goes on removes at
// least one run, and ordinary pages need two.
inline constexpr int kMaxCopyPasses = 16;
// While a line is being built, a new run is compared with this many of the line's latest runs
// only: text is drawn twice right after itself.
inline constexpr size_t kCopyWindowRuns = 256;
// A run set inside a line is offered to the pairs of neighbours in a window of this many runs
// around its place: lines of a person's page hold far fewer, and are all scored.
inline constexpr size_t kInsertWindowRuns = 256;
// The merging passes offer a block to this many of the latest candidates that its reach meets:
// blocks of the pages met in practice meet fewer than a hundred; thousands drawn over one
// place would cost the square of their number, and the latest are those the walk would offer
// it first.
inline constexpr size_t kMostCandidates = 256;
} // namespace Passes

} // namespace plx::PDF
