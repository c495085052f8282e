// Saves every corpus file that opens in full (with and without object streams) and as an
// incremental update, checks each result with qpdf --check (when qpdf is installed), opens
// it again with the same password and compares the text of every page (the text runs of
// its content, forms entered) with the text read before the save. A file that qpdf --check
// already finds damaged may keep its damage, or fail to save with a clear message: it is
// listed, not counted; so are the files of SaveKnownDifferences.tsv, whose damage qpdf
// only warns about.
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
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"
#include "SDF/SDFDoc.h"
#include "Support/Corpus.h"

namespace {

constexpr int kMaxFormDepth = 16;

void CollectText(plx::PDF::ElementReader& reader, int depth, std::string& text) {
    while (plx::PDF::Element* el = reader.Next()) {
        if (el->GetType() == plx::PDF::Element::e_text) {
            text += el->GetTextString().ToUtf8();
            text += '\n';
        } else if (el->GetType() == plx::PDF::Element::e_form && depth < kMaxFormDepth) {
            reader.FormBegin();
            CollectText(reader, depth + 1, text);
            reader.End();
        }
    }
}

// The text of every page; a page that cannot be read gives its message instead, so that
// the same failure before and after the save compares equal.
std::vector<std::string> DocumentText(plx::PDF::PDFDoc& doc) {
    std::vector<std::string> pages;
    for (plx::PDF::PageIterator it = doc.PageBegin(); it != doc.PageEnd(); ++it) {
        std::string text;
        try {
            plx::PDF::ElementReader reader;
            reader.Begin(*it);
            CollectText(reader, 0, text);
            reader.End();
        } catch (const plx::Common::Exception& e) {
            text += "[unread: " + e.GetMessage() + "]";
        }
        pages.push_back(text);
    }
    return pages;
}

bool Unlock(plx::PDF::PDFDoc& doc, const std::string& password) {
    if (doc.GetDocImpl().InitSecurityHandler()) return true;
    return !password.empty() && doc.GetDocImpl().InitStdSecurityHandler(plx::UString(password));
}

bool HaveQpdf() {
    return std::system("qpdf --version >/dev/null 2>&1") == 0;
}

// qpdf's verdict on `path`: empty when --check passes (warnings included), else its output.
std::string QpdfCheck(const std::string& path, const std::string& password) {
    const std::string out = path + ".check";
    std::string command = "qpdf";
    if (!password.empty()) command += " '--password=" + password + "'";
    command += " --check '" + path + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text;
    if (status != 0 && WEXITSTATUS(status) != 3) {
        std::ifstream in(out);
        std::getline(in, text, '\0');
        if (text.size() > 400) text.resize(400);
        if (text.empty()) text = "status " + std::to_string(status);
    }
    std::filesystem::remove(out);
    return text;
}

class SaveCorpusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }
};

TEST_F(SaveCorpusTest, SavedFilesPassQpdfAndKeepTheirText) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    const bool qpdf = HaveQpdf();
    if (!qpdf) std::cout << "qpdf is not installed: the results are not checked by it\n";
    const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                       ("plx-save-corpus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);

    struct Variant {
        const char* name;
        uint32_t flags;
    };
    const Variant variants[] = {
        {"full", 0},
        {"full without object streams", plx::SDF::SDFDoc::e_no_object_streams},
        {"incremental", plx::SDF::SDFDoc::e_incremental_update},
    };
    int files = 0, saves = 0;
    plx::test::KnownDifferenceTally tally("SaveKnownDifferences.tsv", "FAILED");
    const auto start = std::chrono::steady_clock::now();
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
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
        const bool damaged = qpdf && !QpdfCheck(row.path, password).empty();
        std::string problems;
        for (const Variant& v : variants) {
            const std::string out = (work / "saved.pdf").string();
            std::string problem;
            try {
                plx::PDF::PDFDoc doc{plx::UString(row.path)};
                Unlock(doc, password);
                const std::string header = doc.GetDocImpl().GetHeader().empty()
                                               ? "%PDF-1.7"
                                               : doc.GetDocImpl().GetHeader();
                doc.GetSDFDoc().Save(plx::UString(out), v.flags, nullptr,
                                     v.flags == 0 && header < "%PDF-1.5" ? "%PDF-1.5"
                                                                         : header.c_str());
                ++saves;
                if (qpdf) problem = QpdfCheck(out, password);
                if (problem.empty()) {
                    plx::PDF::PDFDoc saved{plx::UString(out)};
                    if (!Unlock(saved, password))
                        problem = "the saved file does not open with the same password";
                    else if (DocumentText(saved) != before)
                        problem = "the text differs";
                }
            } catch (const plx::Common::Exception& e) {
                problem = e.GetMessage();
            }
            if (!problem.empty()) problems += "(" + std::string(v.name) + ") " + problem + "; ";
        }
        if (damaged && !problems.empty()) {
            std::cout << "damaged before: " << row.file << ": " << problems << "\n";
            continue;
        }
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
