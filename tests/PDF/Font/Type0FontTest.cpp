/*
 * Builds small PDFs in memory and checks what a composite font makes of them: how codes become
 * CIDs, Unicode text, widths, vertical metrics and glyph indices. FontDoc fixes the object
 * numbers, so tests of the composite side open object 2 and tests of the descendant alone open
 * object 3. Text lookup goes through /ToUnicode or the collection's CMap and ends in a private-use
 * substitute when these give nothing. The tests with damaged or incomplete dictionaries pin down
 * which error the constructor raises.
 */
#include "PDF/Font/Type0Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PDF/Font.h"
#include "PDF/Font/CIDFont.h"
#include "PDF/Resource.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/Objects/Name.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::MemoryDoc;

// A document whose object 2 is a Type 0 font with `type0` entries over the CID font of
// object 3 (`cid` entries, collection Adobe-`ordering`) with the descriptor of object 4
// (`descriptor` entries); `more` objects follow from number 5.
MemoryDoc FontDoc(const std::string& type0, const std::string& ordering, const std::string& cid,
                  const std::string& descriptor = "", const std::vector<std::string>& more = {}) {
    test::PdfBuilder b;
    // Objects are numbered in the order of the Add calls, so the catalog has to come first to be
    // the 1 0 R named as root below. A body inserted before the others would shift the fixed
    // references 3 0 R and 4 0 R.
    b.Add("<< /Type /Catalog >>");
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /TestCID " + type0 +
          " /DescendantFonts [3 0 R] >>");
    b.Add("<< /Type /Font /BaseFont /TestCID /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
          ordering + ") /Supplement 0 >> /FontDescriptor 4 0 R " + cid + " >>");
    // The caller's entries go in before the closing brackets, which is how a test hangs a
    // /FontFile2 or /FontFile3 on this descriptor. The /Ascent of 800 is the value the first test
    // expects back through the Type 0 font.
    b.Add("<< /Type /FontDescriptor /FontName /TestCID /Flags 4 /FontBBox [0 -200 1000 800] "
          "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 " +
          descriptor + " >>");
    for (const std::string& body : more) b.Add(body);
    return MemoryDoc(b.Build("/Root 1 0 R"));
}

// /Length is counted from the data itself, and the newline before endstream is not part of it.
// Binary data has to arrive as a std::string built with an explicit length, because a plain
// literal would end at its first zero byte.
std::string Stream(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Cuts the buffer to the count the font reports. The hit flag is handed back apart from the text
// because a miss can still fill in a substitute character, so the text alone does not tell the two
// cases apart.
std::u16string Type0Unicode(const Font& font, uint32_t code, bool* found = nullptr) {
    char16_t units[8] = {};
    uint32_t count = 0;
    const bool hit = font.MapToUnicode(code, units, 8, count);
    if (found) *found = hit;
    return std::u16string(units, units + count);
}

using Type0FontTest = test::LibraryTest;

TEST_F(Type0FontTest, IdentityHOverAJapan1FontMapsThroughTheCollectionsUCS2) {
    MemoryDoc doc =
        FontDoc("/Encoding /Identity-H", "Japan1", "/Subtype /CIDFontType0 /W [34 [600]]");
    Font font(doc.Obj(2));
    EXPECT_EQ(Font::e_Type0, font.GetType());
    EXPECT_FALSE(font.IsSimple());
    bool found = false;
    EXPECT_EQ(u"A", Type0Unicode(font, 0x0022, &found));
    EXPECT_TRUE(found);
    // /W [34 [600]] starts at CID 34, which is 0x22, and lists a single width. So 0x22 gets 600,
    // while its neighbour 0x23 falls back to the default of 1000.
    EXPECT_EQ(600, font.GetWidth(0x0022));
    EXPECT_EQ(1000, font.GetWidth(0x0023));
    EXPECT_EQ(font.GetDescendant().GetWidth(0x1234), font.GetWidth(0x1234));
    // Only widths listed in /W count towards the maximum, so it is 600 although unlisted CIDs are
    // 1000 wide.
    EXPECT_EQ(600, font.GetMaxWidth());
    EXPECT_EQ(Font::e_CIDType0, font.GetDescendant().GetType());
    EXPECT_EQ(font.GetDescendant().GetDescriptor(), font.GetDescriptor());
    EXPECT_EQ(800, font.GetAscent());
    // Three bytes are offered, but a code of Identity-H takes two. The call returns 2 as the
    // number consumed, joins 00 22 high byte first, and leaves the 0x01 for a later call.
    const uint8_t bytes[] = {0x00, 0x22, 0x01};
    uint32_t code = 0;
    uint32_t cid = 0;
    EXPECT_EQ(2, font.GetImpl()->MapToCID(bytes, 3, code, cid));
    EXPECT_EQ(0x22u, code);
    EXPECT_EQ(0x22u, cid);
    EXPECT_EQ("Adobe-Japan1", static_cast<Type0Font*>(font.GetImpl())->GetCollection());
    EXPECT_RAISES(font.GetImpl()->GetEncoding(), "false",
                  "GetEncoding() can't be applied to Type0 font.");
}

TEST_F(Type0FontTest, AdobeIdentityFallsBackToPrivateUse) {
    MemoryDoc doc = FontDoc("/Encoding /Identity-H", "Identity", "/Subtype /CIDFontType0");
    Font font(doc.Obj(2));
    bool found = true;
    // The Identity collection yields no Unicode for the code, so the code is added to the start of
    // the private use area: 0xE000 + 0x41 = 0xE041. The unit is filled in although the call
    // reports a miss.
    EXPECT_EQ(u"\xE041", Type0Unicode(font, 0x41, &found));
    EXPECT_FALSE(found);
    // 6398 is 0x18FE, and 0xE000 + 0x18FE = 0xF8FE is still inside the private use area. 0x2000
    // would land on 0x10000, which no longer fits one UTF-16 unit, so it becomes the replacement
    // character U+FFFD.
    EXPECT_EQ(u"\xF8FE", Type0Unicode(font, 6398));
    EXPECT_EQ(u"\xFFFD", Type0Unicode(font, 0x2000));
    char16_t unit = 0;
    // The count starts at 9 so that the 0 checked below must have been written by the refused
    // call.
    uint32_t count = 9;
    EXPECT_FALSE(font.MapToUnicode(0x41, &unit, 0, count)) << "no room: nothing written";
    EXPECT_EQ(0u, count);
}

TEST_F(Type0FontTest, ToUnicodeComesFirstAndPrivateUseIsReplaced) {
    // Code 1 maps to two units, F6E2 and 0041, yet a single comma is expected: once the first unit
    // is a replaced private-use character, the A after it is not kept. Code 2 is the ordinary
    // case, whose two units 0066 0069 both come through.
    const std::string cmap = "2 beginbfchar <0001> <F6E20041> <0002> <00660069> endbfchar";
    MemoryDoc doc = FontDoc("/Encoding /Identity-H /ToUnicode 5 0 R", "Japan1",
                            "/Subtype /CIDFontType0", "", {Stream("", cmap)});
    Font font(doc.Obj(2));
    EXPECT_EQ(u",", Type0Unicode(font, 1)) << "U+F6E2, a superior comma, stands for the comma";
    EXPECT_EQ(u"fi", Type0Unicode(font, 2));
    EXPECT_EQ(u"\xE003", Type0Unicode(font, 3)) << "with a ToUnicode CMap the UCS2 one is not used";

    // Here /ToUnicode is a name and not a stream. Identity-H then makes the code itself the
    // Unicode value, so 0x4E00 comes back as U+4E00 without passing through the Japan1 collection.
    MemoryDoc identity =
        FontDoc("/Encoding /Identity-H /ToUnicode /Identity-H", "Japan1", "/Subtype /CIDFontType0");
    EXPECT_EQ(u"\x4E00", Type0Unicode(Font(identity.Obj(2)), 0x4E00));
}

TEST_F(Type0FontTest, AnEncodingTheResourcesLackReadsEveryByteAsCode0) {
    MemoryDoc doc =
        FontDoc("/Encoding /NoSuchCMap", "Japan1", "/Subtype /CIDFontType0 /W [0 [555] 1 [777]]");
    // An unknown CMap name does not stop the font from being built. The widths are chosen to show
    // what happens next: 555 belongs to CID 0 and 777 to CID 1.
    Font font(doc.Obj(2));
    const uint8_t bytes[] = {0x01, 0x02};
    // Both outputs start at 9, so the zeros below must come from the call. It consumes one byte
    // here, not the two of an Identity encoding.
    uint32_t code = 9;
    uint32_t cid = 9;
    EXPECT_EQ(1, font.GetImpl()->MapToCID(bytes, 2, code, cid));
    EXPECT_EQ(0u, code);
    EXPECT_EQ(0u, cid);
    // The width lookup goes through the same encoding: 0x0102 also ends at CID 0 and gets its 555.
    EXPECT_EQ(555, font.GetWidth(0x0102));
    EXPECT_TRUE(font.IsHorizontalMode());
}

TEST_F(Type0FontTest, VerticalEncodingMakesTheDescendantVertical) {
    MemoryDoc doc = FontDoc("/Encoding /Identity-V", "Japan1",
                            "/Subtype /CIDFontType0 /W [5 [400]] /W2 [6 [-900 300 700]]");
    Font font(doc.Obj(2));
    EXPECT_FALSE(font.IsHorizontalMode());
    // Only the Type 0 dictionary names Identity-V, so the vertical mode seen on the descendant
    // must have been passed down by the composite font.
    EXPECT_FALSE(font.GetDescendant().IsHorizontalMode());
    double vx = 0;
    double vy = 0;
    // CID 5 has no /W2 entry, so the defaults apply: an advance of -1000 and a vy of 880. The vx
    // is half the horizontal width from /W, 400 / 2 = 200.
    EXPECT_EQ(-1000, font.GetVerticalAdvance(5, vx, vy));
    EXPECT_EQ(200, vx);
    EXPECT_EQ(880, vy);
    // CID 6 is listed in /W2, whose three numbers are read as advance, vx and vy.
    EXPECT_EQ(-900, font.GetVerticalAdvance(6, vx, vy));
    EXPECT_EQ(300, vx);
    EXPECT_EQ(700, vy);
}

TEST_F(Type0FontTest, AUCS2CMapThatFailedIsNotAskedForAgain) {
    MemoryDoc doc = FontDoc("/Encoding /Identity-H", "Japan1", "/Subtype /CIDFontType0");
    Font font(doc.Obj(2));
    // This shuts down state shared beyond this font, so Init has to follow before the test ends.
    // The font must be asked once in between, because that failed lookup is what it is meant to
    // remember.
    Resource::Terminate(); // the collection's CMap cannot be had now
    EXPECT_EQ(u"\xE022", Type0Unicode(font, 0x22));
    Resource::Init();
    // A fresh font gives "A" for this code, as the first test shows. Getting 0xE000 + 0x22 again,
    // with the resources back, proves that the failure is kept with the font.
    EXPECT_EQ(u"\xE022", Type0Unicode(font, 0x22));
}

TEST_F(Type0FontTest, MalformedFontsRaise) {
    MemoryDoc no_encoding = FontDoc("", "Japan1", "/Subtype /CIDFontType0");
    EXPECT_RAISES_MSG(Font(no_encoding.Obj(2)),
                      "The dictionary does not contain required key: Encoding");
    MemoryDoc no_ordering = FontDoc("/Encoding /Identity-H", "Japan1", "/Subtype /CIDFontType0");
    // FontDoc writes /Ordering in each case, so the key is taken out of the parsed object. This
    // has to happen before the Font is constructed, which is when the key is looked up.
    no_ordering.Obj(3)
        ->Get(SDF::Name(SDF::e_CIDSystemInfo))
        .Value()
        ->Erase(SDF::Name(SDF::e_Ordering));
    EXPECT_RAISES_MSG(Font(no_ordering.Obj(2)),
                      "The dictionary does not contain required key: Ordering");

    // Built by hand because FontDoc gives each font a proper descendant. Object 2 names itself as
    // its descendant, object 3 has an empty array, and object 4 is a CID font without a
    // descriptor.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [2 0 R] >>");
    b.Add("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [] >>");
    b.Add("<< /Type /Font /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) "
          "/Ordering (Japan1) >> >>");
    MemoryDoc doc(b.Build("/Root 1 0 R"));
    EXPECT_RAISES_MSG(Font(doc.Obj(2)), "The descendant of a Type0 font must be a CIDFont");
    EXPECT_RAISES_MSG(Font(doc.Obj(3)), "Array::GetAt - Index is out of range");
    EXPECT_RAISES(Font(doc.Obj(4)), "mp_font_descriptor", "The font is missing a FontDescriptor");
}

TEST_F(Type0FontTest, CIDFontsMapNothingThemselves) {
    MemoryDoc doc = FontDoc("/Encoding /Identity-H", "Japan1", "/Subtype /CIDFontType0 /DW 700",
                            "/FontFile3 5 0 R", {Stream("/Subtype /OpenType", "x")});
    // Opens the CID font directly, without the Type 0 font above it. The encoding belongs to that
    // parent, so the two calls that depend on it raise.
    Font cid(doc.Obj(3));
    char16_t unit = 0;
    uint32_t count = 0;
    EXPECT_RAISES(cid.MapToUnicode(1, &unit, 1, count), "false",
                  "MapToUnicode() can't be applied to CIDFont font.");
    EXPECT_RAISES(cid.GetImpl()->GetEncoding(), "false",
                  "GetEncoding() can't be applied to CIDFont font.");
    // /DW comes back as the missing width. The maximum stays 0 because there is no /W array to
    // take one from.
    EXPECT_EQ(700, cid.GetMissingWidth());
    EXPECT_EQ(0, cid.GetMaxWidth());
    EXPECT_FALSE(cid.IsCFF()) << "an OpenType program is no bare CFF";
    // The program is the single byte x in both documents, so the answer cannot come from parsing
    // it: the stream's /Subtype decides, CIDFontType0C for CFF and OpenType against it.
    MemoryDoc cff = FontDoc("/Encoding /Identity-H", "Japan1", "/Subtype /CIDFontType0",
                            "/FontFile3 5 0 R", {Stream("/Subtype /CIDFontType0C", "x")});
    EXPECT_TRUE(Font(cff.Obj(3)).IsCFF());
}

TEST_F(Type0FontTest, GlyphIndicesThroughTheCIDToGIDMap) {
    const std::string program = test::ReadFontFixture("TextUnicode.ttf");
    // Without the fixture the lookups below would fail for lack of a program and hide the real
    // cause, so the test stops here.
    ASSERT_FALSE(program.empty());
    // Five bytes: two glyph indices; the odd last byte is dropped.
    MemoryDoc mapped =
        FontDoc("/Encoding /Identity-H", "Identity", "/Subtype /CIDFontType2 /CIDToGIDMap 6 0 R",
                "/FontFile2 5 0 R",
                {Stream("", program), Stream("", std::string("\x00\x03\x00\x02\x07", 5))});
    Font font(mapped.Obj(3));
    uint32_t gid = 99;
    // The map is a row of big-endian pairs indexed by CID: 00 03 gives CID 0 glyph 3, and 00 02
    // gives CID 1 glyph 2. CID 2 would need bytes 4 and 5, so it misses, and gid is reset to 0.
    EXPECT_TRUE(font.GetGlyphIndex(0, gid));
    EXPECT_EQ(3u, gid);
    EXPECT_TRUE(font.GetGlyphIndex(1, gid));
    EXPECT_EQ(2u, gid);
    EXPECT_FALSE(font.GetGlyphIndex(2, gid));
    EXPECT_EQ(0u, gid);

    // A map of more than 65,536 entries ends with CID 65,535: the stream is read no further.
    std::string beyond(2 * 65536, '\0');
    // Puts glyph 5 at entry 65,536, just past the last CID, with filler behind it. If that entry
    // were read, the lookup of 65536 below would find 5 and not miss.
    beyond += std::string("\x00\x05", 2) + std::string(100000, '\0');
    // This is the low byte of entry 65,535, at offset 131,071, so the last usable CID reads as
    // glyph 4.
    beyond[2 * 65535 + 1] = 4;
    MemoryDoc longer =
        FontDoc("/Encoding /Identity-H", "Identity", "/Subtype /CIDFontType2 /CIDToGIDMap 6 0 R",
                "/FontFile2 5 0 R", {Stream("", program), Stream("", beyond)});
    Font long_map(longer.Obj(3));
    EXPECT_TRUE(long_map.GetGlyphIndex(65535, gid));
    EXPECT_EQ(4u, gid);
    EXPECT_FALSE(long_map.GetGlyphIndex(65536, gid));
    EXPECT_EQ(0u, gid);

    // Without a /CIDToGIDMap the CID itself is the glyph index, so 7 gives 7.
    MemoryDoc identity = FontDoc("/Encoding /Identity-H", "Identity", "/Subtype /CIDFontType2",
                                 "/FontFile2 5 0 R", {Stream("", program)});
    EXPECT_TRUE(Font(identity.Obj(3)).GetGlyphIndex(7, gid));
    EXPECT_EQ(7u, gid);

    MemoryDoc bare = FontDoc("/Encoding /Identity-H", "Identity",
                             "/Subtype /CIDFontType2 /CIDToGIDMap /Identity");
    // gid still holds 7 from the lookup before, so the 0 checked next shows that a failed lookup
    // clears it.
    EXPECT_FALSE(Font(bare.Obj(3)).GetGlyphIndex(7, gid)) << "no program to load";
    EXPECT_EQ(0u, gid);
}

} // namespace
} // namespace plx::PDF::Fnt
