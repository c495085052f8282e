#pragma once

#include <cstdint>
#include <vector>

namespace plx::FT::test {

// Real fonts of the Debian packages fonts-dejavu-core and fonts-urw-base35.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kNimbusSansType1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr const char* kNimbusSansOpenType =
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

// The bytes of a font file (empty when it cannot be read).
std::vector<uint8_t> ReadFontFile(const char* path);

// A copy of an SFNT font whose character-map records all claim the given platform and
// encoding.
std::vector<uint8_t> WithCmapPlatform(std::vector<uint8_t> sfnt, uint16_t platform,
                                      uint16_t encoding);

// A copy of an SFNT font without glyph names (post table version 3), so that FreeType
// cannot make up a Unicode map from them.
std::vector<uint8_t> WithoutGlyphNames(std::vector<uint8_t> sfnt);

// A copy of an SFNT font whose last Windows name record becomes a description (name id 10)
// reading `text` (ASCII, stored as UTF-16BE over the record's own string bytes).
std::vector<uint8_t> WithDescription(std::vector<uint8_t> sfnt, const char* text);

} // namespace plx::FT::test
