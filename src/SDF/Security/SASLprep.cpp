/*
 * Normalises a password so that different ways of typing it give the same bytes. The text is
 * decoded to code points, each one is dropped, replaced, refused or joined to the one before it in
 * a single pass, and the survivors are encoded again. The tables are constant and searched
 * linearly, so their order carries no meaning.
 */
#include "SDF/Security/SASLprep.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Common/Utf8.h"

namespace plx::SDF {
namespace {

bool DecodeUtf8(const std::string& s, std::vector<char32_t>& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const auto* const end = p + s.size();
    while (p != end) {
        char32_t cp;
        const size_t length = Common::DecodeUtf8Char(p, static_cast<size_t>(end - p), &cp);
        // A length of zero is the decoder's failure sign and must end the loop, because the
        // pointer would not advance. The code points decoded so far stay in the vector, which the
        // caller then discards.
        if (length == 0) return false;
        out.push_back(cp);
        p += length;
    }
    return true;
}

bool MapsToNothing(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF;
}

bool IsNonAsciiSpace(char32_t c) {
    return c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Wider than its name: besides the control ranges and U+007F it refuses U+FFF9 to U+FFFC, the
// private use range U+E000 to U+F8FF and the noncharacters U+FDD0 to U+FDEF.
bool IsProhibitedControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xFFF9 && c <= 0xFFFC) ||
           (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFDD0 && c <= 0xFDEF);
}

// Compatibility forms that become one character.
struct Compat {
    char32_t from;
    char32_t to;
};
constexpr Compat kCompat[] = {
    {0x00AA, 'a'}, {0x00B2, '2'}, {0x00B3, '3'}, {0x00B5, 0x03BC}, {0x00B9, '1'},    {0x00BA, 'o'},
    {0x017F, 's'}, {0x2070, '0'}, {0x2071, 'i'}, {0x2074, '4'},    {0x2075, '5'},    {0x2076, '6'},
    {0x2077, '7'}, {0x2078, '8'}, {0x2079, '9'}, {0x207F, 'n'},    {0x2080, '0'},    {0x2081, '1'},
    {0x2082, '2'}, {0x2083, '3'}, {0x2084, '4'}, {0x2085, '5'},    {0x2086, '6'},    {0x2087, '7'},
    {0x2088, '8'}, {0x2089, '9'}, {0x2102, 'C'}, {0x210A, 'g'},    {0x210B, 'H'},    {0x210D, 'H'},
    {0x2110, 'I'}, {0x2112, 'L'}, {0x2113, 'l'}, {0x2115, 'N'},    {0x2119, 'P'},    {0x211A, 'Q'},
    {0x211B, 'R'}, {0x211D, 'R'}, {0x2124, 'Z'}, {0x212A, 'K'},    {0x212B, 0x00C5}, {0x212C, 'B'},
    {0x212F, 'e'}, {0x2130, 'E'}, {0x2131, 'F'}, {0x2133, 'M'},    {0x2134, 'o'},
};

// Latin letters with a combining accent that compose into one character.
struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composed;
};
// Every base is a plain ASCII letter, so a composed character takes no second accent: e, U+0301,
// U+0300 becomes U+00E9 followed by a separate U+0300.
constexpr Composition kCompose[] = {
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3},
    {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8},
    {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA}, {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC},
    {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF}, {'N', 0x303, 0xD1},
    {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB},
    {'U', 0x308, 0xDC}, {'Y', 0x301, 0xDD}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1},
    {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3}, {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5},
    {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9}, {'e', 0x302, 0xEA},
    {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE},
    {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3},
    {'o', 0x302, 0xF4}, {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9},
    {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB}, {'u', 0x308, 0xFC}, {'y', 0x301, 0xFD},
    {'y', 0x308, 0xFF},
};

char32_t CompatOf(char32_t c) {
    // U+FF21 gives 0x20 + 0x21 = 0x41, the letter A.
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21; // fullwidth ASCII
    for (const Compat& e : kCompat)
        if (e.from == c) return e.to;
    return c;
}

} // namespace

bool SASLprep(const std::string& utf8, std::string& out) {
    std::vector<char32_t> cps;
    if (!DecodeUtf8(utf8, cps)) return false;
    std::vector<char32_t> mapped;
    mapped.reserve(cps.size());
    // The order of the steps matters. Dropped characters never reach the output, so e, U+00AD,
    // U+0301 still composes to U+00E9. Replacement comes before composition, so the fullwidth e
    // U+FF45 also serves as a base for U+0301.
    for (char32_t c : cps) {
        if (MapsToNothing(c)) continue;
        if (IsNonAsciiSpace(c)) c = ' ';
        c = CompatOf(c);
        // Tests the replaced character, after the removals: U+FEFF is dropped above and never
        // refused here.
        if (IsProhibitedControl(c)) return false;
        if (!mapped.empty() && c >= 0x300 && c <= 0x36F) {
            const auto it =
                std::find_if(std::begin(kCompose), std::end(kCompose), [&](const Composition& e) {
                    return e.base == mapped.back() && e.mark == c;
                });
            if (it != std::end(kCompose)) {
                // The mark is absorbed into the character already stored, so nothing is appended
                // for it.
                mapped.back() = it->composed;
                continue;
            }
        }
        mapped.push_back(c);
    }
    std::string result;
    for (char32_t c : mapped) Common::AppendUtf8Char(c, result);
    // Assigned only once everything has succeeded, which also lets both arguments be the same
    // string. Input made up only of dropped characters succeeds with an empty result.
    out = std::move(result);
    return true;
}

} // namespace plx::SDF
