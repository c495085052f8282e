/*
 * Keeps a stream in one memory block, with mp_pos as the current place and m_left as the bytes
 * usable from there. Begin and Size call Process once m_left is zero: an input then reports its
 * end, while an output gets a larger block. Consume turns the pointer back into m_write_offset and
 * raises m_data_size, the highest offset reached. An output's seek past the block only records the
 * offset, so the growth waits for the next Begin or Size.
 */
#include "Filters/MemoryFilter.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/SeekPlace.h"

namespace plx::Filters {

namespace {
constexpr size_t kMinBlock = 64;
// Room added past the target when a seek went beyond the end of an output block.
constexpr size_t kSeekGrowth = 1024;
} // namespace

MemoryFilter::MemoryFilter(size_t size, bool is_input)
    : BufFilter(nullptr, std::max(size, kMinBlock), is_input) {
    // An input delivers exactly what its creator asked for, never the padding of the
    // minimum block.
    if (is_input) SetBufferRange(mp_buf_begin, size);
    // Must follow SetBufferRange, since the window is measured up to mp_buf_end: an input of 10
    // bytes has a 64-byte block but a window of 10.
    MemoryFilter::ResetBuffer();
}

MemoryFilter::MemoryFilter(const MemoryFilter& other)
    : BufFilter(nullptr, other.m_buf_size, other.m_is_input, other.mp_buf_begin),
      m_stream_length(other.m_stream_length) {
    MemoryFilter::ResetBuffer();
}

MemoryFilter::~MemoryFilter() = default;

void MemoryFilter::SwitchToInput() {
    if (m_is_input) return;
    m_is_input = true;
    SetBufferRange(mp_buf_begin, static_cast<size_t>(m_data_size));
    mp_pos = mp_buf_begin;
    m_stream_length = m_data_size;
    m_left = static_cast<size_t>(m_data_size);
    m_count = 0;
}

const char* MemoryFilter::GetName() const {
    return "MemoryFilter";
}

uint8_t* MemoryFilter::Begin() {
    if (m_left == 0) m_left = Process();
    return mp_pos;
}

size_t MemoryFilter::Size() {
    if (m_left == 0) m_left = Process();
    return m_left;
}

void MemoryFilter::Consume(size_t n) {
    BufFilter::Consume(n);
    if (!m_is_input) {
        m_write_offset = static_cast<uint64_t>(mp_pos - mp_buf_begin);
        // Rewriting earlier bytes after a seek back moves m_write_offset but leaves m_data_size at
        // its maximum, so Count does not shrink.
        m_data_size = std::max(m_data_size, m_write_offset);
    }
}

uint64_t MemoryFilter::Count() const {
    return m_is_input ? m_count : m_data_size;
}

void MemoryFilter::SetStreamLength(uint64_t n) {
    m_stream_length = n;
    if (n < static_cast<uint64_t>(mp_buf_end - mp_pos)) m_left = static_cast<size_t>(n);
}

void MemoryFilter::Flush() {}

bool MemoryFilter::CanSeek() const {
    return true;
}

void MemoryFilter::Seek(int64_t offset, SeekOrigin origin) {
    const uint64_t current =
        m_is_input ? static_cast<uint64_t>(mp_pos - mp_buf_begin) : m_write_offset;
    const SeekPlace place =
        FindSeekPlace(offset, origin, current, m_is_input ? m_buf_size : m_data_size);
    const bool before_begin = !place.known_origin || place.before_start;
    const uint64_t target = place.target;
    // A place before the start passes this test so that the next one reports it, with its own
    // condition text.
    if (m_is_input)
        PLX_VERIFY_AS(before_begin || target <= m_buf_size, "new_pos<=mp_buf_end",
                      "File seek failed");
    PLX_VERIFY_AS(!before_begin, "mp_buf_begin<=new_pos", "File seek failed");

    m_count = 0;
    if (!m_is_input) {
        m_write_offset = target;
        // A target equal to the block size goes on below: the place becomes mp_buf_end with an
        // empty window, and Process later doubles the block.
        if (target > m_buf_size) {
            // The block grows to the target at the next write.
            mp_pos = mp_buf_end;
            m_left = 0;
            return;
        }
    }
    mp_pos = mp_buf_begin + target;
    m_left = WindowFrom(mp_pos);
}

int64_t MemoryFilter::Tell() {
    return static_cast<int64_t>(m_is_input ? static_cast<uint64_t>(mp_pos - mp_buf_begin)
                                           : m_write_offset);
}

std::unique_ptr<Filter> MemoryFilter::CreateInputIterator() {
    PLX_VERIFY_AS(CanSeek() && IsInputFilter(), "CanSeek() && IsInputFilter()",
                  "CreateInputIterator is not supported by this filter");
    return std::make_unique<MemoryFilter>(*this);
}

void MemoryFilter::ResetBuffer() {
    m_count = 0;
    m_data_size = 0;
    m_write_offset = 0;
    mp_pos = mp_buf_begin;
    m_left = WindowFrom(mp_pos);
}

size_t MemoryFilter::Process() {
    if (m_is_input) return 0;
    const size_t old_size = m_buf_size;
    // Offset 64 in a full 64-byte block gives 128 bytes and a window of 64. After a seek to 5000
    // the block becomes 6024 bytes, m_data_size 5000 and the window 1024.
    if (m_write_offset <= old_size) {
        PLX_VERIFY(old_size <= SIZE_MAX / 2, "Memory block of %zu bytes cannot grow", old_size);
        Grow(old_size * 2, old_size);
    } else {
        PLX_VERIFY(m_write_offset <= SIZE_MAX - kSeekGrowth,
                   "Memory block cannot grow to offset %llu",
                   static_cast<unsigned long long>(m_write_offset));
        m_data_size = m_write_offset;
        Grow(static_cast<size_t>(m_write_offset) + kSeekGrowth, old_size);
    }
    // The place is derived from the offset again because the block has moved.
    mp_pos = mp_buf_begin + m_write_offset;
    return static_cast<size_t>(mp_buf_end - mp_pos);
}

void MemoryFilter::Grow(size_t new_size, size_t keep) {
    // The trailing () zero-fills the new block, so a gap skipped beyond the old one reads as
    // zeros.
    std::unique_ptr<uint8_t[]> block(new uint8_t[new_size]());
    std::memcpy(block.get(), mp_buf_begin, keep);
    AdoptOwnBuffer(std::move(block), new_size);
}

size_t MemoryFilter::WindowFrom(const uint8_t* pos) const {
    uint64_t rest = static_cast<uint64_t>(mp_buf_end - pos);
    return static_cast<size_t>(std::min(rest, m_stream_length));
}

} // namespace plx::Filters
