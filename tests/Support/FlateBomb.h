#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plx::test {

// zlib data that inflates to `mib` MiB of the byte `fill` (zeros by default), made without
// compressing them all: a block of 1 MiB, fully flushed so that it stands alone, is
// repeated `mib` times (about a kilobyte per MiB), followed by a final empty block and the
// checksum.
inline std::string ZerosDeflated(uint64_t mib, uint8_t fill = 0) {
    std::vector<uint8_t> zeros(size_t(1) << 20, fill);
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::string out(2 * compressBound(static_cast<uLong>(zeros.size())), '\0');
    const auto flush_block = [&] {
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(zeros.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, Z_FULL_FLUSH);
        return out.substr(0, out.size() - zs.avail_out);
    };
    std::string result = flush_block(); // the zlib header and the first block
    const std::string block = flush_block();
    deflateEnd(&zs);
    result.reserve(result.size() + block.size() * mib + 6);
    for (uint64_t i = 1; i < mib; ++i) result += block;
    const uLong block_adler = adler32(adler32(0, nullptr, 0), zeros.data(),
                                      static_cast<uInt>(zeros.size()));
    uLong adler = adler32(0, nullptr, 0);
    for (uint64_t i = 0; i < mib; ++i)
        adler = adler32_combine(adler, block_adler, static_cast<z_off_t>(zeros.size()));
    result += std::string("\x03\x00", 2);
    for (int shift = 24; shift >= 0; shift -= 8)
        result += static_cast<char>((adler >> shift) & 0xFF);
    return result;
}

// `data` deflated as one zlib stream.
inline std::string Deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
              Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A nested bomb for /Filter [/FlateDecode /FlateDecode]: `mib` MiB of zeros deflated twice
// (16 GiB take about 20 KB).
inline std::string NestedZerosDeflated(uint64_t mib) {
    return Deflated(ZerosDeflated(mib));
}

} // namespace plx::test
