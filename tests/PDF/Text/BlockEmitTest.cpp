/*
 * Runs hand-made text blocks through Block::Emit into a TextResultBuilder and checks the text or
 * line data that comes out. The Emit helper performs the order the builder is used in here: Reset
 * with the flags, BeginLine, the block's own Emit, then EndLine. What varies between tests is the
 * spacing of the runs, the flags, and the images or glyph box cache an EmitContext points to. The
 * last test needs no builder and checks only the centre of a block's box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Text/EmitContext.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/RunFixture.h"
#include "PDF/Text/TLine.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocImplCaches.h"

using plx::PDF::EmitContext;
using plx::PDF::ImageCover;
using plx::PDF::TextExtractor;
using plx::PDF::TextResultBuilder;
using plx::PDF::TLine;
using plx::PDF::TRun;
using plx::test::MakeRun;

namespace {

// The block's corners on the page, as the layout's writer hands them to BeginLine.
plx::Common::Quad QuadOf(const plx::PDF::Block& block) {
    // Any kind other than e_run is cast to TLine unchecked, so a further kind of block would need
    // its own branch here.
    if (block.GetKind() == plx::PDF::Block::e_run) return static_cast<const TRun&>(block).GetQuad();
    return static_cast<const TLine&>(block).quad;
}

// Pass out_store to keep the builder and read more than the text afterwards; otherwise a local one
// is used and discarded.
std::string Emit(plx::PDF::Block& block, const EmitContext& context, int32_t given_flags = 0,
                 TextResultBuilder* out_store = nullptr) {
    TextResultBuilder local;
    TextResultBuilder& out = out_store ? *out_store : local;
    // Reset receives the complement: a flag named in given_flags arrives as a cleared bit, and the
    // default 0 arrives with all bits set.
    out.Reset(~given_flags);
    out.BeginLine({0, 0, 100, 10}, QuadOf(block), false);
    block.Emit(out, context);
    out.EndLine();
    std::string text;
    // Narrowing each UTF-16 unit to a char is lossless only for ASCII, so test texts have to stay
    // within it.
    for (char16_t c : out.GetText()) text += static_cast<char>(c);
    return text;
}

} // namespace

TEST(LineEmitTest, WordsBreakAtBlanksAndWideGapsOnly) {
    struct Case {
        const char* name;
        std::u16string first;
        double second_x;
        std::string text;
        std::u16string second = u"cd";
    } cases[] = {
        {"blank at the end of the first element", u"ab ", 15, "ab cd\n"},
        {"touching elements", u"ab", 10.2, "abcd\n"},
        {"gap wider than the letters", u"ab", 13, "ab cd\n"},
        // A clipped cell's text runs on under the next cell: strings set over each other.
        {"set back over more than two characters", u"abcdef", 15, "abcdef cdef\n", u"cdef"},
        {"moved back under the last character", u"ab", 5, "abcd\n"},
    };
    // At 5 units a letter "ab" ends at 10, so a second run at 10.2 joins it and one at 13 starts a
    // new word. "abcdef" ends at 30: a run at 15 goes back three letters and is split off, while
    // going back one letter, from 10 to 5, still joins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLine line;
        auto first = MakeRun(c.first, 0, 0, 5, 10);
        auto second = MakeRun(c.second, c.second_x, 0, 5, 10);
        first->order = 2;
        second->order = 3;
        line.AddRun(std::move(first));
        line.AddRun(std::move(second));
        EXPECT_EQ(c.text, Emit(line, EmitContext()));
    }
}

// A cover gives its place in the drawing order, its box and whether it is see-through. The run is
// element 3, so a cover at 5 is drawn after it and one at 0 before it. Seven letters of 5 units
// span x 0 to 35, inside -1 to 50; the cover starting at x 10 leaves two letters bare, and the
// whole run stays. A dropped run leaves no newline either.
TEST(RunEmitTest, TextUnderAnOpaqueImageDrawnLaterIsDroppedWhenAsked) {
    struct Case {
        const char* name;
        ImageCover cover;
        int32_t flags;
        std::string text;
    } cases[] = {
        {"covered", {5, -1, -1, 50, 20, false}, TextExtractor::e_remove_hidden_text, ""},
        {"not asked", {5, -1, -1, 50, 20, false}, 0, "caption\n"},
        {"drawn before the text", {0, -1, -1, 50, 20, false},
         TextExtractor::e_remove_hidden_text, "caption\n"},
        {"see-through", {5, -1, -1, 50, 20, true}, TextExtractor::e_remove_hidden_text,
         "caption\n"},
        {"partly covered", {5, 10, -1, 50, 20, false}, TextExtractor::e_remove_hidden_text,
         "caption\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = MakeRun(u"caption", 0, 0, 5, 10, /*element=*/3);
        const std::vector<ImageCover> covers = {c.cover};
        EmitContext context;
        // The context holds only a pointer, so covers must stay alive until Emit returns.
        context.images = &covers;
        EXPECT_EQ(c.text, Emit(*run, context, c.flags));
    }
}

TEST(RunEmitTest, AllGlyphsOfAFontGetTheFontsHeight) {
    plx::SDF::DocImplCaches cache;
    const auto* font = reinterpret_cast<plx::SDF::Obj*>(&cache); // any stable identity
    // The two boxes together span y -2 to 8. On a baseline at 100 that gives 98 to 108, for the
    // lowercase run as well as the capitals.
    plx::PDF::AddGlyphBox(cache, font, 'a', {0, 0, 5, 5});
    plx::PDF::AddGlyphBox(cache, font, 'A', {0, -2, 5, 8});
    EmitContext context;
    context.caches = &cache;
    std::vector<double> heights;
    for (const std::u16string& text : {std::u16string(u"abc"), std::u16string(u"ABC")}) {
        // The runs are given different heights, 5 and 8, so equal results can only come from the
        // boxes cached for the font. The run must carry the same pointer the boxes were added
        // under, or the lookup would not find them.
        auto run = MakeRun(text, 0, 100, 5, text == u"abc" ? 5 : 8, 0, 0,
                           const_cast<plx::SDF::Obj*>(font));
        TextResultBuilder out;
        Emit(*run, context, 0, &out);
        const double* word = &out.GetLines()[1 + 17];
        EXPECT_EQ(98, word[4]);  // smallest y: the font box's bottom at the baseline
        EXPECT_EQ(108, word[6]); // largest y
        heights.push_back(word[6] - word[4]);
    }
    EXPECT_EQ(heights[0], heights[1]);
}

TEST(BlockCentreTest, IsTheMidpointOfTheBoxWhicheverWayItsCornersStand) {
    // The second box is the first with its corners swapped; both give (10 + 30) / 2 = 20 and (20 +
    // 60) / 2 = 40. The third straddles the origin, so its centre is 0, 0.
    const struct {
        plx::PDF::Box box;
        double x, y;
    } cases[] = {{{10, 20, 30, 60}, 20, 40}, {{30, 60, 10, 20}, 20, 40}, {{-4, -2, 4, 2}, 0, 0}};
    auto run = MakeRun(u"ab", 0, 0, 5, 10);
    for (const auto& c : cases) {
        run->box = c.box;
        EXPECT_DOUBLE_EQ(c.x, run->GetCenterX());
        EXPECT_DOUBLE_EQ(c.y, run->GetCenterY());
    }
}
