// Reads every glyph of every text run of the corpus files that MANIFEST.tsv tags "cid-font"
// or "vertical-text", through the content reader as the text extractor does (forms are
// entered). For each code of a run: in a composite font its CID and, through the
// descendant, its glyph; its width and Unicode; in vertical writing its vertical advance
// and position vector. A page that does not read to its end, or a glyph whose answers are
// not sane, is a problem of its file; files with problems must be in
// GlyphKnownDifferences.tsv with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/Corpus.h"

namespace {

// Forms nest at most this deep in the walk (the reader has its own, higher bound).
constexpr int kMaxFormDepth = 16;
// Room for one code's Unicode: ligatures and decompositions of a ToUnicode entry.
constexpr int32_t kUnicodeRoom = 16;
// Widths and vertical metrics beyond this (in 1000-unit glyph space) are not sane.
constexpr double kMetricBound = 1e6;

struct Totals {
    uint64_t files = 0, pages = 0, runs = 0, glyphs = 0, composite = 0, vertical = 0,
             unicode_known = 0, glyph_found = 0;
};

// The problems of one file: a problem's text -> how often it came up.
using Problems = std::map<std::string, uint64_t>;

bool IsSane(double value) {
    return std::isfinite(value) && std::fabs(value) <= kMetricBound;
}

// Whether `units` is well-formed UTF-16 (every surrogate in a pair).
bool IsWellFormedUtf16(const char16_t* units, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
            if (i + 1 == count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (units[i] >= 0xDC00 && units[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// What the font of a run is called in a problem's text.
std::string FontLabel(const plx::PDF::Font& font) {
    const std::string name = font.GetName();
    return name.empty() ? std::string("(no /BaseFont)") : name;
}

void CheckCode(const plx::PDF::Font& font, bool composite, bool identity, uint32_t code,
               Totals& totals, Problems& problems) {
    ++totals.glyphs;
    const double width = font.GetWidth(code);
    if (!IsSane(width)) ++problems["width not sane in " + FontLabel(font)];

    char16_t unicode[kUnicodeRoom];
    uint32_t count = 0;
    const bool known = font.MapToUnicode(code, unicode, kUnicodeRoom, count);
    if (count > static_cast<uint32_t>(kUnicodeRoom)) {
        ++problems["Unicode count beyond the room in " + FontLabel(font)];
    } else if (!IsWellFormedUtf16(unicode, count)) {
        ++problems["Unicode with a lone surrogate in " + FontLabel(font)];
    } else if (known && count == 0) {
        ++problems["Unicode known but empty in " + FontLabel(font)];
    }
    if (known) ++totals.unicode_known;

    if (!composite) return;
    ++totals.composite;
    const uint32_t cid = font.MapToCID(code);
    if (identity && cid != code) ++problems["CID differs from the code under Identity"];
    const plx::PDF::Font descendant = font.GetDescendant();
    uint32_t glyph = 0;
    if (descendant.GetGlyphIndex(cid, glyph)) {
        ++totals.glyph_found;
        // A glyph the embedded program does not have answers -1.
        if (font.IsEmbedded() && descendant.GetGIDHorzAdvance(glyph) < 0)
            ++problems["glyph of a CID does not load from " + FontLabel(font)];
    }
    if (!font.IsHorizontalMode()) {
        ++totals.vertical;
        double vx = 0, vy = 0;
        const double advance = font.GetVerticalAdvance(code, vx, vy);
        if (!IsSane(advance) || !IsSane(vx) || !IsSane(vy))
            ++problems["vertical metrics not sane in " + FontLabel(font)];
        else if (advance == 0)
            ++problems["vertical advance zero in " + FontLabel(font)];
    }
}

void CheckRun(const plx::PDF::Element& el, Totals& totals, Problems& problems) {
    ++totals.runs;
    const plx::PDF::Font font = el.GetGState()->GetFont();
    if (!font) {
        ++problems["text without a font"];
        return;
    }
    const bool composite = font.GetType() == plx::PDF::Font::e_Type0;
    bool identity = false;
    if (composite) {
        const plx::SDF::Obj* encoding = nullptr;
        if (const plx::SDF::Obj* dict = font.GetImpl()->GetSDFObj())
            encoding = dict->FindObj(plx::SDF::e_Encoding);
        identity = encoding && encoding->IsName() &&
                   (std::strcmp(encoding->GetName(), "Identity-H") == 0 ||
                    std::strcmp(encoding->GetName(), "Identity-V") == 0);
    }
    for (plx::PDF::CharIterator it = el.GetCharIterator(), end = el.GetCharIteratorEnd();
         !(it == end); ++it) {
        if (it.m_cur_len < 1 || it.m_cur_len > 4) ++problems["code length out of 1 to 4"];
        CheckCode(font, composite, identity, it.m_code, totals, problems);
    }
}

// Every glyph of every page of a file; false when the file does not open (the opening
// tests' business).
bool CheckFile(const plx::test::ManifestRow& row, Totals& totals, Problems& problems) {
    const bool opened = plx::test::ForEachPage(
        row,
        [&](const plx::PDF::Page& page, int) {
            ++totals.pages;
            plx::PDF::ElementReader reader;
            reader.Begin(page);
            plx::PDF::WalkElements(
                reader,
                [&](plx::PDF::Element& el, int) {
                    if (el.GetType() == plx::PDF::Element::e_text) CheckRun(el, totals, problems);
                },
                kMaxFormDepth);
            reader.End();
        },
        [&](const std::string& message) { ++problems["page raises: " + message]; });
    if (opened) ++totals.files;
    return opened;
}

class CIDGlyphCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(CIDGlyphCorpusTest, EveryGlyphOfCompositeAndVerticalTextIsSane) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    std::vector<plx::test::ManifestRow> rows;
    for (plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        if (row.notes.find("cid-font") != std::string::npos ||
            row.notes.find("vertical-text") != std::string::npos)
            rows.push_back(std::move(row));
    }
    if (rows.empty() && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no file of composite or vertical text in this part";
    plx::test::KnownDifferenceTally tally("GlyphKnownDifferences.tsv");
    Totals totals;
    for (const plx::test::ManifestRow& row : rows) {
        Problems problems;
        if (!CheckFile(row, totals, problems)) continue;
        std::ostringstream text;
        for (const auto& [problem, count] : problems) text << count << " x " << problem << "; ";
        tally.Record(row.file, text.str());
    }
    std::cout << totals.files << " files, " << totals.pages << " pages, " << totals.runs
              << " text runs, " << totals.glyphs << " glyphs (" << totals.composite
              << " of composite fonts, " << totals.glyph_found << " with a glyph, "
              << totals.vertical << " vertical, " << totals.unicode_known
              << " with known Unicode)\n";
    EXPECT_GT(totals.glyphs, 0u);
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " files with unexplained problems";
}

} // namespace
