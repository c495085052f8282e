/*
 * Checks how a default appearance string is run against an element builder and one or two resource
 * dictionaries. Font, colour and text operators end up in the builder's graphics state, while the
 * parser keeps the font name and size it met, even for a font the resources lack. The fixture
 * joins the two sides: it builds a document, parses one string and hands back the state, so tests
 * read colours there and the name from the parser. The stripping test at the end needs no
 * document, since that function only rewrites a string.
 */
#include "PDF/Forms/DAParser.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/Str.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::DAParser;
using plx::PDF::ElementBuilderImpl;

class DAParserTest : public plx::test::ContentTest {
protected:
    // Runs `da` against resources 5 (/Helv, /F1) and 6 (/F1 again), given as `first`, `second`.
    const plx::PDF::GStateImpl& Parse(const std::string& da, bool first = true,
                                      bool second = false) {
        // A fresh document for each call makes the first added dictionary object 5 again and the
        // second 6; adding to the old document would shift the numbers used below.
        m_doc = plx::test::ContentDoc();
        m_doc.Add("<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                  "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>");
        m_doc.Add("<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >>");
        m_doc.Open("");
        m_string = std::make_unique<plx::SDF::Str>(da.c_str());
        // The builder and parser are kept from call to call, so the loops below also depend on
        // Parse starting from a default state: an empty string must give fill 0 right after a case
        // that set 0.25.
        m_parser.Parse(m_element, *m_string, first ? m_doc.Obj(5) : nullptr,
                       second ? m_doc.Obj(6) : nullptr);
        // The reference leads into m_element, so read what you need from it before calling Parse
        // again.
        return m_element.State();
    }

    ElementBuilderImpl m_element;
    DAParser m_parser;
    std::unique_ptr<plx::SDF::Str> m_string;
};

TEST_F(DAParserTest, FontAndColourOfAnAppearanceString) {
    const auto& gs = Parse("/Helv 12 Tf 0 g");
    ASSERT_TRUE(gs.GetFont());
    EXPECT_EQ("Helvetica", gs.GetFont().GetName());
    EXPECT_EQ(12, gs.GetFontSize());
    EXPECT_EQ(ColorSpace::e_device_gray, gs.GetFillColorSpace().GetType());
    EXPECT_EQ(0, gs.GetFillColor()[0]);
    EXPECT_EQ("Helv", m_parser.GetFontName());
    EXPECT_EQ(12, m_parser.GetFontSize());
    EXPECT_TRUE(m_element.IsInText());
}

TEST_F(DAParserTest, MissingFontIsRecordedButNotSet) {
    // The rg after the failed font lookup must still take effect, so a missing font does not end
    // the parse.
    const auto& gs = Parse("/Missing 9 Tf 1 0 0 rg");
    EXPECT_FALSE(gs.GetFont());
    EXPECT_EQ("Missing", m_parser.GetFontName());
    EXPECT_EQ(9, m_parser.GetFontSize());
    EXPECT_EQ(ColorSpace::e_device_rgb, gs.GetFillColorSpace().GetType());
    EXPECT_EQ(1, gs.GetFillColor()[0]);
}

TEST_F(DAParserTest, FailingOperatorsAreSkipped) {
    struct Case {
        // Tf needs a name and a number. With "12 Tf" or "12 12 Tf" neither the name nor the size
        // is recorded, yet the 0.5 g that follows still sets the fill.
        const char* da;
        const char* font;
        double size;
        double fill0;
        double stroke0;
    };
    const Case cases[] = {
        {"12 Tf 0.5 g", "", 0, 0.5, 0},
        {"12 12 Tf 0.5 g", "", 0, 0.5, 0},
        {"0 0 g 1 G", "", 0, 0, 1},
        {"0.5 0.5 sc", "", 0, 0, 0},
        {"0 1 0 sc", "", 0, 0, 0},
        {"/P0 scn 0.25 g", "", 0, 0.25, 0},
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.da);
        const auto& gs = Parse(c.da);
        EXPECT_EQ(c.font, m_parser.GetFontName());
        EXPECT_EQ(c.size, m_parser.GetFontSize());
        EXPECT_EQ(c.fill0, gs.GetFillColor()[0]);
        EXPECT_EQ(c.stroke0, gs.GetStrokeColor()[0]);
    }
    // sc with three numbers writes them and keeps the space.
    const auto& gs = Parse("0 1 0 sc");
    // Component 0 is 0 whether or not the operator ran, so the table row for this string cannot
    // tell the two apart; component 1 can.
    EXPECT_EQ(ColorSpace::e_device_gray, gs.GetFillColorSpace().GetType());
    EXPECT_EQ(1, gs.GetFillColor()[1]);
}

TEST_F(DAParserTest, RenderingIntentAndTextState) {
    // The second ri has a number where a name belongs, so the intent set by /Perceptual has to
    // survive it.
    const auto& gs = Parse("/Perceptual ri 1 ri 2 Tc 3 Tw 50 Tz 14 TL 1 Tr 2 Ts 4 w");
    EXPECT_EQ(3, gs.GetRenderingIntent());
    EXPECT_EQ(2, gs.GetCharSpacing());
    EXPECT_EQ(3, gs.GetWordSpacing());
    EXPECT_EQ(50, gs.GetHorizontalScale());
    EXPECT_EQ(14, gs.GetLeading());
    EXPECT_EQ(1, gs.GetTextRenderMode());
    EXPECT_EQ(2, gs.GetTextRise());
    EXPECT_EQ(4, gs.GetLineWidth());
}

// The parser shares the content reader's state operators but keeps its own way of naming
// them: some by their first byte alone, the others by the bytes after it, and not all.
TEST_F(DAParserTest, OperatorsAreKnownByTheirLeadingBytes) {
    using GS = plx::PDF::GStateImpl;
    struct Case {
        const char* da;
        double (*read)(const GS&);
        double expected;
    };
    // A trailing x shows how much of the operator is compared: Gx, rgx and Tcx still work, while
    // gx, scx and dx do nothing. For the ignored ones the expected value is what was there before:
    // 0.5 from the earlier g, the default miter limit of 10 for M, and 0 for the rest.
    const Case cases[] = {
        {"0.5 Gx", [](const GS& gs) { return gs.GetStrokeColor()[0]; }, 0.5},
        {"0 0.5 0 RGB", [](const GS& gs) { return gs.GetStrokeColor()[1]; }, 0.5},
        {"0 0 0 0.5 Kx", [](const GS& gs) { return gs.GetStrokeColor()[3]; }, 0.5},
        {"0.5 g 0.25 gx", [](const GS& gs) { return gs.GetFillColor()[0]; }, 0.5},
        {"0 0.5 0 rgx", [](const GS& gs) { return gs.GetFillColor()[1]; }, 0.5},
        {"0.5 scx", [](const GS& gs) { return gs.GetFillColor()[0]; }, 0},
        {"0.5 SCNx", [](const GS& gs) { return gs.GetStrokeColor()[0]; }, 0.5},
        {"3 wx", [](const GS& gs) { return gs.GetLineWidth(); }, 3},
        {"2 ix", [](const GS& gs) { return gs.GetFlatness(); }, 2},
        {"2 Jx", [](const GS& gs) { return double(gs.GetLineCap()); }, 2},
        {"2 jx", [](const GS& gs) { return double(gs.GetLineJoin()); }, 2},
        {"4 Tcx", [](const GS& gs) { return gs.GetCharSpacing(); }, 4},
        {"[2 1] 3 d", [](const GS& gs) { return gs.GetPhase(); }, 3},
        {"[2 1] 3 dx", [](const GS& gs) { return gs.GetPhase(); }, 0},
        {"5 M", [](const GS& gs) { return gs.GetMiterLimit(); }, 10},
        {"4 T", [](const GS& gs) { return gs.GetCharSpacing(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.da);
        EXPECT_EQ(c.expected, c.read(Parse(c.da)));
    }
}

TEST_F(DAParserTest, TheSecondResourceDictionaryIsSearchedFirst) {
    // /F1 is Symbol in object 6 and Courier in object 5, so the font name tells which dictionary
    // answered.
    EXPECT_EQ("Symbol", Parse("/F1 10 Tf", true, true).GetFont().GetName());
    EXPECT_EQ("Courier", Parse("/F1 10 Tf", true, false).GetFont().GetName());
}

} // namespace

// What is left gets one space before and one after, so "0 g /ZaDb 0 Tf" becomes " 0 g ". A string
// that is nothing but a font selection becomes empty rather than a pair of spaces, and Tfx is not
// taken for Tf.
TEST(DAParserStripTest, FontSelectionGoesAndTheRestIsPadded) {
    struct Case {
        const char* da;
        const char* stripped;
    } cases[] = {
        {"/Helv 12 Tf 0 0 1 rg", " 0 0 1 rg "},
        {"0 g /ZaDb 0 Tf", " 0 g "},
        {"/F1 9 Tf 1 g /F2 8 Tf", " 1 g "},
        {"/F1 12 Tf /GS0 gs", " "},   // a name after the Tf goes with everything after it
        {"0 g 12 Tf", " 0 g 12 Tf "}, // a Tf without a name is kept, and the loop ends
        {"/F1 12 Tfx 0 g", " /F1 12 Tfx 0 g "},
        {"", ""},
        {"/F1 12 Tf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.da);
        // The function edits its argument in place, so it works on a copy and the table keeps the
        // input.
        std::string da = c.da;
        DAParser::StripFontOperator(da);
        EXPECT_EQ(c.stripped, da);
    }
}
