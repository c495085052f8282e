// A glyph drawn over and over, each copy moved by a little of its width (a kashida stretched
// by overlapping tatweels, a rule drawn with a glyph), reads as one glyph unless copies are
// to stay; letters set side by side stay, however tight.
#include <gtest/gtest.h>

#include <string>

#include "PDF/ContentDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Text/EngineFixtures.h"
#include "PDF/Text/LineWords.h"
#include "PDF/TextExtractor.h"

namespace {

using plx::test::RectGlyph;

class OverlappingCopyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // The lines of a page of `content` read with `flags`, in a Type 3 font /F1 of rectangle
    // glyphs: a tatweel (code k, 300 wide), a low line (code l, 500 wide) and the letters a
    // and b (500 wide).
    static plx::test::LineWords ReadPage(const std::string& content, int32_t flags) {
        plx::test::ContentDoc doc;
        const int font = plx::test::AddType3Glyphs(
            doc, {RectGlyph('a', 500, "0061"), RectGlyph('b', 500, "0062"),
                  RectGlyph('k', 300, "0640"), RectGlyph('l', 500, "005F")});
        doc.Open(content, "<< /Font << /F1 " + plx::test::FontRef(font) + " >> >>");
        return plx::test::ReadLineWords(doc.Page(), flags);
    }
};

} // namespace

TEST_F(OverlappingCopyTest, CopiesOverEachOtherReadAsOneGlyph) {
    struct Case {
        const char* name;
        const char* drawn;   // at 20 pt with this character spacing
        const char* spacing; // Tc
        const char* one;     // read with duplicates removed
        const char* all;     // read with every copy kept
    };
    const std::string kashida(40, 'k');
    const std::string tatweels = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "\u0640";
        return s;
    }();
    const std::string stretched = "ab" + kashida + "ab";
    const std::string stretched_one = "ab\u0640ab";
    const std::string stretched_all = "ab" + tatweels + "ab";
    const Case cases[] = {
        // Tatweels 0.2 pt apart.
        {"kashida", stretched.c_str(), "-5.8", stretched_one.c_str(), stretched_all.c_str()},
        // A rule of low lines 0.4 of their width apart.
        {"rule", "llllll", "-6", "_", "______"},
        // Letters and rules side by side, and letters kerned tightly, stay.
        {"letters side by side", "aabb", "0", "aabb", "aabb"},
        {"rule side by side", "llll", "0", "____", "____"},
        {"tightly kerned", "aab", "-3", "aab", "aab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content =
            "BT /F1 20 Tf " + std::string(c.spacing) + " Tc 100 700 Td (" + c.drawn + ") Tj ET";
        plx::test::ExpectLine(ReadPage(content, 0), 0, c.one);
        plx::test::ExpectLine(ReadPage(content, plx::PDF::TextExtractor::e_no_dup_remove), 0,
                              c.all);
    }
}
