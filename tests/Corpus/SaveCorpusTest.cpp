// Saves every corpus file that opens in full (with and without object streams), as an
// incremental update and linearized (with and without object streams), with its catalog
// marked changed so that every save writes; checks each result with qpdf --check (when
// qpdf is installed; a linearized file must also pass --check-linearization without a
// warning), opens it again with the same
// password and compares the plain text of every page with the text read before the save.
// A file that qpdf --check already finds damaged (an error, or a cross-reference table it has
// to rebuild) may keep its damage, or fail to save with a clear message: that is listed,
// not counted; its text must still read back the same. Other differences with a reason go
// in SaveKnownDifferences.tsv.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/wait.h>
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
#include "Support/SaveChecks.h"

namespace {

// The plain text of every page as glyphcat writes it; a page that cannot be read gives its
// message instead, so that the same failure before and after the save compares equal.
std::vector<std::string> DocumentText(plx::PDF::PDFDoc& doc) {
    std::vector<std::string> pages;
    plx::PDF::TextExtractor extractor;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        std::string text;
        try {
            extractor.Begin(*it);
            plx::UString page_text;
            extractor.GetAsText(page_text, true);
            text = page_text.ToUtf8();
        } catch (const plx::Common::Exception& e) {
            text = "[unread: " + e.GetMessage() + "]";
        }
        pages.push_back(std::move(text));
    }
    return pages;
}

bool Unlock(plx::PDF::PDFDoc& doc, const std::string& password) {
    if (doc.GetDocImpl().InitSecurityHandler()) return true;
    return !password.empty() && doc.GetDocImpl().InitStdSecurityHandler(plx::UString(password));
}

// What qpdf --check says of `path` (with `password`), cut to 400 bytes.
struct QpdfVerdict {
    bool passed = true;   // no error (warnings allowed)
    bool damaged = false; // qpdf found the file damaged: an error, or a table it rebuilt
    std::string text;
};

QpdfVerdict QpdfCheck(const std::string& path, const std::string& password) {
    const std::string out = path + ".check";
    std::string command = "qpdf";
    if (!password.empty()) command += " '--password=" + password + "'";
    command += " --check '" + path + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    QpdfVerdict verdict;
    {
        std::ifstream in(out);
        std::getline(in, verdict.text, '\0');
    }
    std::filesystem::remove(out);
    verdict.passed = status == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 3);
    verdict.damaged = !verdict.passed || verdict.text.find("file is damaged") != std::string::npos;
    if (verdict.text.size() > 400) verdict.text.resize(400);
    if (verdict.text.empty()) verdict.text = "status " + std::to_string(status);
    return verdict;
}

class SaveCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(SaveCorpusTest, SavedFilesPassQpdfAndKeepTheirText) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    const bool qpdf = plx::test::HaveQpdf();
    if (!qpdf) std::cout << "qpdf is not installed: the results are not checked by it\n";
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("plx-save-corpus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);

    struct Variant {
        const char* name;
        uint32_t flags;
    };
    const Variant variants[] = {
        {"full", 0},
        {"full without object streams", plx::SDF::SDFDoc::e_no_object_streams},
        {"incremental", plx::SDF::SDFDoc::e_incremental_update},
        {"linearized", plx::SDF::SDFDoc::e_linearize},
        {"linearized without object streams",
         plx::SDF::SDFDoc::e_linearize | plx::SDF::SDFDoc::e_no_object_streams},
    };
    int files = 0, saves = 0;
    plx::test::KnownDifferenceTally tally("SaveKnownDifferences.tsv", "FAILED");
    const auto start = std::chrono::steady_clock::now();
    for (const plx::test::ManifestRow& row :
         plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        const std::string password = plx::test::ManifestPassword(row);
        std::vector<std::string> before;
        try {
            plx::PDF::PDFDoc doc{plx::UString(row.path)};
            if (!Unlock(doc, password)) continue;
            before = DocumentText(doc);
        } catch (const plx::Common::Exception&) {
            continue; // files that do not open are the opening tests' business
        }
        ++files;
        // Of a file that qpdf finds damaged, a save may fail with a clear message and its
        // result may fail qpdf's check; its text must still read back the same.
        const bool damaged = qpdf && QpdfCheck(row.path, password).damaged;
        std::string problems, excused;
        // The ordinary run saves each file in the first form and in one of the others, in
        // turn from file to file, so that every form is checked on a share of the sample at
        // two fifths of the cost; the full run saves every file in every form.
        const size_t second = 1 + static_cast<size_t>(files) % (std::size(variants) - 1);
        for (size_t k = 0; k < std::size(variants); ++k) {
            if (!plx::test::IsFullCorpusRun() && k != 0 && k != second) continue;
            const Variant& v = variants[k];
            const std::string out = (work / "saved.pdf").string();
            const std::string label = "(" + std::string(v.name) + ") ";
            try {
                plx::PDF::PDFDoc doc{plx::UString(row.path)};
                Unlock(doc, password);
                plx::test::MarkCatalogChanged(doc.GetDocImpl());
                const std::string header = plx::test::SaveHeader(doc.GetDocImpl(), v.flags);
                doc.GetSDFDoc().Save(plx::UString(out), v.flags, nullptr, header.c_str());
                ++saves;
            } catch (const plx::Common::Exception& e) {
                (damaged ? excused : problems) += label + e.GetMessage() + "; ";
                continue;
            }
            if (qpdf) {
                const QpdfVerdict verdict = QpdfCheck(out, password);
                if (!verdict.passed) (damaged ? excused : problems) += label + verdict.text + "; ";
                if (verdict.passed && (v.flags & plx::SDF::SDFDoc::e_linearize)) {
                    const std::string lin =
                        plx::test::QpdfProblems(out, password, "--check-linearization", true);
                    if (!lin.empty()) (damaged ? excused : problems) += label + lin + "; ";
                }
            }
            try {
                plx::PDF::PDFDoc saved{plx::UString(out)};
                if (!Unlock(saved, password))
                    problems += label + "the saved file does not open with the same password; ";
                else if (DocumentText(saved) != before)
                    problems += label + "the text differs; ";
            } catch (const plx::Common::Exception& e) {
                problems += label + "the saved file does not open: " + e.GetMessage() + "; ";
            }
        }
        if (!excused.empty())
            std::cout << "damaged before (qpdf): " << row.file << ": " << excused << "\n";
        tally.Record(row.file, problems);
    }
    std::filesystem::remove_all(work);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << files << " files, " << saves << " saves, " << tally.Unexplained().size()
              << " files failing, " << seconds << " s\n";
    EXPECT_TRUE(tally.Unexplained().empty())
        << tally.Unexplained().size() << " files whose saves failed their checks";
}

} // namespace
