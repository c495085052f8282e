/*
 * Checks the base behaviour of FontImpl against small PDF files built in memory: how it picks a
 * kind, reads the descriptor, and opens, measures and draws an embedded program. FontFile writes a
 * document with fixed object numbers, MemoryDoc opens it, and a BareFont on object 1 fills in the
 * virtual methods with trivial answers, so what a test sees comes from the base class. A program
 * is opened on first need, so several tests depend on which call comes first. Tests that look at
 * recorded issues set the document's issue level before they build the font.
 */
#include "PDF/Font/FontImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Filters/DecodeLimit.h"
#include "FontSupport/FreeTypeException.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/DocImpl.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF {
namespace {

using test::LibraryTest;
using test::MemoryDoc;
using test::PdfBuilder;
using test::ReadFontFixture;

// The base behaviour alone: a kind whose glyph index is the code itself.
class BareFont : public FontImpl {
public:
    // The kind is passed in and not read from the dictionary, so a test can pair a kind with a
    // program without writing a matching /Subtype.
    explicit BareFont(SDF::Obj* dict, Font::Type type = Font::e_TrueType)
        : FontImpl(dict), m_type(type) {}
    Font::Type GetType() const override { return m_type; }
    bool IsHorizontalMode() const override { return true; }
    double GetWidth(uint32_t) const override { return 0; }
    double GetMaxWidth() const override { return 0; }
    bool MapToUnicode(uint32_t, char16_t*, int32_t, uint32_t&, bool) override { return false; }
    const char* const* GetEncoding() override { return nullptr; }
    // Accepts every code, even one beyond the program's glyphs. A bad index therefore gets as far
    // as the base class, which has to refuse it itself.
    bool GetGlyphIndex(uint32_t code, uint32_t& gid) override {
        gid = code;
        return true;
    }

private:
    Font::Type m_type;
};

// Glyph indices of TextUnicode.ttf.
constexpr uint32_t kGlyphSpace = 1;
constexpr uint32_t kGlyphA = 2;
constexpr uint32_t kGlyphB = 3;

// A font dictionary (object 1) with `font_entries`, and, when `descriptor_entries` is not
// null, a descriptor (object 2) with them and `program` as object 3, referred to by
// `program_key` when that is not empty.
std::string FontFile(const std::string& font_entries, const char* descriptor_entries,
                     const std::string& program = "", const std::string& program_key = "",
                     const std::string& program_entries = "") {
    PdfBuilder b;
    std::string font = "<< /Type /Font " + font_entries;
    // Without this reference the font has no descriptor, although object 2 is still written below.
    if (descriptor_entries) font += " /FontDescriptor 2 0 R";
    b.Add(font + " >>");
    // Object 2 is written even when no descriptor is wanted, and object 3 even when the program is
    // empty. The catalog therefore stays object 4, as the /Root entry needs.
    std::string descriptor = "<< /Type /FontDescriptor ";
    if (descriptor_entries) descriptor += descriptor_entries;
    if (!program_key.empty()) descriptor += " /" + program_key + " 3 0 R";
    b.Add(descriptor + " >>");
    b.AddStream(program_entries, program);
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 4 0 R");
}

// Flag 32 marks the font as nonsymbolic. The name /Box differs from the family name inside the
// fixture, so a test can tell which of the two was used.
std::string TrueTypeFile(const std::string& program, const std::string& program_entries = "") {
    return FontFile("/Subtype /TrueType /BaseFont /Box", "/Flags 32", program, "FontFile2",
                    program_entries);
}

// A copy of an SFNT program whose head table says `units_per_em`.
std::string WithUnitsPerEm(std::string sfnt, uint16_t units_per_em) {
    // SFNT numbers are big-endian, and the table count sits at byte 4. The casts keep a byte of
    // 0x80 or more from being sign-extended where char is signed.
    const uint16_t tables = static_cast<uint8_t>(sfnt[4]) << 8 | static_cast<uint8_t>(sfnt[5]);
    for (uint16_t i = 0; i < tables; ++i) {
        // A 12-byte header is followed by 16-byte table records, so record 2 starts at byte 44.
        const size_t record = 12 + 16 * i;
        if (sfnt.compare(record, 4, "head") != 0) continue;
        // The table's offset from the start of the file is at byte 8 of its record, after the tag
        // and the checksum.
        const auto* p = reinterpret_cast<const uint8_t*>(sfnt.data() + record + 8);
        const uint32_t offset = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        // unitsPerEm is at byte 18 of the head table, high byte first: 1234 is stored as 0x04
        // 0xD2. The checksums are left as they were.
        sfnt[offset + 18] = static_cast<char>(units_per_em >> 8);
        sfnt[offset + 19] = static_cast<char>(units_per_em & 0xFF);
    }
    return sfnt;
}

void ExpectPoints(const std::vector<double>& expected, const std::vector<double>& actual) {
    // Stops this helper before the loop can index past the shorter list. It does not end the
    // calling test, which goes on after the call.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(expected[i], actual[i]) << i;
}

// The outline of a 2048-unit box from (100, 0) to (1200, 1400), y negated.
const std::vector<uint8_t> kBoxOps = {1, 2, 2, 2, 2, 6};
// Operators 1 and 2 take one point each and 6 takes none, so the six operators of the box use five
// points, which is ten numbers.
const std::vector<double> kBoxB = {100, 0, 100, -1400, 1200, -1400, 1200, 0, 100, 0};

// The subtype is compared whole and with its case: "truetype" and "TrueTypeX" are both unknown,
// and an unknown name counts as Type1. OpenType counts as TrueType.
TEST(FontImplTest, KindFollowsTheExactSubtype) {
    struct Case {
        const char* subtype;
        Font::Type expected;
    } cases[] = {
        {"Type1", Font::e_Type1},           {"TrueType", Font::e_TrueType},
        {"OpenType", Font::e_TrueType},     {"MMType1", Font::e_MMType1},
        {"Type3", Font::e_Type3},           {"Type0", Font::e_Type0},
        {"CIDFontType0", Font::e_CIDType0}, {"CIDFontType2", Font::e_CIDType2},
        {"truetype", Font::e_Type1},        {"Type1C", Font::e_Type1},
        {"TrueTypeX", Font::e_Type1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        MemoryDoc doc(FontFile(std::string("/Subtype /") + c.subtype, nullptr));
        EXPECT_EQ(c.expected, FontImpl::GetTypeFromObj(doc.Obj(1)));
    }
}

// An absent key and a key of the wrong type fail in different places. The first is reported by the
// dictionary lookup, the second by reading the number 1 as a name.
TEST(FontImplTest, KindWithoutASubtypeNameRaises) {
    MemoryDoc missing(FontFile("/BaseFont /Foo", nullptr));
    EXPECT_RAISES(FontImpl::GetTypeFromObj(missing.Obj(1)), "false",
                  "The dictionary does not contain required key: Subtype");
    MemoryDoc number(FontFile("/Subtype 1", nullptr));
    EXPECT_RAISES_MSG(FontImpl::GetTypeFromObj(number.Obj(1)),
                      "GetName() can't be invoked on Obj of this type.");
}

// Ascent and descent fall back to 950 and -350 when they are absent, zero or not numbers. A
// descent of 250 is turned into -250. Flags of 4.9 become 4, the symbolic bit, while 36 is 32 + 4
// and the nonsymbolic bit overrides the symbolic one.
TEST(FontImplTest, DescriptorValuesAndTheirDefaults) {
    struct Case {
        const char* name;
        const char* descriptor; // null: no descriptor
        double ascent, descent, missing_width;
        Rect bbox;
        bool symbolic;
    } cases[] = {
        {"no descriptor", nullptr, 950, -350, 0, {0, 0, 0, 0}, false},
        {"empty descriptor", "", 950, -350, 0, {0, 0, 0, 0}, false},
        {"positive descent is negated", "/Ascent 700 /Descent 250", 700, -250, 0, {}, false},
        {"zero ascent and descent keep the defaults",
         "/Ascent 0 /Descent 0",
         950,
         -350,
         0,
         {},
         false},
        {"box is normalised", "/FontBBox [100 200 0 0]", 950, -350, 0, {0, 0, 100, 200}, false},
        {"fractional flags are truncated",
         "/Flags 4.9 /MissingWidth 300",
         950,
         -350,
         300,
         {},
         true},
        {"nonsymbolic wins", "/Flags 36", 950, -350, 0, {}, false},
        {"huge flags are clamped", "/Flags 99999999999999999999", 950, -350, 0, {}, false},
        {"values of the wrong kind are ignored",
         "/Ascent /A /Flags (4) /MissingWidth []",
         950,
         -350,
         0,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null descriptor gives a font without the entry, while "" gives a descriptor with
        // nothing but its type. The two differ only in GetDescriptor, as the defaults are the
        // same.
        MemoryDoc doc(FontFile("/Subtype /TrueType", c.descriptor));
        BareFont font(doc.Obj(1));
        EXPECT_EQ(c.descriptor != nullptr, font.GetDescriptor() != nullptr);
        EXPECT_DOUBLE_EQ(c.ascent, font.GetAscent());
        EXPECT_DOUBLE_EQ(c.descent, font.GetDescent());
        EXPECT_DOUBLE_EQ(c.missing_width, font.GetMissingWidth());
        const Rect box = font.GetBBox();
        EXPECT_TRUE(box.Equals(c.bbox));
        EXPECT_EQ(c.symbolic, font.IsSymbolic());
        EXPECT_FALSE(font.IsEmbedded());
    }
}

TEST(FontImplTest, FlagsAnswerTheirBits) {
    MemoryDoc doc(FontFile("/Subtype /TrueType", "/Flags 327747")); // 1 2 64 65536 262144
    BareFont font(doc.Obj(1));
    EXPECT_TRUE(font.IsFixedWidth());
    EXPECT_TRUE(font.IsSerif());
    EXPECT_TRUE(font.IsItalic());
    EXPECT_TRUE(font.IsAllCap());
    EXPECT_TRUE(font.IsForceBold());
    EXPECT_FALSE(font.IsSymbolic());
    // The flags here are not zero but hold none of the five bits, so a method that only tested for
    // a nonzero value would fail.
    MemoryDoc none(FontFile("/Subtype /TrueType", "/Flags 4"));
    BareFont plain(none.Obj(1));
    EXPECT_FALSE(plain.IsFixedWidth() || plain.IsSerif() || plain.IsItalic() || plain.IsAllCap() ||
                 plain.IsForceBold());
}

// A subset tag is six letters, a plus and at least one character after it. Five letters, an empty
// rest, or a plus among the first six characters make it an ordinary name, and GetName keeps the
// tag either way. In the string, octal 351 is 0xE9, which comes out as the escaped text \U00E9. A
// number gives an empty name.
TEST(FontImplTest, NamesOfNamesAndStrings) {
    struct Case {
        const char* base_font;
        const char* name;
        bool subset;
    } cases[] = {
        {"/ABCDEF+Foo", "ABCDEF+Foo", true}, {"/ABCDE+Foo", "ABCDE+Foo", false},
        {"/ABCDEF+", "ABCDEF+", false},      {"/AB+DEF+Foo", "AB+DEF+Foo", false},
        {"(Caf\\351)", "Caf\\U00E9", false}, {"12", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base_font);
        MemoryDoc doc(
            FontFile(std::string("/Subtype /TrueType /BaseFont ") + c.base_font, nullptr));
        BareFont font(doc.Obj(1));
        EXPECT_EQ(c.name, font.GetName());
        EXPECT_EQ(c.subset, font.IsSubset());
    }
}

TEST(FontImplTest, FamilyAndDescriptorNamesWithoutAProgram) {
    MemoryDoc none(FontFile("/Subtype /TrueType", nullptr));
    BareFont bare(none.Obj(1));
    EXPECT_EQ("unknown", bare.GetFamilyName());
    EXPECT_EQ("", bare.GetDescriptorFontName());
    // /FontFamily is preferred for the family name, while /FontName is returned whole, with its
    // style suffix.
    MemoryDoc doc(FontFile("/Subtype /TrueType", "/FontName /Foo-Bold /FontFamily (Foo)"));
    BareFont font(doc.Obj(1));
    EXPECT_EQ("Foo", font.GetFamilyName());
    EXPECT_EQ("Foo-Bold", font.GetDescriptorFontName());
}

// Type0 operations raise on another kind, but the Type3 questions have neutral answers: an
// identity matrix and no glyph stream. Callers may ask those of any kind.
TEST(FontImplTest, KindsOtherThanType0RefuseType0Operations) {
    MemoryDoc doc(FontFile("/Subtype /TrueType", nullptr));
    BareFont font(doc.Obj(1));
    double x = 0, y = 0;
    uint32_t code = 0, cid = 0;
    const uint8_t bytes[] = {1};
    EXPECT_RAISES(font.GetVerticalAdvance(1, x, y), "false",
                  "This method can be used only on Type0 font");
    EXPECT_RAISES(font.GetDescendant(), "false", "This method can be used only on Type0 font");
    EXPECT_RAISES(font.MapToCID(1), "false", "This method can be used only on Type0 font");
    EXPECT_RAISES(font.MapToCID(bytes, 1, code, cid), "false",
                  "This method can be used only on Type0 font");
    EXPECT_TRUE(font.GetType3FontMatrix().IsIdentity());
    EXPECT_EQ(nullptr, font.GetType3GlyphStream(1));
}

// The cases above give their fonts no embedded program. From here on programs are embedded, and
// the tests run inside the set-up and tear-down of LibraryTest.
class FontProgramTest : public LibraryTest {};

TEST_F(FontProgramTest, EmbeddedOutlinesAreInDesignUnitsWithYNegated) {
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf")));
    BareFont font(doc.Obj(1));
    EXPECT_TRUE(font.IsEmbedded());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    // Starts at a value that is not the expected index, so the check below shows that the call
    // wrote it.
    uint32_t gid = 99;
    ASSERT_TRUE(font.GetGlyphPath(kGlyphB, ops, pts, false, nullptr, false, &gid));
    EXPECT_EQ(kGlyphB, gid);
    EXPECT_EQ(kBoxOps, ops);
    ExpectPoints(kBoxB, pts);
    EXPECT_EQ(2048, font.GetUnitsPerEm());

    // The quadratic arc of "A": kept, or as a cubic curve with its control points at two
    // thirds, and a transform after the design units.
    ASSERT_TRUE(font.GetGlyphPath(kGlyphA, ops, pts, false, nullptr, false, nullptr));
    // Operator 4 is a quadratic curve and takes two points, its control point and its end.
    // Operator 3 below is a cubic curve and takes three.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 4, 2, 2, 6}), ops);
    // Halves each coordinate, then moves it by (10, 20). The corner (100, -1400) becomes (60,
    // -680). Moving first and halving afterwards would give other numbers.
    const Common::Matrix2D half(0.5, 0, 0, 0.5, 10, 20);
    ASSERT_TRUE(font.GetGlyphPath(kGlyphA, ops, pts, true, &half, false, nullptr));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 2, 2, 6}), ops);
    // A cubic control point is a third of the curve's end plus two thirds of the quadratic control
    // point. Heights 1400 and 1600 give 1533.33, which is negated, halved and moved to -746.67.
    // The ends have equal heights, so both control points share this y.
    const double control_y = 20 - (1600.0 * 2 + 1400.0) / 3 * 0.5;
    ExpectPoints({60, 20, 60, -680, 260, control_y, 460, control_y, 660, -680, 660, 20, 60, 20},
                 pts);
}

TEST_F(FontProgramTest, GlyphOutsideTheProgramGivesFalseAndEmptyLists) {
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf")));
    BareFont font(doc.Obj(1));
    // The lists and the index start with leftovers from an imagined earlier call, to show that a
    // failed call clears them and does not leave an old outline behind.
    std::vector<uint8_t> ops = {1};
    std::vector<double> pts = {1, 2};
    uint32_t gid = 5;
    EXPECT_FALSE(font.GetGlyphPath(700, ops, pts, false, nullptr, false, &gid));
    EXPECT_TRUE(ops.empty());
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(0u, gid);
    // The space glyph exists in the program but has nothing to draw, which also counts as having
    // no outline.
    EXPECT_FALSE(font.HasGlyphOutline(kGlyphSpace));
    EXPECT_TRUE(font.HasGlyphOutline(kGlyphB));
}

TEST_F(FontProgramTest, OutlinesByGlyphName) {
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf")));
    BareFont font(doc.Obj(1));
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EXPECT_TRUE(font.GetGlyphPath("B", ops, pts, false, nullptr));
    EXPECT_EQ(kBoxOps, ops);
    ExpectPoints(kBoxB, pts);
    // An unknown name gives glyph 0's outline and false.
    EXPECT_FALSE(font.GetGlyphPath("nosuchglyph", ops, pts, false, nullptr));
    EXPECT_EQ(kBoxOps, ops);
    // A null name is refused before any glyph is chosen, so the lists come back empty, unlike
    // those of an unknown name.
    EXPECT_FALSE(font.GetGlyphPath(nullptr, ops, pts, false, nullptr));
    EXPECT_TRUE(ops.empty());
    // The width by name is in design units, 1300 of 2048, and not in thousandths of an em as the
    // advances by glyph index are.
    EXPECT_DOUBLE_EQ(1300, font.GetGlyphNameWidth("B"));
    EXPECT_DOUBLE_EQ(0, font.GetGlyphNameWidth(nullptr));
}

TEST_F(FontProgramTest, MetricsFromTheProgram) {
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf")));
    BareFont font(doc.Obj(1));
    // The built-in width does not open the program.
    EXPECT_DOUBLE_EQ(-1, font.GetBuiltInWidth(kGlyphB));
    // This call opens the program. It scales to thousandths of an em: 1300 / 2048 * 1000 is
    // 634.765625.
    EXPECT_DOUBLE_EQ(1300.0 / 2048 * 1000, font.GetGIDHorzAdvance(kGlyphB));
    // The same question that gave -1 above now has an answer, in design units, because the face is
    // open.
    EXPECT_DOUBLE_EQ(1300, font.GetBuiltInWidth(kGlyphB));
    // No vertical metrics: OS/2 typographic ascender minus descender.
    EXPECT_DOUBLE_EQ(2000.0 / 2048 * 1000, font.GetGIDVertAdvance(kGlyphB));
    EXPECT_DOUBLE_EQ(500.0 / 2048 * 1000, font.GetGIDDescender(kGlyphB));
    // An index outside the program raises here, whereas GetGlyphPath reports it by returning
    // false.
    EXPECT_RAISES(font.GetGIDHorzAdvance(500), "!error",
                  "Font does not contain the given glyph index.");
    // The descriptor states no ascent, so the opened program's value replaces the default of 950:
    // 1638 / 2048 * 1000 is about 799.8.
    EXPECT_DOUBLE_EQ(1638.0 / 2048 * 1000, font.GetAscent());
    EXPECT_DOUBLE_EQ(-410.0 / 2048 * 1000, font.GetDescent());
    EXPECT_EQ("TextUnicode", font.GetFamilyName());
}

TEST_F(FontProgramTest, CharCodesAndCharmapsOfTheProgram) {
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicodeMac.ttf")));
    BareFont font(doc.Obj(1));
    int32_t count = -1;
    uint32_t kinds = 99;
    // Asking about the character maps does not open the program, so this has to come before the
    // iteration that does.
    font.GetCharmapInfo(count, kinds);
    EXPECT_EQ(0, count) << "no face is open yet";
    std::vector<uint32_t> codes;
    // CharCodeBegin opens the face, which is why the count below is 2 without an explicit load.
    // The codes are expected in ascending order.
    for (CharCodeIterator it = font.CharCodeBegin(); it != font.CharCodeEnd(); ++it) {
        codes.push_back(*it);
    }
    EXPECT_EQ((std::vector<uint32_t>{0x20, 0x41, 0x42, 0xE9, 0x3A9, 0x2026}), codes);
    font.GetCharmapInfo(count, kinds);
    EXPECT_EQ(2, count);
    // The kinds are bits joined into one value, here 5. Comparing the whole value also shows that
    // no other kind is reported.
    EXPECT_EQ(1u | 4u, kinds);
}

TEST_F(FontProgramTest, UnreadableProgramCountsAsNotEmbeddedAndRecordsItsIssue) {
    struct Case {
        const char* name;
        std::string program;
    } cases[] = {
        {"not a font", std::string(3000, 'x')},
        {"empty", ""},
        {"no units per em", WithUnitsPerEm(ReadFontFixture("TextUnicode.ttf"), 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc doc(TrueTypeFile(c.program));
        // The level is set before the font exists, so that it holds for whatever is found while
        // the font is built or its program is loaded.
        doc.Doc().GetImpl()->SetIssueLevel(1);
        BareFont font(doc.Obj(1));
        // Until a load is tried, a program named by the descriptor is enough to count as embedded.
        // The failed load changes that answer, so the order of these checks matters.
        EXPECT_TRUE(font.IsEmbedded());
        EXPECT_FALSE(font.LoadFontProgram());
        EXPECT_FALSE(font.IsEmbedded());
        EXPECT_FALSE(font.LoadFontProgram());
        const auto& issues = doc.Doc().GetImpl()->GetIssueRecorder().GetIssues();
        // This must stop the test when the issue is absent, since at() on the next line would
        // throw.
        ASSERT_EQ(1u, issues.count(321));
        // The issue is recorded against the font dictionary, object 1, and not against the program
        // stream, object 3. The second load adds no other object.
        EXPECT_EQ(std::set<uint32_t>{1}, issues.at(321).objects);
        // Issue 341 is for a program of the wrong kind. /FontFile2 suits a TrueType font, so
        // unreadable bytes alone must not raise it.
        EXPECT_EQ(0u, issues.count(341));
        // Without a program the outline would come from a substitute.
        EXPECT_DOUBLE_EQ(950, font.GetAscent());
    }
}

// The key /FontFile is meant for Type 1 programs. The mismatch is recorded, but the TrueType bytes
// behind it still load.
TEST_F(FontProgramTest, ProgramOfAnotherKindIsRecordedAndStillUsed) {
    MemoryDoc doc(FontFile("/Subtype /TrueType", "/Flags 32", ReadFontFixture("TextUnicode.ttf"),
                           "FontFile"));
    doc.Doc().GetImpl()->SetIssueLevel(1);
    BareFont font(doc.Obj(1));
    // Both sides are resolved, so the check holds whether either one is the stream or a reference
    // to it.
    EXPECT_EQ(doc.Obj(3)->Resolve(), font.GetEmbeddedFont()->Resolve());
    EXPECT_EQ(1u, doc.Doc().GetImpl()->GetIssueRecorder().GetIssues().count(341));
    EXPECT_TRUE(font.LoadFontProgram());
}

// Whether a program fits depends on the font's kind, the descriptor key and, for /FontFile3, the
// stream's subtype. An OpenType program fits Type1 but not MMType1, and CIDFontType0C fits
// CIDType0 but not Type1.
TEST_F(FontProgramTest, ProgramKindsThatFit) {
    struct Case {
        Font::Type type;
        const char* key;
        const char* subtype; // of a /FontFile3
        bool fits;
    } cases[] = {
        {Font::e_Type1, "FontFile", nullptr, true},
        {Font::e_MMType1, "FontFile", nullptr, true},
        {Font::e_TrueType, "FontFile", nullptr, false},
        {Font::e_TrueType, "FontFile2", nullptr, true},
        {Font::e_CIDType2, "FontFile2", nullptr, true},
        {Font::e_Type1, "FontFile2", nullptr, false},
        {Font::e_Type1, "FontFile3", "Type1C", true},
        {Font::e_MMType1, "FontFile3", "Type1", true},
        {Font::e_TrueType, "FontFile3", "TrueType", true},
        {Font::e_Type1, "FontFile3", "OpenType", true},
        {Font::e_CIDType0, "FontFile3", "OpenType", true},
        {Font::e_MMType1, "FontFile3", "OpenType", false},
        {Font::e_CIDType0, "FontFile3", "CIDFontType0C", true},
        {Font::e_Type1, "FontFile3", "CIDFontType0C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.subtype ? c.subtype : "") + " for kind " +
                     std::to_string(c.type));
        const std::string entries = c.subtype ? std::string("/Subtype /") + c.subtype : "";
        // The program is only the word "data" because it is never opened here, and /Subtype /Foo
        // has no effect because the kind comes from c.type.
        MemoryDoc doc(FontFile("/Subtype /Foo", "", "data", c.key, entries));
        doc.Doc().GetImpl()->SetIssueLevel(1);
        BareFont font(doc.Obj(1), c.type);
        // The program is returned whether it fits or not; a poor fit shows only in the issue.
        EXPECT_NE(nullptr, font.GetEmbeddedFont());
        EXPECT_EQ(!c.fits, doc.Doc().GetImpl()->GetIssueRecorder().HasIssue(341));
    }
}

TEST_F(FontProgramTest, ProgramBufferSizes) {
    MemoryDoc tt(
        FontFile("/Subtype /TrueType", "", "data", "FontFile2", "/Length1 100 /Length2 20"));
    // For /FontFile2 only /Length1 counts, so the /Length2 of 20 is left out.
    EXPECT_EQ(100u, BareFont(tt.Obj(1)).GetEmbeddedFontBufSize());
    MemoryDoc t1(
        FontFile("/Subtype /Type1", "", "data", "FontFile", "/Length1 100 /Length2 20 /Length3 3"));
    // A /FontFile program has three parts, and their lengths are added: 100 + 20 + 3 = 123.
    EXPECT_EQ(123u, BareFont(t1.Obj(1), Font::e_Type1).GetEmbeddedFontBufSize());
    MemoryDoc none(FontFile("/Subtype /Type1", ""));
    EXPECT_EQ(0u, BareFont(none.Obj(1), Font::e_Type1).GetEmbeddedFontBufSize());
    MemoryDoc forged(FontFile("/Subtype /Type1", "", "data", "FontFile",
                              "/Length1 99999999999999999999 /Length2 -5"));
    // The sum is held at the largest 32-bit value instead of wrapping round, and the negative
    // length does not lower it.
    EXPECT_EQ(0xFFFFFFFFu, BareFont(forged.Obj(1), Font::e_Type1).GetEmbeddedFontBufSize());
    MemoryDoc untyped(FontFile("/Subtype /Type1", "", "data", "FontFile3"));
    // The size of a /FontFile3 program depends on its /Subtype, so without one the call raises and
    // does not guess.
    EXPECT_RAISES(BareFont(untyped.Obj(1), Font::e_Type1).GetEmbeddedFontBufSize(), "false",
                  "The dictionary does not contain required key: Subtype");
}

TEST_F(FontProgramTest, ForgedLengthsNeitherAllocateNorStopTheProgram) {
    // A stated length of 2 GB: the buffer grows with the bytes that arrive.
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf"), "/Length1 2147483648"));
    BareFont font(doc.Obj(1));
    // /Length1 is only a hint about the size. The program opens from the bytes that the stream
    // really holds.
    EXPECT_TRUE(font.LoadFontProgram());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EXPECT_TRUE(font.GetGlyphPath(kGlyphB, ops, pts, false, nullptr, false, nullptr));
}

TEST_F(FontProgramTest, ProgramBeyondTheReadLimitIsRefused) {
    const uint64_t saved = Filters::GetMaxDecodedSize();
    // The limit is shared by the whole process, so it is put back below. Until then only EXPECT
    // checks are used, as a failed ASSERT would leave the test with the limit still at 500.
    Filters::SetMaxDecodedSize(500);
    MemoryDoc doc(TrueTypeFile(ReadFontFixture("TextUnicode.ttf")));
    BareFont font(doc.Obj(1));
    EXPECT_FALSE(font.LoadFontProgram());
    Filters::SetMaxDecodedSize(saved);
    EXPECT_FALSE(font.IsEmbedded());
}

// FreeType counts 64 outline units to a pixel, so 16384 * 256 / 64 gives 65536, one more than its
// 16-bit pixels-per-em field can hold.
TEST_F(FontProgramTest, LargeUnitsPerEmStillGiveDesignUnitOutlines) {
    // 16384, the largest that FreeType accepts, would need 65536 pixels per em at 256
    // outline units per design unit.
    for (uint16_t units : {1000, 16384}) {
        SCOPED_TRACE(units);
        MemoryDoc doc(TrueTypeFile(WithUnitsPerEm(ReadFontFixture("TextUnicode.ttf"), units)));
        BareFont font(doc.Obj(1));
        ASSERT_TRUE(font.LoadFontProgram());
        EXPECT_EQ(units, font.GetUnitsPerEm());
        std::vector<uint8_t> ops;
        std::vector<double> pts;
        ASSERT_TRUE(font.GetGlyphPath(kGlyphB, ops, pts, false, nullptr, false, nullptr));
        EXPECT_EQ(kBoxOps, ops);
        // Only the head table was changed, so the glyph's own coordinates are the same for both
        // values: the right edge stays at 1200.
        ExpectPoints(kBoxB, pts);
    }
}

// The units per em are remembered once known: a descriptor read again, which now names a
// program, must not keep the substitute's answer.
class FontUnitsPerEmTest : public test::FixtureFontTest {};

// No program key is passed to FontFile, so the program is in the file as object 3 but the
// descriptor does not name it yet.
TEST_F(FontUnitsPerEmTest, FollowADescriptorReadAgain) {
    MemoryDoc doc(FontFile("/Subtype /TrueType /BaseFont /Box /CIDSystemInfo << /Registry (Adobe) "
                           "/Ordering (Identity) /Supplement 0 >>",
                           "/Flags 32", WithUnitsPerEm(ReadFontFixture("TextUnicode.ttf"), 1234)));
    BareFont font(doc.Obj(1));
    EXPECT_FALSE(font.IsEmbedded());
    // This check also makes the font remember the substitute's value. Without it the test could
    // pass even if reading the descriptor again kept a stale number.
    EXPECT_NE(1234, font.GetUnitsPerEm());
    doc.Obj(2)->Put(SDF::Name("FontFile2"), doc.Obj(3));
    // Changing the dictionary alone is not enough. The font takes up the new entry when the
    // descriptor is read again.
    font.ReadFontDescriptor();
    EXPECT_EQ(1234, font.GetUnitsPerEm());
}

TEST_F(FontProgramTest, FaceOpeningErrorsNameTheFreeTypeCall) {
    FT_FaceRec_* face = nullptr;
    // Null data is answered with false and no exception, unlike data that FreeType rejects.
    EXPECT_FALSE(FontImpl::OpenFaceFromMemory(nullptr, 10, &face, true));
    const std::string junk(100, 'j');
    try {
        FontImpl::OpenFaceFromMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(),
                                     &face, true);
        // Reached only if the junk opens as a face. Without it, a call that did not throw would
        // pass unnoticed.
        ADD_FAILURE() << "expected FreeTypeException";
    } catch (const FT::FreeTypeException& e) {
        // The text of the failed call is compared exactly, including its spacing, so reformatting
        // that call in the source changes the expected string.
        EXPECT_EQ("FT_Open_Face( FT::gl_ft_lib->get(), &args, face_index, aface)", e.GetCondExpr());
        EXPECT_EQ("FreeType error", e.GetMessage());
        EXPECT_EQ("plx::PDF::FontImpl::OpenFaceFromMemory", e.GetFunction());
        EXPECT_NE(0, e.GetErrorCode());
    }
    // Neither failed call may leave a face behind in the caller's pointer.
    EXPECT_EQ(nullptr, face);
}

} // namespace
} // namespace plx::PDF
