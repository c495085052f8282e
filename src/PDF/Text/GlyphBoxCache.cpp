/*
 * Looks up and records glyph and font boxes in the document's cache block, converting between Box
 * and the block's four-number values. Adding a drawn glyph also grows its font's union, while a
 * blank leaves the unions alone, so the mere presence of a union tells that a font has shown an
 * outline. Type 3 measurements go into a map of their own and touch no union.
 */
#include "PDF/Text/GlyphBoxCache.h"

#include <mutex>

#include "SDF/DocImplCaches.h"

namespace plx::PDF {

namespace {

SDF::DocImplCaches::BoxValue ToValue(const Box& b) {
    return {b.x1, b.y1, b.x2, b.y2};
}
Box FromValue(const SDF::DocImplCaches::BoxValue& v) {
    return {v[0], v[1], v[2], v[3]};
}

// Keeps `entry` for (font, code) in `glyphs`, emptied first when full (the fonts' boxes stay).
template <class Map>
void Keep(Map& glyphs, const SDF::Obj* font, uint32_t code,
          const SDF::DocImplCaches::GlyphEntry& entry) {
    // The size is tested before the insert, so a full map is emptied even when the key is already
    // in it.
    if (glyphs.size() >= SDF::DocImplCaches::kMaxGlyphs) glyphs.clear();
    glyphs[{font, code}] = entry;
}

} // namespace

bool FindGlyphBox(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, Box& box,
                  bool& has_outline) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    const auto it = cache.glyph_boxes.find({font, code});
    if (it == cache.glyph_boxes.end()) return false;
    box = FromValue(it->second.box);
    has_outline = it->second.has_outline;
    return true;
}

void AddGlyphBox(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    Keep(cache.glyph_boxes, font, code, {ToValue(box), true});
    // The first box becomes the union as it is; later ones are merged in. The union outlives an
    // emptied glyph map, so a glyph measured again may be merged again.
    const auto [it, first] = cache.font_boxes.try_emplace(font, ToValue(box));
    if (!first) {
        Box grown = FromValue(it->second);
        GrowBox(grown, box);
        it->second = ToValue(grown);
    }
}

void AddBlankGlyph(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    Keep(cache.glyph_boxes, font, code, {ToValue(box), false});
}

bool GetFontBox(SDF::DocImplCaches& cache, const SDF::Obj* font, Box& box) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    const auto it = cache.font_boxes.find(font);
    if (it == cache.font_boxes.end()) return false;
    box = FromValue(it->second);
    return true;
}

bool FontHasOnlyBlanks(SDF::DocImplCaches& cache, const SDF::Obj* font) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    // Also true for a font of which no glyph has been recorded yet.
    return !cache.font_boxes.contains(font);
}

bool FindType3Advance(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, Box& box,
                      bool& painted) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    const auto it = cache.type3_advances.find({font, code});
    if (it == cache.type3_advances.end()) return false;
    box = FromValue(it->second.box);
    // In this map the entry's has_outline holds the painted flag.
    painted = it->second.has_outline;
    return true;
}

void AddType3Advance(SDF::DocImplCaches& cache, const SDF::Obj* font, uint32_t code, const Box& box,
                     bool painted) {
    std::lock_guard<std::recursive_mutex> guard(cache.lock);
    Keep(cache.type3_advances, font, code, {ToValue(box), painted});
}

} // namespace plx::PDF
