#pragma once

#include <cstdint>

namespace plx::PDF {

// The rendering-intent code of a name's text, compared exactly (case matters):
// "AbsoluteColorimetric" 0, "RelativeColorimetric" 1, "Saturation" 2, "Perceptual" 3,
// anything else (null included) 4.
int32_t RenderingIntentFromName(const char* name);

} // namespace plx::PDF
