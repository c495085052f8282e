#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/MappedFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/XRefTable.h"
#include "Support/Corpus.h"
#include "Support/Files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCodecs[] = {"CCITTFaxDecode", "DCTDecode", "JBIG2Decode", "JPXDecode"};
// Enough rows to run every decoder well into its data; large pages stop here.
constexpr size_t kCodecMaxOutput = size_t(8) << 20;
// The large manuals hold no images of these kinds worth the time of opening them.
constexpr uintmax_t kMaxFileSize = uintmax_t(20) << 20;

struct CodecTally {
    int decoded = 0;
    int raised = 0;
};

// The codec a stream's data goes through last, or null.
const char* LastCodec(plx::SDF::Obj* stream) {
    plx::SDF::Obj* filter = stream->FindObj(plx::SDF::Name("Filter"));
    if (filter && filter->IsArray() && filter->Size() > 0)
        filter = filter->GetAt(filter->Size() - 1);
    if (!filter || !filter->IsName()) return nullptr;
    for (const char* codec : kCodecs)
        if (std::strcmp(filter->GetName(), codec) == 0) return codec;
    return nullptr;
}

bool MentionsACodec(const fs::path& path) {
    const std::string data = plx::test::ReadFile(path);
    for (const char* codec : kCodecs)
        if (data.find(codec) != std::string::npos) return true;
    return false;
}

// Every image stream of the real PDFs, through the decode chain the document builds: each
// either decodes or raises the library's exception; none crashes, hangs or runs away with
// memory (the sanitizers watch).
TEST(ImageCodecCorpusTest, EveryImageStreamDecodesOrRaisesCleanly) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    std::map<std::string, CodecTally> tally;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (!item.is_regular_file() || item.path().extension() != ".pdf" ||
            item.file_size() > kMaxFileSize ||
            !plx::test::InCorpusSample(plx::test::CorpusRelative(dir, item.path().string())) ||
            !MentionsACodec(item.path()))
            continue;
        SCOPED_TRACE(item.path().string());
        const std::string path = item.path().string();
        std::unique_ptr<plx::SDF::DocImpl> doc;
        try {
            doc = std::make_unique<plx::SDF::DocImpl>(
                nullptr,
                std::make_unique<plx::Filters::MappedFile>(
                    plx::UString(path.c_str(), int32_t(path.size()), plx::UString::e_utf8)),
                false, 0);
            doc->InitSecurityHandler();
        } catch (const plx::Common::Exception&) {
            continue; // not openable: the document layer's business
        }
        const size_t count = doc->GetXRef().Size();
        for (uint32_t num = 1; num < count; ++num) {
            const char* codec = nullptr;
            try {
                plx::SDF::Indirect* entry = doc->GetObj(num);
                plx::SDF::Obj* obj = entry ? entry->GetObj() : nullptr;
                if (!obj || !obj->IsStream() || !(codec = LastCodec(obj))) continue;
                auto stream = obj->GetDecodedStream();
                size_t total = 0;
                while (size_t n = stream->Size()) {
                    stream->Consume(n);
                    total += n;
                    if (total >= kCodecMaxOutput) break;
                }
                ++tally[codec].decoded;
            } catch (const plx::Common::Exception&) {
                if (codec) ++tally[codec].raised;
            }
        }
    }
    for (const auto& [codec, t] : tally) {
        std::cout << codec << ": " << t.decoded << " decoded, " << t.raised << " raised\n";
        EXPECT_GT(t.decoded, 0) << codec;
    }
}

} // namespace
