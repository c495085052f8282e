// Extracts the text of every page of the corpus sample as the front end does (Begin, plain
// text with dehyphenation, the lines and words with their styles, the XML form), so that the
// sanitizers see the whole engine on real files. A page whose extraction raises is listed
// with its message; such files must be known to the content reader's table
// (ContentKnownDifferences.tsv), since the engine itself keeps what it read of a damaged
// page.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocImpl.h"
#include "Support/Corpus.h"

namespace {

struct Counts {
    uint64_t pages = 0, words = 0, units = 0;
};

// The page's text through every view; raises what the engine raises.
void ExtractPage(plx::PDF::TextExtractor& extractor, const plx::PDF::Page& page, Counts& counts) {
    extractor.Begin(page);
    plx::UString text;
    extractor.GetAsText(text, true);
    counts.units += static_cast<uint64_t>(text.GetLength());
    counts.words += static_cast<uint64_t>(extractor.GetWordCount());
    for (auto line = extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        line.GetStyle();
        for (auto word = line.GetFirstWord(); word.IsValid(); word = word.GetNextWord()) {
            word.GetBBox();
            word.GetStyle();
        }
    }
    extractor.GetAsXML(text, plx::PDF::TextExtractor::e_words_as_elements |
                                 plx::PDF::TextExtractor::e_output_bbox |
                                 plx::PDF::TextExtractor::e_output_style_info);
}

class TextCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(TextCorpusTest, EveryPageOfTheSampleExtracts) {
    std::string skip;
    const std::vector<plx::test::ManifestRow> rows = plx::test::SampleRowsOrSkip(skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(rows.empty());
    const std::map<std::string, std::string> known =
        plx::test::ReadKnownDifferences("ContentKnownDifferences.tsv");

    Counts counts;
    int files = 0;
    std::vector<std::string> unexplained;
    const auto start = std::chrono::steady_clock::now();
    for (const plx::test::ManifestRow& row : rows) {
        std::map<std::string, int> messages; // message -> pages
        plx::PDF::TextExtractor extractor;
        const bool opened = plx::test::ForEachPage(
            row,
            [&](const plx::PDF::Page& page, int) {
                ++counts.pages;
                ExtractPage(extractor, page, counts);
            },
            [&](const std::string& message) { ++messages[message]; });
        if (!opened) continue; // files that do not open are the opening tests' business
        ++files;
        if (messages.empty()) continue;
        std::string text;
        for (const auto& [message, count] : messages)
            text += std::to_string(count) + " x " + message + "; ";
        if (auto it = known.find(row.file); it != known.end()) {
            std::cout << "known: " << row.file << ": " << text << "(" << it->second << ")\n";
            continue;
        }
        std::cout << "PAGES THAT FAIL: " << row.file << ": " << text << "\n";
        unexplained.push_back(row.file);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << files << " files, " << counts.pages << " pages, " << counts.words << " words, "
              << counts.units << " text units, " << seconds << " s\n";
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " files with failing pages";
}

} // namespace
