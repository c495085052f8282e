/*
 * Finds Flate streams in the corpus PDFs by searching the raw text, without parsing the document,
 * and decodes each one twice: with zlib directly and with the library's filter. The two outputs
 * must be equal byte for byte, also for damaged data, where both are expected to keep the same
 * prefix. Both are cut at the same limit so that very large outputs still compare. The stream
 * views point into the loaded file, which has to stay alive while they are used.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Filters/FlateDecode.h"
#include "Support/Corpus.h"
#include "Support/DecodeAll.h"
#include "Support/Files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Enough to show a decoder's behaviour; decompression bombs in the corpus stop here.
constexpr size_t kMaxOutput = size_t(16) << 20;

// zlib alone, as lenient as the decoder: inflate until it stops, keep what it produced.
Bytes InflateReference(std::string_view in) {
    z_stream zs{};
    inflateInit(&zs);
    Bytes out;
    Bytes chunk(1 << 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    // The test skips files over 8 MiB, so the size fits in uInt.
    zs.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < kMaxOutput) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        // All input is handed over at once; the bytes written are appended before rc is tested, so
        // output made ahead of an error is kept.
        rc = inflate(&zs, zs.avail_in ? Z_NO_FLUSH : Z_FINISH);
        out.insert(out.end(), chunk.data(), zs.next_out);
        // Input used up with room left in the chunk means nothing more will come; a full chunk may
        // leave output pending, so the loop goes round again.
        if (zs.avail_in == 0 && zs.avail_out != 0) break;
    }
    inflateEnd(&zs);
    out.resize(std::min(out.size(), kMaxOutput));
    return out;
}

Bytes InflateThroughChain(std::string_view in, size_t window) {
    plx::Filters::FlateDecode flate(plx::test::MakeSource(in, window));
    Bytes out;
    while (size_t n = flate.Size()) {
        const uint8_t* p = flate.Begin();
        out.insert(out.end(), p, p + n);
        flate.Consume(n);
        if (out.size() >= kMaxOutput) break;
    }
    // The last piece may run past the limit, and the two decoders deliver pieces of different
    // sizes.
    out.resize(std::min(out.size(), kMaxOutput));
    return out;
}

// The data of every stream whose dictionary names FlateDecode, found by a plain scan.
std::vector<std::string_view> FlateStreams(std::string_view file) {
    std::vector<std::string_view> streams;
    for (size_t pos = file.find("stream"); pos != std::string_view::npos;
         pos = file.find("stream", pos + 6)) {
        // The search also hits the tail of "endstream".
        if (pos >= 3 && file.substr(pos - 3, 3) == "end") continue;
        const size_t dict_from = pos > 1024 ? pos - 1024 : 0;
        const std::string_view dict = file.substr(dict_from, pos - dict_from);
        // An "endstream" after the last /FlateDecode means the name belongs to an earlier stream:
        // with the filter at 40 and "endstream" at 300, this one is skipped.
        const size_t last_stream = dict.rfind("endstream");
        const size_t flate = dict.rfind("/FlateDecode");
        if (flate == std::string_view::npos ||
            (last_stream != std::string_view::npos && last_stream > flate))
            continue;
        size_t begin = pos + 6;
        if (file.substr(begin, 2) == "\r\n")
            begin += 2;
        else if (begin < file.size() && (file[begin] == '\n' || file[begin] == '\r'))
            begin += 1;
        // The data keeps any line end before the keyword; both decoders get the same bytes, so the
        // comparison stays fair.
        const size_t end = file.find("endstream", begin);
        if (end == std::string_view::npos) break;
        streams.push_back(file.substr(begin, end - begin));
    }
    return streams;
}

} // namespace

TEST(FlateCorpusTest, DecoderMatchesZlibOnEveryFlateStreamOfTheCorpus) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus folder";
    size_t files = 0, streams = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf" ||
            entry.file_size() > (size_t(8) << 20) ||
            !plx::test::InCorpusSample(plx::test::CorpusRelative(dir, entry.path().string())))
            continue;
        const std::string file = plx::test::ReadFile(entry.path());
        ++files;
        for (std::string_view data : FlateStreams(file)) {
            ++streams;
            const Bytes expected = InflateReference(data);
            // Pieces of odd sizes on every seventh stream, to cross window edges.
            const Bytes got = InflateThroughChain(data, streams % 7 == 0 ? 97 : 0);
            if (expected != got) {
                ADD_FAILURE() << entry.path() << ": stream at offset "
                              << (data.data() - file.data()) << " decodes to " << got.size()
                              << " bytes, zlib gives " << expected.size();
                // One mismatch is enough for a file; its remaining streams are neither compared
                // nor counted.
                break;
            }
        }
    }
    if (files == 0 && plx::test::IsCorpusPartRun()) GTEST_SKIP() << "no file in this part";
    // Without these checks, a scan that found nothing would pass.
    EXPECT_GT(files, 0u);
    EXPECT_GT(streams, 0u);
    RecordProperty("streams", static_cast<int>(streams));
}
