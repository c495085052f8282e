/*
 * Converts RGB to gray by a weighted sum and to CMYK through the module's transform or, when
 * GetDeviceTransform returns null, through RGBToCMYK. One-colour conversions reach that choice in
 * ManagedRGBToCMYK, while the row version makes it once for the whole row. RGB to RGB is a plain
 * copy.
 */
#include "PDF/Color/DeviceRGB.h"

#include <algorithm>
#include <cstring>

#include "PDF/Color/ColorByte.h"
#include "PDF/Color/DeviceTransform.h"
#include "PDF/ColorValue.h"

namespace plx::PDF::Color {

namespace {

double Clamp(double v) {
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

ColorSpace::Type DeviceRGB::GetType() const {
    return ColorSpace::e_device_rgb;
}

int32_t DeviceRGB::GetComponentNum() const {
    return 3;
}

void DeviceRGB::InitColor(ColorValue& color) const {
    color[0] = 0.0;
    color[1] = 0.0;
    color[2] = 0.0;
}

void DeviceRGB::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    // Not clamped: callers get back what the components give.
    out[0] = 0.587 * in[1] + 0.299 * in[0] + 0.114 * in[2];
}

void DeviceRGB::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    // All three are read before the first write, since `out` may be `in`.
    const double r = in[0], g = in[1], b = in[2];
    out[0] = r;
    out[1] = g;
    out[2] = b;
}

// For (0.2, 0.5, 0.6) the complements are 0.8, 0.5 and 0.4; k takes 0.4, leaving (0.4, 0.1, 0,
// 0.4). Clamping comes first, so a component above 1 counts as complement 0 and k cannot go
// negative.
void DeviceRGB::RGBToCMYK(const double* rgb, double* cmyk) {
    const double c = Clamp(1.0 - rgb[0]);
    const double m = Clamp(1.0 - rgb[1]);
    const double y = Clamp(1.0 - rgb[2]);
    const double k = std::min({c, m, y});
    cmyk[0] = c - k;
    cmyk[1] = m - k;
    cmyk[2] = y - k;
    cmyk[3] = k;
}

void DeviceRGB::ManagedRGBToCMYK(const double* rgb, double* cmyk) {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetRGBToCMYKTransform))
        t->Convert(rgb, cmyk);
    else
        RGBToCMYK(rgb, cmyk);
}

void DeviceRGB::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    const double rgb[3] = {in[0], in[1], in[2]};
    ManagedRGBToCMYK(rgb, out.Data());
}

void DeviceRGB::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    // Rounding to a multiple of 3 drops a trailing partial pixel, and memmove allows the two rows
    // to overlap.
    if (in != out) std::memmove(out, in, in_len / 3 * 3);
}

void DeviceRGB::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetRGBToCMYKTransform)) {
        t->ConvertRow(in, in_len, out);
        return;
    }
    double rgb[3];
    double cmyk[4];
    // Output grows from 3 to 4 bytes a pixel, so running in place would overwrite input not yet
    // read.
    for (const uint8_t* end = in + in_len / 3 * 3; in != end; in += 3, out += 4) {
        rgb[0] = ByteToComponent(in[0]);
        rgb[1] = ByteToComponent(in[1]);
        rgb[2] = ByteToComponent(in[2]);
        RGBToCMYK(rgb, cmyk);
        for (int i = 0; i < 4; ++i) out[i] = ComponentToByte(cmyk[i]);
    }
}

} // namespace plx::PDF::Color
