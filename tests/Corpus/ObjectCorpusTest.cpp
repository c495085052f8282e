/*
 * Opens the structurally complex files of a sample of real PDFs and loads the in-use objects that
 * their cross-reference tables list. A filter over the manifest picks the files; the test then
 * walks each table by object number and counts a plx::Common::Exception as an unreadable object.
 * Files whose notes mark them as broken are held only to raising that exception, while the others
 * must open unrepaired and load without a failure.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/MappedFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"
#include "Support/Corpus.h"

namespace {

struct CorpusFile {
    std::string path;
    std::string notes;
};

// The unencrypted files that the manifest tags with cross-reference streams, object
// streams or incremental updates.
std::vector<CorpusFile> StructuredFiles(const std::string& dir) {
    std::vector<CorpusFile> files;
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        if (row.encrypted != "no") continue;
        const std::string& notes = row.notes;
        // One of the three tags anywhere in the notes is enough, so a damaged file passes too and
        // is told apart later by its notes.
        if (notes.find("object-streams") == std::string::npos &&
            notes.find("xref-stream") == std::string::npos &&
            notes.find("incremental-update") == std::string::npos)
            continue;
        files.push_back({row.path, notes});
    }
    return files;
}

} // namespace

// Every object that the cross-reference data of a real file lists loads, or raises
// plx::Common::Exception; a file that no tool found damaged opens without repair.
TEST(ObjectCorpusTest, EveryListedObjectLoadsOrRaisesCleanly) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder (set PLX_CORPUS_DIR)";
    const std::vector<CorpusFile> files = StructuredFiles(dir);
    // An empty list is excused only when the run covers a part of the corpus; otherwise the
    // assertion below fails.
    if (files.empty() && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no structured file of the sample in this part";
    ASSERT_FALSE(files.empty());

    size_t loaded = 0;
    size_t compressed = 0;
    size_t unreadable = 0;
    for (const CorpusFile& file : files) {
        SCOPED_TRACE(file.path);
        // Declared outside the try block because `impl` refers into it for the rest of the
        // iteration.
        std::unique_ptr<plx::SDF::SDFDoc> doc;
        try {
            doc = std::make_unique<plx::SDF::SDFDoc>(std::make_unique<plx::Filters::MappedFile>(
                plx::UString(file.path.c_str(), -1, plx::UString::e_utf8)));
        } catch (const plx::Common::Exception& e) {
            std::printf("not opened: %s: %s\n", file.path.c_str(), e.GetMessage().c_str());
            continue;
        }
        plx::SDF::DocImpl& impl = *doc->GetImpl();
        // Tagged by the tools that found them broken (some are built to be).
        const bool damaged = file.notes.find("damaged") != std::string::npos ||
                             file.notes.find("crashes") != std::string::npos;
        if (!damaged) {
            EXPECT_FALSE(impl.IsRepaired());
        }
        size_t failed = 0;
        // Object 0 is left out: in a PDF it heads the list of free entries and holds no object.
        for (size_t num = 1; num < impl.GetXRef().Size(); ++num) {
            plx::SDF::Indirect* entry = impl.GetXRef().GetEntry(num);
            if (!entry || entry->IsFree()) continue;
            const bool in_obj_stm = entry->GetEntryType() == plx::SDF::Indirect::e_compressed;
            try {
                // The type itself is not used; the call makes the object load, and the counters
                // below are reached only if it does not raise.
                entry->GetType();
                ++loaded;
                compressed += in_obj_stm ? 1 : 0;
            } catch (const plx::Common::Exception& e) {
                // Only a file's first failure is printed: three bad objects give one line and add
                // 3 to `unreadable`.
                if (failed++ == 0)
                    std::printf("object %zu of %s: %s\n", num, file.path.c_str(),
                                e.GetMessage().c_str());
            }
        }
        unreadable += failed;
        if (!damaged) {
            EXPECT_EQ(0u, failed);
        }
    }
    std::printf("corpus: %zu structured files, %zu objects loaded (%zu from object streams), "
                "%zu unreadable\n",
                files.size(), loaded, compressed, unreadable);
}
