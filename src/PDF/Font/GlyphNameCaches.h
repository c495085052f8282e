#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace plx::PDF::Fnt {

// Glyph name (byte-wise ordered; the views point into the constant tables) to its code in
// MacRomanEncoding; a name listed twice keeps its lower code ("space" is 32, not 202).
using MacRomanCodeMap = std::map<std::string_view, uint8_t>;
// UTF-16 unit to the alphabetically first glyph-list name whose first unit it is.
using UnicodeToGlyphNameMap = std::map<uint16_t, const char*>;

// The process-wide name maps, built on first request under the glyph-name cache mutex.
// The reference stays valid, and the map unchanged, until ClearGlyphNameCaches.
const MacRomanCodeMap& GetMacRomanCodeMap();
const UnicodeToGlyphNameMap& GetUnicodeToGlyphNameMap();

// Empties both maps; part of library termination, when no font uses them. The next request
// builds a map again.
void ClearGlyphNameCaches();

} // namespace plx::PDF::Fnt
