#pragma once

#include <cstdint>

namespace plx::PDF {

// The blend modes of the graphics state, numbered as GState::SetBlendMode takes them.
enum BlendMode : int32_t {
    e_bl_compatible = 0,
    e_bl_normal = 1,
    e_bl_multiply = 2,
    e_bl_screen = 3,
    e_bl_difference = 4,
    e_bl_darken = 5,
    e_bl_lighten = 6,
    e_bl_color_dodge = 7,
    e_bl_color_burn = 8,
    e_bl_exclusion = 9,
    e_bl_hard_light = 10,
    e_bl_overlay = 11,
    e_bl_soft_light = 12,
    e_bl_luminosity = 13,
    e_bl_hue = 14,
    e_bl_saturation = 15,
    e_bl_color = 16,
};

// The number of a blend-mode name ("Normal", "Multiply", ... compared exactly, case
// included); -1 for null, a text shorter than two bytes, or any other name.
int32_t BlendModeFromName(const char* name);
// The name of a blend-mode number; the empty text for a number outside 0..16.
const char* BlendModeName(int32_t mode);

} // namespace plx::PDF
