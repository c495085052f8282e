#include "PDF/Function/PostScriptStack.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plx::PDF::Funct {

void PostScriptStack::Grow(uint32_t needed) {
    uint32_t capacity = std::max<uint32_t>(m_capacity, 256);
    while (capacity < needed) capacity *= 2;
    // Entries are plain data: the new block takes the old entries by copy.
    PLX_VERIFY_ALLOC(capacity <= std::numeric_limits<uint32_t>::max() / sizeof(Entry),
                     uint64_t(capacity) * sizeof(Entry));
    Common::AlignedBuffer bigger;
    bigger.Resize(capacity * static_cast<uint32_t>(sizeof(Entry)));
    std::memcpy(bigger.Data(), m_data, m_size * sizeof(Entry));
    m_heap = std::move(bigger);
    m_data = reinterpret_cast<Entry*>(m_heap.Data());
    m_capacity = capacity;
}

} // namespace plx::PDF::Funct
