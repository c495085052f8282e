#include "PDF/Font/Program/CFFWriter.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using Bytes = std::vector<uint8_t>;

// Opens a font program with FreeType for the length of a test.
class Face {
public:
    Face(const uint8_t* data, uint32_t size) : m_bytes(data, data + size) {
        EXPECT_EQ(0, FT_Init_FreeType(&m_library));
        m_error = FT_New_Memory_Face(m_library, m_bytes.data(), static_cast<FT_Long>(m_bytes.size()),
                                     0, &m_face);
    }
    ~Face() {
        if (m_face) FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    bool Ok() const { return m_error == 0 && m_face; }
    FT_Face Get() const { return m_face; }
    uint32_t CIDOf(uint32_t glyph) const {
        FT_UInt cid = 0;
        EXPECT_EQ(0, FT_Get_CID_From_Glyph_Index(m_face, glyph, &cid));
        return cid;
    }

private:
    Bytes m_bytes;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    FT_Error m_error = 0;
};

// A writer whose only output is what `write` puts into the current target, captured from
// the charstring of a glyph: AddGlyph writes the width, the path, then endchar.
Bytes CharStringOf(double width, const std::vector<uint8_t>& oprs, const std::vector<double>& pts) {
    CFFWriter writer;
    writer.AddGlyph(width, oprs, pts);
    uint32_t length = 0;
    const uint8_t* font = writer.WriteCIDFont(length, "F", "G", {});
    Face face(font, length);
    EXPECT_TRUE(face.Ok());
    // The one charstring is the bytes between the CharStrings INDEX offsets; locate the
    // INDEX by its header (count 1, offSize 4, first offset 1).
    const Bytes all(font, font + length);
    static constexpr uint8_t kHead[] = {0, 1, 4, 0, 0, 0, 1};
    for (size_t i = 0; i + sizeof(kHead) + 4 <= all.size(); ++i) {
        if (std::equal(kHead, kHead + sizeof(kHead), all.begin() + i)) {
            const size_t at = i + sizeof(kHead);
            const uint32_t end = uint32_t(all[at]) << 24 | all[at + 1] << 16 | all[at + 2] << 8 |
                                 all[at + 3];
            const size_t data = at + 4;
            // The Name and Top DICT INDEXes have the same header; the CharStrings INDEX is
            // the one whose data ends in endchar.
            if (end >= 2 && data + end - 1 <= all.size() && all[data + end - 2] == 14) {
                return Bytes(all.begin() + data, all.begin() + data + end - 1);
            }
        }
    }
    ADD_FAILURE() << "no charstring found";
    return Bytes();
}

TEST(CFFWriterTest, AGlyphOfWidth500WithoutAPathIsItsWidthThenEndchar) {
    EXPECT_EQ((Bytes{255, 0x01, 0xF4, 0x80, 0x00, 14}), CharStringOf(500, {}, {}));
}

TEST(CFFWriterTest, PathsBecomeRelativeOperatorsWithYPointingUp) {
    // moveto (10,-20), lineto (110,-20), curveto to (10,-120), closepath; y given down.
    const Bytes cs = CharStringOf(0, {1, 2, 3, 6}, {10, -20, 110, -20, 110, -70, 60, -120, 10, -120});
    // width 0.5 (fixed), then 10 20 rmoveto, 100 0 rlineto, 0 50 -50 50 -50 0 rrcurveto.
    const Bytes want = {255, 0, 0, 0x80, 0, 139 + 10, 139 + 20, 21, 139 + 100, 139, 5,
                        139,  139 + 50, 139 - 50, 139 + 50, 139 - 50, 139, 8, 14};
    EXPECT_EQ(want, cs);
}

TEST(CFFWriterTest, IntegerOperandsTakeTheirShortestForm) {
    struct Case {
        int32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {139}},
        {107, {246}},
        {-107, {32}},
        {108, {0xF7, 0x00}},
        {-108, {0xFB, 0x00}},
        {1131, {0xFA, 0xFF}},
        {-1131, {0xFE, 0xFF}},
        {32767, {0x1C, 0x7F, 0xFF}},
        {-32768, {0x1C, 0x80, 0x00}},
        // Beyond 16 bits a charstring builds the value: 32 1024 mul 0 add.
        {32768, {139 + 32, 0xFA, 0x94, 12, 24, 139, 12, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One moveto by (value, 0), in a charstring of width -0.5 (five bytes).
        const Bytes cs = CharStringOf(-1, {1}, {double(c.value), 0});
        EXPECT_EQ(c.bytes, Bytes(cs.begin() + 5, cs.end() - 3));
    }
}

TEST(CFFWriterTest, TheFontOpensWithItsGlyphsAndCIDs) {
    CFFWriter writer;
    writer.SetScale(0.5); // a 2000-unit em
    writer.AddGlyph(1600, {}, {});
    const std::vector<uint8_t> square = {1, 2, 2, 2, 6};
    const std::vector<double> pts = {0, 0, 1000, 0, 1000, -1000, 0, -1000};
    writer.AddGlyph(1200, square, pts);
    writer.AddGlyph(1200, square, pts);
    uint32_t length = 0;
    const uint8_t* font = writer.WriteCIDFont(length, "Generic0-Regular", "Generic0", {65, 300});
    ASSERT_NE(nullptr, font);
    Face face(font, length);
    ASSERT_TRUE(face.Ok());
    // FreeType numbers the glyphs of a CID-keyed font by CID.
    EXPECT_EQ(301, face.Get()->num_glyphs);
    FT_Bool cid_keyed = 0;
    EXPECT_EQ(0, FT_Get_CID_Is_Internally_CID_Keyed(face.Get(), &cid_keyed));
    EXPECT_TRUE(cid_keyed);
    const char* registry = nullptr;
    const char* ordering = nullptr;
    FT_Int supplement = -1;
    EXPECT_EQ(0, FT_Get_CID_Registry_Ordering_Supplement(face.Get(), &registry, &ordering,
                                                         &supplement));
    EXPECT_STREQ("Kelvora", registry);
    EXPECT_STREQ("Identity", ordering);

    // Glyph 0 and the two squares, at the scale: 1000 font units are 500 in a 1000-unit em.
    struct Expected {
        uint32_t cid;
        int contours;
        long advance;
    };
    for (const Expected& e : {Expected{0, 0, 800}, Expected{65, 1, 600}, Expected{300, 1, 600}}) {
        SCOPED_TRACE(e.cid);
        ASSERT_EQ(0, FT_Load_Glyph(face.Get(), e.cid, FT_LOAD_NO_SCALE));
        const FT_Outline& outline = face.Get()->glyph->outline;
        EXPECT_EQ(e.contours, outline.n_contours);
        EXPECT_NEAR(e.advance, face.Get()->glyph->metrics.horiAdvance, 1);
        if (e.contours) {
            FT_BBox box;
            FT_Outline_Get_CBox(&outline, &box);
            EXPECT_EQ(0, box.xMin);
            EXPECT_EQ(500, box.xMax);
            EXPECT_EQ(500, box.yMax);
        }
    }

    // A CID the charset lacks has no glyph.
    EXPECT_NE(0, FT_Load_Glyph(face.Get(), 64, FT_LOAD_NO_SCALE));

    // The writer starts afresh for the next font, keeping the scale.
    EXPECT_EQ(0u, writer.GetGlyphCount());
    EXPECT_EQ(0.5, writer.GetScale());
    writer.AddGlyph(0, {}, {});
    const uint8_t* next = writer.WriteCIDFont(length, "Generic1-Regular", "Generic1", {});
    Face single(next, length);
    ASSERT_TRUE(single.Ok());
    EXPECT_EQ(0u, single.CIDOf(0));
}

TEST(CFFWriterTest, QuadraticSegmentsAreDrawnAsCubics) {
    CFFWriter writer;
    writer.AddGlyph(0, {}, {});
    writer.AddGlyph(1000, {1, 4, 6}, {0, 0, 500, -1000, 1000, 0});
    uint32_t length = 0;
    const uint8_t* font = writer.WriteCIDFont(length, "Q", "Q", {1});
    Face face(font, length);
    ASSERT_TRUE(face.Ok());
    ASSERT_EQ(0, FT_Load_Glyph(face.Get(), 1, FT_LOAD_NO_SCALE));
    FT_BBox box;
    FT_Outline_Get_CBox(&face.Get()->glyph->outline, &box);
    EXPECT_EQ(1000, box.xMax);
    EXPECT_NEAR(667, box.yMax, 1); // the control points of the equivalent cubic
}

TEST(CFFWriterTest, TheCIDsMustMatchTheGlyphs) {
    CFFWriter writer;
    writer.AddGlyph(0, {}, {});
    writer.AddGlyph(0, {}, {});
    uint32_t length = 0;
    EXPECT_RAISES_MSG(writer.WriteCIDFont(length, "F", "G", {}), "The CIDs do not match the glyphs");
    EXPECT_RAISES_MSG(writer.WriteCIDFont(length, "F", "G", {0}),
                      "The CIDs do not match the glyphs");
    EXPECT_RAISES_MSG(writer.WriteCIDFont(length, "F", "G", {1, 2}),
                      "The CIDs do not match the glyphs");
    EXPECT_NE(nullptr, writer.WriteCIDFont(length, "F", "G", {7}));
}

TEST(CFFWriterTest, PathsWithoutTheirPointsRaise) {
    CFFWriter writer;
    EXPECT_RAISES_MSG(writer.AddGlyph(0, {1, 3}, {0, 0, 1, 1}), "Bad glyph path");
}

} // namespace
} // namespace plx::PDF::Fnt
