/*
 * Writes page elements out as a content stream, reads that stream back and checks that both
 * sequences agree element by element. Each element is reduced to a plain copy of its values just
 * before it is handed to the writer, and the element read back is reduced in the same way, so the
 * comparison needs neither element to stay alive. One test takes its elements from parsed content
 * strings, the other from the element builder. Both first create the shared resources, open the
 * document with them, run the writer from begin to end, store the finished stream in the fixture
 * and only then compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Filters/Filter.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/WriterTesting.h"
#include "SDF/Objects/Indirect.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::Element;
using plx::PDF::ElementBuilderImpl;
using plx::PDF::GState;

// What an element shows, taken while it is valid, so that an element written and the one
// read back from the written content can be compared.
struct Snapshot {
    // Fields that don't apply to an element's type keep these defaults on both sides, which lets
    // one comparison cover every type without a switch.
    Element::Type type = Element::e_null;
    std::vector<uint8_t> path_types;
    std::vector<double> points;
    bool stroke = false, fill = false, clip = false;
    std::string text;
    std::string font;
    double font_size = 0, adjustment = 0;
    double x = 0, y = 0; // where a run starts, on the page
    double line_dx = 0, line_dy = 0;
    Matrix2D ctm;
    int32_t fill_space = -1, stroke_space = -1;
    std::vector<double> fill_color, stroke_color;
    double line_width = 0, fill_alpha = 0, stroke_alpha = 0, char_spacing = 0, leading = 0;
    int32_t blend = 0, render_mode = 0, line_cap = 0;
    std::vector<double> dashes;
    uint32_t xobject = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> samples;
    std::string tag;
};

// The colour space decides how many values are read, so a grey colour gives one number and a CMYK
// colour four.
std::vector<double> Components(const plx::PDF::ColorSpace& cs, const plx::PDF::ColorValue& c) {
    std::vector<double> out;
    const int32_t n = cs.GetComponentNum();
    for (int32_t i = 0; i < n; ++i) out.push_back(c[static_cast<size_t>(i)]);
    return out;
}

// Everything is copied by value, because the reader and the builder move on to other elements
// afterwards. Call it before the next element is fetched or built.
Snapshot Take(Element& el) {
    Snapshot s;
    s.type = el.GetType();
    s.ctm = el.GetCTM();
    // The graphics state is read for every type, even for text or group ends, so each element must
    // have one, and a state that drifts shows at the first element affected.
    GState& gs = *el.GetGState();
    s.fill_space = gs.GetFillColorSpace().GetType();
    s.stroke_space = gs.GetStrokeColorSpace().GetType();
    s.fill_color = Components(gs.GetFillColorSpace(), gs.GetFillColor());
    s.stroke_color = Components(gs.GetStrokeColorSpace(), gs.GetStrokeColor());
    s.line_width = gs.GetLineWidth();
    s.line_cap = gs.GetLineCap();
    gs.GetDashes(s.dashes);
    s.fill_alpha = gs.GetFillOpacity();
    s.stroke_alpha = gs.GetStrokeOpacity();
    s.blend = gs.GetBlendMode();
    switch (s.type) {
    case Element::e_path:
        s.path_types.assign(el.GetPathTypes(), el.GetPathTypes() + el.GetPathTypesCount());
        s.points.assign(el.GetPathPoints(), el.GetPathPoints() + el.GetPathPointCount());
        s.stroke = el.IsStroked();
        s.fill = el.IsFilled();
        s.clip = el.IsClippingPath();
        break;
    case Element::e_text: {
        // The length is passed explicitly because codes of a composite font can contain zero
        // bytes, at which a plain C string would stop.
        s.text.assign(reinterpret_cast<const char*>(el.GetTextData()), el.GetTextDataSize());
        s.font = gs.GetFont().GetName();
        s.font_size = gs.GetFontSize();
        s.adjustment = el.GetPosAdjustment();
        s.char_spacing = gs.GetCharSpacing();
        s.render_mode = gs.GetTextRenderMode();
        // The start point goes through the text matrix first and the CTM second, and swapping them
        // would give another place when either scales or rotates. A text matrix of 1 0 0 1 50 60
        // moves (x, y) to (x + 50, y + 60) before the CTM applies.
        el.GetTextStartPoint(s.x, s.y);
        el.GetTextMatrix().Mult(s.x, s.y);
        s.ctm.Mult(s.x, s.y);
        break;
    }
    case Element::e_text_new_line:
        el.GetNewTextLineOffset(s.line_dx, s.line_dy);
        // Leading is recorded for new lines only, so on other elements it stays 0 and is not
        // compared.
        s.leading = gs.GetLeading();
        break;
    case Element::e_image:
    case Element::e_form:
    case Element::e_shading:
        // The object number identifies the target, so the written content must refer to the very
        // same object and not to an equal copy.
        s.xobject = el.GetXObject()->GetObjNum();
        break;
    case Element::e_inline_image: {
        s.width = el.GetImageWidth();
        s.height = el.GetImageHeight();
        auto data = el.GetImageData();
        // Draining the stream here gives the snapshot its own copy of the samples.
        const plx::test::Bytes bytes = plx::test::ReadToEnd(*data);
        s.samples.assign(bytes.begin(), bytes.end());
        break;
    }
    case Element::e_marked_content_begin:
    case Element::e_marked_content_point:
        // A missing tag is recorded as an empty string, since a null pointer can't be dereferenced
        // for its name.
        s.tag = el.GetMCTag() ? el.GetMCTag()->GetName() : "";
        break;
    default:
        break;
    }
    return s;
}

// Numbers go through six significant digits on the way.
void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
    // The assertion leaves only this helper, which keeps the loop from indexing past the shorter
    // vector; the caller goes on to compare the other fields.
    ASSERT_EQ(a.size(), b.size()) << what;
    // The tolerance is relative, with a floor of 1e-5 for values below 1. For example, 123.456789
    // written as 123.457 is off by about 0.0002, while about 0.0012 is allowed.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-5 * std::max(1.0, std::fabs(a[i]))) << what << " " << i;
}

// Expectations rather than assertions are used here, so one run reports every field that differs.
void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.path_types, b.path_types);
    ExpectNear(a.points, b.points, "points");
    EXPECT_EQ(a.stroke, b.stroke);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.clip, b.clip);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font, b.font);
    // Equality is exact here, so test content should use values that survive six digits, such as
    // 12 or 0.5.
    EXPECT_EQ(a.font_size, b.font_size);
    EXPECT_EQ(a.adjustment, b.adjustment);
    // This tolerance is absolute and does not grow with the coordinate: at 700 it is still 0.0001,
    // where the relative one would allow 0.007.
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_EQ(a.line_dx, b.line_dx);
    EXPECT_EQ(a.line_dy, b.line_dy);
    EXPECT_EQ(a.leading, b.leading);
    ExpectNear({a.ctm.m_a, a.ctm.m_b, a.ctm.m_c, a.ctm.m_d, a.ctm.m_h, a.ctm.m_v},
               {b.ctm.m_a, b.ctm.m_b, b.ctm.m_c, b.ctm.m_d, b.ctm.m_h, b.ctm.m_v}, "ctm");
    EXPECT_EQ(a.fill_space, b.fill_space);
    EXPECT_EQ(a.stroke_space, b.stroke_space);
    ExpectNear(a.fill_color, b.fill_color, "fill colour");
    ExpectNear(a.stroke_color, b.stroke_color, "stroke colour");
    EXPECT_EQ(a.line_width, b.line_width);
    EXPECT_EQ(a.line_cap, b.line_cap);
    EXPECT_EQ(a.dashes, b.dashes);
    EXPECT_EQ(a.fill_alpha, b.fill_alpha);
    EXPECT_EQ(a.stroke_alpha, b.stroke_alpha);
    EXPECT_EQ(a.blend, b.blend);
    EXPECT_EQ(a.char_spacing, b.char_spacing);
    EXPECT_EQ(a.render_mode, b.render_mode);
    EXPECT_EQ(a.xobject, b.xobject);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.tag, b.tag);
}

// Fixture that holds the resources both tests draw on, and the read-back half of the round trip.
class ElementRoundTripTest : public plx::test::WriterTest {
protected:
    // Must run before OpenDoc, which receives the m_resources string built here. The objects are
    // added first because the string refers to them by number.
    void AddResources() {
        m_helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        m_wide = AddCompositeFont();
        // Two pixels of 8-bit grey need exactly the two bytes given as data.
        const int image = m_doc.AddStream("/Type /XObject /Subtype /Image /Width 2 /Height 1 "
                                          "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                          "\x10\x20");
        const int form =
            m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 5 5 re f");
        const int shading =
            m_doc.Add("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << "
                      "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
        const int pattern = m_doc.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 "
                                            "1 1] /XStep 1 /YStep 1 /Resources << >>",
                                            "0 0 1 1 re f");
        const int calrgb = m_doc.Add("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]");
        // Turns an object number into an indirect reference, so 7 becomes "7 0 R".
        const auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
        // The content strings use these names, so renaming one means changing both places. GS0
        // gives stroke and fill different opacities, 0.5 and 0.4, so that mixing them up would
        // show.
        m_resources = "<< /Font << /F0 " + ref(m_helvetica) + " /F1 " + ref(m_wide) +
                      " >> /XObject << /Im0 " + ref(image) + " /Fm0 " + ref(form) +
                      " >> /Shading << /Sh0 " + ref(shading) + " >> /Pattern << /P0 " +
                      ref(pattern) + " >> /ColorSpace << /CS0 " + ref(calrgb) +
                      " >> /ExtGState << /GS0 << /CA 0.5 /ca 0.4 /BM /Multiply /LW 3 >> >> "
                      "/Properties << /MC0 << /MCID 5 >> >> >>";
    }

    // Reads the stream the writer stored and answers a snapshot of every element.
    std::vector<Snapshot> ReadBack() {
        std::vector<Snapshot> out;
        plx::PDF::ElementReader reader;
        // Names in the written content are looked up in the resources the writer gathered, not in
        // m_resources. m_stream must already hold the result of End.
        reader.Begin(m_stream, m_writer.GetImpl().GetResources());
        while (Element* el = reader.Next()) out.push_back(Take(*el));
        return out;
    }
    void ExpectRoundTrip(const std::vector<Snapshot>& written) {
        const std::vector<Snapshot> read = ReadBack();
        // Elements are paired by position, so a lost or extra one has to stop the comparison here,
        // before the loop indexes written.
        ASSERT_EQ(written.size(), read.size());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSame(written[i], read[i]);
        }
    }

    int m_helvetica = 0, m_wide = 0;
    std::string m_resources;
};

// Content read from a page is written again and reads back element by element.
TEST_F(ElementRoundTripTest, PageContentOfEveryKind) {
    // Each string is a complete page content, written and read back on its own.
    const char* const contents[] = {
        // Paths with every segment, painting and clipping.
        "1 0 0 RG 2 w 1 J [3 1] 0 d 10 10 m 20 20 l 30 30 40 40 50 50 c h S "
        "0 0 1 rg 5 5 10 10 re f* 0 0 m 1 1 l W n 1 1 m 2 3 4 5 6 7 c B 0.5 g 1 1 m 2 2 l b*",
        // Text: runs, arrays, new lines, spacing, render mode, a text matrix, a composite font.
        "BT /F0 12 Tf 72 700 Td (Hello) Tj [-50 (A) -120 (B)] TJ 0 -14 Td 2 Tc (x) Tj 14 TL T* "
        "(y) Tj 1 Tr 1 0 0 1 100 100 Tm (z) Tj /F1 10 Tf <00410042> Tj ET",
        // XObjects, shadings and inline images, placed by their own matrices.
        "q 10 0 0 10 20 30 cm /Im0 Do Q q 2 0 0 2 0 0 cm /Fm0 Do Q /Sh0 sh "
        "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI "
        "BI /W 1 /H 1 /BPC 8 /CS /RGB /D [1 0 1 0 1 0] /I true ID \x05\x06\x07 EI",
        // Saved states, an ExtGState, marked content.
        "q /GS0 gs 0.5 0 0 0.5 10 10 cm 0 0 1 1 re f Q /Span /MC0 BDC 1 1 m 2 2 l S EMC "
        "/Span << /MCID 3 >> BDC EMC /Tag MP",
        // Colour spaces from the resources, patterns, CMYK.
        "/CS0 cs 0.1 0.2 0.3 scn 0 0 1 1 re f /Pattern cs /P0 scn 0 0 1 1 re f "
        "0.2 0.3 0.4 0.1 k 0 0 1 1 re f 0.7 G 0 0 1 1 re S",
    };
    AddResources();
    OpenDoc("", m_resources);
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        // The length comes from strlen, so a content string can't contain a zero byte; the inline
        // image samples therefore start at 1. The data is replaced before the source reader begins
        // on the page.
        m_doc.Obj(4)->SetStreamData(reinterpret_cast<const uint8_t*>(content), std::strlen(content),
                                    nullptr);
        std::vector<Snapshot> written;
        plx::PDF::ElementReader source;
        source.Begin(m_doc.Page());
        // One writer serves all the strings, with a fresh Begin and End for each.
        m_writer.Begin(Sdf());
        while (Element* el = source.Next()) {
            // The snapshot is taken before writing, so it shows the element as the source
            // delivered it.
            written.push_back(Take(*el));
            m_writer.WriteElement(*el);
        }
        m_stream = m_writer.End();
        ExpectRoundTrip(written);
    }
}

// Elements the builder makes are written and read back the same.
TEST_F(ElementRoundTripTest, BuilderElementsOfEveryKind) {
    AddResources();
    OpenDoc("", m_resources);
    std::vector<Snapshot> written;
    // Records and writes an element in one step, so everything about it must be set before the
    // call; later changes would reach neither the snapshot nor the stream.
    const auto put = [&](Element* el) {
        written.push_back(Take(*el));
        m_writer.WriteElement(*el);
    };
    m_writer.Begin(Sdf());
    // The path steps below work on this one element again and again, which is why put has to copy
    // its values each time.
    ElementBuilderImpl& el = m_builder.GetElement();

    put(m_builder.CreateTextBegin(FontAt(m_helvetica), 12));
    put(Run("Simple"));
    put(Run("Apart", -250));
    // The letter A and the euro sign, the second lying outside Latin-1. The count passed below is
    // in UTF-16 units, not bytes.
    const char16_t units[] = {0x0041, 0x20AC};
    put(m_builder.CreateUnicodeTextRun(units, 2, FontAt(m_wide), 10));
    put(m_builder.CreateTextEnd());
    put(m_builder.CreateTextBegin());
    // The first byte is zero, so the length of 2 has to be given.
    Element* placed = m_builder.CreateTextRun(reinterpret_cast<const uint8_t*>("\x00\x42"), 2);
    placed->SetTextMatrix(1, 0, 0, 1, 50, 60);
    put(placed);
    put(m_builder.CreateTextEnd());

    put(m_builder.CreateGroupBegin());
    // State is set after the group's begin has been put, so the writer meets these changes with
    // the path that follows.
    el.GetGState()->SetStrokeColorSpace(plx::PDF::ColorSpace::CreateDeviceRGB());
    el.GetGState()->SetLineWidth(0.5);
    el.GetGState()->SetStrokeOpacity(0.5);
    m_builder.PathBegin();
    // Shifts the path by 100 in both directions, so its point (10, 0) lands at (110, 100) before
    // any outer matrix.
    el.GetGState()->Concat(1, 0, 0, 1, 100, 100);
    el.MoveTo(0, 0);
    el.LineTo(10, 0);
    el.CurveTo(10, 5, 5, 10, 0, 10);
    el.Rect(20, 20, 5, 5);
    el.ClosePath();
    // Called while the path is still open and with its result unused; the element is put through
    // el once the path has ended.
    m_builder.CreateEllipse(50, 50, 10, 5);
    m_builder.PathEnd();
    el.SetPathStroke(true);
    put(&el);
    // Taken as degrees, the extents cover no sweep at all, two sweeps just over a quarter turn,
    // two full turns and a sweep in the other direction. PDF has no arc operator, so arcs have to
    // be stored as other segments, and their number may vary with the extent.
    for (double extent : {0.0, 90.5, 91.0, 720.0, -90.0}) {
        SCOPED_TRACE(extent);
        m_builder.PathBegin();
        el.MoveTo(0, 0);
        m_builder.PathArcTo(10, 10, 40, 20, 30, extent);
        m_builder.PathEnd();
        el.SetPathFill(true);
        el.SetWindingFill(true);
        put(&el);
    }
    // The arcs are still inside the group; the rectangle below comes after it, so the state in
    // force after the group is checked too.
    put(m_builder.CreateGroupEnd());
    Element* rect = m_builder.CreateRect(1, 2, 3, 4);
    rect->SetPathFill(true);
    put(rect);
    // End has to come first, since the comparison reads m_stream.
    m_stream = m_writer.End();
    ExpectRoundTrip(written);
}

} // namespace
