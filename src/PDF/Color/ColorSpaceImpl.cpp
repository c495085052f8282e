/*
 * Turns a colour space object into an instance of the matching class and supplies the behaviour
 * that classes inherit when they override nothing. Create asks GetTypeFromObj for the family,
 * which is looked up in one name table, then hands the whole object to the constructor chosen.
 * Constructors may call Create again for the spaces they contain, so a per-thread depth count
 * limits the recursion. The inherited defaults either give a neutral answer or raise, depending on
 * the query.
 */
#include "PDF/Color/ColorSpaceImpl.h"

#include <cstring>

#include "Common/Exception.h"
#include "PDF/Color/CalGray.h"
#include "PDF/Color/CalRGB.h"
#include "PDF/Color/ColorByte.h"
#include "PDF/Color/DeviceCMYK.h"
#include "PDF/Color/DeviceGray.h"
#include "PDF/Color/DeviceN.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/Color/ICC.h"
#include "PDF/Color/Indexed.h"
#include "PDF/Color/Lab.h"
#include "PDF/Color/Pattern.h"
#include "PDF/Color/Separation.h"
#include "PDF/ColorValue.h"
#include "PDF/NestingGuard.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

namespace {

struct FamilyName {
    const char* text;
    ColorSpace::Type type;
};

// Order matters within a type, because GetTypeName returns the first match: e_indexed must give
// "Indexed", not "I". A new abbreviation therefore goes after its full name, while lookup by name
// works in any order.
constexpr FamilyName kFamilies[] = {
    {"DeviceGray", ColorSpace::e_device_gray},
    {"G", ColorSpace::e_device_gray},
    {"DeviceRGB", ColorSpace::e_device_rgb},
    {"RGB", ColorSpace::e_device_rgb},
    {"DeviceCMYK", ColorSpace::e_device_cmyk},
    {"CMYK", ColorSpace::e_device_cmyk},
    {"CalGray", ColorSpace::e_cal_gray},
    {"CalRGB", ColorSpace::e_cal_rgb},
    {"Lab", ColorSpace::e_lab},
    {"ICCBased", ColorSpace::e_icc},
    {"Indexed", ColorSpace::e_indexed},
    {"I", ColorSpace::e_indexed},
    {"Pattern", ColorSpace::e_pattern},
    {"Separation", ColorSpace::e_separation},
    {"DeviceN", ColorSpace::e_device_n},
};

// The depth of Create calls on this thread: spaces build the spaces they contain in
// their constructors.
thread_local int t_nesting = 0;

} // namespace

ColorSpaceImpl::~ColorSpaceImpl() = default;

void ColorSpaceImpl::InitComponentRanges(std::vector<double>& low,
                                         std::vector<double>& range) const {
    // Components run from 0 to 1 unless a class says otherwise; assign discards whatever the
    // vectors held before.
    const int32_t n = GetComponentNum();
    low.assign(static_cast<size_t>(n), 0.0);
    range.assign(static_cast<size_t>(n), 1.0);
}

// Writes one byte per whole pixel: with three components, 8 input bytes give 2 grey bytes and the
// last 2 are ignored. Each pixel is read before its byte is written and the output never gets
// ahead of the input, so out may be in. The same colour is source and target of the one-colour
// call, so overrides have to read their components before storing the grey.
void ColorSpaceImpl::Convert2Gray(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    const int32_t n = GetComponentNum();
    if (n <= 0) return;
    const uint32_t pixel = static_cast<uint32_t>(n);
    ColorValue color;
    color.Resize(pixel);
    double* comps = color.Data();
    const uint8_t* end = in + in_len / pixel * pixel;
    for (const uint8_t* p = in; p != end; p += pixel) {
        for (uint32_t i = 0; i < pixel; ++i) comps[i] = ByteToComponent(p[i]);
        Convert2Gray(color, color);
        *out++ = ComponentToByte(color[0]);
    }
}

ColorSpace ColorSpaceImpl::GetAlternateColorSpace() const {
    return ColorSpace();
}

// The argument is dropped silently, in contrast to the queries below that raise.
void ColorSpaceImpl::SetAlternateColorSpace(const ColorSpace&) {}

ColorSpace ColorSpaceImpl::GetBaseColorSpace() const {
    return ColorSpace();
}

void ColorSpaceImpl::SetBaseColorSpace(const ColorSpace&) {}

// This query and those down to IsNone raise unless a class overrides them, so callers need to know
// the type first; a placeholder such as 0 could be mistaken for a real value.
int32_t ColorSpaceImpl::GetHighVal() const {
    PLX_RAISE("GetHighVal() can't be applied to this type of color space.");
}

const uint8_t* ColorSpaceImpl::GetLookupTable() const {
    PLX_RAISE("GetLookupTable() can't be applied to this type of color space.");
}

void ColorSpaceImpl::GetBaseColor(uint8_t, ColorValue&) const {
    PLX_RAISE("GetBaseColor() can't be applied to this type of color space.");
}

int32_t ColorSpaceImpl::GetBaseCompNum() const {
    PLX_RAISE("GetBaseCompNum() can't be applied to this type of color space.");
}

Function ColorSpaceImpl::GetTintFunction() const {
    PLX_RAISE("GetTintFunction() can't be applied to this type of color space.");
}

bool ColorSpaceImpl::IsAll() const {
    PLX_RAISE("IsAll() can't be applied to this type of color space.");
}

bool ColorSpaceImpl::IsNone() const {
    PLX_RAISE("IsNone() can't be applied to this type of color space.");
}

// Null is the answer for a space without such a table, so callers test the pointer instead of
// catching an error.
const int32_t* ColorSpaceImpl::GetProcessColorantIndices() const {
    return nullptr;
}

const int32_t* ColorSpaceImpl::GetColorantProcessChannels() const {
    return nullptr;
}

ColorSpace::Type ColorSpaceImpl::GetTypeFromObj(const SDF::Obj* obj) {
    if (!obj) return ColorSpace::e_null;
    const SDF::Obj* family = obj;
    if (obj->IsArray()) {
        family = obj->GetAt(0);
    } else if (obj->IsStream()) {
        // A bare stream with /N counts as an ICC space even without the enclosing array that would
        // name the family.
        if (obj->FindObj(SDF::e_N)) return ColorSpace::e_icc;
    } else if (obj->IsDict()) {
        // Cleared so that the test after the loop can tell that no name was found. The first entry
        // whose value is a name decides, whatever its key, and later names are not looked at.
        family = nullptr;
        for (SDF::DictIterator it = obj->DictBegin(); !it.IsEnd(); ++it) {
            if (it.Value()->IsName()) {
                family = it.Value();
                break;
            }
        }
        if (!family) return ColorSpace::e_null;
    }
    // The comparison is exact and case-sensitive, so "devicergb" matches nothing and yields
    // e_null.
    const char* text = family->GetName();
    for (const FamilyName& entry : kFamilies)
        if (std::strcmp(text, entry.text) == 0) return entry.type;
    return ColorSpace::e_null;
}

const char* ColorSpaceImpl::GetTypeName(ColorSpace::Type type) {
    // The full names come before their abbreviations.
    for (const FamilyName& entry : kFamilies)
        if (entry.type == type) return entry.text;
    // Reached for types without a table row, such as e_null; callers get an empty string, not a
    // null pointer.
    return "";
}

std::unique_ptr<ColorSpaceImpl> ColorSpaceImpl::Create(SDF::Obj* obj) {
    // The guard lives until the new space is returned, so Create calls made inside its constructor
    // count as one level deeper. A space that contains itself ends in this error instead of
    // exhausting the stack.
    NestingGuard guard(t_nesting, kMaxNesting, "Color spaces are nested too deeply.");
    // Constructors get the original object, not the family name found in it, because the
    // parameters sit beside that name: CalGray and CalRGB read their dictionary from array element
    // 1.
    switch (GetTypeFromObj(obj)) {
    case ColorSpace::e_device_gray:
        return std::make_unique<DeviceGray>(obj);
    case ColorSpace::e_device_rgb:
        return std::make_unique<DeviceRGB>(obj);
    case ColorSpace::e_device_cmyk:
        return std::make_unique<DeviceCMYK>(obj);
    case ColorSpace::e_cal_gray:
        return std::make_unique<CalGray>(obj);
    case ColorSpace::e_cal_rgb:
        return std::make_unique<CalRGB>(obj);
    case ColorSpace::e_lab:
        return std::make_unique<Lab>(obj);
    case ColorSpace::e_icc:
        return std::make_unique<ICC>(obj);
    case ColorSpace::e_indexed:
        return std::make_unique<Indexed>(obj);
    case ColorSpace::e_pattern:
        return std::make_unique<Pattern>(obj);
    case ColorSpace::e_separation:
        return std::make_unique<Separation>(obj);
    case ColorSpace::e_device_n:
        return std::make_unique<DeviceN>(obj);
    // A null object and an unlisted family both arrive here as e_null, so callers get an exception
    // and never a null pointer.
    default:
        PLX_RAISE("Unknown color space.");
    }
}

} // namespace plx::PDF::Color
