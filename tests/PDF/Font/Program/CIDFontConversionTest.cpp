// Fonts the library created, converted at save time into Type 0 fonts with an embedded
// CID-keyed CFF program and a generated ToUnicode CMap; the program is checked with
// FreeType and the ToUnicode CMap by reading the converted font back.
#include "PDF/Font/Program/CIDFontConversion.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FontSupport/SystemFontFixture.h"
#include "FontSupport/SystemFontLocator.h"
#include "PDF/Font.h"
#include "PDF/Font/Program/CFFWriter.h"
#include "PDF/Font/CIDFont.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/Objects/Array.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/DecodeAll.h"
#include "Support/PdfBuilder.h"

namespace plx::PDF::Fnt {
namespace {

using test::MemoryDoc;

// The used-code key of a code of `length` bytes.
std::pair<const uint32_t, uint32_t> Code(uint32_t code, uint32_t length) {
    // The code moves to the top bytes of the 32-bit key: Code(0x48, 1) is {0x48000000, 1} and
    // Code(0x48, 2) is {0x00480000, 2}. The length must be 1 to 4, since with 0 the shift would be
    // by 32 bits, which is undefined for this type.
    return {code << (32 - 8 * length), length};
}

// Built from the byte range, so zero bytes inside a binary font program survive; the same helper
// serves the CMaps, which are text.
std::string Decoded(SDF::Obj* stream) {
    const test::Bytes bytes = test::ReadToEnd(*stream->GetDecodedStream());
    return std::string(bytes.begin(), bytes.end());
}

// A missing key or a value of another type gives an empty string, so a failed comparison prints
// what was found instead of dereferencing null. The dictionary itself must exist.
std::string NameOf(const SDF::Obj* dict, SDF::PredefinedName key) {
    const SDF::Obj* value = dict->FindObj(SDF::Name(key));
    return value && value->IsName() ? value->GetName() : "";
}

// The embedded program of a converted font, opened with FreeType.
class Program {
public:
    // Walks from the Type 0 font to its first descendant, that font's descriptor and the FontFile3
    // stream. Each of these must be present, as the steps are chained without a null check.
    explicit Program(SDF::Obj* type0) {
        SDF::Obj* cid_font = type0->FindObj(SDF::Name(SDF::e_DescendantFonts))->GetAt(0);
        SDF::Obj* file = cid_font->FindObj(SDF::Name(SDF::e_FontDescriptor))
                             ->FindObj(SDF::Name(SDF::e_FontFile3));
        // A non-fatal check, because the fatal ASSERT macros of GoogleTest return from the
        // function and can't be used in a constructor.
        EXPECT_EQ("CIDFontType0C", NameOf(file, SDF::e_Subtype));
        // FreeType reads a memory face from the caller's buffer without copying it, so the bytes
        // go into a member that lasts as long as the face.
        m_bytes = Decoded(file);
        FT_Init_FreeType(&m_library);
        // The error is kept, not checked here. A test has to assert Ok() before it asks for
        // glyphs, since the other accessors use m_face, which stays null when the program can't be
        // opened.
        m_error = FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_bytes.data()),
                                     static_cast<FT_Long>(m_bytes.size()), 0, &m_face);
    }
    // The face is closed before the library that owns it. The members are destroyed after this
    // body has run, so m_bytes is still there while FreeType closes the face.
    ~Program() {
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool Ok() const { return m_error == 0; }
    // FreeType numbers the glyphs of a CID-keyed font by CID: the count is the largest CID
    // plus one, and a CID the charset lacks does not load (-1 below).
    long GlyphCount() const { return m_face->num_glyphs; }
    // Zero and -1 mean different things: zero is a glyph that exists but draws nothing, such as
    // the space, and -1 is a CID that has no glyph. FT_LOAD_NO_SCALE works in font units, so no
    // size has to be set on the face.
    int Contours(uint32_t cid) const {
        if (FT_Load_Glyph(m_face, cid, FT_LOAD_NO_SCALE) != 0) return -1;
        return m_face->glyph->outline.n_contours;
    }
    // The advance is in font units. The tests compare it directly with widths from the PDF,
    // allowing a difference of 1 for rounding.
    long Advance(uint32_t cid) const {
        if (FT_Load_Glyph(m_face, cid, FT_LOAD_NO_SCALE) != 0) return -1;
        return m_face->glyph->metrics.horiAdvance;
    }

private:
    std::string m_bytes;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    FT_Error m_error = 0;
};

// Gives "?" when the font has no Unicode for the code, which keeps that case apart from a mapping
// to no characters at all.
std::u16string Unicode(const Font& font, uint32_t code) {
    char16_t units[8] = {};
    uint32_t count = 0;
    if (!font.MapToUnicode(code, units, 8, count)) return u"?";
    return std::u16string(units, units + count);
}

// The number before "beginbfchar" and the number of lines after it.
std::pair<int, int> BfcharCounts(const std::string& cmap) {
    // Only the first block is looked at, and one must exist. For "2 beginbfchar\n<02> <0042>\n<04>
    // <0044>\nendbfchar" the result is {2, 2}.
    const size_t begin = cmap.find(" beginbfchar\n");
    // If the number stands on the very first line, rfind gives npos, and adding 1 wraps it to 0,
    // the start of the text.
    const size_t line_start = cmap.rfind('\n', begin) + 1;
    const int stated = std::stoi(cmap.substr(line_start, begin - line_start));
    const size_t end = cmap.find("endbfchar", begin);
    int lines = 0;
    // The search string is 13 characters long with its blank and its line end, so counting starts
    // at the first entry; each entry ends with one line end.
    for (size_t i = begin + 13; i < end; ++i) lines += cmap[i] == '\n';
    return {stated, lines};
}

class CIDFontConversionTest : public test::FixtureFontTest {
protected:
    // The catalog is object 1, so the bodies in `more` become objects 2, 3 and so on, in the order
    // given.
    static MemoryDoc CatalogDoc(const std::vector<std::string>& more = {}) {
        test::PdfBuilder b;
        b.Add("<< /Type /Catalog >>");
        for (const std::string& body : more) b.Add(body);
        return MemoryDoc(b.Build("/Root 1 0 R"));
    }
};

// Three ways of creating a font go through the same checks. The standard font is used with
// one-byte codes and the other two with two-byte codes, so both key alignments are covered.
TEST_F(CIDFontConversionTest, CreatedFontsBecomeType0FontsWithAnEmbeddedCIDKeyedProgram) {
    struct Case {
        const char* name;
        std::function<Font(SDF::SDFDoc&)> create;
        UsedCodes codes;
        // One character per code in the order the set is walked, which is by key and not as
        // listed: 0x21, 0x48, 0x69 reads "!Hi".
        std::u16string text;
    };
    const Case cases[] = {
        {"standard", [](SDF::SDFDoc& d) { return Font::Create(d, Font::e_helvetica); },
         {Code(0x48, 1), Code(0x69, 1), Code(0x21, 1)}, u"!Hi"},
        {"by name", [](SDF::SDFDoc& d) { return Font::CreateByName(d, "Arial"); },
         {Code(0x48, 2), Code(0x69, 2), Code(0x21, 2)}, u"!Hi"},
        {"like another",
         [](SDF::SDFDoc& d) { return Font::CreateLike(d, Font::Create(d, Font::e_times_italic)); },
         {Code(0x48, 2), Code(0x69, 2), Code(0x21, 2)}, u"!Hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc doc = CatalogDoc();
        SDF::Obj* dict = c.create(doc.Doc()).GetImpl()->GetSDFObj();
        // Taken before the conversion, which replaces the dictionary; from then on the font is
        // looked up by this number and the old pointer is left alone.
        const uint32_t num = dict->GetObjNum();
        CFFWriter writer;
        ConvertCFFToCIDFont(doc.Doc(), dict, c.codes, "0", writer);

        // The font keeps its number; the old dictionary's number is free.
        SDF::Obj* type0 = doc.Obj(num);
        EXPECT_EQ("Type0", NameOf(type0, SDF::e_Subtype));
        Font converted(type0);
        EXPECT_TRUE(converted.IsEmbedded());
        Program program(type0);
        ASSERT_TRUE(program.Ok());
        // An empty glyph 0, then one drawn glyph per code: "!", "H" and "i".
        EXPECT_EQ(0x6A, program.GlyphCount());
        EXPECT_EQ(0, program.Contours(0));
        size_t i = 0;
        for (const auto& [key, length] : c.codes) {
            // Undoes the alignment made by Code: 0x48000000 >> 24 and 0x00480000 >> 16 both give
            // 0x48.
            const uint32_t code = key >> (32 - 8 * length);
            EXPECT_EQ(std::u16string(1, c.text[i++]), Unicode(converted, code)) << code;
            // The code goes through the converted font's own encoding to a CID, and that CID must
            // select a drawn glyph in the embedded program, so the two have to agree.
            EXPECT_GT(program.Contours(converted.MapToCID(code)), 0) << code;
        }
    }
}

// The width of a glyph is stored twice, in the /W array and in the program's advance, and both
// must match: 278 for the space and 667 for "A".
TEST_F(CIDFontConversionTest, AStandardFontGetsItsWidthsAndTheIdentityEncoding) {
    MemoryDoc doc = CatalogDoc();
    SDF::Obj* dict = Font::Create(doc.Doc(), Font::e_helvetica).GetImpl()->GetSDFObj();
    const uint32_t num = dict->GetObjNum();
    CFFWriter writer;
    ConvertCFFToCIDFont(doc.Doc(), dict, {Code(0x20, 1), Code(0x41, 1)}, "3", writer);
    SDF::Obj* type0 = doc.Obj(num);
    EXPECT_EQ("Helvetica", NameOf(type0, SDF::e_BaseFont));
    SDF::Obj* encoding = type0->FindObj(SDF::Name(SDF::e_Encoding));
    // The encoding is an object with its own dictionary, not a predefined name. Identity-H reads
    // two bytes per code and could not serve these one-byte codes.
    EXPECT_EQ("CMap", NameOf(encoding, SDF::e_Type));
    SDF::Obj* cid_font = type0->FindObj(SDF::Name(SDF::e_DescendantFonts))->GetAt(0);
    const SDF::Obj* w = cid_font->FindObj(SDF::Name(SDF::e_W));
    // CIDs 32 and 65 are not neighbours, so each starts its own group: [32 [278] 65 [667]] has
    // four entries at the top level.
    ASSERT_EQ(4u, w->Size());
    EXPECT_EQ(32, w->GetAt(0)->GetNumber());
    EXPECT_EQ(278, w->GetAt(1)->GetAt(0)->GetNumber());
    EXPECT_EQ(65, w->GetAt(2)->GetNumber());
    EXPECT_EQ(667, w->GetAt(3)->GetAt(0)->GetNumber());
    SDF::Obj* descriptor = cid_font->FindObj(SDF::Name(SDF::e_FontDescriptor));
    EXPECT_EQ("Helvetica", NameOf(descriptor, SDF::e_FontName));
    EXPECT_EQ(950, descriptor->FindObj(SDF::Name(SDF::e_Ascent))->GetNumber());

    Font converted(type0);
    EXPECT_EQ(667, converted.GetWidth(0x41));
    Program program(type0);
    ASSERT_TRUE(program.Ok());
    // CID 65 is the largest, so FreeType counts 66 although far fewer glyphs are in the program.
    EXPECT_EQ(66, program.GlyphCount());
    // The space has a glyph with an advance but no contours; -1 here would mean that it was left
    // out.
    EXPECT_EQ(0, program.Contours(32));
    EXPECT_NEAR(278, program.Advance(32), 1);
    EXPECT_GT(program.Contours(65), 0);
    EXPECT_NEAR(667, program.Advance(65), 1);
    const std::string cmap = Decoded(type0->FindObj(SDF::Name(SDF::e_ToUnicode)));
    // The source code is written with as many bytes as the code has, here one, while the Unicode
    // value is a full UTF-16 unit.
    EXPECT_NE(std::string::npos, cmap.find("<41> <0041>\n"));
}

TEST_F(CIDFontConversionTest, TheConvertedProgramKeepsGlyphZeroAndTheDrawnGlyphs) {
    MemoryDoc doc = CatalogDoc();
    SDF::Obj* dict = Font::Create(doc.Doc(), Font::e_helvetica).GetImpl()->GetSDFObj();
    const uint32_t num = dict->GetObjNum();
    CFFWriter writer;
    // FreeType gives the program's glyphs by CID: glyph 32 is the blank space, whose index
    // maps to U+0020 as a code, glyph 65 the drawn "A"; the CIDs between load blank.
    ConvertCFFToCIDFont(doc.Doc(), dict, {Code(0x20, 1), Code(0x41, 1)}, "0", writer);
    Font type0(doc.Obj(num));
    // The cast gives null if the descendant was not loaded as a CID font, which the next line
    // turns into a failure.
    auto* cid_font = dynamic_cast<CIDFont*>(type0.GetDescendant().GetImpl());
    ASSERT_NE(nullptr, cid_font);
    std::set<uint32_t> gids;
    // With the flag false the set names every glyph present; with true, below, glyph 0 and the
    // blank space drop out and {0, 32, 65} becomes {65}.
    cid_font->BuildGIDSet(gids, type0, false);
    EXPECT_EQ((std::set<uint32_t>{0, 32, 65}), gids);
    // Emptied so that entries from the first call can't pass for results of the second.
    gids.clear();
    cid_font->BuildGIDSet(gids, type0, true);
    EXPECT_EQ((std::set<uint32_t>{65}), gids);
}

// An empty set of codes must still give a program that FreeType opens, so glyph 0 remains, and the
// ToUnicode CMap gets one filler entry instead of a block with a count of 0.
TEST_F(CIDFontConversionTest, NoUsedCodesGiveOneEmptyGlyphAndAOneEntryCMap) {
    MemoryDoc doc = CatalogDoc();
    SDF::Obj* dict = Font::Create(doc.Doc(), Font::e_courier).GetImpl()->GetSDFObj();
    const uint32_t num = dict->GetObjNum();
    CFFWriter writer;
    ConvertCFFToCIDFont(doc.Doc(), dict, {}, "0", writer);
    Program program(doc.Obj(num));
    ASSERT_TRUE(program.Ok());
    EXPECT_EQ(1, program.GlyphCount());
    EXPECT_NEAR(800, program.Advance(0), 1);
    const std::string cmap = Decoded(doc.Obj(num)->FindObj(SDF::Name(SDF::e_ToUnicode)));
    EXPECT_NE(std::string::npos, cmap.find("1 beginbfchar\n<00> <0000>\nendbfchar"));
}

// A Type 0 font (object 2) over a non-embedded CID font (3) with a shared descriptor (4),
// its encoding CMap stream (5), its ToUnicode CMap stream (6) and another font (7) that
// shares the encoding and the descriptor.
MemoryDoc CompositeDoc(const std::string& codespace, const std::string& cids,
                       const std::string& unicode) {
    // /Length counts the data alone; the line end before "endstream" is not part of it.
    auto stream = [](const std::string& data) {
        return "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    // Wraps the ranges and mappings in the PostScript frame of a CMap, so that the tests only
    // spell out the lines that matter to them.
    auto cmap = [](const std::string& body) {
        return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n/CMapName /T def\n" +
               body + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
    };
    // Objects are numbered in the order they are added, starting at 1. The references below are
    // written by hand, so a body inserted in the middle would make them point to the wrong
    // objects.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Test /Encoding 5 0 R /ToUnicode 6 0 R "
          "/DescendantFonts [3 0 R] >>");
    // The /W array gives CIDs 0, 2 and 5 the widths 100, 200 and 500, and other CIDs fall back to
    // 600. Distinct widths let a test tell which glyph a CID really selects.
    b.Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo << /Registry "
          "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 4 0 R /DW 600 "
          "/W [0 [100] 2 [200] 5 [500]] >>");
    b.Add("<< /Type /FontDescriptor /FontName /Test /Flags 32 /FontBBox [0 -200 1000 800] "
          "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>");
    b.Add(stream(cmap(codespace + "\n" + cids)));
    b.Add(stream(cmap(codespace + "\n" + unicode)));
    // This font's CID font is written directly inside it, so the shared descriptor is reached
    // through font 7 just as the shared encoding is.
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Other /Encoding 5 0 R /DescendantFonts "
          "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Other /CIDSystemInfo << /Registry "
          "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 4 0 R >>] >>");
    // The trailer's /Extra names this object, which makes font 7 reachable from the trailer.
    b.Add("<< /Type /Pages /Kids [] /Count 0 /Fonts [7 0 R] >>");
    return MemoryDoc(b.Build("/Root 1 0 R /Extra 8 0 R"));
}

TEST_F(CIDFontConversionTest, TheCharsetFollowsTheCIDsOfTheCodes) {
    // Code 1 shows CID 0, codes 2 and 3 share CID 5, code 4 shows CID 2: the glyphs are
    // CID 0, 2 and 5, in that order, each once.
    MemoryDoc doc = CompositeDoc("1 begincodespacerange <00> <FF> endcodespacerange",
                                 "4 begincidchar <01> 0 <02> 5 <03> 5 <04> 2 endcidchar",
                                 "2 beginbfchar <02> <0042> <04> <0044> endbfchar");
    CFFWriter writer;
    ConvertCFFToCIDFont(doc.Doc(), doc.Obj(2),
                        {Code(1, 1), Code(2, 1), Code(3, 1), Code(4, 1)}, "0", writer);
    SDF::Obj* type0 = doc.Obj(2);
    // The source font was called ABCDEF+Test; the new name carries no subset tag.
    EXPECT_EQ("Test", NameOf(type0, SDF::e_BaseFont));
    Program program(type0);
    ASSERT_TRUE(program.Ok());
    // Each CID finds its own glyph, told apart by its width (glyph 0 is code 1's); CID 3
    // has none.
    EXPECT_EQ(6, program.GlyphCount());
    EXPECT_NEAR(100, program.Advance(0), 1);
    EXPECT_NEAR(200, program.Advance(2), 1);
    EXPECT_NEAR(500, program.Advance(5), 1);
    EXPECT_EQ(-1, program.Advance(3));

    // Only the codes with Unicode get a line, and the count says so.
    const std::string cmap = Decoded(type0->FindObj(SDF::Name(SDF::e_ToUnicode)));
    // Four codes went in, but the old ToUnicode CMap knows only 2 and 4, so two lines are left.
    EXPECT_EQ(std::make_pair(2, 2), BfcharCounts(cmap));
    Font converted(type0);
    EXPECT_EQ(u"B", Unicode(converted, 2));
    EXPECT_EQ(u"D", Unicode(converted, 4));
    // The argument is a code, not a CID: code 4 shows CID 2, whose width is 200.
    EXPECT_EQ(200, converted.GetWidth(4));
}

TEST_F(CIDFontConversionTest, ObjectsOtherFontsShareStayAndTheRestIsFreed) {
    MemoryDoc doc = CompositeDoc("1 begincodespacerange <00> <FF> endcodespacerange",
                                 "1 begincidrange <00> <FF> 0 endcidrange",
                                 "1 beginbfrange <00> <FF> <0000> endbfrange");
    CFFWriter writer;
    // The ranges map each code to the CID of the same value, so the one used code shows CID 0x41.
    ConvertCFFToCIDFont(doc.Doc(), doc.Obj(2), {Code(0x41, 1)}, "0", writer);
    // The old CID font and ToUnicode stream belonged to the converted font alone.
    EXPECT_TRUE(doc.Obj(3)->IsFree());
    EXPECT_TRUE(doc.Obj(6)->IsFree());
    // The encoding and the descriptor are the other font's too.
    EXPECT_FALSE(doc.Obj(4)->IsFree());
    EXPECT_FALSE(doc.Obj(5)->IsFree());
    // Read after the conversion, so it shows that the shared objects not only exist but still work
    // for the font that was not converted.
    Font other(doc.Obj(7));
    EXPECT_EQ(0x41u, other.MapToCID(0x41));
    EXPECT_EQ("Test", NameOf(other.GetDescriptor(), SDF::e_FontName));
    // The converted font's encoding is the shared stream.
    EXPECT_EQ(5u, doc.Obj(2)->FindObj(SDF::Name(SDF::e_Encoding))->GetObjNum());
}

// Both codes end in 0x0041. If the leading byte were lost on the way they would collide, and one
// CID and one character would be missing.
TEST_F(CIDFontConversionTest, CodesOfThreeBytesKeepTheirOwnCIDs) {
    MemoryDoc doc = CompositeDoc(
        "1 begincodespacerange <000000> <FFFFFF> endcodespacerange",
        "2 begincidchar <010041> 10 <020041> 20 endcidchar",
        "2 beginbfchar <010041> <0041> <020041> <0042> endbfchar");
    CFFWriter writer;
    ConvertCFFToCIDFont(doc.Doc(), doc.Obj(2), {Code(0x010041, 3), Code(0x020041, 3)}, "0",
                        writer);
    Program program(doc.Obj(2));
    ASSERT_TRUE(program.Ok());
    // The largest CID is 20, so the count is 21; CID 15, tested below, lies inside that range but
    // has no glyph.
    EXPECT_EQ(21, program.GlyphCount());
    EXPECT_GT(program.Contours(10), 0);
    EXPECT_GT(program.Contours(20), 0);
    EXPECT_EQ(-1, program.Contours(15));
    const std::string cmap = Decoded(doc.Obj(2)->FindObj(SDF::Name(SDF::e_ToUnicode)));
    // This line pairs the lowest used code with the highest, each at its full three bytes, as a
    // codespace range does.
    EXPECT_NE(std::string::npos, cmap.find("<010041> <020041>\n"));
    Font converted(doc.Obj(2));
    EXPECT_EQ(u"A", Unicode(converted, 0x010041));
    EXPECT_EQ(u"B", Unicode(converted, 0x020041));
}

// Two inputs that must come through unchanged: a font with no object number of its own to keep,
// and a Type 0 font that has no /Encoding to turn codes into CIDs.
TEST_F(CIDFontConversionTest, DirectDictionariesAndCompositeFontsWithoutEncodingAreLeftAlone) {
    MemoryDoc doc = CatalogDoc({"<< /Fonts [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                ">>] >>",
                                "<< /Type /Font /Subtype /Type0 /BaseFont /X /DescendantFonts [] "
                                ">>"});
    CFFWriter writer;
    SDF::Obj* direct = doc.Obj(2)->FindObj(SDF::Name("Fonts"))->GetAt(0);
    ConvertCFFToCIDFont(doc.Doc(), direct, {Code(0x41, 1)}, "0", writer);
    ConvertCFFToCIDFont(doc.Doc(), doc.Obj(3), {Code(0x41, 1)}, "0", writer);
    EXPECT_EQ("Type1", NameOf(direct, SDF::e_Subtype));
    EXPECT_EQ("X", NameOf(doc.Obj(3), SDF::e_BaseFont));
    // The document had objects 1 to 3, so 4 is the first number a new object would take.
    EXPECT_EQ(nullptr, doc.Obj(4)); // nothing was made
}

TEST_F(CIDFontConversionTest, TheRegisteredFontsWithUsedCodesAreConverted) {
    MemoryDoc doc = CatalogDoc();
    Font used = Font::CreateByName(doc.Doc(), "Arial");
    Font unused = Font::CreateByName(doc.Doc(), "Arial,Italic");
    SDF::Obj* used_dict = used.GetImpl()->GetSDFObj();
    const uint32_t used_num = used_dict->GetObjNum();
    const uint32_t unused_num = unused.GetImpl()->GetSDFObj()->GetObjNum();
    // Records the two-byte code 0x0041 as used: the length 2 sits above the 32-bit key 0x00410000.
    // Such a number stays far below 2^53, so a double holds it exactly.
    used_dict->FindObj(SDF::Name(SDF::e__Subst))
        ->PushBackNumber(double((uint64_t(2) << 32) | 0x00410000u));
    // Both handles are dropped before the conversion replaces the dictionary behind them.
    used = Font();
    unused = Font();
    // Fonts that were created are listed in this table under the catalog, and it is what
    // ConvertCreatedFonts is given to work on.
    SDF::Obj* table = doc.Doc().GetImpl()->GetRoot()->FindObj(SDF::Name("__quillo_private"))
                          ->FindObj(SDF::Name("Font"));
    ConvertCreatedFonts(*doc.Doc().GetImpl(), *table);
    Program program(doc.Obj(used_num));
    ASSERT_TRUE(program.Ok());
    EXPECT_EQ(0x42, program.GlyphCount());
    EXPECT_GT(program.Contours(0x41), 0);
    // No code was recorded for this font, so it keeps the encoding name it was created with.
    EXPECT_EQ("Identity-H", NameOf(doc.Obj(unused_num), SDF::e_Encoding));
}

TEST(UsedCodesTest, SubstNumbersHoldTheLengthAboveTheKey) {
    // The array belongs to no document, so the test deletes it itself. The codes are compared
    // after that, which requires them to be values of their own.
    SDF::Obj* subst = new SDF::Array();
    subst->PushBackNumber(double((uint64_t(2) << 32) | 0x00410000u));
    subst->PushBackNumber(double((uint64_t(1) << 32) | 0x20000000u));
    // An entry that is not a number is skipped: three entries give two codes.
    subst->PushBackName("x");
    const UsedCodes codes = ReadUsedCodes(*subst);
    delete subst;
    EXPECT_EQ((UsedCodes{{0x00410000u, 2}, {0x20000000u, 1}}), codes);
    std::string hex;
    // Takes the plain code, not the left-aligned key, and appends to the string. Each byte gives
    // two digits, so 0x41 with length 2 is padded to <0041>.
    WriteHexCode(hex, 0x0041, 2);
    WriteHexCode(hex, 0xAB, 1);
    EXPECT_EQ("<0041><AB>", hex);
}

} // namespace
} // namespace plx::PDF::Fnt
