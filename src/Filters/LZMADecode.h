#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// Decodes raw LZMA data, the library's private filter "_plxLZMA": five property bytes (the
// lc/lp/pb byte, then the dictionary size as 32-bit little-endian) followed by the coded
// data, without an uncompressed-size field. The data ends where the input ends, with or
// without an end marker.
//
// The decoder is created on the first refill from the first five bytes; a source that
// ends before them raises "Not enough data to get lzma properties". Damaged data raises "error in
// lzma decoding process". The dictionary asked for by the stream is capped at kMaxDictionarySize: a
// stream that refers further back than that fails as damaged instead of allocating gigabytes.
// Tables and dictionary come from the library's allocator.
class LZMADecode : public BufFilter {
public:
    static constexpr size_t kBufferSize = 16384;
    static constexpr uint32_t kMaxDictionarySize = uint32_t(1) << 24;

    explicit LZMADecode(std::unique_ptr<Filter> attached);
    ~LZMADecode() override;

    const char* GetName() const override { return "LZMADecode"; }
    // The SDK decoder takes whole windows of the source, so there is nothing to give back.
    void Flush() override {}
    void SetStreamLength(uint64_t) override {}

protected:
    size_t Process() override;

private:
    struct Decoder;
    // Reads the five property bytes and sets the SDK decoder up.
    void CreateDecoder();
    std::unique_ptr<Decoder> mp_decoder;
};

} // namespace plx::Filters
