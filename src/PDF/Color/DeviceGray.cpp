/*
 * Converts gray to the other device spaces by spreading the one sample over R, G and B, or by
 * turning its complement into black with no C, M or Y. RGB output and the one-colour CMYK
 * conversion first ask GetDeviceTransform for a transform, and the plain arithmetic runs when it
 * returns null.
 */
#include "PDF/Color/DeviceGray.h"

#include "PDF/Color/DeviceTransform.h"
#include "PDF/ColorValue.h"

namespace plx::PDF::Color {

ColorSpace::Type DeviceGray::GetType() const {
    return ColorSpace::e_device_gray;
}

int32_t DeviceGray::GetComponentNum() const {
    return 1;
}

void DeviceGray::InitColor(ColorValue& color) const {
    color[0] = 0.0;
}

void DeviceGray::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    out[0] = in[0];
}

void DeviceGray::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetGrayToRGBTransform)) {
        t->Convert(in.Data(), out.Data());
        return;
    }
    // Read before any write because `out` may be `in`.
    const double g = in[0];
    out[0] = g;
    out[1] = g;
    out[2] = g;
}

void DeviceGray::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetGrayToCMYKTransform)) {
        t->Convert(in.Data(), out.Data());
        return;
    }
    const double g = in[0];
    out[0] = 0.0;
    out[1] = 0.0;
    out[2] = 0.0;
    out[3] = 1.0 - g;
}

void DeviceGray::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetGrayToRGBTransform)) {
        t->ConvertRow(in, in_len, out);
        return;
    }
    // Each sample becomes three bytes, so `out` must not be `in`: the first pixel's output would
    // overwrite samples 1 and 2 before they are read.
    for (const uint8_t* end = in + in_len; in != end; ++in, out += 3) {
        const uint8_t v = *in;
        out[0] = v;
        out[1] = v;
        out[2] = v;
    }
}

void DeviceGray::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    for (const uint8_t* end = in + in_len; in != end; ++in, out += 4) {
        const uint8_t v = *in;
        out[0] = 0;
        out[1] = 0;
        out[2] = 0;
        // The complement is exact in bytes, with no trip through double: 200 gives K 55.
        out[3] = static_cast<uint8_t>(255 - v);
    }
}

} // namespace plx::PDF::Color
