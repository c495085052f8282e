#pragma once

#include <cstdint>

#include "PDF/Color/ColorByte.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorValue.h"

namespace plx::PDF::Color {

// Converts a row of 8-bit samples pixel by pixel through the space's own one-colour
// conversion: `decode(i, sample)` gives component i of a pixel, the conversion runs in
// place on one colour value reused for the whole row, and the first kOut results become
// bytes. A pixel is read whole before it is written, so `out` may be `in` when kOut is no
// more than the space's component count. A trailing partial pixel is ignored.
template <uint32_t kOut, class Decode>
void ConvertRowByColor(const ColorSpaceImpl& cs, const uint8_t* in, uint32_t in_len, uint8_t* out,
                       OneColorConversion convert, Decode decode) {
    const int32_t n = cs.GetComponentNum();
    if (n <= 0) return;
    const uint32_t pixel = static_cast<uint32_t>(n);
    ColorValue color;
    color.Resize(pixel > kOut ? pixel : kOut);
    double* comps = color.Data();
    for (const uint8_t* end = in + in_len / pixel * pixel; in != end; in += pixel, out += kOut) {
        for (uint32_t i = 0; i < pixel; ++i) comps[i] = decode(i, in[i]);
        (cs.*convert)(color, color);
        comps = color.Data();
        for (uint32_t i = 0; i < kOut; ++i) out[i] = ComponentToByte(comps[i]);
    }
}

// The same with every sample scaled to 0 to 1 (divided by 255).
template <uint32_t kOut>
void ConvertRowByColor(const ColorSpaceImpl& cs, const uint8_t* in, uint32_t in_len, uint8_t* out,
                       OneColorConversion convert) {
    ConvertRowByColor<kOut>(cs, in, in_len, out, convert,
                            [](uint32_t, uint8_t sample) { return ByteToComponent(sample); });
}

} // namespace plx::PDF::Color
