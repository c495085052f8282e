/*
 * Checks how LayoutBuilder turns runs of text placed on a page into flows of lines and paragraphs
 * in reading order. The common path is a list of Placed pieces: Assemble feeds them to a new
 * builder in drawing order and closes the page, and Render flattens the resulting flows to UTF-8
 * text that is compared with a literal. That text shows lines but not flow boundaries, so flow
 * counts, block kinds and boxes are checked on the flows themselves. The tests of pending groups,
 * of an empty page and of duplicate indexes drive the builder directly.
 */
#include "PDF/Text/LayoutBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/RunFixture.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/TextExtractor.h"

using plx::PDF::Block;
using plx::PDF::FlowChain;
using plx::PDF::LayoutBuilder;
using plx::PDF::TextExtractor;
using plx::test::MakeRun;

namespace {

// The words of the result, one string per line, with "|" between flows and "#" before a
// line that begins a new paragraph.
std::string Render(FlowChain& flows, uint32_t inverted_flags = ~0u) {
    plx::PDF::TextResultBuilder out;
    // The flags are inverted: a cleared bit turns an option on, so the default ~0u asks for no
    // option. Reset takes them as a signed number, and the cast turns ~0u into -1, which has the
    // same bits.
    out.Reset(static_cast<int32_t>(inverted_flags));
    // The chain comes in as a non-const reference, which does not bind to a temporary. That is why
    // the tests name the result of Assemble before rendering it.
    out.Flatten(flows, plx::PDF::EmitContext());
    // GetText gives a view, not a string of its own, so the UTF-8 copy has to be made while the
    // result builder is still alive.
    const std::u16string_view text = out.GetText();
    return plx::UString(text.data(), text.size()).ToUtf8();
}

// One piece of text as a page would draw it. It is filled by position in braces, so the order of
// the fields matters: to set a height, the angle and tj before it must be written out too.
// {u"Heading", 0, 240, 0, 0, 14} is upright text 14 high whose glyphs are 7 wide.
struct Placed {
    std::u16string text;
    // These two have no default and must be given. y grows upwards, so the line below has the
    // smaller y: "body" at 100 is followed by "more" at 88.
    double x, y;
    // Pieces with unequal values here end in separate flows; the pages below use 0 and 5.
    uint8_t angle = 0;
    // Handed to AddRunToGroup as it is. The pages here leave it at 0, or write the 0 to reach the
    // height behind it.
    double tj = 0;
    // With the default height a glyph is 5 wide, which makes gaps easy to work out: "bold" at 0
    // ends at 20, so "rest" at 25 leaves a gap of 5.
    double height = 10;
    double advance = 0; // a glyph's width; half the height when 0
};

// Runs a whole page through a builder of its own. The order of the list is the drawing order,
// which is part of the input: the same pieces listed otherwise may group differently on the way
// in. The flags go to the builder, where they decide for one thing whether duplicates are removed.
FlowChain Assemble(const std::vector<Placed>& runs, uint32_t inverted_flags = ~0u) {
    LayoutBuilder builder(inverted_flags);
    // Counts up before use, so the first run carries 1 and the numbers follow the drawing order.
    uint64_t element = 0;
    for (const Placed& p : runs)
        builder.AddRunToGroup(MakeRun(p.text, p.x, p.y, p.advance > 0 ? p.advance : p.height / 2,
                                      p.height, ++element),
                              p.angle, p.tj);
    // Runs may still be waiting in the pending group at this point, and FinishPage is what brings
    // them into the flows. The builder is destroyed on return, so the chain must not rely on it
    // afterwards.
    return builder.FinishPage();
}

} // namespace

// Watches the builder between runs, which the finished flows could not show. The lines stand at 0,
// -20 and -28: the first two set a spacing of 20, and the third follows after only 8, so the group
// must break. The break falls before the second line, not before the third, because the second
// line stands nearer to the third than to the first.
TEST(LayoutBuilderTest, ALineCloserThanTheSpacingStartsTheNextGroupWithTheLastLine) {
    LayoutBuilder builder;
    builder.AddRunToGroup(MakeRun(u"abcdefgh", 0, 0, 5, 10), 0, 0);
    builder.AddRunToGroup(MakeRun(u"abcdefgh", 0, -20, 5, 10), 0, 0);
    // Two lines can wait together, since there is no earlier spacing that the second could
    // contradict.
    EXPECT_EQ(2u, builder.GetPending().size());
    // The distance between the two lines, 0 - (-20). The check is for the exact value, which whole
    // coordinates allow.
    EXPECT_EQ(20, builder.GetMeanSpacing());
    builder.AddRunToGroup(MakeRun(u"abcdefgh", 0, -28, 5, 10), 0, 0);
    // The group of the first line went to the layout; the second line starts the new group.
    ASSERT_EQ(2u, builder.GetPending().size());
    // The second line, drawn at -20, now stands at the front, with the line at -28 behind it. The
    // assertion on the size comes first because front() on an empty list is undefined.
    EXPECT_EQ(-20, builder.GetPending().front()->box.y1);
    // The flag is down again once the last line has been carried over into the new group.
    EXPECT_FALSE(builder.GetKeepLast());
    ASSERT_EQ(1u, builder.GetLayouts().size());
    // The line at 0 left the group alone, so its layout holds a single block.
    EXPECT_EQ(1u, builder.GetLayouts()[0]->blocks.size());
}

// Some pages imitate bold type by drawing a word twice with a tiny shift, here 0.3 against glyphs
// 5 wide. The same page is assembled with duplicate removal and without it, so that the flag is
// seen to make the difference.
TEST(LayoutBuilderTest, TextDrawnTwiceKeepsOneCopyUnlessAsked) {
    const std::vector<Placed> fake_bold = {
        {u"bold", 0, 0}, {u"bold", 0.3, 0}, {u"rest", 25, 0}, {u"rest", 25.3, 0}};
    FlowChain once = Assemble(fake_bold);
    EXPECT_EQ("bold rest\n", Render(once));
    // Clearing this one bit asks for the copies to stay. The flag goes to Assemble alone; Render
    // keeps its default, so the difference arises in the layout and not in the flattening.
    FlowChain twice = Assemble(fake_bold, ~uint32_t(TextExtractor::e_no_dup_remove));
    // The copies come out as two passes over the line, not interleaved as "boldbold restrest", and
    // nothing separates the end of the first pass from the start of the second.
    EXPECT_EQ("bold restbold rest\n", Render(twice)); // both copies stay
}

// Differs from a word drawn twice in a row: two other lines are drawn between a line and its copy,
// so comparing a run with the one just before it would not find the pair. The second pass also
// jumps back up, from y -24 to 0.
TEST(LayoutBuilderTest, AShadowOfWholeLinesIsRemovedWhenTheLayoutIsOrdered) {
    // Three lines, then the same three lines again (a drop shadow drawn after the text).
    std::vector<Placed> runs;
    // The copy is the outer loop, so all three lines are drawn before the first is repeated. The
    // second pass is shifted right by 0.5 and keeps the heights 0, -12 and -24.
    for (int copy = 0; copy < 2; ++copy)
        for (int line = 0; line < 3; ++line)
            runs.push_back({u"line" + std::u16string(1, u'a' + line), copy * 0.5, -12.0 * line});
    FlowChain flows = Assemble(runs);
    EXPECT_EQ("linea\nlineb\nlinec\n", Render(flows));
}

// The caption is met first and leads, although it stands at y 0, below the body at 100 and 88.
// Between angles the order is that of first meeting, not of position; the two upright lines share
// the second flow.
TEST(LayoutBuilderTest, EachTextAngleGetsItsOwnFlowsInTheOrderMet) {
    FlowChain flows = Assemble({{u"caption", 0, 0, 5}, {u"body", 0, 100, 0}, {u"more", 0, 88, 0}});
    ASSERT_EQ(2u, flows.size());
    // The break between the two flows leaves no mark of its own in the text, which is why their
    // number is checked above.
    EXPECT_EQ("caption\nbody\nmore\n", Render(flows));
}

// Side by side lines drawn row by row must not be read across. A line on the left is 27 glyphs of
// 5, so it ends at 135, and the right column starts at 200: the gap of 65 runs down the whole
// height of the prose.
TEST(LayoutBuilderTest, TwoColumnsUnderAHeadingReadColumnByColumn) {
    // A larger heading, then columns of prose drawn row by row, their lines side by side.
    std::vector<Placed> runs = {{u"Heading", 0, 240, 0, 0, 14}};
    // Rows stand at 180, 168, 156 and 144. Left and right pieces alternate in the drawing order,
    // so the columns have to be found from positions.
    for (int row = 0; row < 4; ++row) {
        const double y = 180 - 12.0 * row;
        runs.push_back({u"left column line " + std::u16string(1, u'0' + row) + u" of prose", 0, y});
        runs.push_back(
            {u"right column line " + std::u16string(1, u'0' + row) + u" of prose", 200, y});
    }
    FlowChain flows = Assemble(runs);
    EXPECT_EQ("Heading\nleft column line 0 of prose\nleft column line 1 of prose\n"
              "left column line 2 of prose\nleft column line 3 of prose\n"
              "right column line 0 of prose\nright column line 1 of prose\n"
              "right column line 2 of prose\nright column line 3 of prose\n",
              Render(flows));
    // The heading's free range is unlimited: the left column continues its flow, and the
    // right column follows when the flow goes back up.
    ASSERT_EQ(1u, flows.size());
    // The heading, the left column and the right column. The size is asserted before the blocks
    // are indexed.
    ASSERT_EQ(3u, flows[0].blocks.size());
    // A lone line stays a run, while the four lines of a column are gathered into a paragraph.
    EXPECT_EQ(Block::e_run, flows[0].blocks[0]->GetKind());
    EXPECT_EQ(Block::e_para, flows[0].blocks[1]->GetKind());
    // The left edge tells the columns apart: 0 is the left one, and the right one would give 200.
    EXPECT_EQ(0, flows[0].blocks[1]->box.x1);
}

// The pieces share their left edge but stand 100 apart with type 10 high, too far for one flow.
// The number of flows is checked and not the text, which would read "top" then "bottom" either
// way.
TEST(LayoutBuilderTest, ABlockFarBelowStartsANewFlow) {
    FlowChain flows = Assemble({{u"top", 0, 200}, {u"bottom", 0, 100}});
    EXPECT_EQ(2u, flows.size());
}

// The heights differ by 1, far less than the type height of 10, so the two still stand beside each
// other. Sorting by height alone would put the right one first.
TEST(LayoutBuilderTest, ABlockLeftOfTheFirstAndBesideItStartsTheFlow) {
    // The right block is a little higher, so it sorts first; the left one still leads.
    FlowChain flows = Assemble({{u"right", 300, 101}, {u"left", 0, 100}});
    EXPECT_EQ("left\nright\n", Render(flows));
}

TEST(LayoutBuilderTest, AFlowStartsInTheTopRowNotBesideATallBlockOfIt) {
    // The first block is picked among the blocks beside the top one only: a tall block of
    // the top row (a column drawn together with its header, a heading merged with the line
    // below it) must not move the start down to the blocks beside it, and a block starting
    // lower or lying wholly to the right is read after the top one.
    struct Case {
        // Printed with a failure, to tell which layout of the table went wrong.
        const char* name;
        std::vector<Placed> runs;
        // Just the beginning of the text is compared, since the test is about where the flow
        // starts. In the table, "Amount" and its figures are drawn together and make a block from
        // 200 down to 164, beside which "c1" at 188 also lies; the start must still be "Code". In
        // the second page the heading is 69 glyphs of 5, so it ends at 345, above the right column
        // that starts at 210, and with "Abstract" it reaches down to 288, past that column's top
        // line at 296.
        const char* starts_with;
    } cases[] = {
        {"a table drawn column by column below its header row",
         {{u"Code", 0, 200},
          {u"Name", 100, 200},
          {u"Amount", 300, 200},
          {u"1.00", 300, 188},
          {u"2.00", 300, 176},
          {u"3.00", 300, 164},
          {u"c1", 0, 188},
          {u"c2", 0, 176},
          {u"c3", 0, 164}},
         "Code Name Amount\n"},
        {"a wide heading paragraph reaching down beside the top of the right column",
         {{u"TheAuthorsOfThePaperAndTheirAffiliationsInOneWideLineAcrossTheColumns", 0, 300},
          {u"Abstract", 0, 288},
          {u"rightcolumnlinenumber1", 210, 296},
          {u"rightcolumnlinenumber2", 210, 284},
          {u"rightcolumnlinenumber3", 210, 272},
          {u"leftcolumnline1", 0, 260},
          {u"leftcolumnline2", 0, 248},
          {u"leftcolumnline3", 0, 236}},
         "TheAuthors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowChain flows = Assemble(c.runs);
        const std::string text = Render(flows);
        // find gives 0 when the text begins with the words. Words found further on give a greater
        // position, and missing ones give npos, so both fail; the whole text is then printed.
        EXPECT_EQ(0u, text.find(c.starts_with)) << text;
    }
}

// What decides is how far the rows under the left column reach. "Name" runs from 40 to 60 and
// stays left of the title at 100, so it is read on with that column. "Number, street and room or
// suite" is 32 glyphs and runs from 40 to 200, under the title, so the title has to come before
// it.
TEST(LayoutBuilderTest, AColumnEndsWhereTheBlocksBelowReachUnderTheBlockBesideIt) {
    // The head of a form: its number and office on the left, its title beside them. The
    // office column goes on down to a label under it, not into the rows that reach under the
    // title: the title is read first.
    FlowChain flows = Assemble({{u"Form 7004", 0, 300},
                                {u"Rev 2018", 0, 288},
                                {u"Department", 0, 276},
                                {u"Application for an Extension of Time", 100, 306},
                                {u"to File the Returns", 110, 294},
                                {u"Name", 40, 262},
                                {u"Number, street and room or suite", 40, 250},
                                {u"City, town, state and code", 40, 238}});
    EXPECT_EQ("Form 7004\nRev 2018\nDepartment\nName\nApplication for an Extension of Time\n"
              "to File the Returns\nNumber, street and room or suite\nCity, town, state and code\n",
              Render(flows));
}

// With no run added, the result is a chain without flows, not one flow without text.
TEST(LayoutBuilderTest, EmptyPageGivesNoFlow) {
    LayoutBuilder builder;
    EXPECT_TRUE(builder.FinishPage().empty());
}

// IsDuplicate does more than answer: when the runs match, it also raises the character indexes of
// the first run, glyph by glyph, to those of the second where these are greater. With {0, 9}
// against {5, 3} the first run ends with {5, 9}. When the runs do not match, by letters or by
// place, the first run must be left as it was.
TEST(LayoutBuilderTest, TheCopyThatStaysTakesTheLaterCharacterIndexes) {
    struct Case {
        const char* name;
        std::u16string later;
        double later_x;
        // One index for a glyph, so two for a text of two letters.
        std::vector<uint32_t> earlier_indexes, later_indexes;
        bool duplicate;
        // The indexes expected on the earlier run after the call, whether or not the runs matched.
        std::vector<uint32_t> kept;
    } cases[] = {
        {"drawn again later", u"ab", 0.3, {0, 1}, {5, 6}, true, {5, 6}},
        {"only greater indexes move", u"ab", 0.3, {0, 9}, {5, 3}, true, {5, 9}},
        {"other letters", u"ac", 0.3, {0, 1}, {5, 6}, false, {0, 1}},
        {"elsewhere", u"ab", 50, {0, 1}, {5, 6}, false, {0, 1}},
    };
    // at() throws when a case lists fewer indexes than the run has glyphs, so a short list ends
    // the test instead of reading past its end.
    const auto set_indexes = [](plx::PDF::TRun& run, const std::vector<uint32_t>& indexes) {
        for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count); ++k)
            run.GetGlyph(k).char_index = indexes.at(k);
    };
    // Reads the indexes back in glyph order, so that whole lists can be compared at once.
    const auto indexes_of = [](const plx::PDF::TRun& run) {
        std::vector<uint32_t> indexes;
        for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count); ++k)
            indexes.push_back(run.GetGlyph(k).char_index);
        return indexes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "ab" covers 0 to 10. The later run starts at 0.3, almost on top of it, or at 50, well
        // clear of it.
        auto earlier = MakeRun(u"ab", 0, 0, 5, 10);
        auto later = MakeRun(c.later, c.later_x, 0, 5, 10);
        set_indexes(*earlier, c.earlier_indexes);
        set_indexes(*later, c.later_indexes);
        LayoutBuilder builder;
        // The call has to come before the two checks below, because it is what changes the
        // indexes. The run that stays is the first argument; swapping the two would change the
        // wrong one.
        EXPECT_EQ(c.duplicate, builder.IsDuplicate(*earlier, *later));
        EXPECT_EQ(c.kept, indexes_of(*earlier));
        // The later run is merely read, also when it is a duplicate.
        EXPECT_EQ(c.later_indexes, indexes_of(*later));
    }
}

// Guards the lookups by position against leaving out a candidate that a full walk would find.
// Whoever changes the search ranges or the sort should expect these cases to react first. The
// expected strings fix the order of the lines as well as the joins, so a different choice between
// equal candidates shows up too.
TEST(LayoutBuilderTest, IndexedMergingAnswersAsTheWalkOverEveryCandidate) {
    // The merging passes and the flow search look candidates up by position; these layouts
    // are the ones where a lookup could answer otherwise than a walk over every candidate:
    // ties and equal positions, a glyph whose width reaches far, a copy moved out of order by
    // duplicate removal, rotated text and numbers that are not finite. The answers are those
    // of the walk, with duplicate removal and without.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Any ordering comparison with a NaN is false, so a sort or a binary search cannot place it by
    // value; infinity compares normally but makes distances infinite or NaN. Such runs must
    // neither get lost nor disturb the others: "far" comes last, and "left" and "right" keep their
    // order.
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Placed> row;
    std::string row_text;
    // Forty words 60 apart: "even" is 20 wide and leaves a gap of 40, "odd" is 15 wide and leaves
    // 45. None of them join, so the expected text is built in the same loop, one line a word.
    for (int i = 0; i < 40; ++i) {
        row.push_back({i % 2 ? u"odd" : u"even", 60.0 * i, 100});
        row_text += i % 2 ? "odd\n" : "even\n";
    }
    std::vector<Placed> scattered;
    // The step of 37 modulo 300 spreads the letters so that neighbours on the page are drawn far
    // apart in time, and y wavers between 100, 101 and 102. The factor 1.0 makes x a double, since
    // an int variable in braces would be a narrowing error.
    for (int i = 0; i < 30; ++i)
        scattered.push_back(
            {std::u16string(1, u'a' + i % 26), (i * 37) % 300 * 1.0, 100.0 + (i * 11) % 3});
    // Follows from the positions: z, r, j and b stand at 25, 29, 33 and 37, steps of 4 with glyphs
    // 5 wide, and so join into "zrjb". Letters repeat after 26, so a to d occur twice, but far
    // apart (a at 0 and at 62); none is a duplicate, and the text is the same in both modes.
    const char* scattered_text = "a\nzrjb\naskc\nbtld\ncume\ndvnf\nwog\nxph\nyqi\n";
    struct Case {
        const char* name;
        // The wide glyph "W" ends at 60 and still takes in "next" at 110, a gap of 50, although
        // the isolated words stay apart at 40: the reach grows with the glyph, so a search range
        // fixed by ordinary widths would miss the pair.
        std::vector<Placed> runs;
        // The first text is the one with duplicates removed. Of the two words "one" at 10, one is
        // left, and it stands at the later one's place in the order, behind "two" and "six", where
        // "ten" at 30 joins it. In the shadow case "tail" at 33 likewise joins the word "shadow"
        // that ends near 30.
        std::string expected, expected_keeping_copies;
    } cases[] = {
        {"a row of isolated words", row, row_text, row_text},
        {"words drawn at equal positions",
         {{u"one", 10, 100},
          {u"two", 10, 100},
          {u"six", 10, 100},
          {u"one", 10, 100},
          {u"ten", 30, 100}},
         "two\nsix\none ten\n",
         "one\ntwo\nsix\none ten\n"},
        {"ties in the sort order",
         {{u"b", 40, 100}, {u"a", 0, 100}, {u"c", 40, 100}, {u"a", 0, 100}, {u"d", 80, 100}},
         "a\nb\nc\nd\n",
         "a\na\nb\nc\nd\n"},
        {"a wide glyph reaching its neighbour",
         {{u"W", 0, 100, 0, 0, 10, 60}, {u"next", 110, 100}, {u"far", 400, 100}},
         "W next\nfar\n",
         "W next\nfar\n"},
        {"a copy moved behind later lines",
         {{u"head", 0, 200},
          {u"shadow", 0, 100},
          {u"line", 0, 88},
          {u"shadow", 0.3, 100},
          {u"tail", 33, 100}},
         "head\nshadow tail\nline\n",
         "head\nshadow\nline\nshadow tail\n"},
        {"rotated and upright text",
         {{u"up", 0, 100}, {u"turned", 0, 100, 5}, {u"on", 20, 100}, {u"more", 0, 88, 5}},
         "up\non\nturned\nmore\n",
         "up\non\nturned\nmore\n"},
        {"scattered letters on nearly one row", scattered, scattered_text, scattered_text},
        {"a coordinate that is not a number",
         {{u"left", 0, 100}, {u"bad", nan, 100}, {u"right", 40, 100}, {u"below", 0, 88}},
         "badleft\nbelow\nright\n",
         "badleft\nbelow\nright\n"},
        {"an infinite coordinate",
         {{u"left", 0, 100}, {u"far", inf, 100}, {u"right", 40, 100}},
         "left\nright\nfar\n",
         "left\nright\nfar\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowChain flows = Assemble(c.runs);
        EXPECT_EQ(c.expected, Render(flows));
        // The same page again with the copies kept. A new builder is used, so nothing carries over
        // from the first pass.
        FlowChain copies = Assemble(c.runs, ~uint32_t(TextExtractor::e_no_dup_remove));
        EXPECT_EQ(c.expected_keeping_copies, Render(copies));
    }
}

// Many of the cases are pairs in which one property turns the answer, so they are best read and
// run together. The small print and the notes beside the list of entries have the same positions
// and sizes: type 7 high at 0, type 10 high at 200, rows 12 apart. They differ in their words
// alone: lines that go on with small letters make a column, lines that start anew with capitals
// make cells. Geometry by itself cannot decide them.
TEST(LayoutBuilderTest, CellsOfRowsReadRowByRowAndColumnsOfProseStay) {
    // Pieces drawn with wide gaps between them: rows when the gap runs down beside the rows
    // above and below with short pieces on one side at least, whatever the drawing order.
    struct Case {
        // The sorted pages form another pair. In the list, the first column ends with "beech" and
        // the second starts with "birch", which sorts after it, so the order goes on and the
        // columns are read down. In the table, the second column starts with "acorn", which sorts
        // before "beech", so the rows are read across, although both columns are sorted in
        // themselves.
        const char* name;
        // Lines of prose around a row do not settle it alone; the width of the gaps counts too. In
        // the justified line the gaps are 15 each ("and" ends at 15, "cited" starts at 30), prose
        // 225 wide runs across them, and the words join. "Chapter" ends at 35 and "12" starts at
        // 150: prose 160 wide runs across that gap as well, yet the two stay apart.
        std::vector<Placed> runs;
        // Compared byte for byte with UTF-8 text, so the Japanese words and the no-break spaces
        // need literals that the compiler stores as UTF-8. A space stands for a join within a line
        // and a line end for a piece kept apart, so both the grouping and the reading order are
        // fixed.
        const char* expected;
    } cases[] = {
        {"keys and values, values drawn first",
         {{u"= 1", 100, 200},
          {u"= 22", 100, 188},
          {u"= 333", 100, 176},
          {u"id", 0, 200},
          {u"count", 0, 188},
          {u"maximum", 0, 176}},
         "id = 1\ncount = 22\nmaximum = 333\n"},
        {"a table drawn column by column",
         {{u"No", 0, 200},
          {u"1", 0, 188},
          {u"2", 0, 176},
          {u"Type", 60, 200},
          {u"error", 60, 188},
          {u"info", 60, 176},
          {u"Time", 160, 200},
          {u"16:14", 160, 188},
          {u"16:15", 160, 176}},
         "No Type Time\n1 error 16:14\n2 info 16:15\n"},
        {"a row whose first cells are drawn apart where the rows around are joined",
         {{u"06/22 Maxim Integrated", 0, 200},
          {u"06/30 McGraw-Hill", 0, 188},
          {u"06/30", 0, 176},
          {u"Long Beach Center", 60, 176},
          {u"07/01 Bosch Systems", 0, 164},
          {u"150", 200, 200},
          {u"137", 200, 188},
          {u"90", 200, 176},
          {u"55", 200, 164}},
         "06/22 Maxim Integrated 150\n06/30 McGraw-Hill 137\n06/30 Long Beach Center 90\n"
         "07/01 Bosch Systems 55\n"},
        {"a lone pair between lines of prose that run across its gap",
         {{u"a line of prose that runs across", 0, 200},
          {u"Chapter", 0, 188},
          {u"12", 150, 188},
          {u"and more prose that runs across", 0, 176}},
         "a line of prose that runs across\nChapter\n12\nand more prose that runs across\n"},
        {"a cell whose text wraps onto a line closer than the rows, reaching into a gap",
         {{u"1", 0, 200},
          {u"A steel bolt", 30, 200},
          {u"0.50", 200, 200},
          {u"of ten millimetres, plated", 30, 189},
          {u"2", 0, 165},
          {u"A nut", 30, 165},
          {u"0.20", 200, 165},
          {u"3", 0, 141},
          {u"A washer", 30, 141},
          {u"0.05", 200, 141}},
         "1 A steel bolt 0.50\nof ten millimetres, plated\n2 A nut 0.20\n3 A washer 0.05\n"},
        {"a cell whose text wraps at the rows' pitch, reaching into the gap of the first row",
         {{u"1", 0, 200},
          {u"A steel bolt", 30, 200},
          {u"0.50", 200, 200},
          {u"of ten millimetres, zinc", 30, 188},
          {u"2", 0, 176},
          {u"A nut", 30, 176},
          {u"0.20", 200, 176},
          {u"3", 0, 164},
          {u"A washer", 30, 164},
          {u"0.05", 200, 164}},
         "1 A steel bolt 0.50\nof ten millimetres, zinc\n2 A nut 0.20\n3 A washer 0.05\n"},
        {"a table drawn column by column whose middle cells wrap at the rows' pitch",
         {{u"1", 0, 200},
          {u"2", 0, 176},
          {u"3", 0, 164},
          {u"4", 0, 140},
          {u"A steel bolt", 30, 200},
          {u"of ten", 30, 188},
          {u"A nut", 30, 176},
          {u"A flat washer", 30, 164},
          {u"for the bolt", 30, 152},
          {u"A spring", 30, 140},
          {u"0.50", 200, 200},
          {u"0.20", 200, 176},
          {u"0.05", 200, 164},
          {u"1.10", 200, 140}},
         "1 A steel bolt 0.50\nof ten\n2 A nut 0.20\n3 A flat washer 0.05\nfor the bolt\n"
         "4 A spring 1.10\n"},
        {"two columns drawn column by column whose descriptions wrap onto closer lines",
         {{u"Bolt", 0, 200},
          {u"Nut", 0, 165},
          {u"Washer", 0, 141},
          {u"Spring", 0, 106},
          {u"A steel bolt of ten", 60, 200},
          {u"millimetres, zinc plated", 60, 189},
          {u"A matching hex nut", 60, 165},
          {u"A flat washer for the", 60, 141},
          {u"bolt above", 60, 130},
          {u"A coil spring", 60, 106}},
         "Bolt A steel bolt of ten\nmillimetres, zinc plated\nNut A matching hex nut\n"
         "Washer A flat washer for the\nbolt above\nSpring A coil spring\n"},
        {"a row with an empty cell between full ones",
         {{u"a1", 0, 200}, {u"b1", 100, 200}, {u"a2", 0, 188}, {u"a3", 0, 176}, {u"b3", 100, 176}},
         "a1 b1\na2\na3 b3\n"},
        {"prose in two columns, lines side by side",
         {{u"the first column says this", 0, 200},
          {u"the second column says that", 200, 200},
          {u"and goes on with more text", 0, 188},
          {u"and it also goes on below", 200, 188},
          {u"until the column has ended", 0, 176},
          {u"until it has ended as well", 200, 176}},
         "the first column says this\nand goes on with more text\nuntil the column has ended\n"
         "the second column says that\nand it also goes on below\nuntil it has ended as well\n"},
        // Scripts without word spaces write a word in a character or two.
        {"prose without word spaces in two columns, lines side by side",
         {{u"市議会は昨日本会議を開き", 0, 200, 0, 0, 10, 10},
          {u"駅前の再開発について", 180, 200, 0, 0, 10, 10},
          {u"新年度の予算案を可決した", 0, 185, 0, 0, 10, 10},
          {u"住民の説明会が来月開か", 180, 185, 0, 0, 10, 10},
          {u"一般会計は前年度より", 0, 170, 0, 0, 10, 10},
          {u"れる市は商業施設と住宅", 180, 170, 0, 0, 10, 10}},
         "市議会は昨日本会議を開き\n新年度の予算案を可決した\n一般会計は前年度より\n"
         "駅前の再開発について\n住民の説明会が来月開か\nれる市は商業施設と住宅\n"},
        // Cells padded with words on both sides of a gap look like prose; rows of cells read
        // whole just above them shut the gap, and so does the foot of the page.
        {"the last rows of a table at the foot of the page, their cells wide",
         {{u"07 20 2015 09 30 2015 Ruan Transport", 0, 200},
          {u"07 27 2015 09 30 2015 Armstrong Growers", 0, 188},
          {u"07 30 2015 09 30 2015", 0, 176},
          {u"07 31 2015 09 30 2015", 0, 164},
          {u"Binder and Binder Inc", 120, 176},
          {u"Driscoll and Sons Inc", 120, 164},
          {u"Ripon", 300, 200},
          {u"San Juan", 300, 188},
          {u"Orange", 300, 176},
          {u"Salinas", 300, 164},
          {u"78", 400, 200},
          {u"56", 400, 188},
          {u"70", 400, 176},
          {u"38", 400, 164}},
         "07 20 2015 09 30 2015 Ruan Transport Ripon 78\n"
         "07 27 2015 09 30 2015 Armstrong Growers San Juan 56\n"
         "07 30 2015 09 30 2015 Binder and Binder Inc Orange 70\n"
         "07 31 2015 09 30 2015 Driscoll and Sons Inc Salinas 38\n"},
        {"a lone pair on one baseline",
         {{u"Chapter", 0, 200}, {u"12", 300, 200}, {u"body text", 0, 150}},
         "Chapter\n12\nbody text\n"},
        {"a listing whose last row ends in a figure of far larger type",
         {{u"id", 0, 200},
          {u"= 1", 100, 200},
          {u"count", 0, 188},
          {u"= 22", 100, 188},
          {u"maximum", 0, 176},
          {u"12", 100, 176, 0, 0, 30}},
         "id = 1\ncount = 22\nmaximum\n12\n"},
        {"pages set side by side, far apart",
         {{u"left", 0, 200}, {u"right", 400, 200}, {u"left", 0, 188}, {u"right", 400, 188}},
         "left\nleft\nright\nright\n"},
        {"the lines of numbers beside the text, at a steady shift",
         {{u"1", 0, 200},
          {u"2", 0, 188},
          {u"3", 0, 176},
          {u"4", 0, 164},
          {u"THE COURT: Good", 40, 188},
          {u"morning to you", 40, 176},
          {u"all of you.", 40, 164}},
         "1\n2 THE COURT: Good\n3 morning to you\n4 all of you.\n"},
        // Pieces that share a baseline now and then although they are no cells of one row.
        {"a cell set a little higher between two cells of a row",
         {{u"Taxable", 0, 200},
          {u"(3)", 0, 188},
          {u"Rate period", 100, 203},
          {u"Experience", 200, 200},
          {u"(5)", 200, 188}},
         "Taxable\n(3)\nRate period\nExperience\n(5)\n"},
        {"a row carried on by the line above it, taller text of the row below in its gap",
         {{u"x = 1;", 0, 212},
          {u"// one", 42, 212},
          {u"y = 2;", 0, 200},
          {u"// two", 60, 200},
          {u"(a)", 35, 191, 0, 0, 15}},
         "x = 1; // one\ny = 2;\n(a)\n// two\n"},
        {"a column of prose beside a listing at twice its pitch, each drawn whole",
         {{u"the column of prose on the left", 0, 200},
          {u"goes on line after line here", 0, 188},
          {u"and it has more lines than the", 0, 176},
          {u"listing beside it on the right", 0, 164},
          {u"whose lines stand further apart", 0, 152},
          {u"x = 1;", 250, 200},
          {u"y = 2;", 250, 176},
          {u"z = 3;", 250, 152}},
         "the column of prose on the left\ngoes on line after line here\n"
         "and it has more lines than the\nlisting beside it on the right\n"
         "whose lines stand further apart\nx = 1;\ny = 2;\nz = 3;\n"},
        {"a paragraph of running text beside code and its comments, meeting it on some lines",
         {{u"x = 1;", 250, 200},
          {u"// one", 330, 200},
          {u"y = 2;", 250, 188},
          {u"// two", 330, 188},
          {u"z = x+y;", 250, 164},
          {u"// sum", 330, 164},
          {u"the column of running text on the", 0, 200},
          {u"left goes on from line to line as", 0, 188},
          {u"prose does, and the reader takes", 0, 176},
          {u"it in from the top down to its end", 0, 164},
          {u"before turning to the code beside.", 0, 152}},
         "the column of running text on the\nleft goes on from line to line as\n"
         "prose does, and the reader takes\nit in from the top down to its end\n"
         "before turning to the code beside.\nx = 1; // one\ny = 2; // two\nz = x+y; // sum\n"},
        {"three columns of running text drawn each whole, the middle one with a blank line",
         {{u"the first column of running text goes", 0, 200},
          {u"on down the page in lines that fill", 0, 188},
          {u"the column from its left edge to its", 0, 176},
          {u"right edge as the text of a book does", 0, 164},
          {u"and the reader reads it to its end.", 0, 152},
          {u"the second column of running text in", 220, 200},
          {u"the middle ends its first paragraph", 220, 188},
          {u"and starts the next one a line lower", 220, 164},
          {u"so that its lines no longer stand in", 220, 152},
          {u"step with the lines of its neighbours", 220, 140},
          {u"the third column of running text on", 440, 200},
          {u"the right goes on in the same way as", 440, 188},
          {u"the first and ends on the same line", 440, 176},
          {u"as the first column does, at the foot", 440, 164},
          {u"of the page where the reader stops.", 440, 152}},
         "the first column of running text goes\non down the page in lines that fill\n"
         "the column from its left edge to its\nright edge as the text of a book does\n"
         "and the reader reads it to its end.\nthe second column of running text in\n"
         "the middle ends its first paragraph\nand starts the next one a line lower\n"
         "so that its lines no longer stand in\nstep with the lines of its neighbours\n"
         "the third column of running text on\nthe right goes on in the same way as\n"
         "the first and ends on the same line\nas the first column does, at the foot\n"
         "of the page where the reader stops.\n"},
        {"a column of text whose first lines meet a heading and a line beside it",
         {{u"the first column starts here and", 0, 200},
          {u"it goes on for several lines of", 0, 188},
          {u"text that the reader reads down", 0, 176},
          {u"to its end before he turns to", 0, 164},
          {u"the next column on the right", 0, 152},
          {u"Results", 250, 200},
          {u"in seconds", 250, 188}},
         "the first column starts here and\nit goes on for several lines of\n"
         "text that the reader reads down\nto its end before he turns to\n"
         "the next column on the right\nResults\nin seconds\n"},
        {"two lists at pitches of their own, drawn line by line down the page",
         {{u"alpha", 0, 200, 0, 0, 12},
          {u"one", 100, 200, 0, 0, 12},
          {u"beta", 0, 190, 0, 0, 12},
          {u"two", 100, 185, 0, 0, 12},
          {u"gamma", 0, 180, 0, 0, 12},
          {u"delta", 0, 170, 0, 0, 12},
          {u"three", 100, 170, 0, 0, 12},
          {u"eps", 0, 160, 0, 0, 12},
          {u"four", 100, 155, 0, 0, 12},
          {u"zeta", 0, 150, 0, 0, 12},
          {u"eta", 0, 140, 0, 0, 12},
          {u"five", 100, 140, 0, 0, 12}},
         "alpha\nbeta\ngamma\ndelta\neps\nzeta\neta\none\ntwo\nthree\nfour\nfive\n"},
        {"a wide piece of blanks beside the first line of a legend",
         {{u"\u00a0\u00a0", 0, 200, 0, 0, 8, 290},
          {u"Support", 600, 200, 0, 0, 15},
          {u"No vote", 600, 180, 0, 0, 15},
          {u"200", 0, 164, 0, 0, 15},
          {u"Oppose", 600, 164, 0, 0, 15},
          {u"Net", 600, 146, 0, 0, 15}},
         "\u00a0\u00a0\n200\nSupport\nNo vote\nOppose\nNet\n"},
        {"a column of text whose first lines meet the headings of a column of boxes",
         {{u"Filing status and exemptions of each person", 60, 200},
          {u"7a", 420, 200},
          {u"Filing status. Check only one box below.", 0, 188},
          {u"Yourself", 400, 188},
          {u"1 Single resident of the one country", 0, 176},
          {u"2 Other single nonresident alien", 0, 164},
          {u"3 Married resident of another country", 0, 152}},
         "Filing status and exemptions of each person\n7a\n"
         "Filing status. Check only one box below.\n1 Single resident of the one country\n"
         "2 Other single nonresident alien\n3 Married resident of another country\nYourself\n"},
        // A subheading standing alone inside a gap below a row is a cell of a column between
        // the two: the gap does not run down past it to vouch for the header's lines.
        {"header cells of several lines side by side, a subheading standing in a gap below",
         {{u"Levels of tax", 190, 290},
          {u"for motor fuel", 190, 280},
          {u"Levels of tax", 300, 300},
          {u"when used as", 300, 290},
          {u"used as motor", 300, 280},
          {u"fuel for", 300, 270},
          {u"industry", 300, 260},
          {u"and farms", 300, 250},
          {u"uses", 300, 240},
          {u"Levels of tax", 390, 300},
          {u"for heating", 390, 290},
          {u"EURO", 80, 240},
          {u"Current", 185, 240},
          {u"From 2010", 250, 233},
          {u"gasoline", 80, 215},
          {u"374", 320, 215},
          {u"359", 195, 209},
          {u"359", 255, 209},
          {u"Diesel", 80, 190},
          {u"21", 400, 190},
          {u"21", 460, 190},
          {u"302", 195, 184},
          {u"330", 255, 184},
          {u"21", 325, 184},
          {u"LPG", 80, 165},
          {u"0", 400, 165},
          {u"0", 460, 165},
          {u"125", 195, 159},
          {u"125", 255, 159},
          {u"41", 325, 159}},
         "Levels of tax\nfor motor fuel\nEURO Current\nFrom 2010\nLevels of tax\nwhen used as\n"
         "used as motor\nfuel for\nindustry\nand farms\nuses\ngasoline 374\n359 359\n"
         "Levels of tax\nfor heating\nDiesel 21 21\n302 330 21\nLPG 0 0\n125\n125 41\n"},
        // Lines of other cells passed on the way to the next row are no sign of two columns
        // at pitches of their own: the last columns stay in their rows.
        {"rows whose middle cells stand lower, one label wrapping onto a second line",
         {{u"Diesel", 0, 200},    {u"21", 250, 200},        {u"28", 300, 200},
          {u"302", 100, 194},     {u"330", 150, 194},       {u"Kerosene", 0, 170},
          {u"0", 250, 170},       {u"0", 300, 170},         {u"302", 100, 164},
          {u"330", 150, 164},     {u"Natural gas", 0, 140}, {u"0.3", 250, 140},
          {u"0.1", 300, 140},     {u"125", 100, 134},       {u"166", 150, 134},
          {u"calorific", 0, 128}, {u"Coal", 0, 110},        {u"0.3", 250, 110},
          {u"0.2", 300, 110},     {u"2.6", 100, 104},       {u"3.5", 150, 104}},
         "Diesel 21 28\n302 330\nKerosene 0 0\n302 330\nNatural gas 0.3 0.1\n125 166\n"
         "calorific\nCoal 0.3 0.2\n2.6 3.5\n"},
        {"boxes of a graph side by side, each a title over short lines drawn with it",
         {{u"engine set torque node", 35, 200},
          {u"0 (0.0%)", 105, 188},
          {u"of 113 (10.2%)", 75, 176},
          {u"engine set effective field", 160, 200},
          {u"0 (0.0%)", 250, 188},
          {u"of 102 (9.2%)", 225, 176}},
         "engine set torque node\n0 (0.0%)\nof 113 (10.2%)\nengine set effective field\n0 (0.0%)\n"
         "of 102 (9.2%)\n"},
        // Lines under a row closer than the rows that are no wrapped words of its first cell:
        // the row reads whole, then them.
        {"definitions and their tags, each with its description indented beneath",
         {{u"double sign (double x)", 0, 200},
          {u"[Function]", 300, 200},
          {u"Gives the sign of x.", 20, 189},
          {u"double fsign (double x, double y)", 0, 165},
          {u"[Function]", 300, 165},
          {u"Gives x with the sign of y.", 20, 154},
          {u"double fprec (double x, double digits)", 0, 130},
          {u"[Function]", 300, 130}},
         "double sign (double x) [Function]\nGives the sign of x.\n"
         "double fsign (double x, double y) [Function]\nGives x with the sign of y.\n"
         "double fprec (double x, double digits) [Function]\n"},
        {"a table whose last row has a note beneath it",
         {{u"Processing", 0, 200},
          {u"41%", 150, 200},
          {u"59%", 200, 200},
          {u"Other", 0, 176},
          {u"33%", 150, 176},
          {u"41%", 200, 176},
          {u"Overall", 0, 152},
          {u"74%", 150, 152},
          {u"100%", 200, 152},
          {u"Source: the survey", 0, 141}},
         "Processing 41% 59%\nOther 33% 41%\nOverall 74% 100%\nSource: the survey\n"},
        // Cells whose further lines go on with their words (small letters) wrap, however
        // evenly; further lines that start anew with capitals are rows of their own.
        {"a glossary row whose term and description both wrap, the other rows on one line",
         {{u"Parasite", 0, 200},
          {u"A living thing that feeds on another", 120, 200},
          {u"Artemisinin", 0, 184},
          {u"Treatment that joins two drugs, one of which", 120, 184},
          {u"combination therapy", 0, 173},
          {u"acts longer in the body", 120, 173},
          {u"Vector", 0, 157},
          {u"The mosquito that carries the parasite", 120, 157}},
         "Parasite A living thing that feeds on another\nArtemisinin\ncombination therapy\n"
         "Treatment that joins two drugs, one of which\nacts longer in the body\n"
         "Vector The mosquito that carries the parasite\n"},
        {"rows in groups set closer than the groups, each row starting with a capital",
         {{u"Monday", 0, 200},
          {u"Olena reads the meters", 80, 200},
          {u"Tuesday", 0, 189},
          {u"Petro checks the pumps", 80, 189},
          {u"Thursday", 0, 165},
          {u"Olena orders the parts", 80, 165},
          {u"Friday", 0, 154},
          {u"Petro sends the figures", 80, 154}},
         "Monday Olena reads the meters\nTuesday Petro checks the pumps\n"
         "Thursday Olena orders the parts\nFriday Petro sends the figures\n"},
        // Entries that go on from one another down each column and from the foot of one
        // column to the head of the next are a list set in columns, however well they line
        // up across.
        {"a list in sorted columns, drawn row by row",
         {{u"alder", 0, 200},
          {u"birch", 100, 200},
          {u"fir", 200, 200},
          {u"ash", 0, 188},
          {u"box", 100, 188},
          {u"hazel", 200, 188},
          {u"aspen", 0, 176},
          {u"cedar", 100, 176},
          {u"holly", 200, 176},
          {u"beech", 0, 164},
          {u"elm", 100, 164},
          {u"larch", 200, 164}},
         "alder\nash\naspen\nbeech\nbirch\nbox\ncedar\nelm\nfir\nhazel\nholly\nlarch\n"},
        {"a numbered list in columns, drawn row by row",
         {{u"1. alder", 0, 200},
          {u"5. birch", 100, 200},
          {u"2. ash", 0, 188},
          {u"6. box", 100, 188},
          {u"3. aspen", 0, 176},
          {u"7. cedar", 100, 176},
          {u"4. beech", 0, 164},
          {u"8. elm", 100, 164}},
         "1. alder\n2. ash\n3. aspen\n4. beech\n5. birch\n6. box\n7. cedar\n8. elm\n"},
        {"a table whose columns are each sorted, the second not going on from the first",
         {{u"alder", 0, 200},
          {u"acorn", 100, 200},
          {u"ash", 0, 188},
          {u"key", 100, 188},
          {u"aspen", 0, 176},
          {u"leaf", 100, 176},
          {u"beech", 0, 164},
          {u"nut", 100, 164}},
         "alder acorn\nash key\naspen leaf\nbeech nut\n"},
        // A number in a margin and the first line of its definition are a row, though the
        // definition's further lines stand under it alone.
        {"numbers in a margin beside definitions that wrap beneath them",
         {{u"Water quality terms", 0, 250, 0, 0, 8},
          {u"3.1.66", 0, 200, 0, 0, 9},
          {u"loading rate: the mass of a substance carried by a stream", 48, 200, 0, 0, 9},
          {u"past a point in a given time, usually in kilograms per day", 48, 188.75, 0, 0, 9},
          {u"3.1.67", 0, 172.1, 0, 0, 9},
          {u"mixing zone: the part of a water body where a discharge is", 48, 172.1, 0, 0, 9},
          {u"diluted before the water meets the standards for its use", 48, 160.85, 0, 0, 9},
          {u"by the authority for each outfall", 48, 149.6, 0, 0, 9},
          {u"3.1.68", 0, 132.95, 0, 0, 9},
          {u"nonpoint source: a source of pollution that does not come", 48, 132.95, 0, 0, 9},
          {u"from one pipe or ditch", 48, 121.7, 0, 0, 9},
          {u"Page 12 of 40", 200, 40, 0, 0, 8}},
         "Water quality terms\n"
         "3.1.66 loading rate: the mass of a substance carried by a stream\n"
         "past a point in a given time, usually in kilograms per day\n"
         "3.1.67 mixing zone: the part of a water body where a discharge is\n"
         "diluted before the water meets the standards for its use\n"
         "by the authority for each outfall\n"
         "3.1.68 nonpoint source: a source of pollution that does not come\n"
         "from one pipe or ditch\nPage 12 of 40\n"},
        // A row whose every gap the prose lines around it run across is a line of that
        // prose, however far apart its words.
        {"a justified line short of words between lines of prose, its words far apart",
         {{u"the committee heard the reports of its groups", 0, 200},
          {u"and", 0, 188},
          {u"cited", 30, 188},
          {u"the", 70, 188},
          {u"minutes", 100, 188},
          {u"of", 150, 188},
          {u"meeting", 175, 188},
          {u"in the spring of the year before the last one", 0, 176}},
         "the committee heard the reports of its groups\nand cited the minutes of meeting\n"
         "in the spring of the year before the last one\n"},
        // Code and its trailing comments may each hold words enough to pass for prose; code
        // starts its lines where its structure indents them, ends them anywhere and sets its
        // operators apart, a column of prose does not.
        {"code indented by its structure, comments passing for prose",
         {{u"for (i = 0; i < n; i++) {", 0, 200},
          {u"/* every block of the pool */", 220, 200},
          {u"struct block *b = &pool[i];", 20, 188},
          {u"/* the block at hand here */", 220, 188},
          {u"if (b->used == 0 && b->size) {", 40, 176},
          {u"/* free and not empty too */", 220, 176}},
         "for (i = 0; i < n; i++) { /* every block of the pool */\n"
         "struct block *b = &pool[i]; /* the block at hand here */\n"
         "if (b->used == 0 && b->size) { /* free and not empty too */\n"},
        {"prose in two columns, the first lines of the left's paragraphs indented",
         {{u"the first column says this", 10, 200},
          {u"the second column says that", 200, 200},
          {u"and goes on with more text", 0, 188},
          {u"and it also goes on below", 200, 188},
          {u"until a new paragraph starts", 10, 176},
          {u"until it has ended as well", 200, 176}},
         "the first column says this\nand goes on with more text\nuntil a new paragraph starts\n"
         "the second column says that\nand it also goes on below\nuntil it has ended as well\n"},
        // Marks that blanks set apart, a comment's delimiters, are no words of prose.
        {"code with a few comments of two words between their delimiters",
         {{u"static int sum(int *a, int n)", 0, 200},
          {u"{", 0, 188},
          {u"for (int i = 0; i < n; i++)", 20, 176},
          {u"/* every element */", 200, 176},
          {u"s += a[i];", 40, 164},
          {u"return s;", 20, 152},
          {u"/* the total */", 200, 152},
          {u"}", 0, 140}},
         "static int sum(int *a, int n)\n{\nfor (int i = 0; i < n; i++) /* every element */\n"
         "s += a[i];\nreturn s; /* the total */\n}\n"},
        // A rule drawn in characters across a table parts no cells: its header reads as a
        // row of the table.
        {"a table ruled in characters, its header between rules",
         {{u"+----------+---------+", 0, 200},
          {u"|", 0, 188},
          {u"Item", 10, 188},
          {u"|", 55, 188},
          {u"Amount", 70, 188},
          {u"|", 105, 188},
          {u"+----------+---------+", 0, 176},
          {u"|", 0, 164},
          {u"Cash", 10, 164},
          {u"|", 55, 164},
          {u"12,500", 70, 164},
          {u"|", 105, 164},
          {u"|", 0, 152},
          {u"Loans", 10, 152},
          {u"|", 55, 152},
          {u"3,210", 75, 152},
          {u"|", 105, 152},
          {u"+----------+---------+", 0, 140}},
         "+----------+---------+\n| Item | Amount |\n+----------+---------+\n| Cash | 12,500 |\n"
         "| Loans | 3,210 |\n+----------+---------+\n"},
        // Smaller text whose sentences go on from row to row is a column of small print; cells
        // of smaller text that each start anew are cells of the rows.
        {"small print beside a list of short entries, its sentences going on from row to row",
         {{u"* Figures for the last quarter", 0, 200, 0, 0, 7},
          {u"are provisional and may change", 0, 188, 0, 0, 7},
          {u"when the final accounts of the", 0, 176, 0, 0, 7},
          {u"year are approved in March.", 0, 164, 0, 0, 7},
          {u"Opening", 200, 200},
          {u"Minutes", 200, 188},
          {u"Budget", 200, 176},
          {u"Fees", 200, 164}},
         "* Figures for the last quarter\nare provisional and may change\n"
         "when the final accounts of the\nyear are approved in March.\n"
         "Opening\nMinutes\nBudget\nFees\n"},
        {"notes in smaller type beside the cells of a table, each starting anew",
         {{u"Figures for the last quarter", 0, 200, 0, 0, 7},
          {u"Provisional until the board", 0, 188, 0, 0, 7},
          {u"Final accounts of the year", 0, 176, 0, 0, 7},
          {u"Approved by the board in March", 0, 164, 0, 0, 7},
          {u"Opening", 200, 200},
          {u"Minutes", 200, 188},
          {u"Budget", 200, 176},
          {u"Fees", 200, 164}},
         "Figures for the last quarter Opening\nProvisional until the board Minutes\n"
         "Final accounts of the year Budget\nApproved by the board in March Fees\n"},
    };
    // Further lines set 11 below a row occur with both answers. In the glossary, "combination
    // therapy" and "acts longer in the body" start with small letters, so they are wrapped text
    // and their cells are read down one after the other. In the week's rota, "Tuesday" and "Petro"
    // stand just as close under the row above but start with capitals, so they are a row of their
    // own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawing order does not give the answer away: the table of "No", "Type" and "Time" is
        // drawn by columns and must be read by rows, while the sorted list is drawn by rows and
        // must be read by columns. Shared baselines do not either: the two lists with steps of 10
        // and 15 meet at 200, 170 and 140 and are still separate columns.
        FlowChain flows = Assemble(c.runs);
        // A wrapped line must not close the gap of its table. "A steel bolt" ends at 90 and "0.50"
        // starts at 200; the wrapped text below, 26 glyphs from 30, reaches to 160, well into that
        // gap. The row still has to read "1 A steel bolt 0.50" whole, with the wrapped text on the
        // next line.
        EXPECT_EQ(c.expected, Render(flows));
    }
}
