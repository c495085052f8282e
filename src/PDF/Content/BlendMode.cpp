/*
 * Translates blend-mode names to numbers and back through one array whose index is the number.
 */
#include "PDF/Content/BlendMode.h"

#include <cstring>

namespace plx::PDF {

namespace {

// The order must match the BlendMode enum: "Multiply" at index 2 is e_bl_multiply.
constexpr const char* kNames[] = {
    "Compatible", "Normal",     "Multiply",  "Screen",     "Difference", "Darken",
    "Lighten",    "ColorDodge", "ColorBurn", "Exclusion",  "HardLight",  "Overlay",
    "SoftLight",  "Luminosity", "Hue",       "Saturation", "Color",
};

} // namespace

int32_t BlendModeFromName(const char* name) {
    // Tested left to right, so name[1] is read only when name[0] is not the terminator.
    if (!name || name[0] == 0 || name[1] == 0) return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (std::strcmp(name, kNames[i]) == 0) return i;
    return -1;
}

const char* BlendModeName(int32_t mode) {
    if (mode < 0 || mode >= static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]))) return "";
    return kNames[mode];
}

} // namespace plx::PDF
