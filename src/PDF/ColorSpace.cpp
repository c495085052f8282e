/*
 * Forwards each colour-space operation from a light handle to the implementation it holds, after
 * checking that there is one. A handle gets its implementation from a document object through the
 * shared-resource lookup, from a caller's pointer, or from the predefined table. The work and the
 * per-kind rules lie in the implementation, reached by virtual calls.
 */
#include "PDF/ColorSpace.h"

#include "Common/Exception.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/PredefinedColorSpaces.h"
#include "PDF/SharedHandle.h"

namespace plx::PDF {

ColorSpace::ColorSpace(SDF::Obj* obj) {
    // False means that the resource found for the object is of another kind. Raising then is what
    // makes the unchecked cast in GetImpl valid.
    const bool kind_ok =
        AcquireSharedResource<Color::ColorSpaceImpl>(mp_impl, obj, &Color::ColorSpaceImpl::Create);
    PLX_VERIFY(kind_ok, "Corrupt CS");
}

ColorSpace::ColorSpace(Color::ColorSpaceImpl* impl, bool borrowed) : mp_impl(impl, borrowed) {}

ColorSpace ColorSpace::CreateDeviceGray() {
    // Get builds the table when it is missing, so this needs no earlier start-up call.
    return Color::PredefinedColorSpaces::Get().GetColorSpace(
        Color::PredefinedColorSpaces::e_device_gray);
}

ColorSpace ColorSpace::CreateDeviceRGB() {
    return Color::PredefinedColorSpaces::Get().GetColorSpace(
        Color::PredefinedColorSpaces::e_device_rgb);
}

ColorSpace ColorSpace::CreateDeviceCMYK() {
    return Color::PredefinedColorSpaces::Get().GetColorSpace(
        Color::PredefinedColorSpaces::e_device_cmyk);
}

Color::ColorSpaceImpl* ColorSpace::GetImpl() const {
    // Only colour spaces ever enter a handle: the constructors check the cache's answer.
    return static_cast<Color::ColorSpaceImpl*>(mp_impl.Get());
}

ColorSpace::Type ColorSpace::GetType() const {
    // The check must come before the call: GetImpl gives null for an empty handle, and a virtual
    // call through null is undefined.
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetType();
}

int32_t ColorSpace::GetComponentNum() const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetComponentNum();
}

void ColorSpace::InitColor(ColorValue& color) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->InitColor(color);
}

// `range` is a width, not an upper bound: a component running from -100 to 100 has low -100 and
// range 200.
void ColorSpace::InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->InitComponentRanges(low, range);
}

// `in` and `out` are passed on as they are, even when they are one object, so each implementation
// has to read its inputs before it overwrites them.
void ColorSpace::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->Convert2Gray(in, out);
}

void ColorSpace::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->Convert2RGB(in, out);
}

void ColorSpace::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->Convert2CMYK(in, out);
}

void ColorSpace::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->Convert2RGB(in, in_len, out);
}

// Six input bytes of a three-component space are two pixels and need eight bytes in `out`, so such
// a row cannot be converted in place.
void ColorSpace::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->Convert2CMYK(in, in_len, out);
}

ColorSpace ColorSpace::GetAlternateColorSpace() const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetAlternateColorSpace();
}

// Changes the shared implementation, not just this handle: every copy of the handle sees the new
// alternate.
void ColorSpace::SetAlternateColorSpace(const ColorSpace& cs) {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->SetAlternateColorSpace(cs);
}

ColorSpace ColorSpace::GetBaseColorSpace() const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetBaseColorSpace();
}

void ColorSpace::SetBaseColorSpace(const ColorSpace& cs) {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    GetImpl()->SetBaseColorSpace(cs);
}

// Only emptiness is checked here; refusing a space that is not Indexed is left to the
// implementation.
int32_t ColorSpace::GetHighVal() const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetHighVal();
}

const uint8_t* ColorSpace::GetLookupTable() const {
    PLX_VERIFY(mp_impl, "NULL ColorSpace");
    return GetImpl()->GetLookupTable();
}

} // namespace plx::PDF
