// Saves every corpus file that opens as a linearized file, with and without object streams,
// as plx-save --linearize does; qpdf (when installed) must find no linearization problem
// and no error, and the saved file must open with the same password and give every page
// the same plain text through the text extractor. Files that cannot be linearized at all
// (no pages, no catalog) must fail with the library's message, and files qpdf already
// finds damaged are listed, not counted. Known differences: LinearizeKnownDifferences.tsv.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "PDF/TextExtractor.h"
#include "SDF/DocImpl.h"
#include "SDF/SDFDoc.h"
#include "Support/Corpus.h"
#include "Support/Qpdf.h"

namespace {

using plx::SDF::SDFDoc;

bool Open(plx::PDF::PDFDoc& doc, const std::string& password) {
    if (doc.GetDocImpl().InitSecurityHandler()) return true;
    return !password.empty() && doc.GetDocImpl().InitStdSecurityHandler(plx::UString(password));
}

// The plain text of every page; a page whose extraction fails gives its message, so that
// the same failure before and after the save compares equal.
std::vector<std::string> PageTexts(plx::PDF::PDFDoc& doc) {
    std::vector<std::string> texts;
    plx::PDF::TextExtractor extractor;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        try {
            extractor.Begin(*it);
            plx::UString text;
            extractor.GetAsText(text, true);
            texts.push_back(text.ToUtf8());
        } catch (const plx::Common::Exception& e) {
            texts.push_back("[unread: " + e.GetMessage() + "]");
        }
    }
    return texts;
}

class LinearizeCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(LinearizeCorpusTest, LinearizedFilesPassQpdfAndKeepTheirText) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    const bool qpdf = plx::test::HaveQpdf();
    if (!qpdf) std::cout << "qpdf is not installed: the results are not checked by it\n";
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("plx-lin-corpus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const std::string out = (work / "linearized.pdf").string();

    const std::pair<const char*, uint32_t> variants[] = {
        {"object streams", SDFDoc::e_linearize},
        {"tables", SDFDoc::e_linearize | SDFDoc::e_no_object_streams},
    };
    int files = 0, saves = 0;
    plx::test::KnownDifferenceTally tally("LinearizeKnownDifferences.tsv", "FAILED");
    const auto start = std::chrono::steady_clock::now();
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        const std::string password = plx::test::ManifestPassword(row);
        std::vector<std::string> before;
        try {
            plx::PDF::PDFDoc doc{plx::UString(row.path)};
            if (!Open(doc, password)) continue;
            before = PageTexts(doc);
        } catch (const plx::Common::Exception&) {
            continue; // files that do not open are the opening tests' business
        }
        ++files;
        std::string problems;
        for (const auto& [name, flags] : variants) {
            std::string problem;
            try {
                plx::PDF::PDFDoc doc{plx::UString(row.path)};
                Open(doc, password);
                std::string header = doc.GetDocImpl().GetHeader();
                if (header.empty() || header < "%PDF-1.5") header = "%PDF-1.5";
                doc.GetSDFDoc().Save(plx::UString(out), flags, nullptr, header.c_str());
                ++saves;
                if (qpdf) {
                    problem = plx::test::QpdfVerdict(out, password, "--check-linearization", true);
                    problem += plx::test::QpdfVerdict(out, password, "--check", false);
                }
                plx::PDF::PDFDoc saved{plx::UString(out)};
                if (!Open(saved, password))
                    problem += "the saved file does not open with the same password";
                else if (PageTexts(saved) != before)
                    problem += "the text differs";
            } catch (const plx::Common::Exception& e) {
                problem = e.GetMessage();
            }
            if (!problem.empty()) problems += "(" + std::string(name) + ") " + problem + "; ";
        }
        if (!problems.empty() && qpdf && !plx::test::QpdfVerdict(row.path, password, "--check", true).empty()) {
            std::cout << "damaged before: " << row.file << ": " << problems << "\n";
            continue;
        }
        tally.Record(row.file, problems);
    }
    std::filesystem::remove_all(work);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << files << " files, " << saves << " linearized saves, "
              << tally.Unexplained().size() << " files failing, " << seconds << " s\n";
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " files whose linearized saves failed their checks";
}

} // namespace
