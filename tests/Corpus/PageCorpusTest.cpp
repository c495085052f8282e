/*
 * Checks the pages of real files in two ways. The first test compares each file's page count with
 * the manifest, both as the document reports it and as the iterator walks it, looks for empty
 * boxes, and hands the findings to a tally of known differences. The second takes the three
 * largest manuals, overwrites the last "startxref" in a copy of each, and requires the repaired
 * copy to give the same page listing as the intact file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "SDF/DocImpl.h"
#include "Support/Corpus.h"

namespace {

struct PageRow {
    // Relative to the corpus folder; the test puts the folder in front before opening it.
    std::string file;
    int pages = 0;
    bool encrypted = false;
    std::string password;
};

// The rows of MANIFEST.tsv that give a page count.
std::vector<PageRow> PagedFiles(const std::string& dir) {
    std::vector<PageRow> rows;
    for (const plx::test::ManifestRow& m : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        // Only plain digits reach std::stoi, which raises on text that does not start with a
        // number: "12" gives 12, while an empty field or "12?" drops the row.
        if (m.pages.empty() || m.pages.find_first_not_of("0123456789") != std::string::npos)
            continue;
        rows.push_back({m.file, std::stoi(m.pages), plx::test::IsEncrypted(m),
                        plx::test::ManifestPassword(m)});
    }
    return rows;
}

// Opens the file and checks its page count and every page's boxes and rotation; the empty
// string when all agrees, else what disagrees. "skip" for an encrypted file that cannot
// be opened yet.
std::string CheckPages(const std::string& path, const PageRow& row) {
    try {
        plx::PDF::PDFDoc doc{plx::UString(path)};
        // The password has to be set up before the first page is read. An unencrypted row stops at
        // the first operand and never touches the handler.
        if (row.encrypted && !doc.GetDocImpl().InitStdSecurityHandler(plx::UString(row.password)))
            return "skip";
        std::ostringstream problems;
        // The reported count and the walk are judged separately: with 10 expected, a count of 10
        // and a walk of 9 gives only the second message.
        const int32_t count = doc.GetPageCount();
        if (count != row.pages)
            problems << "page count " << count << ", expected " << row.pages << "; ";
        int walked = 0;
        for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
            const plx::PDF::Page page = *it;
            // Counted before the validity check, so an invalid page still takes its number and the
            // later page numbers in the messages stay right.
            ++walked;
            if (!page.IsValid()) {
                problems << "page " << walked << " is not valid; ";
                continue;
            }
            const plx::PDF::Rect media = page.GetMediaBox();
            const plx::PDF::Rect crop = page.GetCropBox();
            // The rotation is not compared with anything; the call is made so that an exception
            // from it is reported as this file's problem.
            page.GetRotation();
            // A box is empty when either side has no length. Corners in reverse order, such as x1
            // = 612 and x2 = 0, still pass.
            if (media.x1 == media.x2 || media.y1 == media.y2 || crop.x1 == crop.x2 ||
                crop.y1 == crop.y2)
                problems << "page " << walked << " has an empty box; ";
        }
        if (walked != row.pages)
            problems << "walked " << walked << " pages, expected " << row.pages << "; ";
        return problems.str();
    } catch (const plx::Common::Exception& e) {
        return std::string("raises: ") + e.what();
    }
}

TEST(PageCorpusTest, PageCountsAndBoxesMatchTheManifest) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    const std::vector<PageRow> rows = PagedFiles(dir);
    if (rows.empty() && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no paged file of the sample in this part";
    ASSERT_FALSE(rows.empty());
    plx::test::KnownDifferenceTally tally("PageKnownDifferences.tsv");

    int checked = 0, skipped = 0;
    for (const PageRow& row : rows) {
        const std::string problem = CheckPages(dir + "/" + row.file, row);
        if (problem == "skip") {
            ++skipped;
            continue;
        }
        ++checked;
        // Files that agree are recorded too, with an empty string.
        tally.Record(row.file, problem);
    }
    std::cout << checked << " files checked, " << skipped << " encrypted files skipped\n";
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " unexplained disagreements";
}

// Each page's boxes and rotation, one page a line.
std::string PageLines(plx::PDF::PDFDoc& doc) {
    std::ostringstream out;
    // The count is part of the text, so comparing two listings compares the counts as well.
    // Numbers print with the stream's default six significant digits, so 595.27601 and 595.27602
    // both read 595.276.
    out << doc.GetPageCount() << " pages\n";
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        const plx::PDF::Page page = *it;
        const plx::PDF::Rect m = page.GetMediaBox();
        const plx::PDF::Rect c = page.GetCropBox();
        out << m.x1 << " " << m.y1 << " " << m.x2 << " " << m.y2 << " " << c.x1 << " " << c.y1
            << " " << c.x2 << " " << c.y2 << " " << page.GetRotation() << "\n";
    }
    return out.str();
}

TEST(PageCorpusTest, LargestManualsWithoutStartXRefAreRepairedToTheSamePages) {
    // A file cut short or edited loses its "startxref" first: the repair scan must find
    // the same pages as the intact file (bench/reader.sh times both opens).
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    // The size comes first in the pair, so sorting orders by size and falls back to the path for
    // equal sizes.
    std::vector<std::pair<uintmax_t, std::string>> manuals;
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception, and the
    // test is skipped below.
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/debian-docs", ec))
        if (entry.path().extension() == ".pdf")
            manuals.emplace_back(entry.file_size(), entry.path().string());
    // Sorting through reverse iterators leaves the largest file first.
    std::sort(manuals.rbegin(), manuals.rend());
    // The cut to three comes before the filter by part, so that all parts share the same three
    // manuals. Filtering first would give each part its own three largest.
    if (manuals.size() > 3) manuals.resize(3);
    if (manuals.empty()) GTEST_SKIP() << "no debian-docs manuals";
    std::erase_if(manuals, [&](const auto& manual) {
        return !plx::test::InCorpusPart(plx::test::CorpusRelative(dir, manual.second));
    });
    if (manuals.empty()) GTEST_SKIP() << "none of the largest manuals in this part";

    for (const auto& [size, path] : manuals) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The last occurrence is the one that counts, since an incrementally updated file holds an
        // earlier one for each previous version.
        const size_t at = bytes.rfind("startxref");
        ASSERT_NE(at, std::string::npos);
        // The replacement has the same nine characters, so every byte offset in the file stays as
        // it was.
        bytes.replace(at, 9, "xxxxxxxxx");
        const std::filesystem::path broken =
            std::filesystem::temp_directory_path() /
            ("plx-repair-" + std::to_string(::getpid()) + "-" +
             std::filesystem::path(path).filename().string());
        // The temporary stream is flushed and closed at the end of this statement, before the copy
        // is opened below.
        std::ofstream(broken, std::ios::binary) << bytes;

        plx::PDF::PDFDoc intact{plx::UString(path)};
        const std::string expected = PageLines(intact);
        {
            plx::PDF::PDFDoc repaired{plx::UString(broken.string())};
            // Shows that the repair really ran; without it, equal listings could come from an
            // ordinary open.
            EXPECT_TRUE(repaired.GetDocImpl().IsRepaired());
            EXPECT_EQ(expected, PageLines(repaired));
        }
        // The block above has already closed the repaired document, so the copy is no longer in
        // use when it is deleted.
        std::filesystem::remove(broken, ec);
    }
}

} // namespace
