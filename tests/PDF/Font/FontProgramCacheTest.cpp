#include "PDF/Font/Program/FontProgramCache.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/DocBase.h"
#include "SDF/DocImplCaches.h"
#include "SDF/Objects/Obj.h"
#include "Support/PdfBuilder.h"

namespace plx::PDF::Fnt {
namespace {

using test::MemoryDoc;
using test::ReadFontFixture;

// Font dictionaries 1 and 2 share the TrueType program 4; dictionaries 5 and 8 have
// programs of their own (7, 10), copies of the same bytes. The Type 1 font 11 embeds the
// Type 1 program 13, whose own encoding selects another character map than FreeType's first.
std::string ProgramsFile() {
    const std::string truetype = ReadFontFixture("TextUnicode.ttf");
    const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 65 "
                             "/LastChar 66 /Widths [500 600] /FontDescriptor ";
    test::PdfBuilder b;
    b.Add(font + "3 0 R >>");
    b.Add(font + "3 0 R /Encoding /WinAnsiEncoding >>");
    for (int descriptor : {3, 6, 9}) {
        if (descriptor != 3) b.Add(font + std::to_string(descriptor) + " 0 R >>");
        b.Add("<< /Type /FontDescriptor /Flags 32 /FontFile2 " + std::to_string(descriptor + 1) +
              " 0 R >>");
        b.AddStream("", truetype);
    }
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /BoxType1 /FirstChar 0 /LastChar 0 "
          "/Widths [0] /FontDescriptor 12 0 R >>");
    b.Add("<< /Type /FontDescriptor /Flags 4 /FontFile 13 0 R >>");
    b.AddStream("", ReadFontFixture("BoxType1.pfa"));
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 14 0 R");
}

class FontProgramCacheTest : public test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        m_doc = std::make_unique<MemoryDoc>(ProgramsFile());
    }
    void TearDown() override {
        m_doc.reset();
        LibraryTest::TearDown();
    }
    // A font of dictionary `num` of its own (outside the document's resource cache), its
    // program opened.
    std::unique_ptr<FontImpl> OpenFont(uint32_t num) {
        std::unique_ptr<FontImpl> font = FontImpl::CreateFromSDF(m_doc->Obj(num));
        EXPECT_TRUE(font->LoadFontProgram());
        return font;
    }
    std::vector<double> Outline(FontImpl& font, uint32_t code) {
        std::vector<uint8_t> ops;
        std::vector<double> pts;
        EXPECT_TRUE(font.GetGlyphPath(code, ops, pts, true, nullptr, false, nullptr));
        return pts;
    }

    std::unique_ptr<MemoryDoc> m_doc;
};

TEST_F(FontProgramCacheTest, AFontBuiltAgainTakesTheFaceItsPredecessorOpened) {
    const SDF::Obj* stream = nullptr;
    std::vector<double> first_outline;
    {
        std::unique_ptr<FontImpl> first = OpenFont(1);
        stream = first->GetEmbeddedFont();
        first_outline = Outline(*first, 'B');
        EXPECT_EQ(nullptr, FontProgramCache::Take(stream)) << "in use by the first font";
    }
    const FontProgram* kept = FontProgramCache::Take(stream).get();
    ASSERT_NE(nullptr, kept);
    {
        std::unique_ptr<FontImpl> second = OpenFont(1);
        EXPECT_EQ(nullptr, FontProgramCache::Take(stream));
        EXPECT_EQ(first_outline, Outline(*second, 'B'));
    }
    EXPECT_EQ(kept, FontProgramCache::Take(stream).get()) << "the same program, not a new one";
}

TEST_F(FontProgramCacheTest, DictionariesOfOneProgramDrawAliveSideBySide) {
    std::unique_ptr<FontImpl> first = OpenFont(1);
    std::unique_ptr<FontImpl> second = OpenFont(2);
    EXPECT_EQ(first->GetEmbeddedFont(), second->GetEmbeddedFont());
    EXPECT_EQ(Outline(*first, 'B'), Outline(*second, 'B'));
    EXPECT_EQ(2048, second->GetUnitsPerEm());
    // The second face reads the bytes the first font decoded.
    const std::shared_ptr<const FontProgram> held =
        FontProgramCache::FindHeld(first->GetEmbeddedFont());
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(2, held->bytes.use_count());
    second.reset();
    EXPECT_EQ(1, held->bytes.use_count());
}

// A program cut inside its glyph table, shared by fonts 1 and 2: the font that opens it
// again on its bytes takes what the first found of them.
TEST_F(FontProgramCacheTest, AFaceOpenedAgainKeepsWhatWasFoundOfItsProgram) {
    const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 65 "
                             "/LastChar 66 /Widths [500 600] /FontDescriptor 3 0 R >>";
    test::PdfBuilder b;
    b.Add(font);
    b.Add(font);
    b.Add("<< /Type /FontDescriptor /Flags 32 /FontFile2 4 0 R >>");
    b.AddStream("", ReadFontFixture("TextUnicode.ttf").substr(0, 560));
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 5 0 R"));
    std::unique_ptr<FontImpl> first = FontImpl::CreateFromSDF(doc.Obj(1));
    std::unique_ptr<FontImpl> second = FontImpl::CreateFromSDF(doc.Obj(2));
    ASSERT_TRUE(first->LoadFontProgram());
    ASSERT_TRUE(second->LoadFontProgram());
    EXPECT_NE(std::string::npos, second->GetDamage().find("is cut short")) << second->GetDamage();
    EXPECT_EQ(first->GetDamage(), second->GetDamage());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EXPECT_EQ(first->GetGlyphPath('B', ops, pts, true, nullptr, false, nullptr),
              second->GetGlyphPath('B', ops, pts, true, nullptr, false, nullptr));
}

TEST_F(FontProgramCacheTest, AFaceIsHandedBackWithTheCharacterMapOfItsOpening) {
    const SDF::Obj* stream = nullptr;
    {
        std::unique_ptr<FontImpl> type1 = OpenFont(11);
        stream = type1->GetEmbeddedFont();
        EXPECT_STREQ("B", type1->GetEncoding()[97]);
    }
    std::shared_ptr<FontProgram> program = FontProgramCache::Take(stream);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(program->opening_charmap, program->face->charmap);
    program.reset();
    std::unique_ptr<FontImpl> again = OpenFont(11);
    EXPECT_STREQ("B", again->GetEncoding()[97]);
    EXPECT_EQ(Outline(*again, 97),
              (std::vector<double>{50, 0, 50, -700, 450, -700, 450, 0, 50, 0}));
}

TEST_F(FontProgramCacheTest, UnusedProgramsGoOldestFirstBeyondTheBudget) {
    const std::string program = ReadFontFixture("TextUnicode.ttf");
    SDF::DocImplCaches* caches = m_doc->Obj(1)->GetDocBase()->GetCaches();
    ASSERT_NE(nullptr, caches);
    // Room for two programs, not three.
    caches->font_programs = std::make_unique<FontProgramCache>(program.size() * 5 / 2);
    std::vector<const SDF::Obj*> streams;
    for (uint32_t num : {1u, 5u, 8u}) streams.push_back(OpenFont(num)->GetEmbeddedFont());
    EXPECT_EQ(nullptr, FontProgramCache::Take(streams[0]));
    EXPECT_NE(nullptr, FontProgramCache::Take(streams[1]));
    EXPECT_NE(nullptr, FontProgramCache::Take(streams[2]));

    // Programs in use stay, whatever their bytes.
    caches->font_programs = std::make_unique<FontProgramCache>(program.size() * 5 / 2);
    std::unique_ptr<FontImpl> a = OpenFont(1), b = OpenFont(5), c = OpenFont(8);
    for (const SDF::Obj* stream : streams) EXPECT_NE(nullptr, FontProgramCache::FindHeld(stream));
}

// Fonts 1 and 2 share the program 4, which no font format reads; font 5 has the valid
// TrueType program 7.
TEST_F(FontProgramCacheTest, AProgramThatFailsFailsEveryFontOfItsStreamAtOnce) {
    const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 65 "
                             "/LastChar 66 /Widths [500 600] /FontDescriptor ";
    test::PdfBuilder b;
    b.Add(font + "3 0 R >>");
    b.Add(font + "3 0 R /Encoding /WinAnsiEncoding >>");
    b.Add("<< /Type /FontDescriptor /Flags 32 /FontFile2 4 0 R >>");
    b.AddStream("", std::string(5000, 'x'));
    b.Add(font + "6 0 R >>");
    b.Add("<< /Type /FontDescriptor /Flags 32 /FontFile2 7 0 R >>");
    b.AddStream("", ReadFontFixture("TextUnicode.ttf"));
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 8 0 R"));

    std::unique_ptr<FontImpl> first = FontImpl::CreateFromSDF(doc.Obj(1));
    EXPECT_FALSE(first->LoadFontProgram());
    const SDF::Obj* stream = doc.Obj(4);
    std::string failure;
    ASSERT_TRUE(FontProgramCache::FindFailure(stream, failure));
    EXPECT_FALSE(failure.empty());
    EXPECT_NE(std::string::npos, first->GetDamage().find("cannot be read (" + failure + ")"));

    // The second font takes the failure kept for the stream without decoding the program
    // again (as a font takes a program kept for its stream): the bytes put in its place
    // now are not read.
    const std::string valid = ReadFontFixture("TextUnicode.ttf");
    const_cast<SDF::Obj*>(stream)->SetStreamData(
        reinterpret_cast<const uint8_t*>(valid.data()), valid.size(), nullptr);
    std::unique_ptr<FontImpl> second = FontImpl::CreateFromSDF(doc.Obj(2));
    EXPECT_FALSE(second->LoadFontProgram());
    EXPECT_EQ(first->GetDamage(), second->GetDamage());

    // A program that opens is no failure, and stays one for the next font.
    std::unique_ptr<FontImpl> other = FontImpl::CreateFromSDF(doc.Obj(5));
    EXPECT_TRUE(other->LoadFontProgram());
    EXPECT_FALSE(FontProgramCache::FindFailure(doc.Obj(7), failure));
    FontProgramCache::KeepFailure(doc.Obj(7), "a failure after the program opened");
    other.reset();
    EXPECT_NE(nullptr, FontProgramCache::Take(doc.Obj(7)));
}

} // namespace
} // namespace plx::PDF::Fnt
