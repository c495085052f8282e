#include "PDF/Text/RunPool.h"

#include <new>

namespace plx::PDF {

void RunPool::StartChunk(size_t size) {
    if (m_size == 0) m_size = size < sizeof(Link) ? sizeof(Link) : size;
    // Room in the list first, so that a chunk once taken is never lost.
    if (m_chunks.size() == m_chunks.capacity()) m_chunks.reserve(2 * m_chunks.size() + 16);
    auto* chunk = static_cast<char*>(
        mp_memory->allocate(m_size * kBlocksPerChunk, alignof(std::max_align_t)));
    m_chunks.push_back(chunk);
    mp_next = chunk;
    mp_end = chunk + m_size * kBlocksPerChunk;
}

void RunPool::Clear() {
    for (char* chunk : m_chunks) {
        ASAN_UNPOISON_MEMORY_REGION(chunk, m_size * kBlocksPerChunk);
        mp_memory->deallocate(chunk, m_size * kBlocksPerChunk, alignof(std::max_align_t));
    }
    m_chunks.clear();
    mp_free = nullptr;
    mp_next = mp_end = nullptr;
}

} // namespace plx::PDF
