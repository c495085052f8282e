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
#include "SDF/Objects/Obj.h"
#include "SDF/Read/XRefTable.h"
#include "Support/Corpus.h"

namespace {

std::vector<std::string> UnencryptedFiles(const std::string& dir) {
    std::vector<std::string> files;
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir)))
        if (row.encrypted == "no") files.push_back(row.path);
    return files;
}

// How each object of the file loads at `level`: its kind code, or -1 when it raises, or -2
// when the file does not open; the repair flag last.
std::vector<int> LoadAll(const std::string& path, int32_t level) {
    std::vector<int> kinds;
    try {
        plx::SDF::DocImpl doc(nullptr,
                              std::make_unique<plx::Filters::MappedFile>(
                                  plx::UString(path.c_str(), -1, plx::UString::e_utf8)),
                              false, level);
        const size_t size = doc.GetXRef().Size();
        for (size_t i = 1; i < size; ++i) {
            plx::SDF::Indirect* entry = doc.GetObj(static_cast<uint32_t>(i));
            if (!entry || entry->IsFree()) {
                kinds.push_back(-3);
                continue;
            }
            try {
                kinds.push_back(entry->GetType());
            } catch (const plx::Common::Exception&) {
                kinds.push_back(-1);
            }
        }
        kinds.push_back(doc.IsRepaired() ? 1 : 0);
    } catch (const plx::Common::Exception&) {
        kinds.push_back(-2);
    }
    return kinds;
}

} // namespace

// Recording issues looks at the layout of the file but must not change what is read.
TEST(IssueLevelCorpusTest, RecordingIssuesReadsTheSameObjects) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder (set PLX_CORPUS_DIR)";
    for (const std::string& path : UnencryptedFiles(dir)) {
        SCOPED_TRACE(path);
        const std::vector<int> plain = LoadAll(path, 0);
        EXPECT_EQ(plain, LoadAll(path, 3));
    }
}
