/*
 * Single colours and rows take different paths here. One-colour RGB and CMYK go through gamma,
 * matrix and white point, whereas RGB rows skip all three, so the same samples can give different
 * RGB by the two routes. CMYK rows prefer a device transform and otherwise fall back to the
 * one-colour path.
 */
#include "PDF/Color/CalRGB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SDF/Objects/ArrayValues.h"
#include "PDF/Color/ColorRows.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/Color/DeviceTransform.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

CalRGB::CalRGB(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    const SDF::Obj* dict = obj->GetAt(1);
    m_white.Read(*dict);
    if (const SDF::Obj* gamma = dict->FindObj(SDF::e_Gamma)) ReadNumbers(*gamma, m_gamma, 3);
    if (const SDF::Obj* matrix = dict->FindObj(SDF::e_Matrix)) ReadNumbers(*matrix, m_matrix, 9);
}

void CalRGB::InitColor(ColorValue& color) const {
    color[0] = 0.0;
    color[1] = 0.0;
    color[2] = 0.0;
}

void CalRGB::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    double abc[3];
    for (int i = 0; i < 3; ++i) abc[i] = std::pow(std::clamp(in[i], 0.0, 1.0), m_gamma[i]);
    const double* m = m_matrix;
    // The matrix is stored by component: entries 0 to 2 are the X, Y and Z that A contributes, 3
    // to 5 those of B, 6 to 8 those of C, hence the stride of 3.
    const double x = m[0] * abc[0] + m[3] * abc[1] + m[6] * abc[2];
    const double y = m[1] * abc[0] + m[4] * abc[1] + m[7] * abc[2];
    const double z = m[2] * abc[0] + m[5] * abc[1] + m[8] * abc[2];
    m_white.XYZToRGB(x, y, z, out.Data());
}

void CalRGB::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    out[0] = std::clamp(0.587 * in[1] + 0.299 * in[0] + 0.114 * in[2], 0.0, 1.0);
}

void CalRGB::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    Convert2RGB(in, out);
    // out has just served as scratch space for the RGB, so the values are copied before the CMYK
    // result overwrites them.
    const double rgb[3] = {out[0], out[1], out[2]};
    DeviceRGB::ManagedRGBToCMYK(rgb, out.Data());
}

// Copies whole pixels, so 8 input bytes yield 6; memmove also allows partly overlapping rows.
void CalRGB::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    // Rows are not calibrated: the samples are taken as device RGB.
    if (in != out) std::memmove(out, in, in_len / 3 * 3);
}

void CalRGB::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    // The transform receives the raw samples, without gamma or matrix; the fallback below applies
    // both.
    if (ColorTransform* t = GetDeviceTransform(&ColorManagementModule::GetRGBToCMYKTransform)) {
        t->ConvertRow(in, in_len, out);
        return;
    }
    ConvertRowByColor<4>(*this, in, in_len, out, &ColorSpaceImpl::Convert2CMYK);
}

} // namespace plx::PDF::Color
