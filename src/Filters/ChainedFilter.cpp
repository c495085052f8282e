/*
 * Fills each window by copying from the inputs in order, so one window may span several inputs.
 * m_current only moves forward, once the current input has shown an empty window.
 */
#include "Filters/ChainedFilter.h"

#include <algorithm>
#include <cstring>

namespace plx::Filters {

ChainedFilter::ChainedFilter(std::span<Filter* const> inputs, size_t buf_size)
    : BufFilter(nullptr, buf_size, true), m_inputs(inputs.begin(), inputs.end()) {}

ChainedFilter::~ChainedFilter() = default;

const char* ChainedFilter::GetName() const {
    return "ChainedFilter";
}

void ChainedFilter::Flush() {}

void ChainedFilter::SetStreamLength(uint64_t) {}

size_t ChainedFilter::Process() {
    size_t filled = 0;
    while (m_current < m_inputs.size()) {
        Filter* in = m_inputs[m_current];
        while (filled < m_buf_size) {
            size_t n = std::min(in->Size(), m_buf_size - filled);
            if (n == 0) break;
            std::memcpy(mp_buf_begin + filled, in->Begin(), n);
            in->Consume(n);
            filled += n;
        }
        // A full window returns before m_current moves, since this input may still hold bytes for
        // the next refill.
        if (filled == m_buf_size) return filled;
        ++m_current;
    }
    return filled;
}

} // namespace plx::Filters
