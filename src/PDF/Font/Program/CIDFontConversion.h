#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace plx::SDF {
class DocImpl;
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF::Fnt {

class CFFWriter;

// The character codes that the library's own content drew with a font: each code's bytes
// at the high end of a 32-bit key (the one-byte code 0x41 is 0x41000000), mapped to its
// length in bytes, 1 to 4. The order of the map is the byte order of the codes.
using UsedCodes = std::map<uint32_t, uint32_t>;

// The used codes of a font's /_Subst array: each number holds a code's length in its upper
// 32 bits and its key in the lower 32. Elements that are no numbers are skipped.
UsedCodes ReadUsedCodes(const SDF::Obj& subst);

// Appends "<", the `length` low bytes of `code` in upper-case hexadecimal (most
// significant first) and ">".
void WriteHexCode(std::string& out, uint32_t code, uint32_t length);

// Replaces an indirect font dictionary of `doc` by a Type 0 font with a CIDFontType0
// descendant whose embedded program is a CID-keyed CFF font made by `writer` from the
// outlines of the used codes, and a generated ToUnicode CMap. The new font takes over the
// old font's object number, so every reference reaches it; the objects that only the old
// font used are freed, those that others still use stay. The document's resource cache is
// emptied, so no handle on the old font survives. `suffix` tells this font's program name
// from the other fonts converted in the same save.
//
// A direct dictionary is left alone, and so is a composite font without /Encoding or
// descendant. Codes longer than one byte are ignored for a simple font, whose new
// encoding is the one-byte identity CMap; CIDs beyond 65535 get no glyph. Raises "The font
// program could not be built" when the CFF layout does not settle, and what the font, the
// object model and the filters raise.
void ConvertCFFToCIDFont(SDF::SDFDoc& doc, SDF::Obj* font_dict, const UsedCodes& codes,
                         const std::string& suffix, CFFWriter& writer);

// The save-time step over the private font registry (`fonts`, its font key to font
// dictionary table): every font that has /_Subst is converted, in the table's order, with
// one CFF writer and the suffixes "0", "1", ... in the order of conversion. An entry that
// does not make a font raises what the font raises.
void ConvertCreatedFonts(SDF::DocImpl& doc, SDF::Obj& fonts);

} // namespace plx::PDF::Fnt
