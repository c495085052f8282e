/*
 * Converts L*a*b* colours by formula through XYZ to RGB, or through a colour-management transform
 * when one exists. Convert2RGB holds the formula, and the grey and CMYK conversions call it and
 * work on from its result. Rows are decoded from bytes to real L, a and b values first and then
 * take the same single-colour path.
 */
#include "PDF/Color/Lab.h"

#include <algorithm>

#include "SDF/Objects/ArrayValues.h"
#include "PDF/Color/ColorRows.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

namespace {

// The inverse of the CIE L*a*b* companding function.
double InverseF(double t) {
    // The cube and the straight line meet at t = 6/29, where both give about 0.008856, so the
    // curve has no step. The line reaches 0 at 4/29, which is the value L = 0 produces.
    return t >= 0.20689655172413793 ? t * t * t : (t - 0.13793103448275862) * 0.12841854934601665;
}

// A /Range written high to low bounds its component all the same.
double ClampToRange(double value, double first, double second) {
    // std::clamp is undefined when its low bound exceeds its high one, so a pair of 100 and -100
    // is put in order first.
    return std::clamp(value, std::min(first, second), std::max(first, second));
}

} // namespace

Lab::Lab(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    const SDF::Obj* dict = obj->GetAt(1);
    m_white.Read(*dict);
    // Without /Range the member's default bounds stay in force.
    if (const SDF::Obj* range = dict->FindObj(SDF::e_Range)) ReadNumbers(*range, m_range, 4);
}

Lab::~Lab() = default;

void Lab::InitColor(ColorValue& color) const {
    color[0] = 0.0;
    color[1] = 0.0;
    color[2] = 0.0;
}

void Lab::InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const {
    low = {0.0, m_range[0], m_range[2]};
    // These are widths, not upper bounds: the default range gives lows 0, -100, -100 and widths
    // 100, 200, 200.
    range = {100.0, m_range[1] - m_range[0], m_range[3] - m_range[2]};
}

ColorTransform* Lab::GetTransform(ManagedTransforms::Target target) const {
    // The source callback runs under the lock of m_transforms, which is what guards the write to
    // m_profile.
    return m_transforms.Get(
        target,
        [&](ColorManagementModule& cmm) {
            // Each attempt makes a fresh profile, replacing the one kept before.
            m_profile = cmm.CreateLabProfile(m_white.xw, m_white.yw, m_white.zw);
            return m_profile.get();
        },
        [](const ColorProfile&) { return true; });
}

void Lab::ConvertNormalised(const ColorTransform& t, const ColorValue& in, ColorValue& out) const {
    // a and b are scaled over /Range, so with the default range an a of 50 becomes 150 / 200 =
    // 0.75. Nothing is clamped on this route.
    const double lab[3] = {in[0] / 100.0, (in[1] - m_range[0]) / (m_range[1] - m_range[0]),
                           (in[2] - m_range[2]) / (m_range[3] - m_range[2])};
    t.Convert(lab, out.Data());
}

void Lab::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_rgb)) {
        ConvertNormalised(*t, in, out);
        return;
    }
    const double l = std::clamp(in[0], 0.0, 100.0);
    const double a = ClampToRange(in[1], m_range[0], m_range[1]);
    const double b = ClampToRange(in[2], m_range[2], m_range[3]);
    // L = 100 gives fy = 1, so with a and b at 0 the result is the white point itself. An a of 50
    // raises fx by 0.1, and a b of 50 lowers fz by 0.25.
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    m_white.XYZToRGB(InverseF(fx) * m_white.xw, InverseF(fy) * m_white.yw,
                     InverseF(fz) * m_white.zw, out.Data());
}

void Lab::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_gray)) {
        ConvertNormalised(*t, in, out);
        return;
    }
    // `out` first holds the RGB result, so it needs room for three components even though grey
    // uses one.
    Convert2RGB(in, out);
    // The weights are 0.299 for red, 0.587 for green and 0.114 for blue; they sum to 1, so equal
    // components keep their value.
    out[0] = 0.587 * out[1] + 0.299 * out[0] + 0.114 * out[2];
}

void Lab::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    if (const ColorTransform* t = GetTransform(ManagedTransforms::e_cmyk)) {
        ConvertNormalised(*t, in, out);
        return;
    }
    Convert2RGB(in, out);
    // Copied because `out` is about to be overwritten with CMYK while the RGB values are still
    // being read.
    const double rgb[3] = {out[0], out[1], out[2]};
    DeviceRGB::ManagedRGBToCMYK(rgb, out.Data());
}

template <uint32_t kOut>
void Lab::ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                     OneColorConversion convert) const {
    const double a_width = m_range[1] - m_range[0];
    const double b_width = m_range[3] - m_range[2];
    // Each sample byte becomes a component value before `convert` sees it. With the default range,
    // an a byte of 0 gives -100, 255 gives 100 and 128 gives about 0.39.
    ConvertRowByColor<kOut>(*this, in, in_len, out, convert, [&](uint32_t i, uint8_t sample) {
        // The L factor is this constant, which falls just short of 100/255.
        return i == 0   ? sample * 0.39215686274509
               : i == 1 ? sample * a_width / 255.0 + m_range[0]
                        : sample * b_width / 255.0 + m_range[2];
    });
}

void Lab::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<3>(in, in_len, out, &ColorSpaceImpl::Convert2RGB);
}

void Lab::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<4>(in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

} // namespace plx::PDF::Color
