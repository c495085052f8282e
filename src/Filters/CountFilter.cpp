/*
 * Counts bytes written into a reusable window: Consume adds to m_count but leaves m_left and the
 * position alone.
 */
#include "Filters/CountFilter.h"

#include "Common/Exception.h"

namespace plx::Filters {

CountFilter::CountFilter() : BufFilter(nullptr, kBufferSize, false) {}

void CountFilter::Consume(size_t n) {
    PLX_VERIFY(n <= m_left, "Consumed %zu bytes of a window of %zu", n, m_left);
    m_count += n;
}

int64_t CountFilter::Tell() {
    return static_cast<int64_t>(m_count);
}

} // namespace plx::Filters
