#include "Filters/ExtBufInputFilter.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/SeekPlace.h"

namespace plx::Filters {

ExtBufInputFilter::ExtBufInputFilter(const uint8_t* buf, size_t size)
    // The block is never written through this filter; the window type is shared with the
    // writable filters.
    : BufFilter(nullptr, size, true, const_cast<uint8_t*>(buf)) {
    mp_pos = mp_buf_begin;
    m_left = m_buf_size;
}

ExtBufInputFilter::~ExtBufInputFilter() = default;

const char* ExtBufInputFilter::GetName() const {
    return "ExtBufFlt";
}

// The block is the whole data: an empty window stays where it is, so Tell still answers
// the place reached.
uint8_t* ExtBufInputFilter::Begin() {
    return mp_pos;
}

size_t ExtBufInputFilter::Size() {
    return m_left;
}

void ExtBufInputFilter::SetStreamLength(uint64_t n) {
    m_stream_length = n;
    m_left = static_cast<size_t>(std::min<uint64_t>(n, static_cast<uint64_t>(mp_buf_end - mp_pos)));
}

void ExtBufInputFilter::Flush() {}

bool ExtBufInputFilter::CanSeek() const {
    return true;
}

void ExtBufInputFilter::Seek(int64_t offset, SeekOrigin origin) {
    // Targets are offsets from the block's start.
    const uint64_t size = m_buf_size;
    const SeekPlace place =
        FindSeekPlace(offset, origin, static_cast<uint64_t>(mp_pos - mp_buf_begin), size);
    PLX_VERIFY_AS(place.Within(size), "new_pos<=mp_buf_end && mp_buf_begin<=new_pos",
                  "File seek failed");
    const uint64_t target = place.target;
    mp_pos = mp_buf_begin + target;
    m_count = 0;
    m_left = static_cast<size_t>(std::min(m_stream_length, size - target));
}

int64_t ExtBufInputFilter::Tell() {
    return static_cast<int64_t>(mp_pos - mp_buf_begin);
}

std::unique_ptr<Filter> ExtBufInputFilter::CreateInputIterator() {
    return std::make_unique<ExtBufInputFilter>(mp_buf_begin, m_buf_size);
}

size_t ExtBufInputFilter::Process() {
    return 0;
}

} // namespace plx::Filters
