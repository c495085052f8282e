/*
 * Builds two lookup maps from constant tables on first request and returns references to them.
 * Each getter checks its flag without the lock, then again under the mutex, fills the map and sets
 * the flag last. One mutex serves both maps and the clearing.
 */
#include "PDF/Font/GlyphNameCaches.h"

#include <atomic>
#include <mutex>

#include "PDF/Font/Encodings.h"
#include "PDF/Font/GlyphList.h"

namespace plx::PDF::Fnt {

namespace {

// The maps and their flags. A built map changes only when the caches are cleared, so a
// reader that sees the flag set (acquire) reads the map without the mutex.
struct GlyphNameCaches {
    std::mutex mutex;
    MacRomanCodeMap mac_roman;
    std::atomic<bool> mac_roman_built{false};
    UnicodeToGlyphNameMap unicode_names;
    std::atomic<bool> unicode_names_built{false};
};

GlyphNameCaches& Caches() {
    static GlyphNameCaches caches;
    return caches;
}

} // namespace

const MacRomanCodeMap& GetMacRomanCodeMap() {
    GlyphNameCaches& c = Caches();
    if (!c.mac_roman_built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(c.mutex);
        // Another thread may have built the map while this one waited; the mutex already gives the
        // ordering, so a relaxed load is enough.
        if (!c.mac_roman_built.load(std::memory_order_relaxed)) {
            for (int code = 0; code < 256; ++code) {
                if (const char* name = kMacRomanEncoding[code]) {
                    c.mac_roman.emplace(name, static_cast<uint8_t>(code)); // first code wins
                }
            }
            // Must follow the last insertion: a reader that sees true then also sees the complete
            // map.
            c.mac_roman_built.store(true, std::memory_order_release);
        }
    }
    return c.mac_roman;
}

const UnicodeToGlyphNameMap& GetUnicodeToGlyphNameMap() {
    GlyphNameCaches& c = Caches();
    if (!c.unicode_names_built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.unicode_names_built.load(std::memory_order_relaxed)) {
            for (size_t i = 0; i < kGlyphListSize; ++i) {
                // emplace keeps an existing key, so walking the list in name order leaves the
                // first name for each unit.
                c.unicode_names.emplace(kGlyphList[i].units[0], kGlyphList[i].name);
            }
            c.unicode_names_built.store(true, std::memory_order_release);
        }
    }
    return c.unicode_names;
}

void ClearGlyphNameCaches() {
    GlyphNameCaches& c = Caches();
    // Holds off builders only. Readers that saw a set flag take no lock, so they must be done with
    // the maps by now.
    std::lock_guard<std::mutex> lock(c.mutex);
    c.mac_roman.clear();
    c.mac_roman_built.store(false, std::memory_order_release);
    c.unicode_names.clear();
    c.unicode_names_built.store(false, std::memory_order_release);
}

} // namespace plx::PDF::Fnt
