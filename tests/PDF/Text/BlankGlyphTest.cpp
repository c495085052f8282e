// Blank glyphs (no outline: a space) part words only where they stand in a gap between the
// letters on their two sides, not where the next letters cover them; a zero-width
// non-joiner, drawn with a blank glyph too, stays in its word. Read in every form.
#include <gtest/gtest.h>

#include <string>

#include "PDF/ContentDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Text/EngineFixtures.h"
#include "PDF/Text/LineWords.h"

namespace {

class BlankGlyphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // The lines of a page of `content` with Helvetica as /F0, as /F1 a Type 3 font of
    // rectangle letters a-z 500 wide whose codes 1 and 2 are blanks without width mapped to
    // a zero-width non-joiner and to a space, and as /F2 Helvetica whose glyphs all advance
    // 1000.
    static plx::test::LineWords ReadPage(const std::string& content) {
        plx::test::ContentDoc doc;
        const int helvetica = doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                      "/Encoding /WinAnsiEncoding >>");
        std::string wide;
        for (int c = 32; c <= 122; ++c) wide += " 1000";
        const int helvetica_wide =
            doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "/WinAnsiEncoding /FirstChar 32 /LastChar 122 /Widths [" +
                    wide + "] >>");
        const int type3 = plx::test::AddType3Glyphs(
            doc,
            plx::test::WithRectLetters({{1, 0, "0 0 d0", "200C"}, {2, 0, "0 0 d0", "0020"}}, 'a'));
        doc.Open(content, "<< /Font << /F0 " + std::to_string(helvetica) + " 0 R /F1 " +
                              std::to_string(type3) + " 0 R /F2 " + std::to_string(helvetica_wide) +
                              " 0 R >> >>");
        return plx::test::ReadLineWords(doc.Page());
    }
};

} // namespace

TEST_F(BlankGlyphTest, BlanksPartWordsOnlyInGaps) {
    struct Case {
        const char* name;
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        // A space (278 wide) whose advance the text array takes back: the next string is
        // drawn over it.
        {"space taken back",
         "BT /F0 10 Tf 40 700 Td [(Amounts r ) 278 (epresent the r ) 278 (ecorded)] TJ ET",
         "Amounts represent the recorded"},
        // Recognised text, invisible, whose space the next word is placed on.
        {"invisible space under the next word",
         "BT 3 Tr /F0 10 Tf 1 0 0 1 40 700 Tm (in loa) Tj 1 0 0 1 63.9 700 Tm ( ) Tj "
         "1 0 0 1 63.9 700 Tm (ns after) Tj ET",
         "in loans after"},
        // A blank without width inside a string, which the next letter covers.
        {"zero-width blank in a string",
         "BT /F1 10 Tf 40 700 Td (ab\\002cd) Tj /F0 10 Tf ( ef) Tj ET", "abcd ef"},
        // A zero-width non-joiner keeps the letters beside it from joining: it is part of the
        // word's spelling, which a search must find.
        {"zero-width non-joiner in a string",
         "BT /F1 10 Tf 40 700 Td (ab\\001cd) Tj /F0 10 Tf ( ef) Tj ET", "ab\u200Ccd ef"},
        // A producer that draws a word's last letter with the next word's first a space
        // apart, then the space at its place between them, then the rest of the next word:
        // the space stands in the gap already passed, not between "r" and "epresent".
        {"space drawn after the letters around it",
         "BT /F0 10 Tf 40 700 Td (Amount) Tj ET BT /F0 10 Tf 74.46 700 Td [(s) -278 (r)] TJ ET "
         "BT /F0 10 Tf 79.46 700 Td ( ) Tj ET BT /F0 10 Tf 85.57 700 Td (epresent) Tj ET",
         "Amounts represent"},
        // Blanks in gaps part words as before, also where the text array takes back part
        // of a blank's advance only.
        {"spaces in gaps",
         "BT /F0 10 Tf 40 700 Td [(one two ) 100 (three)] TJ 1 0 0 1 40 680 Tm 3 Tr (four ) Tj "
         "1 0 0 1 70 680 Tm (five) Tj ET",
         "one two three"},
        // Letters placed one by one in a font whose glyphs all advance 1000, so their
        // boxes overlap: the space stands in a gap on the page. A space read before on
        // another line, which the next letter there would have covered as far as beyond
        // this line's words, has no say over it.
        {"space in a gap after a space elsewhere",
         "BT /F0 10 Tf 1 0 0 1 100 680 Tm (Pure Black) Tj /F2 10 Tf 1 0 0 1 40 700 Tm (P) Tj "
         "1 0 0 1 45.4 700 Tm (u) Tj 1 0 0 1 50.85 700 Tm (r) Tj 1 0 0 1 54.52 700 Tm (e) Tj "
         "1 0 0 1 60.05 700 Tm ( ) Tj 1 0 0 1 63.14 700 Tm (C) Tj 1 0 0 1 70.15 700 Tm (y) Tj "
         "1 0 0 1 75.41 700 Tm (a) Tj 1 0 0 1 81.41 700 Tm (n) Tj ET",
         "Pure Cyan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::ExpectLine(ReadPage(c.content), 0, c.expected);
    }
}
