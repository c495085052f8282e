#include "PDF/Color/DeviceCMYK.h"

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

// The RGB values of the corners of the CMYK cube, indexed by C*8 + M*4 + Y*2 + K.
constexpr double kCorners[16][3] = {
    {1, 1, 1},
    {0.1373, 0.1216, 0.1255},
    {1, 0.949, 0},
    {0.1098, 0.102, 0},
    {0.9255, 0, 0.549},
    {0.1412, 0, 0},
    {0.9294, 0.1098, 0.1412},
    {0.1333, 0, 0},
    {0, 0.6784, 0.9373},
    {0, 0.0588, 0.1412},
    {0, 0.651, 0.3137},
    {0, 0.0745, 0},
    {0.1804, 0.1922, 0.5725},
    {0, 0, 0.0078},
    {0.2118, 0.2119, 0.2235},
    {0, 0, 0},
};

} // namespace

ColorSpace::Type DeviceCMYK::GetType() const {
    return ColorSpace::e_device_cmyk;
}

int32_t DeviceCMYK::GetComponentNum() const {
    return 4;
}

void DeviceCMYK::InitColor(ColorValue& color) const {
    color[0] = 0.0;
    color[1] = 0.0;
    color[2] = 0.0;
    color[3] = 1.0;
}

void DeviceCMYK::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    out[0] = Clamp(((1.0 - in[3]) - 0.299 * in[0]) - 0.587 * in[1] - 0.114 * in[2]);
}

void DeviceCMYK::CMYKToRGB(const double* cmyk, double* rgb) {
    // Per component the weights of its 0 and 1 corners; the input is not clamped.
    double weights[4][2];
    for (int i = 0; i < 4; ++i) {
        weights[i][0] = 1.0 - cmyk[i];
        weights[i][1] = cmyk[i];
    }
    double r = 0.0, g = 0.0, b = 0.0;
    for (int corner = 0; corner < 16; ++corner) {
        const double w = weights[0][(corner >> 3) & 1] * weights[1][(corner >> 2) & 1] *
                         weights[2][(corner >> 1) & 1] * weights[3][corner & 1];
        r += w * kCorners[corner][0];
        g += w * kCorners[corner][1];
        b += w * kCorners[corner][2];
    }
    rgb[0] = Clamp(r);
    rgb[1] = Clamp(g);
    rgb[2] = Clamp(b);
}

void DeviceCMYK::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetCMYKToRGBTransform)) {
        t->Convert(in.Data(), out.Data());
        return;
    }
    const double cmyk[4] = {in[0], in[1], in[2], in[3]};
    CMYKToRGB(cmyk, out.Data());
}

void DeviceCMYK::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    const double c = in[0], m = in[1], y = in[2], k = in[3];
    out[0] = c;
    out[1] = m;
    out[2] = y;
    out[3] = k;
}

void DeviceCMYK::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetCMYKToRGBTransform)) {
        t->ConvertRow(in, in_len, out);
        return;
    }
    double cmyk[4];
    double rgb[3];
    // Runs of one colour are common in images: a pixel equal to the one before it takes
    // the bytes already worked out for that one. The pixel is read whole before it is
    // written, so `out` may be `in`.
    uint8_t last_in[4] = {0, 0, 0, 0};
    uint8_t last_out[3] = {0, 0, 0};
    bool have_last = false;
    for (const uint8_t* end = in + in_len / 4 * 4; in != end; in += 4, out += 3) {
        if (have_last && std::memcmp(in, last_in, 4) == 0) {
            std::memcpy(out, last_out, 3);
            continue;
        }
        std::memcpy(last_in, in, 4);
        for (int i = 0; i < 4; ++i) cmyk[i] = ByteToComponent(in[i]);
        CMYKToRGB(cmyk, rgb);
        for (int i = 0; i < 3; ++i) last_out[i] = out[i] = ComponentToByte(rgb[i]);
        have_last = true;
    }
}

void DeviceCMYK::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    if (in != out) std::memmove(out, in, in_len / 4 * 4);
}

} // namespace plx::PDF::Color
