/*
 * Builds the text keys under which font data and faces are cached. MakeRequestKey joins the family
 * with words for weight and slant, a language tag and character ranges, then adds the size and
 * resolution for the face key.
 */
#include "FontSupport/FontRequest.h"

#include <cstdio>

namespace plx::FontSupport {

namespace {

const char* LanguageTag(int32_t language) {
    switch (language) {
    case 13:
        return "zh-cn";
    case 14:
        return "zh-tw";
    case 24:
        return "ja";
    case 26:
        return "ko";
    default:
        return "";
    }
}

void AppendHex(std::string& out, uint64_t value) {
    char buf[24];
    // Sixteen digits and the terminator are the most a 64-bit value needs, so the buffer cannot
    // truncate.
    std::snprintf(buf, sizeof(buf), "%llX", static_cast<unsigned long long>(value));
    out += buf;
}

void AppendRanges(std::string& out, const std::vector<CharRange>& ranges) {
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const CharRange& r = ranges[i];
        if (r.count == 0) {
            continue;
        }
        out += "U+";
        AppendHex(out, r.first);
        if (r.count != 1) {
            out += '-';
            AppendHex(out, static_cast<uint64_t>(r.first) + r.count);
        }
    }
}

} // namespace

// Only the low four bits count. Patterns are tested from the largest down because they overlap:
// 0x7 contains 0x6 and must be tried first. 0xA lacks a bit of 0x9 but contains 0x8, so it gives
// 900.
int WeightFromStyle(uint32_t style) {
    const uint32_t w = style & 0xF;
    auto has = [w](uint32_t bits) { return (w & bits) == bits; };
    if (has(0x9)) {
        return 1000;
    }
    if (has(0x8)) {
        return 900;
    }
    if (has(0x7)) {
        return 800;
    }
    if (has(0x6)) {
        return 700;
    }
    if (has(0x5)) {
        return 600;
    }
    if (has(0x4)) {
        return 550;
    }
    if (has(0x3)) {
        return 300;
    }
    if (has(0x2)) {
        return 200;
    }
    if (has(0x1)) {
        return 100;
    }
    return 500;
}

// The default weight, 500, has no word and adds nothing to the name.
const char* WeightName(int weight) {
    switch (weight) {
    case 100:
        return " Thin";
    case 200:
        return " ExtraLight";
    case 300:
        return " Light";
    case 550:
        return " Medium";
    case 600:
        return " SemiBold";
    case 700:
        return " Bold";
    case 800:
        return " Heavy";
    case 900:
        return " Black";
    case 1000:
        return " UltraBlack";
    default:
        return "";
    }
}

// Family "Serif" with style 0x16 and flags 0 gives "Serif Bold Italic": the low bits 6 mean 700,
// and 0x10 adds the slant.
RequestKey MakeRequestKey(const FontRequest& request, uint32_t char_size, uint32_t resolution) {
    RequestKey key;
    std::string& name = key.name;
    name = request.family;
    name += WeightName(WeightFromStyle(request.style));
    if (request.style & 0x10) {
        name += (request.flags & 1) ? " Oblique" : " Italic";
    }
    name += LanguageTag(request.language);
    AppendRanges(name, request.ranges);
    if (request.marker & 1) {
        name += "~fn~";
    }
    // The font data cache ignores empty names, so a blank request needs a text of its own.
    if (name.empty()) {
        name = "empty request";
    }
    // `name` stays free of the size, so one set of font data serves faces of several sizes.
    key.sized_name = name + std::to_string(char_size) + std::to_string(resolution);
    return key;
}

} // namespace plx::FontSupport
