#include "PDF/Text/GlyphStore.h"

#include <limits>

namespace plx::PDF {

void GlyphStore::AddChunk() {
    // Positions are 32 bits wide; a page's budget of glyphs keeps far below.
    if (m_chunks.size() >= (size_t(std::numeric_limits<uint32_t>::max()) >> kChunkShift))
        throw std::bad_alloc();
    m_chunks.push_back(
        static_cast<GlyphRecord*>(mp_memory->allocate(kChunkBytes, alignof(GlyphRecord))));
}

void GlyphStore::Clear() {
    for (GlyphRecord* chunk : m_chunks) mp_memory->deallocate(chunk, kChunkBytes, alignof(GlyphRecord));
    m_chunks.clear();
    m_size = 0;
    m_glyph_bases.clear();
    m_base_serial = 0;
}

} // namespace plx::PDF
