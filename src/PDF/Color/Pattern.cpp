/*
 * Holds an optional underlying space and otherwise does nothing: its conversions are empty, so
 * callers must not expect them to fill the output.
 */
#include "PDF/Color/Pattern.h"

#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

Pattern::Pattern(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    // A null object, a name or an array of one element leaves m_base empty, so callers should
    // expect an empty space from GetBaseColorSpace.
    if (obj && obj->IsArray() && obj->Size() >= 2) m_base = ColorSpace(obj->GetAt(1));
}

ColorSpace::Type Pattern::GetType() const {
    return ColorSpace::e_pattern;
}

int32_t Pattern::GetComponentNum() const {
    return 0;
}

void Pattern::InitColor(ColorValue&) const {}

void Pattern::Convert2Gray(const ColorValue&, ColorValue&) const {}

void Pattern::Convert2RGB(const uint8_t*, uint32_t, uint8_t*) const {}

void Pattern::Convert2RGB(const ColorValue&, ColorValue&) const {}

void Pattern::Convert2CMYK(const uint8_t*, uint32_t, uint8_t*) const {}

void Pattern::Convert2CMYK(const ColorValue&, ColorValue&) const {}

ColorSpace Pattern::GetBaseColorSpace() const {
    return m_base;
}

void Pattern::SetBaseColorSpace(const ColorSpace& cs) {
    m_base = cs;
}

} // namespace plx::PDF::Color
