/*
 * Every conversion here rests on the one-colour Convert2RGB: grey weighs its three channels, CMYK
 * passes them to DeviceRGB, and the row versions run the one-colour ones pixel by pixel.
 */
#include "PDF/Color/CalGray.h"

#include <algorithm>
#include <cmath>

#include "PDF/Color/ColorRows.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

CalGray::CalGray(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    const SDF::Obj* dict = obj->GetAt(1);
    m_white.Read(*dict);
    if (const SDF::Obj* gamma = dict->FindObj(SDF::e_Gamma)) m_gamma = gamma->GetNumber();
}

void CalGray::InitColor(ColorValue& color) const {
    color[0] = 0.0;
}

void CalGray::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    const double a = std::pow(std::clamp(in[0], 0.0, 1.0), m_gamma);
    // Scaling the white point itself keeps the result neutral: with gamma 2, an input of 0.5 gives
    // a = 0.25, and each channel comes out as about 0.5.
    m_white.XYZToRGB(a * m_white.xw, a * m_white.yw, a * m_white.zw, out.Data());
}

void CalGray::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    // The inherited grey row loop passes a colour sized to one component as both in and out, so
    // the three RGB values need their own local.
    ColorValue rgb;
    Convert2RGB(in, rgb);
    out[0] = 0.587 * rgb[1] + 0.299 * rgb[0] + 0.114 * rgb[2];
}

void CalGray::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    ColorValue rgb;
    Convert2RGB(in, rgb);
    DeviceRGB::ManagedRGBToCMYK(rgb.Data(), out.Data());
}

void CalGray::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRowByColor<3>(*this, in, in_len, out, &ColorSpaceImpl::Convert2RGB);
}

void CalGray::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRowByColor<4>(*this, in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

} // namespace plx::PDF::Color
