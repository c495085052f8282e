#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "PDF/Text/Block.h"
#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/ListEntry.h"
#include "PDF/Text/Rules/CellJudge.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

class TLine;
class TRun;
class TPara;

// Joins the cells of rows into lines: pieces of text on one baseline that a wide gap keeps
// apart (a key and its value, the cells of a table row, code and its trailing comment) are
// one line when the gap runs down beside the rows above or below it, so that the row is read
// whole, left to right, whatever order the pieces were drawn in. A row that the line assembly
// joined already, its cells closer, carries the gap on where a space of its own stands in it.
// A row whose cells wrap onto lines set closer than the rows (a term of two lines beside its
// description, a description beside its price) reads each wrapped cell whole.
// A gap with lines of prose on both sides is a gutter between columns of text and stays; so
// do a gap of a lone pair of pieces, which no row beside it shows to be a cell gap, and a gap
// so wide that it parts pages or columns set side by side. Pieces are not neighbours across
// text of a row just above or below that stands between them at nearly their height; lines of
// two paragraphs drawn each as a whole join only when they pair up line by line (else they
// are cells whose text wraps, each read whole) or are short columns of a wider table, or of a
// table whose wrapped lines stand closer than its rows; rows whose gap keeps passing lines
// with text on one side only are two columns set at pitches of their own; and a few lines of
// running text beside short pieces, whose column runs on alone for more lines than it meets
// them, are a column of text beside a block of something else, as is a paragraph of running
// text drawn whole, its lines filling a column, that meets short pieces on fewer lines than
// it has; nor are blocks set side by side that each open with a title drawn with the short
// lines under it (the boxes of a graph), nor is a column of small print whose lines go on one
// to the next beside larger text that meets their baselines. Pieces of blanks alone show
// nothing and take no part.
//
// The passes here only measure; whether a gap parts cells is answered by JudgeCellGap
// (Rules/CellJudge.h) alone, from the gap's evidence and its stack's, and asked again as the
// evidence that counts its earlier answers comes in (see Join). The bands of wrapped rows and
// the rebuilt blocks follow its final answers.
//
// Runs between line joining and paragraph joining, on the blocks of one layout: a paragraph
// that gives a line to a row is taken apart into its lines (paragraph joining gathers them
// again), and the joined blocks are sorted again. Scratch storage keeps its capacity from
// page to page.
class RowJoin {
    static constexpr uint32_t kWhole = UINT32_MAX; // a piece of no paragraph; also "none"
    static constexpr uint32_t kFilled = UINT32_MAX, kOneSided = UINT32_MAX - 1,
                              kNarrows = UINT32_MAX - 2;

public:
    // True when something was joined; `blocks` (sorted top down, no null) is then rewritten.
    bool Join(std::vector<std::unique_ptr<Block>>& blocks);

private:
    // One line of a block: a run, a line, or line `line` of a paragraph. Its box and height
    // are those of the run or line it stands for, which the passes only measure: a page of
    // a million words far apart has a million pieces, and a copy of them would cost 40 bytes
    // each.
    struct Piece {
        uint32_t block;
        uint32_t line;
        uint32_t group;  // the piece that heads its joined row, or itself
        uint32_t column; // union-find link to the entries of its column of a list
        const Block* text;
        double baseline;

        const Box& GetBox() const { return text->box; }
        double GetHeight() const { return text->height; }
    };
    // A gap free of text between two neighbouring pieces of one row, and its link to the gap
    // that continues it in the rows below. It spans from its left piece's right edge to its
    // right piece's left edge (Lo, Hi). What it shows of itself is in `m_marks`, what its
    // stack shows in `m_stacks`, and whether it parts cells in `m_verdicts`.
    struct Gap {
        uint32_t left, right; // the nearest pieces on either side
        uint32_t row;
        uint32_t stack;   // union-find link to the gaps that run down with it
        uint32_t skipped; // rows with text on one side only passed on the way to the next gap
        uint32_t carried; // rows below it that carry it on (see CarriesGap)
        // The gap it would run down to past lines under its left piece that reach into it
        // at the rows' own pitch (a cell that wraps where that cannot be seen), if any.
        uint32_t wraps_on;
    };
    // The entries down one side of a stack, top down, that hold a letter or digit: whether
    // each follows the one above in the order of their letters, or counts up from its number.
    struct Sequence {
        uint32_t first = kWhole, last = kWhole; // pieces
        uint32_t entries = 0;
        bool sorted = false, counting = false;
    };
    // The lines down one side of a stack, from its top, while each is the next line of one
    // paragraph after the one above it, set smaller than the piece across from it.
    struct SmallPrint {
        uint32_t last = kWhole; // piece
        uint32_t lines = 0, going_on = 0;
        bool ended = false;
    };
    // One side of a stack of gaps.
    struct Column {
        uint32_t text;   // the paragraph of running text that stands there
        uint32_t beside; // the block that the pieces across from it belong to
    };
    // Gaps that run down together: their first and last gap and what they show. One record
    // a stack, not a gap: on a page of a million words in columns the gaps are many and the
    // stacks few.
    struct Stack {
        uint32_t top, bottom;
        CellStackFacts facts;
        Sequence left, right;
        SmallPrint small_left, small_right;
        // The places where the lines on its left start, up to Rows::kStructureStarts, the
        // right edge of those lines, and how many of them end there.
        std::array<double, Rows::kStructureStarts> starts;
        uint32_t start_count;
        double left_edge;
        uint32_t at_edge;
        uint32_t marked; // of those lines, the ones that hold marks set apart (operators)
        uint32_t title;  // its narrowest gap
        std::array<Column, 2> sides; // its left side and its right
        bool wrapping;               // its table's cells wrap unevenly
        uint32_t entry_above;        // in a list, its last gap so far
    };
    // Pieces [first, end) of `m_order`, left to right, with gaps [first_gap, end_gap).
    struct Row {
        uint32_t first, end;
        uint32_t first_gap, end_gap;
        double baseline;
        double height;
        double left, right; // the row's extent
    };

    // Rows [first, end) of a table row whose cells wrap onto lines set closer than the rows:
    // its pieces `m_band_order` [first_piece, end_piece), cell by cell, each cell's lines top
    // down; `wrap` the pitch of the wrapped lines.
    struct Band {
        uint32_t first, end;
        uint32_t first_piece, end_piece;
        double wrap;
    };

    // A wrapped cell of a band's first row, m_band_order [from, end): whether it reads as
    // running text does, and whether its lines fill it and stand where its first line does.
    struct WrappedCell {
        bool running;
        bool whole;
    };

    // Pieces, rows, gaps and their links down the page (RowJoin.cpp).
    void CollectPieces(const std::vector<std::unique_ptr<Block>>& blocks);
    void FormRows();
    void FillGaps();
    void MarkOutOfStep(const std::vector<std::unique_ptr<Block>>& blocks);
    bool AreTableColumns(size_t first, size_t end,
                         const std::vector<std::unique_ptr<Block>>& blocks) const;
    bool WrapsCloser(size_t first, size_t end, bool left, const TPara& para) const;
    uint32_t Beside(const Gap& gap, uint32_t at) const;
    void LinkGaps(const std::vector<std::unique_ptr<Block>>& blocks);
    uint32_t CarriesGap(const Gap& gap, uint32_t at,
                        const std::vector<std::unique_ptr<Block>>& blocks);
    bool RunsUnder(const Gap& gap, uint32_t at) const;
    bool WrapsRightCell(const Gap& gap, uint32_t at,
                        const std::vector<std::unique_ptr<Block>>& blocks) const;
    bool IsRuleRow(const Gap& gap, uint32_t at,
                   const std::vector<std::unique_ptr<Block>>& blocks) const;
    // The item that heads the set of `at` by the links `link` (union-find), the path to it
    // shortened on the way.
    template <class T> static uint32_t Root(std::vector<T>& items, uint32_t T::*link, uint32_t at) {
        uint32_t head = at;
        while (items[head].*link != head) head = items[head].*link;
        while (items[at].*link != head) {
            const uint32_t next = items[at].*link;
            items[at].*link = head;
            at = next;
        }
        return head;
    }
    double Lo(const Gap& gap) const { return m_pieces[gap.left].GetBox().x2; }
    double Hi(const Gap& gap) const { return m_pieces[gap.right].GetBox().x1; }
    uint32_t Head(uint32_t gap);
    // The stack of a gap, once BuildStacks has gathered them.
    Stack& StackOf(uint32_t gap) { return m_stacks[m_stack_of[gap]]; }
    const Stack& StackOf(uint32_t gap) const { return m_stacks[m_stack_of[gap]]; }
    double RowReach(const Gap& gap) const;
    static bool IsRunningText(const Piece& piece);
    static bool ShowsLetters(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks);
    static char16_t FirstShownUnit(const Piece& piece,
                                   const std::vector<std::unique_ptr<Block>>& blocks);
    static const TRun& LastRun(const Piece& piece,
                               const std::vector<std::unique_ptr<Block>>& blocks);
    static const TRun& FirstRun(const Piece& piece,
                                const std::vector<std::unique_ptr<Block>>& blocks);
    // The line a piece stands for, when it is no run.
    static const TLine& LineOf(const Piece& piece,
                               const std::vector<std::unique_ptr<Block>>& blocks);
    void FindFramedRows(const std::vector<std::unique_ptr<Block>>& blocks);
    bool RunsAcross(uint32_t r, const Gap& gap,
                    const std::vector<std::unique_ptr<Block>>& blocks) const;
    bool GroupRows();

    // The evidence of stacks, and of the judge's answers; asking it (RowJoin_Stacks.cpp).
    void BuildStacks(const std::vector<std::unique_ptr<Block>>& blocks);
    uint32_t CarriedAbove(uint32_t gap, const std::vector<std::unique_ptr<Block>>& blocks);
    ListEntry EntryAt(uint32_t piece, const std::vector<std::unique_ptr<Block>>& blocks) const;
    void Extend(Sequence& sequence, uint32_t piece,
                const std::vector<std::unique_ptr<Block>>& blocks) const;
    bool Continues(const Stack& stack, const std::vector<std::unique_ptr<Block>>& blocks) const;
    void FollowSmallPrint(SmallPrint& print, uint32_t piece, uint32_t across,
                          const std::vector<std::unique_ptr<Block>>& blocks) const;
    static void AddStart(Stack& stack, const Piece& piece);
    static bool HoldsMarks(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks);
    void FindIndentedStacks();
    bool IsProse(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) const;
    bool IsWide(const Gap& gap) const;
    void CountRunsOn();
    uint32_t RunsOnAlone(const Gap& gap, bool down, bool left) const;
    void FindTextBeside(const std::vector<std::unique_ptr<Block>>& blocks);
    void FindTitledBlocks(const std::vector<std::unique_ptr<Block>>& blocks);
    void MarkPiecesInRows();
    void FindShutStacks();
    bool RowCrosses(const Gap& gap, uint32_t at) const;
    void FindWholeParagraphs(const std::vector<std::unique_ptr<Block>>& blocks);
    bool EndsRowWrapping(const Gap& gap, const std::vector<std::unique_ptr<Block>>& blocks) const;
    void FindWrappedRows();
    CellVerdict Ask(uint32_t gap);
    void AskAll();

    // Rows whose cells wrap, the columns of lists, and the blocks rebuilt (RowJoin_Bands.cpp).
    bool FindListColumns();
    uint32_t ColumnHead(uint32_t piece);
    void FindBands(const std::vector<std::unique_ptr<Block>>& blocks);
    bool OpensBand(uint32_t r, bool even, const std::vector<std::unique_ptr<Block>>& blocks);
    bool PartsEveryCell(const Row& row) const;
    bool FurtherLinesGoOn(const std::vector<std::unique_ptr<Block>>& blocks) const;
    double Step(uint32_t to) const;
    uint32_t WrapEnd(uint32_t r, double wrap) const;
    bool IsRowStep(const Row& top, double wrap, double pitch) const;
    bool GoesOnBelow(uint32_t r, uint32_t end, double wrap);
    bool FollowsRows(uint32_t r, double wrap);
    void MeasureCellEdges(const Row& top);
    uint32_t CellOf(const Row& top, const Piece& piece) const;
    bool GatherFurtherLines(uint32_t r, uint32_t end);
    WrappedCell MeasureWrappedCell(uint32_t from,
                                   const std::vector<std::unique_ptr<Block>>& blocks) const;
    void Rebuild(std::vector<std::unique_ptr<Block>>& blocks);
    // Hands back the storage of what the passes measured, but for what Rebuild reads.
    void ReleaseMeasures();
    // Past this many pieces the measures go back before the rebuilding (see Join).
    static constexpr size_t kKeptPieces = size_t(1) << 16;

    std::vector<Piece> m_pieces;
    std::vector<uint32_t> m_order; // pieces, row by row
    std::vector<Row> m_rows;
    std::vector<Gap> m_gaps;
    std::vector<CellGapMarks> m_marks;   // by gap
    std::vector<Stack> m_stacks;         // in the order of the gaps that head them
    std::vector<uint32_t> m_stack_of;    // by gap: its stack
    std::vector<CellVerdict> m_verdicts; // by gap: the judge's answer as it stands
    std::vector<uint32_t> m_paired;      // gaps between lines of two paragraphs
    std::vector<uint32_t> m_facing;      // by block: its lines with a gap on the right, on the left
    std::vector<uint32_t> m_in_rows;     // by block: its lines that stand in rows
    // By piece: a gap beside it parts cells. Apart from the pieces, whose records it would
    // make a word longer.
    std::vector<uint8_t> m_in_row;
    // Lines that carry a gap on (see CarriesGap), with the gap.
    std::vector<std::pair<uint32_t, uint32_t>> m_carriers;
    std::vector<std::pair<double, double>> m_spans; // runs of a line within a gap
    std::vector<Band> m_bands;                      // top down
    // The pieces of the bands, cell by cell, each with whether it is its cell's first line.
    struct BandLine {
        uint32_t piece;
        bool opens_cell;
    };
    std::vector<BandLine> m_band_order;
    // Scratch of a band: by cell, its lines and the least left edge of it and those after
    // it; its further lines, with their cells.
    std::vector<uint32_t> m_cell_lines;
    std::vector<double> m_cell_from;
    std::vector<std::pair<uint32_t, uint32_t>> m_further;
    // By piece heading a column of a list: its entries (empty when the page holds no list),
    // and where Rebuild put its block.
    std::vector<uint32_t> m_column_size;
    std::vector<uint32_t> m_column_at;
    // By gap: the line judge puts its two pieces on one line of prose that frames its row.
    std::vector<uint8_t> m_framed;
};

} // namespace plx::PDF
