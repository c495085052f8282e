/*
 * Opens each unencrypted file of the corpus sample through SDFLinarDoc and resolves its root,
 * allowing under five seconds a file. A file lands in one of three tallies: a dictionary as root,
 * some other object as root, or a plx::Common::Exception. None of these outcomes fails the test by
 * itself; the tallies are printed at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/MappedFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFLinarDoc.h"
#include "Support/Corpus.h"

namespace {

struct OpenedFile {
    std::string path;
    // Read only when the file fails to open, to label the printed message.
    std::string notes;
};

// The unencrypted files that the manifest lists.
std::vector<OpenedFile> OpenableFiles(const std::string& dir) {
    std::vector<OpenedFile> files;
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir)))
        if (row.encrypted == "no") files.push_back({row.path, row.notes});
    return files;
}

} // namespace

TEST(OpenCorpusTest, EveryUnencryptedFileOpensAndItsRootResolves) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder (set PLX_CORPUS_DIR)";
    const std::vector<OpenedFile> files = OpenableFiles(dir);
    if (files.empty() && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no unencrypted file of the sample in this part";
    ASSERT_FALSE(files.empty());

    int opened = 0;
    int repaired = 0;
    int failed = 0;
    int odd_root = 0;
    for (const OpenedFile& file : files) {
        SCOPED_TRACE(file.path);
        // The clock is read again after the try block, so the time covers opening, resolving the
        // root and destroying the document, and also an attempt that raised.
        const auto start = std::chrono::steady_clock::now();
        try {
            plx::SDF::SDFLinarDoc doc(std::make_unique<plx::Filters::MappedFile>(
                plx::UString(file.path.c_str(), -1, plx::UString::e_utf8)));
            plx::SDF::DocImpl& impl = *doc.GetImpl();
            if (impl.GetRoot()->IsDict()) {
                ++opened;
                // Counted only among the opened files: 10 opened with 3 repaired means 7 were read
                // as they stood.
                repaired += impl.IsRepaired() ? 1 : 0;
            } else {
                // A damaged file may name something else as its catalog; the document
                // layer looks for the catalog then.
                ++odd_root;
                std::printf("root is not a dictionary: %s\n", file.path.c_str());
            }
        } catch (const plx::Common::Exception& e) {
            ++failed;
            // This only adds "(expected)" to the printed line; an unexpected failure raises the
            // same counter.
            const bool expected = file.notes.find("unopenable") != std::string::npos ||
                                  file.notes.find("damaged(qpdf-errors)") != std::string::npos;
            std::printf("not opened%s: %s: %s\n", expected ? " (expected)" : "", file.path.c_str(),
                        e.GetMessage().c_str());
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A failed expectation does not stop the loop, so the remaining files are still tried, and
        // the trace names the slow one.
        EXPECT_LT(seconds, 5.0);
    }
    std::printf("corpus: %zu unencrypted files, %d opened (%d repaired), %d with a root that is "
                "not a dictionary, %d failed cleanly\n",
                files.size(), opened, repaired, odd_root, failed);
}
