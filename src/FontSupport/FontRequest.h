#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plx::FontSupport {

// A range of code points a requested font should cover: the first and the count.
struct CharRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

// What a caller asks of a font provider.
struct FontRequest {
    // Bit 0: name a slanted face "Oblique" rather than "Italic".
    uint32_t flags = 0;
    // Bits 0 to 3: the weight code (see WeightFromStyle); bit 4: a slanted face.
    uint32_t style = 0;
    // 13 Simplified Chinese, 14 Traditional Chinese, 24 Japanese, 26 Korean; others none.
    int32_t language = 0;
    std::string family;
    std::vector<CharRange> ranges;
    // Bit 0 marks the request ("~fn~" in its key).
    uint8_t marker = 0;
};

// The two keys of a request: the name under which its font data is cached, and the sized
// name under which a face at one character size and resolution is shared.
struct RequestKey {
    std::string name;
    std::string sized_name;
};

// The weight (100 to 1000) of the weight bits of a style word; 500 when none is set.
int WeightFromStyle(uint32_t style);
// " Thin", " Light", " Bold", ... for a weight; empty for 500 and for values of no name.
const char* WeightName(int weight);

// Builds both keys: family, weight name, " Oblique"/" Italic", language tag, ranges
// ("U+41-5B,U+30") and "~fn~", concatenated ("empty request" when that is empty); the
// sized name appends the character size (1/64 point) and the resolution in decimal.
RequestKey MakeRequestKey(const FontRequest& request, uint32_t char_size, uint32_t resolution);

} // namespace plx::FontSupport
