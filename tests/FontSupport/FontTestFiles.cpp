/*
 * Loads font files and patches copies of them in memory, so tests can have fonts with unusual
 * tables without storing extra files. Each patch finds its table through the SFNT directory and
 * overwrites fields in place, so no table moves and the directory offsets stay valid. Fonts are
 * passed by value, which leaves the caller's bytes untouched.
 */
#include "FontTestFiles.h"
#include "Support/Files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plx::FT::test {

namespace {

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
    // SFNT numbers are big-endian. at() throws on an offset past the end, so a truncated font
    // stops a test instead of yielding stray values.
    return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(Get16(b, at)) << 16 | Get16(b, at + 2);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<uint8_t>(v);
}

size_t TableOffset(const std::vector<uint8_t>& sfnt, const char* tag) {
    const uint16_t tables = Get16(sfnt, 4);
    for (uint16_t i = 0; i < tables; ++i) {
        // The directory starts after a 12-byte header and has 16 bytes per table: the tag comes
        // first and the offset from the start of the file sits at byte 8.
        const size_t rec = 12 + 16 * static_cast<size_t>(i);
        if (std::memcmp(&sfnt.at(rec), tag, 4) == 0) {
            return Get32(sfnt, rec + 8);
        }
    }
    throw std::runtime_error(std::string("no table ") + tag);
}

} // namespace

std::vector<uint8_t> ReadFontFile(const char* path) {
    const std::string bytes = plx::test::ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> WithCmapPlatform(std::vector<uint8_t> sfnt, uint16_t platform,
                                      uint16_t encoding) {
    const size_t cmap = TableOffset(sfnt, "cmap");
    const uint16_t count = Get16(sfnt, cmap + 2);
    for (uint16_t i = 0; i < count; ++i) {
        // Encoding records are 8 bytes each after a 4-byte header. Just the two ids change; the
        // offset to the mapping itself is kept.
        const size_t rec = cmap + 4 + 8 * static_cast<size_t>(i);
        Put16(sfnt, rec, platform);
        Put16(sfnt, rec + 2, encoding);
    }
    return sfnt;
}

std::vector<uint8_t> WithoutGlyphNames(std::vector<uint8_t> sfnt) {
    const size_t post = TableOffset(sfnt, "post");
    // The version is a 16.16 number, so 3.0 is written as the halves 3 and 0.
    Put16(sfnt, post, 3);
    Put16(sfnt, post + 2, 0);
    return sfnt;
}

std::vector<uint8_t> WithDescription(std::vector<uint8_t> sfnt, const char* text) {
    const size_t name = TableOffset(sfnt, "name");
    const uint16_t count = Get16(sfnt, name + 2);
    const size_t storage = name + Get16(sfnt, name + 4);
    const size_t len = std::strlen(text);
    // Counts down from the last record; testing before the decrement lets an unsigned index stop
    // at 0 and handles a count of zero.
    for (uint16_t i = count; i-- > 0;) {
        const size_t rec = name + 6 + 12 * static_cast<size_t>(i);
        // The text needs two bytes per character and must fit in the string already there, because
        // nothing may grow.
        if (Get16(sfnt, rec) != 3 || Get16(sfnt, rec + 8) < 2 * len) {
            continue;
        }
        Put16(sfnt, rec + 6, 10);
        Put16(sfnt, rec + 8, static_cast<uint16_t>(2 * len));
        const size_t at = storage + Get16(sfnt, rec + 10);
        for (size_t k = 0; k < len; ++k) {
            // Going through uint8_t keeps a char with its high bit set from being sign-extended
            // into the upper byte.
            Put16(sfnt, at + 2 * k, static_cast<uint8_t>(text[k]));
        }
        return sfnt;
    }
    throw std::runtime_error("no Windows name record long enough");
}

} // namespace plx::FT::test
