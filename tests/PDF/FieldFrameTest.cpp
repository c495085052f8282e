/*
 * Draws the background, border and clip of a form widget with Field::DrawFrame and compares the
 * operators written. Frame builds a one-field document for each call, runs DrawFrame between the
 * writer's Begin and End, and evens out the writer's spelling before the comparison.
 */
#include "PDF/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "PDF/ElementWriter.h"
#include "PDF/FormTesting.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Field;

// Frames of a widget of 100 by 20 (0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline).
class FieldFrameTest : public plx::test::FormTest {
protected:
    // The content DrawFrame writes for a widget with `entries`, carriage returns shown as
    // line feeds.
    std::string Frame(const std::string& entries, int32_t style, double width) {
        // A new document makes the widget object 5 again, the number that /Fields and Obj(5) rely
        // on.
        m_doc = plx::test::ContentDoc();
        m_doc.Add("<< /FT /Tx /T (t) /Rect [0 0 100 20] " + entries + " >>");
        Open("<< /Fields [5 0 R] >>");
        std::string text =
            Write([&] { Field(Obj(5)).DrawFrame(m_writer.GetImpl(), style, width); });
        // The writer's spelling of rectangles, even-odd fills and clips, read as plain.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"  re", " re"},
                                       {"f*\n", "f\n"},
                                       {"W*\nn\n", "W n\n"}}) {
            // No replacement contains the text it replaces, so searching on from the same position
            // comes to an end.
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
                text.replace(at, from.size(), to);
        }
        return text;
    }
};

TEST_F(FieldFrameTest, BackgroundBorderAndClipOfEachStyle) {
    // Strokes lie half the border width inside the edge: width 2 gives "1 1 98 18". The beveled
    // and inset clips are drawn in by twice the width, "2 2 96 16" for 1. Black needs no colour
    // operator, being the initial colour. Two components set no colour, yet the background is
    // still filled. An /MK without a usable border leaves just the clip, and no /MK leaves
    // nothing.
    struct Case {
        const char* entries;
        int32_t style;
        double width;
        std::string content;
    } cases[] = {
        {"/MK << /BG [1 1 0] >>", 0, 1, "1 1 0 rg\n0 0 100 20 re\nf\n1 0 100 20 re\nW n\n"},
        {"/MK << /BC [0 0 1] >>", 1, 2,
         "0 0 1 RG\n2 w\n[3 ] 0 d\n1 1 98 18 re\nS\n2 0 100 20 re\nW n\n"},
        {"/MK << /BC [0] >>", 4, 1, "0 0.5 m\n100 0.5 l\nS\n1 0 100 20 re\nW n\n"},
        {"/MK << /BC [0] >>", 2, 1,
         "0.5 0.5 99 19 re\nS\n1 scn\n1 1 m\n1 19 l\n99 19 l\n98 18 l\n2 18 l\n2 2 l\nh\nf\n"
         "0.75293 scn\n99 19 m\n99 1 l\n1 1 l\n2 2 l\n98 2 l\n98 18 l\nh\nf\n2 2 96 16 re\nW n\n"},
        {"/MK << /BC [0] >>", 3, 1,
         "0.5 0.5 99 19 re\nS\n0.75293 scn\n99 19 m\n99 1 l\n1 1 l\n2 2 l\n98 2 l\n98 18 l\nh\nf\n"
         "0.50195 scn\n1 1 m\n1 19 l\n99 19 l\n98 18 l\n2 18 l\n2 2 l\nh\nf\n2 2 96 16 re\nW n\n"},
        {"/MK << /BG [0.5 0.5] >>", 0, 1, "0 0 100 20 re\nf\n1 0 100 20 re\nW n\n"},
        {"/MK << /BC 5 >>", 0, 1, "1 0 100 20 re\nW n\n"},
        {"/MK << >>", 0, 1, "1 0 100 20 re\nW n\n"},
        {"", 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entries) + " style " + std::to_string(c.style));
        EXPECT_EQ(c.content, Frame(c.entries, c.style, c.width));
    }
}

TEST_F(FieldFrameTest, TurnedWidgetSwapsWidthAndHeight) {
    // The frame is drawn in the unturned space, so 100 by 20 becomes 20 by 100 for both fill and
    // clip.
    EXPECT_EQ("0 0 20 100 re\nf\n1 0 20 100 re\nW n\n", Frame("/MK << /R 90 /BG [0] >>", 0, 1));
}

} // namespace
