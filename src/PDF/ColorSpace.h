#pragma once

#include <cstdint>
#include <vector>

#include "SDF/SharedResourcePtr.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorValue;

namespace Color {
class ColorSpaceImpl;
}

// A colour-space handle: one SharedResourcePtr (mp_impl) to a Color::ColorSpaceImpl.
// Copies share the implementation as SharedResourcePtr does. Spaces built from an object
// of a document are shared through the document's resource cache; spaces built from an
// object without a document belong to their handles alone; the predefined device spaces
// are borrowed (neither linked nor deleted) and live until the library shuts down.
//
// An empty handle may be held and copied; every other operation on it raises
// "NULL ColorSpace" (condition "mp_impl").
class ColorSpace {
public:
    // Type codes of GetType.
    enum Type : int32_t {
        e_device_gray = 0,
        e_device_rgb = 1,
        e_device_cmyk = 2,
        e_cal_gray = 3,
        e_cal_rgb = 4,
        e_lab = 5,
        e_icc = 6,
        e_indexed = 7,
        e_pattern = 8,
        e_separation = 9,
        e_device_n = 10,
        e_null = 11, // none or unrecognised (classification only)
    };

    // An empty handle.
    ColorSpace() = default;
    // The space of a colour-space object (a name, an array, an ICC profile stream), found
    // in or registered into its document's cache; empty for null. Without a document the
    // object is borrowed and must outlive the space. Raises "Corrupt CS" when the cache
    // holds another kind of resource for the object, and the kind's error for a malformed
    // object.
    explicit ColorSpace(SDF::Obj* obj);
    // A handle to `impl`: borrowed (owned elsewhere, outliving every copy), or else taken
    // over as its only owner so far.
    ColorSpace(Color::ColorSpaceImpl* impl, bool borrowed);

    // Borrowed handles to the process-wide predefined spaces.
    static ColorSpace CreateDeviceGray();
    static ColorSpace CreateDeviceRGB();
    static ColorSpace CreateDeviceCMYK();

    Type GetType() const;
    int32_t GetComponentNum() const;
    // Sets the space's initial colour (black for the device spaces).
    void InitColor(ColorValue& color) const;
    // Per component: the value of the lowest sample and the width up to the highest.
    void InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const;

    // One-colour conversions; `in` and `out` may be the same value.
    void Convert2Gray(const ColorValue& in, ColorValue& out) const;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const;
    // Row conversions of interleaved 8-bit samples, `in_len` in input bytes; `out` gets 3
    // or 4 bytes a pixel and may be `in` when a pixel does not grow.
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const;

    ColorSpace GetAlternateColorSpace() const;
    void SetAlternateColorSpace(const ColorSpace& cs);
    ColorSpace GetBaseColorSpace() const;
    void SetBaseColorSpace(const ColorSpace& cs);
    // Indexed spaces only; other kinds raise.
    int32_t GetHighVal() const;
    const uint8_t* GetLookupTable() const;

    // The implementation, or null for an empty handle; valid while this handle holds it.
    Color::ColorSpaceImpl* GetImpl() const;
    explicit operator bool() const { return static_cast<bool>(mp_impl); }

private:
    SDF::SharedResourcePtr mp_impl;
};

} // namespace plx::PDF
