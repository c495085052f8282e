/*
 * Tells whether a glyph name is a standard one by scanning three encoding tables in turn.
 */
#include "PDF/Font/Encodings.h"

#include <cstring>

namespace plx::PDF::Fnt {

namespace {

bool TableHasName(const GlyphNameTable& table, const char* name) {
    for (const char* entry : table) {
        // Codes without a glyph hold null, which strcmp must not be given.
        if (entry && std::strcmp(entry, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsStandardGlyphName(const char* name) {
    if (!name) {
        return false;
    }
    return TableHasName(kWinAnsiEncoding, name) || TableHasName(kMacRomanEncoding, name) ||
           TableHasName(kStandardEncoding, name) || std::strcmp(name, "minus") == 0;
}

} // namespace plx::PDF::Fnt
