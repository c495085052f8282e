// Reads arbitrary bytes as the content stream of a page whose resources are fixed: two
// fonts (a standard one and a Type 3 one), an image, a form that draws the image and
// itself, an Indexed and a Separation colour space, an ExtGState, a tiling pattern, a
// shading and marked-content properties. Every element of the page is read with its box
// and text, forms, patterns and Type 3 glyphs are entered, as the text extractor would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/MemoryFilter.h"
#include "PDF/Content/CharIterator.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Page.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// Bounds the work on one input: elements read, errors tolerated, nesting entered.
constexpr int kMaxElements = 100000;
// The walk goes on after 64 errors and stops at the 65th.
constexpr int kMaxErrors = 64;
// The page is level 0 and the deepest level entered is 8. The form, the pattern and the Type 3
// glyph can each lead back to themselves, so the recursion needs this bound.
constexpr int kMaxDepth = 8;

// An object: a dictionary alone, or a stream's dictionary entries and data.
struct Object {
    // Complete with its brackets for a plain object. For a stream it holds the entries alone, as
    // BuildDocument adds the brackets and /Length; null marks the stream that takes the input.
    const char* dict;
    std::string_view data;
    bool stream;
};

using namespace std::string_view_literals;
// The position in the table fixes the object number, counted from 1: the third entry is the page
// that "3 0 R" names. An entry put in the middle shifts the later ones, and the references must
// follow. Stream data uses sv literals because the image's first byte is zero, which would end a
// plain C string.
const Object kObjects[] = {
    {"<< /Type /Catalog /Pages 2 0 R >>", {}, false},
    {"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}, false},
    {"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources 5 0 R >>",
     {},
     false},
    {nullptr, {}, true}, // 4: the content stream, the input
    {"<< /Font << /F1 6 0 R /F2 7 0 R >> /XObject << /Im0 8 0 R /Fm0 9 0 R >> "
     "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000FFFFFF>] "
     "/CS1 [/Separation /Spot /DeviceCMYK 10 0 R] >> "
     "/ExtGState << /GS0 << /LW 2 /CA 0.5 /BM [/Foo /Multiply] /Font [6 0 R 12] /D [[3 2] 1] "
     "/SMask /None >> >> /Pattern << /P0 11 0 R >> /Shading << /Sh0 12 0 R >> "
     "/Properties << /MC0 << /MCID 0 >> >> >>",
     {},
     false},
    {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
     {},
     false},
    {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
     "/CharProcs << /a 13 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 "
     "/LastChar 97 /Widths [1000] /Resources 5 0 R >>",
     {},
     false},
    {"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
     "/ColorSpace /DeviceGray",
     "\0\x40\x80\xff"sv, true},
    {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 10 10] "
     "/Resources 5 0 R",
     "q 20 0 0 20 0 0 cm /Im0 Do Q BT /F1 10 Tf (form) Tj ET /Fm0 Do"sv, true},
    {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>", {}, false},
    {"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
     "/Resources 5 0 R",
     "0 0 5 5 re f /P0 scn"sv, true},
    {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
     "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
     {},
     false},
    {"", "1000 0 0 0 750 750 d1 0 0 750 750 re f BT /F2 1 Tf (a) Tj ET"sv, true},
};

// The document with `content` as the page's content stream.
std::string BuildDocument(const uint8_t* content, size_t size) {
    std::vector<std::string> bodies;
    for (const Object& o : kObjects) {
        if (!o.stream) {
            bodies.emplace_back(o.dict);
            continue;
        }
        const std::string_view data =
            o.dict ? o.data : std::string_view(reinterpret_cast<const char*>(content), size);
        // /Length counts the data alone, without the newline before endstream. The null test
        // matters because appending a null pointer to a std::string is undefined.
        std::string body = "<< ";
        body += o.dict ? o.dict : "";
        body += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        body += data;
        body += "\nendstream";
        bodies.push_back(std::move(body));
    }
    return plx::fuzz::AssemblePdf(bodies);
}

// A store to a volatile can't be dropped, so the values read from the elements stay in use.
volatile double g_sink;

// Level reads the elements of one open content level and hands each to Inspect, which may open a
// nested level and call Level again. All levels share the one reader and both counters, so the
// limits hold for the whole input and not per level.
struct Walk {
    plx::PDF::ElementReader reader;
    int elements = 0;
    int errors = 0;

    // An exception from here ends the work on this element only, as the calling Level catches it.
    // The element isn't touched after a nested Level, because the reader has moved on by then.
    void Inspect(plx::PDF::Element& el, int depth) {
        plx::PDF::Rect box;
        double sum = 0;
        if (el.GetBBox(box)) sum += box.x1 + box.y2;
        switch (el.GetType()) {
        case plx::PDF::Element::e_text: {
            sum += el.GetTextString().GetLength() + el.GetTextLength();
            // Kept apart from the loop's iterator, since Type3FontBegin below needs the run's
            // first character.
            plx::PDF::CharIterator first = el.GetCharIterator();
            for (plx::PDF::CharIterator it = first, end = el.GetCharIteratorEnd(); it != end; ++it)
                sum += it.m_x + it.m_code;
            // Only the first glyph of a run is entered. An empty run has none, so the count is
            // tested before the font is looked at.
            if (depth < kMaxDepth && first.m_count != 0 &&
                el.GetGState()->GetFont().GetType() == plx::PDF::Font::e_Type3) {
                reader.Type3FontBegin(first, nullptr);
                Level(depth + 1);
            }
            break;
        }
        case plx::PDF::Element::e_form:
            if (depth < kMaxDepth) {
                reader.FormBegin();
                Level(depth + 1);
            }
            break;
        case plx::PDF::Element::e_image:
        case plx::PDF::Element::e_inline_image:
            sum += el.GetImageDataSize() + el.GetComponentNum();
            // Called only to exercise the colour space lookup; the result is dropped.
            el.GetImageColorSpace();
            break;
        case plx::PDF::Element::e_path:
            if (depth < kMaxDepth && el.IsFilled() &&
                el.GetGState()->GetFillPattern().GetSDFObj()) {
                reader.PatternBegin(el.GetGState(), true, false);
                Level(depth + 1);
            }
            break;
        default:
            break;
        }
        g_sink = sum;
    }

    // The caller must have opened the level with Begin, FormBegin, PatternBegin or Type3FontBegin;
    // End here closes it, whichever way the loop stops.
    void Level(int depth) {
        for (;;) {
            // Once a limit is passed, each enclosing level also stops at its next turn, so the
            // whole walk unwinds with its End calls in order.
            if (++elements > kMaxElements || errors > kMaxErrors) break;
            // The try is inside the loop so that a bad element costs one error and reading goes on
            // with the next call.
            try {
                plx::PDF::Element* el = reader.Next();
                if (!el) break;
                Inspect(*el, depth);
            } catch (const plx::Common::Exception&) {
                ++errors;
            }
        }
        reader.End();
    }
};

} // namespace

// A library exception is a normal outcome for malformed content and is swallowed; anything else
// thrown escapes to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::StartLibraryOnce();
    const std::string pdf = BuildDocument(data, size);
    try {
        auto input = std::make_unique<plx::Filters::MemoryFilter>(pdf.size(), true);
        std::copy(pdf.begin(), pdf.end(), input->GetBuffer());
        plx::SDF::SDFDoc doc(std::move(input));
        // Declared after the document, so the reader is destroyed before it.
        Walk walk;
        walk.reader.Begin(plx::PDF::Page(doc.GetObj(3)));
        walk.Level(0);
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
