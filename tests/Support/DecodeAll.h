#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Filters/BufFilter.h"
#include "Filters/Filter.h"

namespace plx::test {

using Bytes = std::vector<uint8_t>;

// Builds a chain over `source` (taking it over) and returns the chain's top filter. For a
// decoder: [](auto src) { return std::make_unique<FlateDecode>(std::move(src)); }. For an
// encoder the source is the output sink.
using ChainFactory =
    std::function<std::unique_ptr<Filters::Filter>(std::unique_ptr<Filters::Filter>)>;

struct DecodeOptions {
    // 0: the input is an input MemoryFilter that delivers every byte in one window.
    // n > 0: a source that cannot seek and delivers at most n bytes per window, to show
    // that a decoder copes with input arriving in pieces.
    size_t source_window = 0;
    // 0: the reader consumes whole windows. n > 0: it consumes at most n bytes of each
    // window, so the decoder must deliver the rest again without a refill.
    size_t read_step = 0;
};

// An input that hands out a copy of its bytes in windows of `window` bytes, so that every
// token or code can be made to cross window boundaries. Seeks only when `seekable`.
class ChunkedSource : public Filters::BufFilter {
public:
    ChunkedSource(std::string_view bytes, size_t window, bool seekable = false);
    const char* GetName() const override { return "ChunkedSource"; }
    void Flush() override {}
    bool CanSeek() const override { return m_seekable; }
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override { return static_cast<int64_t>(m_next - m_left); }

protected:
    size_t Process() override;

private:
    std::string m_data;
    size_t m_next = 0;
    bool m_seekable;
};

// An input source over a copy of `bytes` (see DecodeOptions::source_window).
std::unique_ptr<Filters::Filter> MakeSource(std::string_view bytes, size_t window = 0);

// Runs `bytes` through the chain and returns every byte the top filter delivers.
// Raises what the chain raises, and "Decoded data exceeds the limit of N bytes" past
// Filters::GetMaxDecodedSize().
Bytes DecodeAll(const ChainFactory& chain, std::string_view bytes, DecodeOptions options = {});
Bytes DecodeAll(const ChainFactory& chain, const Bytes& bytes, DecodeOptions options = {});
std::string DecodeAllString(const ChainFactory& chain, std::string_view bytes,
                            DecodeOptions options = {});

// Reads `top` to its end through its window (Size, Begin, Consume).
Bytes ReadToEnd(Filters::Filter& top, size_t read_step = 0);

// Builds the chain over an output MemoryFilter sink, writes `bytes` into the top filter
// with a FilterWriter, flushes the whole chain and returns what reached the sink.
Bytes EncodeAll(const ChainFactory& chain, std::string_view bytes);
Bytes EncodeAll(const ChainFactory& chain, const Bytes& bytes);

// Sets the library's decoded-size limit for the life of the object, then puts the old one
// back. Decoders keep the limit in force when they are built.
class ScopedDecodeLimit {
public:
    explicit ScopedDecodeLimit(uint64_t max_bytes);
    ~ScopedDecodeLimit();
    ScopedDecodeLimit(const ScopedDecodeLimit&) = delete;
    ScopedDecodeLimit& operator=(const ScopedDecodeLimit&) = delete;

private:
    uint64_t m_old;
};

inline std::string_view AsText(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

} // namespace plx::test
