/*
 * Runs small content streams through the reader and checks the graphics state that the resulting
 * elements carry. A test passes content and a resource dictionary to Read or ReadRecording, pulls
 * elements one at a time with NextElement, and looks at the colours, line settings, transform or
 * change list at that point. Operators such as rg or gs produce no element themselves, so the
 * streams contain the empty path "0 0 m n" wherever a state is to be observed. Colour operators
 * come first, then default colour spaces, ExtGState entries, saved states and the transform.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Shading.h"
#include "PDF/Content/SoftMask.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Element;
using plx::PDF::ElementBuilderImpl;
using plx::PDF::GState;

// Adds two shortcuts to the content fixture: one for tests that need only the final state, and one
// for tests that need to know which attributes were listed as set.
class ColorOperatorsTest : public plx::test::ContentTest {
protected:
    // The graphics state after `content`, seen by the path element that ends it.
    GState& StateAfter(const std::string& content, const std::string& resources = "<< >>") {
        // The appended path guarantees an element that ends the loop. Elements before it, such as
        // group begins, are skipped, but a path inside `content` would be returned in its place.
        // The result refers to the element's state and is no copy, so the tests finish with it
        // before they read again.
        Read(content + " 0 0 m n", resources);
        for (;;) {
            Element& el = NextElement();
            if (el.GetType() == Element::e_path) return *el.GetGState();
        }
    }
    // Keeps the order of the reader's list. The tests compare whole vectors, so the order of the
    // ids matters as well as their presence.
    std::vector<int32_t> Changes() {
        std::vector<int32_t> ids;
        for (auto it = m_reader.ChangesBegin(); it != m_reader.ChangesEnd(); ++it)
            ids.push_back(*it);
        return ids;
    }
};

// Compares only as many components as are expected; whatever the colour holds beyond them is not
// looked at. The index is printed on failure.
void ExpectColor(const ColorValue& color, std::vector<double> expected) {
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(expected[i], color[i]) << i;
}

TEST_F(ColorOperatorsTest, DeviceColoursAreClampedAndSetTheirSpace) {
    // Later operators win: g replaces the RGB fill and K the RGB stroke, together with their
    // spaces. Each operand is clamped to 0 to 1, so 2 g gives 1 and -1 0.5 0.5 2 K gives 0, 0.5,
    // 0.5, 1.
    GState& gs = StateAfter("1.5 -2 0.25 rg 0.5 1 0 0 RG 2 g -1 0.5 0.5 2 K");
    EXPECT_EQ(ColorSpace::e_device_gray, gs.GetFillColorSpace().GetType());
    ExpectColor(gs.GetFillColor(), {1});
    EXPECT_EQ(ColorSpace::e_device_cmyk, gs.GetStrokeColorSpace().GetType());
    ExpectColor(gs.GetStrokeColor(), {0, 0.5, 0.5, 1});
    GState& rgb = StateAfter("1.5 -2 0.25 rg 0.5 1 0 0 RG");
    ExpectColor(rgb.GetFillColor(), {1, 0, 0.25});
    // The four operands of RG: the top three count.
    ExpectColor(rgb.GetStrokeColor(), {1, 0, 0});
    EXPECT_EQ(ColorSpace::e_device_rgb, rgb.GetStrokeColorSpace().GetType());
}

TEST_F(ColorOperatorsTest, ComponentOperatorsStoreWhatTheyAreGiven) {
    // Unlike rg and g, sc does not clamp: 1.5 is stored as it is. Nor is the number of operands
    // held to the current space, which is still the initial DeviceGray when three or five values
    // arrive.
    ExpectColor(StateAfter("1.5 sc").GetFillColor(), {1.5});
    ExpectColor(StateAfter("0.1 0.2 0.3 SC").GetStrokeColor(), {0.1, 0.2, 0.3});
    // Two operands are no count of sc: they go as scn.
    ExpectColor(StateAfter("0.2 0.4 sc").GetFillColor(), {0.2, 0.4});
    ExpectColor(StateAfter("0.1 0.2 0.3 0.4 0.5 scn").GetFillColor(), {0.1, 0.2, 0.3, 0.4, 0.5});
}

TEST_F(ColorOperatorsTest, ColourSpaceOperatorsResetTheColourAndListBothIds) {
    Read("1 0 0 rg /Pattern cs 0 0 m n");
    Element& path = NextElement();
    EXPECT_EQ(ColorSpace::e_pattern, path.GetGState()->GetFillColorSpace().GetType());
    // Both rg and cs set the fill, yet each id is listed once, and the stroke ids are absent.
    EXPECT_EQ((std::vector<int32_t>{GState::e_fill_color, GState::e_fill_cs}), Changes());

    GState& gs = StateAfter("/DeviceRGB CS 0.5 0.5 0.5 SC /CS0 cs",
                            "<< /ColorSpace << /CS0 /DeviceCMYK >> >>");
    EXPECT_EQ(ColorSpace::e_device_rgb, gs.GetStrokeColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_device_cmyk, gs.GetFillColorSpace().GetType());
    // No sc follows the cs, so this is the initial colour of DeviceCMYK: black, with only the last
    // component at 1.
    ExpectColor(gs.GetFillColor(), {0, 0, 0, 1});
}

// A device colour set again, as typesetters do at every turn, changes nothing but is still
// listed as set; the same values in another space change the space.
TEST_F(ColorOperatorsTest, DeviceColourSetAgainIsListedAsSet) {
    // `first` runs before the first path and `again` between the two paths; `space` and `color`
    // are what the second path has to show, on the side that `stroke` selects.
    struct Case {
        const char* name;
        const char* first;
        const char* again;
        bool stroke;
        ColorSpace::Type space;
        std::vector<double> color;
    };
    const Case cases[] = {
        {"the same fill colour", "0.5 0 0 rg", "0.5 0 0 rg", false, ColorSpace::e_device_rgb,
         {0.5, 0, 0}},
        {"the same stroke colour", "0 0 0 1 K", "0 0 0 1 K", true, ColorSpace::e_device_cmyk,
         {0, 0, 0, 1}},
        {"the same values in another space", "0 g", "0 0 0 rg", false,
         ColorSpace::e_device_rgb, {0, 0, 0}},
        {"another colour", "0.5 0 0 rg", "0.25 0 0 rg", false, ColorSpace::e_device_rgb,
         {0.25, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read(std::string(c.first) + " 0 0 m n " + c.again + " 0 0 m n");
        NextElement();
        // Drops the ids that `first` listed. Without this the comparison below could not tell
        // whether `again` had listed anything.
        m_reader.ClearChangeList();
        GState& gs = *NextElement().GetGState();
        EXPECT_EQ(c.space, (c.stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace()).GetType());
        ExpectColor(c.stroke ? gs.GetStrokeColor() : gs.GetFillColor(), c.color);
        const std::vector<int32_t> listed =
            c.stroke ? std::vector<int32_t>{GState::e_stroke_color, GState::e_stroke_cs}
                     : std::vector<int32_t>{GState::e_fill_color, GState::e_fill_cs};
        EXPECT_EQ(listed, Changes());
    }
}

TEST_F(ColorOperatorsTest, ColourSpaceProblemsEndOnlyTheirOperator) {
    // A Separation without a tint transform and a shading pattern whose shading is broken
    // cost their operators, not the text after them.
    ReadRecording("/Missing cs 5 cs /CS9 cs /Sep CS /Pattern cs /Bad scn 0.5 g "
                  "BT /F1 10 Tf (a) Tj ET",
                  "<< /ColorSpace << /CS9 [/NoSuchSpace] /Sep [/Separation /Spot /DeviceCMYK] >> "
                  "/Pattern << /Bad << /PatternType 2 /Shading << /ShadingType 99 >> >> >> "
                  "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    // The failed operators leave no elements behind, so the text object is the first thing the
    // reader returns.
    EXPECT_EQ(Element::e_text_begin, NextElement().GetType());
    Element& run = NextElement();
    ASSERT_EQ(Element::e_text, run.GetType());
    // The 0.5 g after the broken pattern still takes effect, which shows that the fill is not
    // stuck in the Pattern space.
    ExpectColor(run.GetGState()->GetFillColor(), {0.5});
    // The Separation could not be built, so CS left the stroke in its initial space.
    EXPECT_EQ(ColorSpace::e_device_gray, run.GetGState()->GetStrokeColorSpace().GetType());
    EXPECT_TRUE(HasIssue(2101)); // the missing resource
    EXPECT_TRUE(HasIssue(12));   // the number, and what cannot be built
}

TEST_F(ColorOperatorsTest, DefaultSpacesStandForTheDeviceSpaces) {
    const std::string resources =
        "<< /ColorSpace << /DefaultRGB [/CalRGB << /WhitePoint [1 1 1] >>] "
        "/DefaultGray [/CalGray << /WhitePoint [1 1 1] >>] >> >>";
    Read("0 0 m n 1 0 0 rg 0 0 m n", resources);
    Element& first = NextElement();
    // The initial DeviceGray spaces are replaced before any operator runs.
    EXPECT_EQ(ColorSpace::e_cal_gray, first.GetGState()->GetFillColorSpace().GetType());
    EXPECT_EQ(ColorSpace::e_cal_gray, first.GetGState()->GetStrokeColorSpace().GetType());
    Element& second = NextElement();
    // The operator names DeviceRGB, but the space it sets is the default that the resources give
    // for it.
    EXPECT_EQ(ColorSpace::e_cal_rgb, second.GetGState()->GetFillColorSpace().GetType());

    // A Lab space is no DefaultRGB.
    Read("1 0 0 rg 0 0 m n",
         "<< /ColorSpace << /DefaultRGB [/Lab << /WhitePoint [1 1 1] >>] >> >>");
    // The unsuitable default is passed over and rg still works, with the plain device space.
    EXPECT_EQ(ColorSpace::e_device_rgb, NextElement().GetGState()->GetFillColorSpace().GetType());
}

// Each named setter makes its space the default of one device space only, replacing that
// space in the current state; ApplyDefaultColorSpace then gives the default for the device
// space, itself or as the base of an Indexed space, and leaves the others alone.
TEST_F(ColorOperatorsTest, NamedDefaultSettersStandForTheirOwnDeviceSpace) {
    // One candidate space for each device space, plus an Indexed space over DeviceRGB to show that
    // a default also reaches a base. The ICCBased stream has no profile data; /N 4 gives its
    // number of components.
    const int cal_rgb = m_doc.Add("[/CalRGB << /WhitePoint [1 1 1] >>]");
    const int cal_gray = m_doc.Add("[/CalGray << /WhitePoint [1 1 1] >>]");
    const int icc_cmyk = m_doc.Add("[/ICCBased " + std::to_string(m_doc.AddStream("/N 4", "")) +
                                   " 0 R]");
    const int indexed = m_doc.Add("[/Indexed /DeviceRGB 1 <000000FFFFFF>]");
    Read("");
    // `set` is the setter under test, `device` the space it provides a default for, `space` the
    // object number of that default and `type` the type expected wherever it is applied.
    struct Case {
        const char* name;
        void (ElementBuilderImpl::*set)(ColorSpace, plx::SDF::Obj*);
        ColorSpace::Type device;
        int space;
        ColorSpace::Type type;
    };
    const Case cases[] = {
        {"RGB", &ElementBuilderImpl::SetDefaultRGBColorSpace, ColorSpace::e_device_rgb, cal_rgb,
         ColorSpace::e_cal_rgb},
        {"CMYK", &ElementBuilderImpl::SetDefaultCMYKColorSpace, ColorSpace::e_device_cmyk,
         icc_cmyk, ColorSpace::e_icc},
        {"Gray", &ElementBuilderImpl::SetDefaultGrayColorSpace, ColorSpace::e_device_gray,
         cal_gray, ColorSpace::e_cal_gray},
    };
    const ColorSpace::Type devices[] = {ColorSpace::e_device_gray, ColorSpace::e_device_rgb,
                                        ColorSpace::e_device_cmyk};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case keeps the default set by one case from showing up in the
        // next.
        ElementBuilderImpl el;
        el.Reset(nullptr);
        plx::SDF::Obj* obj = m_doc.Obj(c.space);
        (el.*c.set)(ColorSpace(obj), obj);
        EXPECT_EQ(obj, el.GetDefaults().GetObj(c.device));
        // The state starts in DeviceGray: only the gray default replaces it.
        const ColorSpace::Type fill = el.State().FillColorSpace().GetType();
        EXPECT_EQ(c.device == ColorSpace::e_device_gray ? c.type : ColorSpace::e_device_gray,
                  fill);
        for (ColorSpace::Type device : devices) {
            ColorSpace cs = device == ColorSpace::e_device_gray  ? ColorSpace::CreateDeviceGray()
                            : device == ColorSpace::e_device_rgb ? ColorSpace::CreateDeviceRGB()
                                                                 : ColorSpace::CreateDeviceCMYK();
            // Changes `cs` in place. Over the three cases this makes nine combinations, and in
            // only three of them, where both device types agree, does the type change.
            el.ApplyDefaultColorSpace(cs);
            EXPECT_EQ(device == c.device ? c.type : device, cs.GetType()) << device;
        }
        ColorSpace over_rgb(m_doc.Obj(indexed));
        el.ApplyDefaultColorSpace(over_rgb);
        // The Indexed space has DeviceRGB as its base, so only the RGB setter replaces it; after
        // the CMYK and Gray setters the base is as before.
        EXPECT_EQ(c.device == ColorSpace::e_device_rgb ? c.type : ColorSpace::e_device_rgb,
                  over_rgb.GetBaseColorSpace().GetType());
    }
}

TEST_F(ColorOperatorsTest, DefaultsNeverChangeTheDocumentsSharedSpacesOrShadings) {
    const int indexed = m_doc.Add("[/Indexed /DeviceRGB 1 <000000FFFFFF>]");
    const int shading = m_doc.Add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
                                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] "
                                  "/C1 [1 1 1] /N 1 >> >>");
    const int pattern =
        m_doc.Add("<< /PatternType 2 /Shading " + std::to_string(shading) + " 0 R >>");
    // Three routes reach DeviceRGB here: the base of an Indexed space, a shading painted by sh,
    // and the shading inside a pattern. Each one gives an element, taken below in the same order.
    Read("/CS0 cs 0 0 m n /Sh0 sh /Pattern cs /P0 scn 0 0 m n",
         "<< /ColorSpace << /DefaultRGB [/CalRGB << /WhitePoint [1 1 1] >>] /CS0 " +
             std::to_string(indexed) + " 0 R >> /Shading << /Sh0 " + std::to_string(shading) +
             " 0 R >> /Pattern << /P0 " + std::to_string(pattern) + " 0 R >> >>");
    // The element shows the level's default as the base of its Indexed space...
    const ColorSpace page_space = NextElement().GetGState()->GetFillColorSpace();
    EXPECT_EQ(ColorSpace::e_cal_rgb, page_space.GetBaseColorSpace().GetType());
    // ...the shading and the pattern's shading too...
    EXPECT_EQ(ColorSpace::e_cal_rgb, NextElement().GetShading().GetBaseColorSpace().GetType());
    const Element& painted = NextElement();
    EXPECT_EQ(ColorSpace::e_cal_rgb,
              painted.GetGState()->GetFillPattern().GetShading().GetBaseColorSpace().GetType());
    // ...while the document's shared, cached ones keep DeviceRGB for every other page.
    EXPECT_EQ(ColorSpace::e_device_rgb,
              ColorSpace(m_doc.Obj(indexed)).GetBaseColorSpace().GetType());
    // Built again from the same document objects, with no page defaults in play. Had the page's
    // CalRGB been written into a shared object, it would appear here.
    EXPECT_EQ(ColorSpace::e_device_rgb,
              plx::PDF::Shading(m_doc.Obj(shading)).GetBaseColorSpace().GetType());
}

TEST_F(ColorOperatorsTest, ExtGStateIntegersBeyondTheirRangeAreClampedAsTheOperatorsDo) {
    const std::string resources =
        "<< /ExtGState << /Big << /LC 99999999999999999999 /LJ 99999999999999999999 "
        "/OPM 99999999999999999999 >> /Low << /LC -99999999999999999999 "
        "/LJ -99999999999999999999 /OPM -99999999999999999999 >> >> >>";
    // The numbers have twenty digits, far beyond 32 bits. They are held to the limits of int32_t,
    // not to the cap and join styles 0 to 2, and the J and j operators below give the same
    // results.
    GState& big = StateAfter("/Big gs", resources);
    EXPECT_EQ(INT32_MAX, big.GetLineCap());
    EXPECT_EQ(INT32_MAX, big.GetLineJoin());
    GState& low = StateAfter("/Low gs", resources);
    EXPECT_EQ(INT32_MIN, low.GetLineCap());
    EXPECT_EQ(INT32_MIN, low.GetLineJoin());
    GState& ops = StateAfter("99999999999999999999 J -99999999999999999999 j");
    EXPECT_EQ(INT32_MAX, ops.GetLineCap());
    EXPECT_EQ(INT32_MIN, ops.GetLineJoin());
}

TEST_F(ColorOperatorsTest, ExtGStateEntriesApplyInKeyOrder) {
    const std::string resources =
        "<< /ExtGState << "
        "/A << /LW 3 /LC 1 /LJ 2 /ML 4 /D [[3 2] 1] /RI /Saturation /FL 5 /SM 0.2 /SA true "
        "/CA 1.7 /ca -0.5 /BM [/Foo /Multiply /Screen] /OP true /OPM 1 /TK false /AIS true >> "
        "/B << /BM [/Foo] /OP true /op false >> "
        "/C << /LW 7 /BM [5] /CA 0.5 >> "
        "/S << /SMask /None >> >> >>";
    GState& a = StateAfter("/A gs", resources);
    EXPECT_EQ(3, a.GetLineWidth());
    EXPECT_EQ(1, a.GetLineCap());
    EXPECT_EQ(2, a.GetLineJoin());
    EXPECT_EQ(4, a.GetMiterLimit());
    std::vector<double> dashes;
    a.GetDashes(dashes);
    // /D holds the dash array and the phase together: [[3 2] 1] gives dashes 3 and 2 and phase 1.
    EXPECT_EQ((std::vector<double>{3, 2}), dashes);
    EXPECT_EQ(1, a.GetPhase());
    EXPECT_EQ(GState::e_saturation, a.GetRenderingIntent());
    EXPECT_EQ(5, a.GetFlatness());
    EXPECT_EQ(0.2, a.GetSmoothnessTolerance());
    EXPECT_TRUE(a.GetAutoStrokeAdjust());
    // Opacities are clamped to 0 to 1: /CA 1.7 becomes 1 for strokes and /ca -0.5 becomes 0 for
    // fills.
    EXPECT_EQ(1, a.GetStrokeOpacity());
    EXPECT_EQ(0, a.GetFillOpacity());
    // In an array of blend modes the first known name counts: /Foo is skipped, and /Screen is not
    // reached.
    EXPECT_EQ(2, a.GetBlendMode()); // Multiply
    EXPECT_TRUE(a.GetStrokeOverprint());
    EXPECT_TRUE(a.GetFillOverprint()); // no /op: follows /OP
    EXPECT_EQ(1, a.GetOverprintMode());
    EXPECT_FALSE(a.IsTextKnockout());
    EXPECT_TRUE(a.GetAISFlag());

    GState& b = StateAfter("/B gs", resources);
    // None of the names in the array is known, so the mode is 0 and the remaining entries are
    // still applied. Compare /C below, where the array holds a number and the rest is lost.
    EXPECT_EQ(0, b.GetBlendMode()); // Compatible
    EXPECT_TRUE(b.GetStrokeOverprint());
    // An explicit /op gives fills their own value, although /OP is true.
    EXPECT_FALSE(b.GetFillOverprint());

    // Keys apply in byte order (BM, CA, LW): the failing /BM stops the rest.
    GState& c = StateAfter("/C gs", resources);
    // Both values are still the initial 1: neither /CA 0.5 nor /LW 7 was applied.
    EXPECT_EQ(1, c.GetLineWidth());
    EXPECT_EQ(1, c.GetStrokeOpacity());

    GState& s = StateAfter("/S gs", resources);
    // /None stands for no mask at all, so the pointer is null and the transform that goes with a
    // mask is the identity.
    EXPECT_EQ(nullptr, s.GetSoftMask());
    EXPECT_TRUE(s.GetSoftMaskTransform() == plx::Common::Matrix2D());
}

TEST_F(ColorOperatorsTest, SaveAndRestoreRecycleStates) {
    // The two runs nest to different depths, two and then three, so the second needs one more
    // saved state than the first.
    ReadRecording("q 2 w q 3 w Q Q Q 0 0 m n q q q Q Q Q");
    std::vector<double> widths;
    // The callback sees each element as it is read, so widths[i] belongs to types[i].
    const std::vector<Element::Type> types =
        Types([&](Element& el) { widths.push_back(el.GetGState()->GetLineWidth()); });
    const std::vector<Element::Type> expected = {
        Element::e_group_begin, Element::e_group_begin, Element::e_group_end,
        Element::e_group_end,   Element::e_path,        Element::e_group_begin,
        Element::e_group_begin, Element::e_group_begin, Element::e_group_end,
        Element::e_group_end,   Element::e_group_end};
    EXPECT_EQ(expected, types);
    // A group end carries the state after the restore: the inner Q shows the 2 set outside it, not
    // the 3 set inside, and the outer Q shows the initial 1.
    EXPECT_EQ(2, widths[2]);
    EXPECT_EQ(1, widths[3]);
    EXPECT_FALSE(HasIssue(12));
}

TEST_F(ColorOperatorsTest, SavedStatesAreBoundedAndStayBalanced) {
    // Past the bound q saves nothing, and the matching Q restores nothing, so that a stream
    // of q cannot exhaust memory and the levels below it still come back right.
    const size_t extra = plx::PDF::ElementBuilderImpl::kMaxSavedStates + 10;
    std::string content = "2 w ";
    for (size_t i = 0; i < extra; ++i) content += "q ";
    // Set at the deepest level, beyond the bound. The first ten Q match the q that saved nothing
    // and leave the width at 5; the next one restores a real state and brings back 2.
    content += "5 w ";
    for (size_t i = 0; i < extra; ++i) content += "Q ";
    content += "0 0 m n";
    Read(content);
    size_t groups = 0;
    double width = 0;
    Types([&](Element& el) {
        if (el.GetType() == Element::e_group_end) ++groups;
        if (el.GetType() == Element::e_path) width = el.GetGState()->GetLineWidth();
    });
    // Group elements are still produced for the levels that were not saved, so begins and ends
    // stay paired for whoever reads them.
    EXPECT_EQ(extra, groups);
    EXPECT_EQ(2, width);
}

TEST_F(ColorOperatorsTest, ConcatenationIsTheTransformSinceTheLastElement) {
    // Each cm is applied in front of the matrix so far, so a translation is scaled by what came
    // before: 10 becomes 2 * 10 = 20 in the CTM.
    Read("2 0 0 2 0 0 cm 1 0 0 1 10 0 cm 0 0 m n 1 0 0 1 5 5 cm 0 0 m n");
    Element& first = NextElement();
    EXPECT_TRUE(first.GetCTM() == plx::Common::Matrix2D(2, 0, 0, 2, 20, 0));
    EXPECT_TRUE(first.GetGState()->GetTransform() == plx::Common::Matrix2D(2, 0, 0, 2, 20, 0));
    Element& second = NextElement();
    // The CTM keeps accumulating: 20 + 2 * 5 = 30 and 0 + 2 * 5 = 10. The transform in the state
    // starts afresh after the first path and holds just the last cm.
    EXPECT_TRUE(second.GetCTM() == plx::Common::Matrix2D(2, 0, 0, 2, 30, 10));
    EXPECT_TRUE(second.GetGState()->GetTransform() == plx::Common::Matrix2D(1, 0, 0, 1, 5, 5));
}

} // namespace
