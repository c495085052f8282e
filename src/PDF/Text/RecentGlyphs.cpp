/*
 * Keeps glyph facts in a ring of per-font slots searched by font pointer; a ninth font takes over
 * the slot taken first, however recently that was used.
 */
#include "PDF/Text/RecentGlyphs.h"

#include <memory>

namespace plx::PDF {

void RecentGlyphs::Clear() {
    // Slots stay allocated for reuse; a null font matches no lookup, since Find and Add turn null
    // away.
    for (auto& slot : m_slots)
        if (slot) slot->font = nullptr;
    m_next = 0;
}

const GlyphFacts* RecentGlyphs::Find(const SDF::Obj* font, uint32_t code) const {
    if (code >= 256 || !font) return nullptr;
    for (const auto& slot : m_slots) {
        if (!slot || slot->font != font) continue;
        return slot->known[code] ? &slot->entries[code].facts : nullptr;
    }
    return nullptr;
}

void RecentGlyphs::Add(const SDF::Obj* font, uint32_t code, const GlyphFacts& facts) {
    if (code >= 256 || !font) return;
    Slot* target = nullptr;
    for (auto& slot : m_slots)
        if (slot && slot->font == font) target = slot.get();
    if (!target) {
        auto& slot = m_slots[m_next];
        if (!slot) slot = std::make_unique<Slot>();
        target = slot.get();
        m_next = (m_next + 1) % kFonts;
        target->font = font;
        // A reused slot still holds the previous font's entries; cleared flags keep Find from
        // returning them.
        target->known.fill(false);
    }
    std::construct_at(&target->entries[code].facts, facts);
    target->known[code] = true;
}

} // namespace plx::PDF
