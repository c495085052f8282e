// What an element that fails costs the page: itself only. Each case puts one failing
// element between text before and text after it.
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/ContentDoc.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/PdfFile.h"
#include "PDF/Quillo.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "PDF/TextExtractor.h"
#include "Support/DecodeAll.h"

namespace {

using plx::PDF::ContentNote;
using plx::PDF::TextExtractor;

// Gives an indirect reference of generation 0, so Ref(5) is "5 0 R". The number comes from an
// earlier Add or AddStream, so an object has to be added before the text that refers to it is
// built.
std::string Ref(int num) {
    return std::to_string(num) + " 0 R";
}

// Packs data as the zlib stream that /FlateDecode reads. Tests that need damage cut or change the
// data before it comes here, or name a wrong filter or parameter beside it; the stream itself is
// complete.
std::string Deflated(const std::string& data) {
    // compressBound gives the largest size the result can take, so the buffer holds it whatever
    // the data. size goes into compress2 as the room there is and comes out as the bytes written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
    // Without this trim the zero bytes left over from the bound would become part of the PDF
    // stream.
    out.resize(size);
    return out;
}

// A test adds the objects it needs to m_doc, opens a page that refers to them, calls Extract and
// then reads Notes. GoogleTest makes a new fixture for each test, so object numbers start over
// between tests, but not between the cases of one test unless the loop assigns a new ContentDoc.
class ElementFailureTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, and Terminate once after the last one, so the
    // library stays initialized across the tests and their fixtures.
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // Opens a page whose /Font resources hold Helvetica as /H and `fonts`, with `resources`
    // beside them.
    void Open(const std::string& content, const std::string& fonts = "",
              const std::string& resources = "") {
        // Helvetica is added after whatever the test has added before, so it takes the next free
        // number and leaves the numbers that the test's strings already name as they are.
        const int helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        m_doc.Open(content,
                   "<< /Font << /H " + Ref(helvetica) + " " + fonts + " >> " + resources + " >>");
    }
    // Opens a page that shows `shown` in the font of `font_entries` (/D) between "Before"
    // and "After" in Helvetica; the font's object number.
    int OpenBetween(const std::string& font_entries, const std::string& shown) {
        // The font goes in before Open adds Helvetica. The three texts stand at heights 700, 650
        // and 600, so each makes a line of its own. shown is put into a literal PDF string, so an
        // unbalanced parenthesis or a backslash in it would change what is drawn.
        const int font = m_doc.Add("<< /Type /Font " + font_entries + " >>");
        Open("BT /H 12 Tf 72 700 Td (Before) Tj ET BT /D 12 Tf 72 650 Td (" + shown +
                 ") Tj ET BT /H 12 Tf 72 600 Td (After) Tj ET",
             "/D " + Ref(font));
        // Tests compare this number with the one in the notes, which name the damaged font by its
        // object.
        return font;
    }
    // Begin reads the page and has to come before GetNotes as well, so tests call Extract first
    // and Notes after it. The string is built from pointer and length, which keeps a zero
    // character inside the text instead of ending there.
    std::u16string Extract() {
        m_extractor.Begin(m_doc.Page());
        plx::UString text;
        m_extractor.GetAsText(text, false);
        return std::u16string(text.CStr(), text.GetLength());
    }
    // The notes of the last page of the kind, joined by line feeds.
    std::string Notes(ContentNote::Kind kind) const {
        // Each note gets a line feed after it, the last one too: one note "x" gives "x\n" and no
        // note gives "". Tests rely on this when they compare whole strings or count line feeds to
        // count notes.
        std::string joined;
        for (const ContentNote& note : m_extractor.GetNotes())
            if (note.kind == kind) joined += note.text + "\n";
        return joined;
    }

    // Tests whose case strings hold object numbers made before the loop keep one m_doc for all
    // cases; tests that need fixed numbers replace it for each case. The extractor is kept either
    // way, and Begin turns it to the new page.
    plx::test::ContentDoc m_doc;
    TextExtractor m_extractor;
};

// Where TextUnicode.ttf is cut: inside its glyph table (bytes 512 to 670), after the glyph
// of the space.
constexpr size_t kGlyphTableCut = 560;

// TextUnicode.ttf with one table damaged: its length set to 0 (`empty`), else its bytes
// set to zero.
std::string DamagedTable(std::string program, const std::string& tag, bool empty) {
    // Numbers in an sfnt are big-endian: the bytes 00 00 02 9E give 0x29E, which is 670. The cast
    // to uint8_t keeps a byte of 0x80 or more from being sign-extended into the bits above it.
    const auto u32 = [&program](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(program[at + i]);
        return value;
    };
    // The table count is the 16-bit number at offset 4. Reading four bytes takes in the field
    // after it too, and the shift drops that: 00 0A 00 80 gives 10.
    const size_t tables = u32(4) >> 16;
    // The table directory starts after the 12-byte header and has 16 bytes per table: the tag,
    // then a checksum, the table's offset at +8 and its length at +12.
    for (size_t record = 12; record < 12 + 16 * tables; record += 16) {
        if (program.compare(record, 4, tag) != 0) continue;
        // An empty table loses just its length in the directory, while its bytes stay in the file.
        // A zeroed one is overwritten with as many zeros as it is long, so in both cases the file
        // keeps its size and the offsets of the other tables still hold. The checksums are left as
        // they were.
        if (empty)
            program.replace(record + 12, 4, std::string(4, '\0'));
        else
            program.replace(u32(record + 8), u32(record + 12), u32(record + 12), '\0');
    }
    // A tag that the directory does not list leaves the program as it was.
    return program;
}

// How many times `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
    // The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// `program` (an sfnt) with its glyph data moved behind its other tables, where a stream that
// ends early cuts it; `glyf_at` gets where the glyph data starts.
std::string WithGlyphDataLast(const std::string& program, size_t& glyf_at) {
    const auto u32 = [&program](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(program[at + i]);
        return value;
    };
    // Writes the low 32 bits of value with the highest byte first, the order u32 reads: 0x230
    // becomes 00 00 02 30.
    const auto put32 = [](std::string& out, size_t at, size_t value) {
        for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    // As in DamagedTable, the upper half of these four bytes is the number of tables.
    const size_t tables = u32(4) >> 16;
    // The new directory starts as a copy, so tags, lengths and the order of the records stay, and
    // just the offsets are rewritten below. With 10 tables it takes 12 + 160 = 172 bytes, and the
    // first table moved goes to offset 172.
    std::string directory = program.substr(0, 12 + 16 * tables), body, glyf;
    size_t glyf_record = 0;
    for (size_t record = 12; record < directory.size(); record += 16) {
        std::string data = program.substr(u32(record + 8), u32(record + 12));
        // Tables start at multiples of four, so the data is padded with zeros: 5 bytes become 8,
        // and 8 stay 8. The length in the directory is not raised, so the padding does not count
        // as part of the table.
        data.resize((data.size() + 3) / 4 * 4, '\0');
        // The glyph data is set aside with the place of its record, because its new offset is
        // known only when the other tables have been laid out.
        if (program.compare(record, 4, "glyf") == 0) {
            glyf_record = record;
            glyf = data;
            continue;
        }
        // The offset has to be written before the table is appended: at this point body ends
        // exactly where the table will start.
        put32(directory, record + 8, directory.size() + body.size());
        body += data;
    }
    // A cut at or behind this offset leaves the other tables whole, which is what lets a test
    // damage glyph data and nothing else.
    glyf_at = directory.size() + body.size();
    // The program must have a glyf table. Without one glyf_record would still be 0, and this
    // offset would go into the header instead of a record.
    put32(directory, glyf_record + 8, glyf_at);
    return directory + body + glyf;
}

// The blank at the end here and the one at the start of kAfter let a test put its middle content
// between them without separators of its own. Heights 700 and 600 leave room for a middle line at
// 650.
const std::string kBefore = "BT /H 12 Tf 72 700 Td (before) Tj ET ";
const std::string kAfter = " BT /H 12 Tf 72 600 Td (after) Tj ET";

} // namespace

// The same page resources are built for each case, with all the damaged objects in them, and the
// case's middle content picks the one to use. What fails is therefore decided by c.middle alone.
TEST_F(ElementFailureTest, AnElementThatFailsCostsItselfOnly) {
    struct Case {
        const char* name;
        std::string middle;
        std::u16string expected;
    };
    // The expected text tells how far a failure reaches. A missing object or an undecodable form
    // gives no middle line, while a damaged entry beside readable content leaves the line in
    // place. In the composite case "middle" is six bytes, which Identity-H takes two at a time, so
    // three replacement characters are expected.
    const Case cases[] = {
        {"Do of a missing XObject", "/Missing Do", u"before\nafter\n"},
        {"sh of a missing shading", "/Missing sh", u"before\nafter\n"},
        {"an operand of the wrong kind", "[(a)] 0 d /H (big) Tf", u"before\nafter\n"},
        {"a font operand of the wrong kind", "BT (H) 12 Tf 72 650 Td (middle) Tj ET",
         u"before\nmiddle\nafter\n"},
        {"a tint transform that fails", "/Spot cs 0.5 sc BT /H 12 Tf 72 650 Td (middle) Tj ET",
         u"before\nmiddle\nafter\n"},
        {"a form with a damaged /BBox", "/DamagedBox Do", u"before\nmiddle\nafter\n"},
        // Read with the identity, as viewers draw it.
        {"a form with a damaged /Matrix", "/DamagedMatrix Do", u"before\nmiddle\nafter\n"},
        {"a form whose content cannot be decoded", "/Undecodable Do", u"before\nafter\n"},
        {"a form whose content draws a missing XObject", "/DrawsMissing Do",
         u"before\nmiddle\nafter\n"},
        // Its two-byte codes map to no known character, with a stand-in for the descendant
        // that draws nothing: each still shows a character, as textruns lists it.
        {"a composite font without descendants", "BT /Composite 12 Tf 72 650 Td (middle) Tj ET",
         u"before\n\uFFFD\uFFFD\uFFFD\nafter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document starts the object numbers over, which the fixed "5 0 R" in the forms and
        // in the page's resources depends on.
        m_doc = plx::test::ContentDoc();
        const std::string middle_text = "BT /H 12 Tf 72 650 Td (middle) Tj ET";
        const std::string form = "/Type /XObject /Subtype /Form /Resources << /Font << /H 5 0 R "
                                 ">> >> ";
        // This must stay the first object added: it gets number 5, the number that form and the
        // page use for /H.
        m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // The tint transform gets one number and should leave three for /DeviceRGB, but pops four
        // times, so it runs out of operands as soon as the colour is worked out.
        const int fails = m_doc.AddStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                                          "{ pop pop pop pop }");
        // The third number of the box is a string. The form's content is intact, so its text is
        // still expected.
        const int box = m_doc.AddStream(form + "/BBox [0 0 (x) 792]", middle_text);
        const int matrix =
            m_doc.AddStream(form + "/BBox [0 0 612 792] /Matrix [1 0 /a 1 0 0]", middle_text);
        // No decoder has this filter name, so the bytes of the form cannot be taken as content and
        // its middle line is not expected, though they are stored as plain text.
        const int undecodable =
            m_doc.AddStream(form + "/BBox [0 0 612 792] /Filter /NoSuchFilter", middle_text);
        // The missing XObject is drawn before the text, so the middle line shows that the form's
        // content goes on after the failure inside it.
        const int missing =
            m_doc.AddStream(form + "/BBox [0 0 612 792]", "/Missing Do " + middle_text);
        const int composite = m_doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont /X "
                                        "/Encoding /Identity-H >>");
        // Opened through m_doc and not through the fixture's Open, which would add a second
        // Helvetica; here /H has to be object 5 for page and forms alike.
        m_doc.Open(kBefore + c.middle + kAfter,
                   "<< /Font << /H 5 0 R /Composite " + Ref(composite) +
                       " >> /ColorSpace << /Spot [/Separation /Spot /DeviceRGB " + Ref(fails) +
                       "] >> /XObject << /DamagedBox " + Ref(box) + " /DamagedMatrix " +
                       Ref(matrix) + " /Undecodable " + Ref(undecodable) + " /DrawsMissing " +
                       Ref(missing) + " >> >>");
        EXPECT_EQ(c.expected, Extract());
        // None of these failures counts as content cut short, not even the form with the unknown
        // filter.
        EXPECT_EQ("", Notes(ContentNote::e_content_cut));
    }
}

// Damage that a font, a resource dictionary or a filter entry shows only to the text drawn
// through it: that text is read as the other tools read it.
TEST_F(ElementFailureTest, DamagedFontsResourcesAndFiltersCostNoText) {
    const std::string middle = "BT /H 12 Tf 72 650 Td (middle) Tj ET";
    // The forms built from this bring no usable /Resources, so the /H in their content is defined
    // by the page alone.
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 612 792] ";
    // The string leaves the /FontDescriptor dictionary open: each case that uses it adds its own
    // descriptor entries and the closing brackets. Codes 32 to 126 need 95 widths, which the
    // lambda writes out.
    const std::string widths = "/FirstChar 32 /LastChar 126 /Widths [" +
                               [] {
                                   std::string w;
                                   for (int c = 32; c <= 126; ++c) w += " 600";
                                   return w;
                               }() +
                               "] /FontDescriptor << /Type /FontDescriptor /Flags 32 "
                               "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 700 "
                               "/Descent -200 /StemV 80 ";
    // A Type 3 font that shows "middle", each glyph drawn by `procedure`.
    const auto type3 = [](const std::string& procedure, const std::string& rest) {
        // /FontMatrix is not part of what this lambda builds but comes in through rest, so that a
        // case can leave it out or damage it. The differences give 100 and 101 to d and e, 105 to
        // i, 108 and 109 to l and m, which covers the letters of "middle"; the ten widths cover
        // codes 100 to 109.
        std::string procs;
        for (const char* name : {"d", "e", "i", "l", "m"})
            procs += std::string(" /") + name + " " + procedure;
        return "/Subtype /Type3 /FontBBox [0 0 1000 1000] /CharProcs <<" + procs +
               " >> /Encoding << /Differences [100 /d /e 105 /i 108 /l /m] >> /FirstChar 100 "
               "/LastChar 109 /Widths [600 600 600 600 600 600 600 600 600 600] " +
               rest;
    };
    const std::string matrix = "/FontMatrix [0.001 0 0 0.001 0 0]";
    struct Case {
        const char* name;
        // Adds what the case needs to m_doc; gives the page's middle content, its font
        // entries and its other resource entries.
        std::function<std::array<std::string, 3>(plx::test::ContentDoc&)> make;
    };
    // Turns font entries into a maker that adds the font and shows "middle" in it. The font string
    // is captured by copy because the maker runs after this lambda has returned and its parameter
    // is gone. Cases that must first add a stream build their entries inside their own maker and
    // call the result at once with (doc).
    const auto font_case = [&](const std::string& font) {
        return [&, font](plx::test::ContentDoc& doc) -> std::array<std::string, 3> {
            const int f = doc.Add("<< /Type /Font " + font + " >>");
            return {"BT /D 12 Tf 72 650 Td (middle) Tj ET", "/D " + Ref(f), ""};
        };
    };
    // Adds a glyph procedure that fills a square of 500 units, and gives its reference. The
    // entries go into the stream's dictionary, which is how a case gives the procedure an unknown
    // filter.
    const auto glyph = [](plx::test::ContentDoc& doc, const std::string& entries) {
        return Ref(doc.AddStream(entries, "600 0 0 0 500 500 d1 0 0 500 500 re f"));
    };
    const Case cases[] = {
        {"a Type 3 font whose procedures are no streams", font_case(type3("5", matrix))},
        {"a Type 3 font without /FontMatrix",
         [&](plx::test::ContentDoc& doc) { return font_case(type3(glyph(doc, ""), ""))(doc); }},
        {"a Type 3 font whose /FontMatrix has five numbers",
         [&](plx::test::ContentDoc& doc) {
             return font_case(type3(glyph(doc, ""), "/FontMatrix [0.001 0 0 0.001 0]"))(doc);
         }},
        {"a Type 3 font whose /Resources is no dictionary",
         [&](plx::test::ContentDoc& doc) {
             return font_case(type3(glyph(doc, ""), matrix + " /Resources 5"))(doc);
         }},
        {"a Type 3 procedure that cannot be decoded",
         [&](plx::test::ContentDoc& doc) {
             return font_case(type3(glyph(doc, "/Filter /NoSuchFilter"), matrix))(doc);
         }},
        {"a font whose /FontWeight is a name",
         font_case("/Subtype /TrueType /BaseFont /NoSuchSans " + widths +
                   "/FontName /NoSuchSans /FontWeight /Bold >>")},
        {"an embedded Type 1 program that does not open, without /Encoding",
         [&](plx::test::ContentDoc& doc) {
             // The program is plain words and the font has no /Encoding, so neither of them says
             // what the codes mean; they still have to read as "middle".
             const int program = doc.AddStream("", "not a font program at all");
             return font_case("/Subtype /Type1 /BaseFont /Junk " + widths +
                              "/FontName /Junk /FontFile " + Ref(program) + " >>")(doc);
         }},
        {"a form whose /Resources is no dictionary",
         [&](plx::test::ContentDoc& doc) {
             const int f = doc.AddStream(form + "/Resources 5", middle);
             return std::array<std::string, 3>{"/Fm Do", "", "/XObject << /Fm " + Ref(f) + " >>"};
         }},
        {"a page whose /ColorSpace is no dictionary",
         [&](plx::test::ContentDoc&) {
             return std::array<std::string, 3>{middle, "", "/ColorSpace 5"};
         }},
        {"a form whose /Filter is no name",
         [&](plx::test::ContentDoc& doc) {
             // The content is stored without compression, so the text can be read once the entry
             // that names no filter is passed over.
             const int f = doc.AddStream(form + "/Filter 5", middle);
             return std::array<std::string, 3>{"/Fm Do", "", "/XObject << /Fm " + Ref(f) + " >>"};
         }},
        {"a /DecodeParms value of the wrong kind",
         [&](plx::test::ContentDoc& doc) {
             // The data really is compressed here, so the filter has to be applied while the
             // predictor, a string, must not keep it from decoding.
             const int f = doc.AddStream(
                 form + "/Filter /FlateDecode /DecodeParms << /Predictor (x) >>", Deflated(middle));
             return std::array<std::string, 3>{"/Fm Do", "", "/XObject << /Fm " + Ref(f) + " >>"};
         }},
        {"an inline image whose filter is a crypt filter",
         [&](plx::test::ContentDoc&) {
             // The image is one grey pixel of one byte, 0x80. The blank after the escape is needed
             // in C++ as well: E is a hex digit and would otherwise be read as part of the escape.
             return std::array<std::string, 3>{
                 "BI /W 1 /H 1 /BPC 8 /CS /G /F /Crypt ID \x80 EI " + middle, "", ""};
         }},
        {"an inline image whose decoder reads as it is made",
         [&](plx::test::ContentDoc&) {
             // The hex data "00>" decodes to a single zero byte, which is no JPEG 2000 image, so
             // the second decoder fails on its input. The text after EI shows that the reader
             // finds the end of the image all the same.
             return std::array<std::string, 3>{
                 "BI /W 1 /H 1 /BPC 8 /CS /G /F [/AHx /JPXDecode] ID 00> EI " + middle, "", ""};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is replaced before make runs, since make adds its objects to it. That is
        // also why a case holds a function and not finished strings: its object numbers exist only
        // once it has added to this document.
        m_doc = plx::test::ContentDoc();
        const std::array<std::string, 3> page = c.make(m_doc);
        Open(kBefore + page[0] + kAfter, page[1], page[2]);
        // One expected text serves for all cases, as none of these kinds of damage may cost the
        // middle line.
        EXPECT_EQ(u"before\nmiddle\nafter\n", Extract());
    }
}

TEST_F(ElementFailureTest, RefusedFontsAreReadWithStandardStandIns) {
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
        std::u16string expected;
        const char* stand_in;
    };
    // This font has neither glyph procedures nor /Widths, so what its codes mean has to come from
    // the /Encoding that the case adds.
    const std::string type3 = "/Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                              "[0.001 0 0 0.001 0 0] /CharProcs << >> ";
    const Case cases[] = {
        {"a non-standard name without descriptor", "/Subtype /Type1 /BaseFont /Tahoma", "Middle",
         u"Middle", "Helvetica stands in"},
        {"/FirstChar beyond 255", "/Subtype /Type1 /BaseFont /Times-Bold /FirstChar 300 "
         "/LastChar 310 /Widths [500]", "Middle", u"Middle", "Times-Bold stands in"},
        {"/LastChar below 0", "/Subtype /TrueType /BaseFont /Courier /FirstChar 0 /LastChar -1 "
         "/Widths [500]", "Middle", u"Middle", "Courier stands in"},
        {"a /Widths element that is no number", "/Subtype /Type1 /BaseFont /Helvetica-Bold "
         "/FirstChar 65 /LastChar 67 /Widths [500 /x 500]", "ABC", u"ABC",
         "Helvetica-Bold stands in"},
        {"a /Differences element neither number nor name",
         "/Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B (x) 66 /A] >>",
         "AB", u"BA", "Helvetica stands in"},
        {"a Type 3 font without /Widths",
         type3 + "/Encoding << /Differences [65 /B /A] >> /FirstChar 65 /LastChar 66", "AB",
         u"BA", "Helvetica stands in"},
        {"its /ToUnicode still maps the codes", "/Subtype /Type1 /BaseFont /Tahoma /ToUnicode " +
         Ref(6), "ab", u"XY", "Helvetica stands in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case names its character map as object 6. That holds because each case starts a
        // new document in which the font is object 5 and the map follows it.
        m_doc = plx::test::ContentDoc();
        const int font = m_doc.Add("<< /Type /Font " + c.font + " >>");
        m_doc.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
                            "1 beginbfrange <61> <62> <0058> endbfrange\n"
                            "endcmap end end");
        Open("BT /H 12 Tf 72 700 Td (Before) Tj ET BT /Refused 12 Tf 72 650 Td (" + c.shown +
                 ") Tj ET BT /H 12 Tf 72 600 Td (After) Tj ET",
             "/Refused " + Ref(font));
        EXPECT_EQ(u"Before\n" + c.expected + u"\nAfter\n", Extract());
        const std::string notes = Notes(ContentNote::e_font_stand_in);
        // The note names the font by its resource name, so the page uses /Refused and not the /D
        // of OpenBetween.
        EXPECT_NE(std::string::npos, notes.find("/Refused")) << notes;
        EXPECT_NE(std::string::npos, notes.find(c.stand_in)) << notes;
        // Read twice on the page, noted once.
        EXPECT_EQ(notes.find(" stands in"), notes.rfind(" stands in")) << notes;
    }
}

TEST_F(ElementFailureTest, DamagedFontBoxesAndGlyphProgramsKeepTheirText) {
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
        const char* note;
    };
    // A TrueType program cut inside its glyph table: the glyphs past the cut do not load.
    const int program = m_doc.AddStream(
        "", plx::test::ReadFontFixture("TextUnicode.ttf").substr(0, kGlyphTableCut));
    // Closed after the widths, unlike the string of the same name in the test before, because each
    // case here writes out its whole descriptor with the /FontBBox it needs.
    const std::string widths = "/FirstChar 32 /LastChar 126 /Widths [" +
                               [] {
                                   std::string w;
                                   for (int c = 32; c <= 126; ++c) w += " 600";
                                   return w;
                               }() +
                               "]";
    const Case cases[] = {
        {"a /FontBBox with a name in it",
         "/Subtype /Type1 /BaseFont /Helvetica " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 "
             "/FontBBox [0 0 /x 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 >>",
         "HELLO WORLD", "its /FontBBox is no rectangle; it is not used"},
        {"a /FontBBox of two numbers",
         "/Subtype /TrueType /BaseFont /Arial " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Arial /Flags 32 "
             "/FontBBox [0 0] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 >>",
         "HELLO WORLD", "its /FontBBox is no rectangle; it is not used"},
        {"a truncated TrueType program",
         "/Subtype /TrueType /BaseFont /Helvetica /Encoding /WinAnsiEncoding " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 "
             "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 "
             "/FontFile2 " +
             Ref(program) + " >>",
         "AB BA", "is cut short; the glyphs before the cut are used, a substitute draws those"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m_doc is not replaced between cases, because the third case's string already holds the
        // number of the program added above. Each pass adds one more font and one more Helvetica
        // to the same document.
        const int font = OpenBetween(c.font, c.shown);
        // Widens byte by byte, which gives the right characters as long as shown is plain ASCII.
        const std::u16string shown(c.shown.begin(), c.shown.end());
        EXPECT_EQ(u"Before\n" + shown + u"\nAfter\n", Extract());
        // The damage is read around within the font itself, so no other font may be noted as
        // standing in for it.
        EXPECT_EQ("", Notes(ContentNote::e_font_stand_in));
        const std::string notes = Notes(ContentNote::e_read_around);
        // The colon belongs to the search text: without it object 1 would also be found in a note
        // about object 12.
        EXPECT_NE(std::string::npos, notes.find("of object " + std::to_string(font) + ": "))
            << notes;
        EXPECT_NE(std::string::npos, notes.find(c.note)) << notes;
    }
}

TEST_F(ElementFailureTest, ContentPastTheDecodedSizeLimitSaysWhereItWasCut) {
    // 64 * 1024 is the 65536 that the notes quote. The limit stays in force to the end of the test
    // and so covers both the form and the page.
    const plx::test::ScopedDecodeLimit limit(64 * 1024);
    // With 102400 blanks after the first text, the cut at 65536 bytes falls among blanks: the text
    // before them is complete and the one behind them lies wholly past the limit. The blanks
    // compress to very little, so it is the decoded size that passes the limit.
    const std::string spaces(100 * 1024, ' ');
    const std::string lost = "BT /H 12 Tf 72 620 Td (lost) Tj ET";

    // A form's content: the form loses its rest, the page goes on after it.
    const int h = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int big = m_doc.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /H " + Ref(h) +
            " >> >> /Filter /FlateDecode",
        Deflated("BT /H 12 Tf 72 650 Td (inside) Tj ET" + spaces + lost));
    m_doc.Open(kBefore + "/Big Do" + kAfter,
               "<< /Font << /H " + Ref(h) + " >> /XObject << /Big " + Ref(big) + " >> >>");
    // The text after the form is read although the form was cut: the loss ends with the stream it
    // happened in.
    EXPECT_EQ(u"before\ninside\nafter\n", Extract());
    EXPECT_EQ("The content of object " + std::to_string(big) +
                  " was cut short (Decoded data exceeds the limit of 65536 bytes); what follows "
                  "is not read\n",
              Notes(ContentNote::e_content_cut));

    // The page's content.
    plx::test::PdfBuilder b;
    // The page refers to its content as 4 0 R and to its font as 5 0 R before either exists.
    // Objects 1 to 3 are set first, so that the stream and then the font, added in this order, get
    // those two numbers.
    b.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
             "/Resources << /Font << /H 5 0 R >> >> >>");
    b.AddStream("/Filter /FlateDecode", Deflated(kBefore + spaces + lost + kAfter));
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    plx::test::PdfFile file(b.Build("/Root 1 0 R"));
    // Begin is called directly because this page comes from a file of its own, while Extract reads
    // the page of m_doc.
    m_extractor.Begin(plx::PDF::Page(file->GetSDFDoc().GetObj(3)));
    plx::UString text;
    m_extractor.GetAsText(text, false);
    // Here "after" is in the cut stream itself, behind the blanks, so it is lost together with
    // "lost".
    EXPECT_EQ(u"before\n", std::u16string(text.CStr(), text.GetLength()));
    EXPECT_EQ("The page's content was cut short (Decoded data exceeds the limit of 65536 "
              "bytes); what follows is not read\n",
              Notes(ContentNote::e_content_cut));
}

// The damaged programs and procedures are added while the table of cases is built, and the loop
// then shows them one by one in the same document. Each case is checked through the plain text,
// the word count, the XML and the notes.
TEST_F(ElementFailureTest, GlyphsWhoseOutlineCannotBeHadStillShowWhatTheyMean) {
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
        std::u16string expected;
        const char* note; // a part of the damage note, or empty for none
    };
    const std::string truetype = plx::test::ReadFontFixture("TextUnicode.ttf");
    const std::string cff = plx::test::ReadFontFixture("BoxCFF.cff");
    // DamagedTable reads the directory of the program it is given, and an empty one has none, so
    // the test stops here if a fixture could not be read.
    ASSERT_FALSE(truetype.empty());
    ASSERT_FALSE(cff.empty());
    std::string widths;
    for (int c = 32; c <= 126; ++c) widths += " 600";
    // A font of kind `subtype` with the program `program` in /`file`, a stream of
    // `program_dict`.
    const auto with_program = [&](const std::string& subtype, const std::string& file,
                                  const std::string& program_dict, const std::string& program) {
        // Runs while cases is being filled, so the object numbers in the strings belong to this
        // m_doc, which must not be replaced in the loop. The font's dictionary is left open, which
        // lets a case add /Encoding behind it.
        const int stream = m_doc.AddStream(program_dict, program);
        return "/Subtype /" + subtype +
               " /BaseFont /ABCDEF+Damaged /FirstChar 32 /LastChar 126 "
               "/Widths [" +
               widths +
               "] /FontDescriptor << /Type /FontDescriptor /FontName "
               "/ABCDEF+Damaged /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 700 "
               "/Descent -200 /StemV 80 /" +
               file + " " + Ref(stream) + " >>";
    };
    // Ends with the key /CharProcs, so a case appends the value: a dictionary without /b, or a
    // reference to an array.
    const std::string type3 = "/Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
                              "0.001 0 0] /Encoding << /Differences [97 /a /b] >> /FirstChar 97 "
                              "/LastChar 98 /Widths [600 600] /CharProcs ";
    const int glyph_a = m_doc.AddStream("", "600 0 0 0 600 700 d1 0 0 600 700 re f");
    const int not_a_dict = m_doc.Add("[1 2 3]");
    // Maps each one-byte code to the character of the same number: 48 gives U+0048, an H. The
    // subset font needs this, as its glyph names g1 to g4 say nothing about the letters.
    const int to_unicode =
        m_doc.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
                            "1 beginbfrange <00> <FF> <0000> endbfrange\nendcmap end end");
    // The Type 1C program is cut to 160 bytes before it is compressed, so its Flate data is
    // complete and the font data inside it ends early. /Widths [500] starting at 32 covers the
    // blank alone, while the codes of "Hello" begin at 72.
    const Case cases[] = {
        {"a TrueType program with an empty glyph table",
         with_program("TrueType", "FontFile2", "", DamagedTable(truetype, "glyf", true)) +
             " /Encoding /WinAnsiEncoding",
         "AB BA", u"AB BA", "its glyph table is empty"},
        {"a TrueType program whose glyph table holds only zeros",
         with_program("TrueType", "FontFile2", "", DamagedTable(truetype, "glyf", false)) +
             " /Encoding /WinAnsiEncoding",
         "AB BA", u"AB BA", "its glyph table holds only zero bytes"},
        {"a TrueType program whose glyph locations are all zero",
         with_program("TrueType", "FontFile2", "", DamagedTable(truetype, "loca", false)) +
             " /Encoding /WinAnsiEncoding",
         "AB BA", u"AB BA", "its glyph locations are all zero"},
        {"a Type 1C program whose compressed data ends early",
         with_program("Type1", "FontFile3", "/Subtype /Type1C /Filter /FlateDecode",
                      Deflated(cff.substr(0, 160))),
         "AB xl", u"AB xl", "ends early"},
        {"a Type 3 font whose /CharProcs lacks a glyph", type3 + "<< /a " + Ref(glyph_a) + " >>",
         "abab", u"abab", ""},
        {"a Type 3 font whose /CharProcs is no dictionary", type3 + Ref(not_a_dict), "abab",
         u"abab", ""},
        // Its codes name no glyph: none is drawn, and each stands for its character.
        {"a Type 3 font without /Encoding",
         "/Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
         "/FirstChar 97 /LastChar 98 /Widths [600 600] /CharProcs << /a " +
             Ref(glyph_a) + " >>",
         "abab", u"abab", "its encoding names no glyph"},
        // Neither a font box nor a procedure gives the glyphs a height: their widths still
        // set them side by side.
        {"a Type 3 font without /FontBBox whose /CharProcs lacks its glyphs",
         "/Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /Encoding << /Differences [97 /a "
         "/b] >> /FirstChar 97 /LastChar 98 /Widths [600 600] /CharProcs << >>",
         "abab", u"abab", ""},
        {"/Widths shorter than its codes",
         "/Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
         "/LastChar 126 /Widths [500]",
         "Hello", u"Hello", ""},
        {"a subset font without descriptor whose glyph names are its own",
         "/Subtype /Type1 /BaseFont /ABCDEF+Calibri /Encoding << /Differences [72 /g1 101 /g2 "
         "108 /g3 111 /g4] >> /ToUnicode " +
             Ref(to_unicode),
         "Hello", u"Hello", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBetween(c.font, c.shown);
        EXPECT_EQ(u"Before\n" + c.expected + u"\nAfter\n", Extract());
        // The words and the XML say the same.
        const int32_t words =
            2 + static_cast<int32_t>(std::count(c.expected.begin(), c.expected.end(), u' ')) + 1;
        // Before and After make two words, and the middle has one more word than it has blanks:
        // "AB BA" gives 2 + 1 + 1 = 4, "Hello" gives 3.
        EXPECT_EQ(words, m_extractor.GetWordCount());
        plx::UString xml;
        m_extractor.GetAsXML(xml, 0);
        const std::u16string xml_text(xml.CStr(), xml.GetLength());
        // Looks for word after word, since the XML need not hold the blank between them as text.
        // For "AB BA" space is 2 and then, as nothing more is found, the length 5; at becomes 6
        // and the loop ends.
        for (size_t at = 0, space; at < c.expected.size(); at = space + 1) {
            space = std::min(c.expected.find(u' ', at), c.expected.size());
            EXPECT_NE(std::u16string::npos, xml_text.find(c.expected.substr(at, space - at)));
        }
        const std::string notes = Notes(ContentNote::e_read_around);
        // A case with an empty note asserts that nothing at all was noted as read around, not
        // merely that some wording is absent.
        if (*c.note)
            EXPECT_NE(std::string::npos, notes.find(c.note)) << notes;
        else
            EXPECT_EQ("", notes);
    }
}

TEST_F(ElementFailureTest, ATypeZeroFontWithoutAUsableDescendantReadsItsCodes) {
    struct Case {
        const char* name;
        std::string descendants;
    };
    // Maps two-byte codes up to 00FF to the characters of the same number, so 0054 is T. The
    // meaning of the codes thus comes from the Type 0 font itself and needs no descendant.
    const int to_unicode =
        m_doc.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                            "1 beginbfrange <0000> <00FF> <0000> endbfrange\nendcmap end end");
    // Serves as a descendant of the wrong kind: it is a Type 0 font where a CIDFont belongs, and
    // has no descendants of its own.
    const int composite = m_doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont /X "
                                    "/Encoding /Identity-H >>");
    const int no_descriptor = m_doc.Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X "
                                        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                        "/Supplement 0 >> /DW 500 >>");
    const Case cases[] = {
        {"no /DescendantFonts", ""},
        {"an empty /DescendantFonts", "/DescendantFonts []"},
        {"a Type 0 descendant", "/DescendantFonts [" + Ref(composite) + "]"},
        {"a descendant without descriptor", "/DescendantFonts [" + Ref(no_descriptor) + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int font = m_doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Composite "
                                   "/Encoding /Identity-H /ToUnicode " +
                                   Ref(to_unicode) + " " + c.descendants + " >>");
        // OpenBetween puts its text into a literal string, so this page is written out for the hex
        // string. Its 18 bytes make nine codes, one for each character of "The quick", the blank
        // included.
        Open("BT /H 12 Tf 72 700 Td (Before) Tj ET BT /D 12 Tf 72 650 Td "
             "<00540068006500200071007500690063006B> Tj ET BT /H 12 Tf 72 600 Td (After) Tj ET",
             "/D " + Ref(font));
        EXPECT_EQ(u"Before\nThe quick\nAfter\n", Extract());
        const std::string notes = Notes(ContentNote::e_font_stand_in);
        EXPECT_NE(std::string::npos, notes.find("with a stand-in for its descendant font"))
            << notes;
    }
}

TEST_F(ElementFailureTest, AFormWithoutBBoxIsReadUnclipped) {
    const int h = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int form = m_doc.AddStream("/Type /XObject /Subtype /Form /Resources << /Font << /H " +
                                         Ref(h) + " >> >>",
                                     "BT /H 12 Tf 72 650 Td (inside) Tj ET");
    // The form is drawn twice in the same place, yet its line is expected once in the text and its
    // note once in the list.
    m_doc.Open(kBefore + "/Fm Do /Fm Do" + kAfter,
               "<< /Font << /H " + Ref(h) + " >> /XObject << /Fm " + Ref(form) + " >> >>");
    EXPECT_EQ(u"before\ninside\nafter\n", Extract());
    EXPECT_EQ("The form of object " + std::to_string(form) +
                  " has no /BBox; its content is read unclipped\n",
              Notes(ContentNote::e_read_around));
}

TEST_F(ElementFailureTest, NotesOfPartsReadAroundAreKeptOnceAndCapped) {
    // Each form without /BBox leaves a note of its own; a fill colour that fails, twice,
    // leaves one.
    struct Case {
        const char* name;
        int forms;
        // The number of notes expected in all: three forms and one colour make 4, while 40 forms
        // run into the limit of 32.
        size_t notes;
        bool colour_noted;
    };
    const Case cases[] = {
        {"few notes", 3, 4, true},
        {"more than the page keeps", 40, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int h = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int fails = m_doc.AddStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                                          "{ pop pop pop pop }");
        std::string shown, xobjects;
        // Each form is an object of its own, so the notes differ by object number and none is
        // dropped as a repeat. The forms are empty and add nothing to the text.
        for (int i = 0; i < c.forms; ++i) {
            const int form = m_doc.AddStream("/Type /XObject /Subtype /Form", "");
            shown += "/F" + std::to_string(i) + " Do ";
            xobjects += "/F" + std::to_string(i) + " " + Ref(form) + " ";
        }
        // The colours come after the forms on purpose: with 40 forms the list is full before the
        // first of them fails, so that case expects no colour note. The second colour fails for
        // the same reason as the first and must not add a second note.
        m_doc.Open(shown + "/Spot cs 0.5 sc BT /H 12 Tf 72 650 Td (one) Tj ET "
                           "0.7 sc BT /H 12 Tf 72 600 Td (two) Tj ET",
                   "<< /Font << /H " + Ref(h) +
                       " >> /ColorSpace << /Spot [/Separation /Spot "
                       "/DeviceRGB " +
                       Ref(fails) + "] >> /XObject << " + xobjects + ">> >>");
        EXPECT_EQ(u"one\ntwo\n", Extract());
        const std::string notes = Notes(ContentNote::e_read_around);
        // Notes ends each note with a line feed, so counting them counts the notes.
        EXPECT_EQ(c.notes, static_cast<size_t>(std::count(notes.begin(), notes.end(), '\n')))
            << notes;
        // The space is written straight into the page's resources, so the note names the page,
        // object 3. The words in brackets are the check that fails: the pops leave fewer numbers
        // on the stack than the outputs asked for.
        EXPECT_EQ(c.colour_noted ? 1 : 0,
                  Occurrences(notes, "The fill colour of the text in a /Separation colour "
                                     "space in object 3 cannot be worked out "
                                     "(exec_stack.size()>=m_output_sz)"))
            << notes;
    }
}

TEST_F(ElementFailureTest, AFailingTintTransformIsNotedWithItsSpaceAndObject) {
    // The text keeps its words; the note names the kind of the space and the object that is
    // the space, or that holds it (here the page).
    struct Case {
        const char* name;
        bool indirect;
        std::string family;
        std::string domain;
        std::string transform;
        std::string colour;
        std::string space_in_words;
    };
    // Each transform pops exactly its inputs, one for /Separation and two for /DeviceN, and so
    // leaves nothing for the three outputs.
    const Case cases[] = {
        {"a /Separation space of its own", true, "/Separation /Spot", "[0 1]", "{ pop }", "0.5 sc",
         "the /Separation colour space of object 6"},
        {"a /DeviceN space in the page's resources", false, "/DeviceN [/A /B]", "[0 1 0 1]",
         "{ pop pop }", "0.5 0.5 sc", "a /DeviceN colour space in object 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int fails = m_doc.AddStream(
            "/FunctionType 4 /Range [0 1 0 1 0 1] /Domain " + c.domain, c.transform);
        std::string space = "[" + c.family + " /DeviceRGB " + Ref(fails) + "]";
        // The transform is object 5 in the new document, so an indirect space becomes object 6,
        // the number its note has to give. A space that is not indirect stays in the page's
        // resources and is described through object 3.
        if (c.indirect) space = Ref(m_doc.Add(space));
        Open(kBefore + "/Spot cs " + c.colour + " BT /H 12 Tf 72 650 Td (middle) Tj ET" + kAfter,
             "", "/ColorSpace << /Spot " + space + " >>");
        EXPECT_EQ(u"before\nmiddle\nafter\n", Extract());
        const std::string notes = Notes(ContentNote::e_read_around);
        const std::string start =
            "The fill colour of the text in " + c.space_in_words + " cannot be worked out (";
        // Position 0 means that this is the first note about a part read around. The search below
        // starts behind it, so the reason between the brackets is left open.
        EXPECT_EQ(0u, notes.find(start)) << notes;
        EXPECT_NE(std::string::npos,
                  notes.find("); the text keeps the colour before it\n", start.size()))
            << notes;
    }
}

TEST_F(ElementFailureTest, ATrueTypeProgramCutInItsGlyphDataReadsAsTheWholeOne) {
    // The program's stream ends inside its glyph data: its character maps and names still
    // give the codes their meaning as the whole program does, a substitute draws only the
    // glyphs past the cut.
    struct Case {
        const char* name;
        const char* program;
        std::string encoding;
        int flags;
    };
    // The two cases take their meaning from different places: the first names an encoding and has
    // the flag for ordinary Latin text (32), the second has no /Encoding and is marked symbolic
    // (4), so its codes go through the program's own maps.
    const Case cases[] = {
        {"a text font", "TextUnicodeMac.ttf", "/Encoding /MacRomanEncoding", 32},
        {"a symbolic font read through its maps", "Disagree.ttf", "", 4},
    };
    std::string widths = "/FirstChar 32 /LastChar 126 /Widths [";
    for (int code = 32; code <= 126; ++code) widths += " 600";
    widths += "]";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t glyf_at = 0;
        const std::string whole =
            WithGlyphDataLast(plx::test::ReadFontFixture(c.program), glyf_at);
        std::u16string texts[2];
        // The first pass reads the whole program and the second the cut one, with the rest of the
        // font the same. The whole program has its glyph data moved last too, so the cut is the
        // one difference between them.
        for (int cut = 0; cut < 2; ++cut) {
            m_doc = plx::test::ContentDoc();
            // Keeps the first 60 bytes of the glyph data, and the tables before it whole.
            const int program = m_doc.AddStream("", cut ? whole.substr(0, glyf_at + 60) : whole);
            const int font = OpenBetween(
                "/Subtype /TrueType /BaseFont /Test " + c.encoding + " " + widths +
                    " /FontDescriptor << /Type /FontDescriptor /FontName /Test /Flags " +
                    std::to_string(c.flags) +
                    " /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 "
                    "/StemV 80 /FontFile2 " +
                    Ref(program) + " >>",
                "AB BA");
            texts[cut] = Extract();
            EXPECT_EQ("", Notes(ContentNote::e_font_stand_in));
            // The whole program must leave no note, which shows that moving its tables did no
            // damage by itself; the cut one must leave exactly this note.
            EXPECT_EQ(cut ? "The font Test of object " + std::to_string(font) +
                                ": its program in object " + std::to_string(program) +
                                " is cut short; the glyphs before the cut are used, a "
                                "substitute draws those past it\n"
                          : "",
                      Notes(ContentNote::e_read_around));
        }
        // The text is compared between the two passes and not with a fixed string, since the
        // second font's maps decide what "AB BA" means.
        EXPECT_EQ(texts[0], texts[1]);
    }
}
