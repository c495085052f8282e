// Reads every element of every page of the corpus files that open (the fixed sample, every
// file with PLX_CORPUS_FULL=1), as the text extractor
// does: forms are entered, text runs give their boxes and Unicode text, paths and images
// their boxes. A page read to its end counts; a page that raises is listed with the first
// message, and so is a page whose content the reader cut short (its note). Files with such
// pages must be in ContentKnownDifferences.tsv with a reason.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/ElementWalk.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/Rect.h"
#include "SDF/DocImpl.h"
#include "Support/Corpus.h"

namespace {

// Forms nest at most this deep in the walk (the reader has its own, higher bound).
constexpr int kContentMaxFormDepth = 16;

struct PageResult {
    bool complete = true;
    std::string message;
};

// Every element, forms entered, with the measures the text and image forms ask of it.
void ReadElements(plx::PDF::ElementReader& reader, uint64_t& elements) {
    plx::PDF::WalkElements(
        reader,
        [&](plx::PDF::Element& el, int) {
            ++elements;
            plx::PDF::Rect box;
            switch (el.GetType()) {
            case plx::PDF::Element::e_text:
                el.GetBBox(box);
                el.GetTextString();
                break;
            case plx::PDF::Element::e_path:
            case plx::PDF::Element::e_image:
            case plx::PDF::Element::e_inline_image:
                el.GetBBox(box);
                break;
            default:
                break;
            }
        },
        kContentMaxFormDepth);
}

PageResult ReadPage(const plx::PDF::Page& page, uint64_t& elements) {
    PageResult result;
    try {
        plx::PDF::ElementReader reader;
        reader.Begin(page);
        ReadElements(reader, elements);
        reader.End();
        // A content the reader had to cut short is not read to its end either.
        for (const plx::PDF::ContentNote& note : reader.GetNotes()) {
            if (note.kind != plx::PDF::ContentNote::e_content_cut) continue;
            result.complete = false;
            result.message = note.text;
            break;
        }
    } catch (const plx::Common::Exception& e) {
        result.complete = false;
        result.message = e.GetMessage();
    }
    return result;
}

class ContentCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(ContentCorpusTest, EveryPageReadsToItsEndOrIsAKnownDifference) {
    std::string skip;
    const std::vector<plx::test::ManifestRow> rows = plx::test::SampleRowsOrSkip(skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_FALSE(rows.empty());
    plx::test::KnownDifferenceTally tally("ContentKnownDifferences.tsv", "UNREAD PAGES");

    uint64_t pages = 0, complete = 0, elements = 0;
    int files = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const plx::test::ManifestRow& row : rows) {
        std::map<std::string, int> messages; // message -> pages
        const bool opened = plx::test::ForEachPage(
            row,
            [&](const plx::PDF::Page& page, int) {
                ++pages;
                const PageResult r = ReadPage(page, elements);
                if (r.complete)
                    ++complete;
                else
                    ++messages[r.message];
            },
            [&](const std::string& message) { ++messages[message]; });
        if (!opened) continue; // files that do not open are the opening tests' business
        ++files;
        std::ostringstream text;
        for (const auto& [message, count] : messages) text << count << " x " << message << "; ";
        tally.Record(row.file, text.str());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << files << " files, " << complete << " of " << pages << " pages read to the end, "
              << elements << " elements, " << seconds << " s\n";
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " files with unexplained pages";
}

} // namespace
