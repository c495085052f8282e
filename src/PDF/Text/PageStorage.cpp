/*
 * Serves requests by moving a pointer through the current block, and turns to the next kept block,
 * or a new one, when a request does not fit. A reset rewinds to the first block, so that the next
 * page fills the kept blocks in the same order.
 */
#include "PDF/Text/PageStorage.h"

#include <algorithm>
#include <new>

namespace plx::PDF {

size_t PageStorage::GetHeldBytes() const {
    size_t total = 0;
    for (const Block& b : m_blocks) total += b.size;
    return total;
}

void PageStorage::Reset() {
    size_t kept = 0, total = 0;
    // Keeps a leading stretch only: blocks doubling from 64 KB to 8 MB total 16320 KB and stay, a
    // 16 MB block after them goes.
    while (kept < m_blocks.size() && total + m_blocks[kept].size <= kKeptBytes)
        total += m_blocks[kept++].size;
    Release(kept);
    // What the last page had may not be read any more: the address sanitizer reports it.
    for (const Block& b : m_blocks) ASAN_POISON_MEMORY_REGION(b.data.get(), b.size);
    m_next_block = 0;
    // With both null the next Carve fails, which leads the first request into block 0.
    mp_next = mp_end = nullptr;
}

void PageStorage::Release(size_t first) {
    // Reset may have poisoned these blocks, so the marking is lifted before the resize frees them.
    for (size_t i = first; i < m_blocks.size(); ++i)
        ASAN_UNPOISON_MEMORY_REGION(m_blocks[i].data.get(), m_blocks[i].size);
    m_blocks.resize(std::min(first, m_blocks.size()));
}

void* PageStorage::do_allocate(size_t bytes, size_t alignment) {
    if (void* p = Carve(bytes, alignment)) [[likely]]
        return p;
    return AllocateFromNextBlock(bytes, alignment);
}

void* PageStorage::AllocateFromNextBlock(size_t bytes, size_t alignment) {
    // A kept block too small for this request is passed over until the next page.
    while (m_next_block < m_blocks.size()) {
        const Block& b = m_blocks[m_next_block++];
        mp_next = b.data.get();
        mp_end = mp_next + b.size;
        if (void* p = Carve(bytes, alignment)) return p;
    }
    const size_t grown =
        m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestBlock);
    // Aligning the start skips at most alignment - 1 bytes, so the final Carve fits; a sum that
    // wraps round is refused.
    const size_t wanted = bytes + alignment;
    if (wanted < bytes) throw std::bad_alloc();
    const size_t size = std::max(grown, wanted);
    m_blocks.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size});
    m_next_block = m_blocks.size();
    mp_next = m_blocks.back().data.get();
    mp_end = mp_next + size;
    return Carve(bytes, alignment);
}

} // namespace plx::PDF
