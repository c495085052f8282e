/*
 * Runs filter chains from end to end for tests. To decode, a source over the input bytes goes to
 * the factory, and ReadToEnd pulls windows from the resulting top filter until one is empty. To
 * encode, the chain is built over an output MemoryFilter, bytes are pushed in at the top, and the
 * sink is read after a flush. The decoded-size limit is a library-wide setting that ReadToEnd
 * reads once at its start, so a ScopedDecodeLimit must exist before that call.
 */
#include "Support/DecodeAll.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/BufFilter.h"
#include "Filters/DecodeLimit.h"
#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"

namespace plx::test {

ChunkedSource::ChunkedSource(std::string_view bytes, size_t window, bool seekable)
    : BufFilter(nullptr, window, true), m_data(bytes.begin(), bytes.end()), m_seekable(seekable) {}

// The base is worked out before m_next changes, because Tell reads m_next. Targets outside the
// data are clamped to its ends: from position 4, an offset of -6 gives -2 and lands on 0.
void ChunkedSource::Seek(int64_t offset, SeekOrigin origin) {
    PLX_VERIFY(m_seekable, "%s", "ChunkedSource cannot seek");
    const int64_t base = origin == e_begin     ? 0
                         : origin == e_current ? Tell()
                                               : static_cast<int64_t>(m_data.size());
    m_next = static_cast<size_t>(std::clamp<int64_t>(base + offset, 0, m_data.size()));
    // Tell is m_next less m_left, so what is left of the old window must not count against the new
    // position.
    ResetBuffer();
}

// Over 10 bytes with m_buf_size 4, successive calls deliver 4, 4, 2 and then 0, which marks the
// end. m_next never passes the end of m_data, so the subtraction cannot wrap.
size_t ChunkedSource::Process() {
    const size_t n = std::min(m_buf_size, m_data.size() - m_next);
    std::memcpy(mp_buf_begin, m_data.data() + m_next, n);
    m_next += n;
    return n;
}

namespace {

std::string_view View(const Bytes& bytes) {
    return AsText(bytes);
}

} // namespace

std::unique_ptr<Filters::Filter> MakeSource(std::string_view bytes, size_t window) {
    if (window) return std::make_unique<ChunkedSource>(bytes, window);
    auto mem = std::make_unique<Filters::MemoryFilter>(bytes.size(), true);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(mem->Begin(), bytes.data(), bytes.size());
    return mem;
}

Bytes ReadToEnd(Filters::Filter& top, size_t read_step) {
    const uint64_t limit = Filters::GetMaxDecodedSize();
    Bytes out;
    while (size_t n = top.Size()) {
        // With a step of 4, a window of 10 bytes is taken as 4, 4 and 2.
        if (read_step) n = std::min(n, read_step);
        const uint8_t* p = top.Begin();
        out.insert(out.end(), p, p + n);
        top.Consume(n);
        // Checked after the append, so exactly `limit` bytes pass and `out` can run over by one
        // piece before this raises.
        PLX_VERIFY(out.size() <= limit, "Decoded data exceeds the limit of %llu bytes",
                   static_cast<unsigned long long>(limit));
    }
    return out;
}

Bytes DecodeAll(const ChainFactory& chain, std::string_view bytes, DecodeOptions options) {
    auto top = chain(MakeSource(bytes, options.source_window));
    return ReadToEnd(*top, options.read_step);
}

Bytes DecodeAll(const ChainFactory& chain, const Bytes& bytes, DecodeOptions options) {
    return DecodeAll(chain, View(bytes), options);
}

std::string DecodeAllString(const ChainFactory& chain, std::string_view bytes,
                            DecodeOptions options) {
    Bytes out = DecodeAll(chain, bytes, options);
    return std::string(AsText(out));
}

Bytes EncodeAll(const ChainFactory& chain, std::string_view bytes) {
    auto top = chain(std::make_unique<Filters::MemoryFilter>(0, false));
    Filters::FilterWriter writer(top.get());
    writer.WriteBuffer(bytes.data(), bytes.size());
    // Must come before the sink is read, since filters may hold back output until they are
    // flushed.
    writer.FlushAll();
    auto* sink = dynamic_cast<Filters::MemoryFilter*>(top->GetSourceFilter());
    PLX_VERIFY(sink, "%s", "The chain's sink is not the MemoryFilter it was built over");
    // The sink belongs to the chain, so its bytes are copied out while `top` is still alive.
    const uint8_t* data = sink->GetBuffer();
    return Bytes(data, data + sink->Count());
}

Bytes EncodeAll(const ChainFactory& chain, const Bytes& bytes) {
    return EncodeAll(chain, View(bytes));
}

// The old limit is saved before the body replaces it, so nested objects unwind to the outer value.
ScopedDecodeLimit::ScopedDecodeLimit(uint64_t max_bytes) : m_old(Filters::GetMaxDecodedSize()) {
    Filters::SetMaxDecodedSize(max_bytes);
}

ScopedDecodeLimit::~ScopedDecodeLimit() {
    Filters::SetMaxDecodedSize(m_old);
}

} // namespace plx::test
