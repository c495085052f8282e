#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/Function.h"
#include "SDF/SharedResource.h"

namespace plx::PDF {
class ColorValue;
}

namespace plx::PDF::Color {

// The implementation behind a ColorSpace handle: one virtual interface that every
// colour-space kind implements, with the defaults of the operations a kind may leave out.
//
// A space keeps the SDF object it was built from (borrowed: its document, or whoever made
// a free-standing object, keeps it alive for the space's lifetime); it is the cache key.
//
// One-colour conversions read GetComponentNum() components and write 1, 3 or 4; the
// output value must hold them (an inline ColorValue always does) and may be the input.
// Row conversions read interleaved 8-bit samples, `in_len` counted in input bytes, and
// write 1, 3 or 4 bytes a pixel, each the converted value times 255 truncated toward zero.
// A pixel's input is read before its output is written, so a conversion whose pixel does
// not grow may run in place. A trailing partial pixel is ignored.
//
// Spaces are immutable after construction except through the Set...ColorSpace operations,
// so conversions may run on several threads at once.
class ColorSpaceImpl : public SDF::SharedResource {
public:
    // Nesting of spaces inside spaces (a Pattern's underlying space, and so on) that
    // Create follows before it raises; reference cycles end here.
    static constexpr int kMaxNesting = 32;

    explicit ColorSpaceImpl(SDF::Obj* obj) : mp_obj(obj) {}
    ~ColorSpaceImpl() override;

    SDF::Obj* GetSDFObj() const override { return mp_obj; }
    virtual ColorSpace::Type GetType() const = 0;
    virtual int32_t GetComponentNum() const = 0;
    virtual void InitColor(ColorValue& color) const = 0;
    // Base: low value 0 and range 1 for every component.
    virtual void InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const;

    // Base: every sample scaled to 0 to 1, the pixel converted through the one-colour
    // Convert2Gray (Indexed, whose samples are indices, replaces it). Writes nothing for a
    // space without components.
    virtual void Convert2Gray(const uint8_t* in, uint32_t in_len, uint8_t* out) const;
    virtual void Convert2Gray(const ColorValue& in, ColorValue& out) const = 0;
    virtual void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const = 0;
    virtual void Convert2RGB(const ColorValue& in, ColorValue& out) const = 0;
    virtual void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const = 0;
    virtual void Convert2CMYK(const ColorValue& in, ColorValue& out) const = 0;

    // Base: an empty handle; setting does nothing.
    virtual ColorSpace GetAlternateColorSpace() const;
    virtual void SetAlternateColorSpace(const ColorSpace& cs);
    virtual ColorSpace GetBaseColorSpace() const;
    virtual void SetBaseColorSpace(const ColorSpace& cs);

    // Base: each raises "<Operation>() can't be applied to this type of color space.".
    virtual int32_t GetHighVal() const;
    // Borrowed; valid while the space lives.
    virtual const uint8_t* GetLookupTable() const;
    virtual void GetBaseColor(uint8_t index, ColorValue& out) const;
    virtual int32_t GetBaseCompNum() const;
    virtual Function GetTintFunction() const;
    virtual bool IsAll() const;
    virtual bool IsNone() const;

    // Base: null. Borrowed; valid while the space lives.
    virtual const int32_t* GetProcessColorantIndices() const;
    virtual const int32_t* GetColorantProcessChannels() const;

    // The kind of a colour-space object without building it: a name (the inline-image
    // abbreviations G, RGB, CMYK and I included), an array named by its first element, a
    // stream with /N (an ICC profile), or a dictionary named by its first name value;
    // e_null for null and for anything unrecognised. A naming element that is not a name
    // raises the object model's error.
    static ColorSpace::Type GetTypeFromObj(const SDF::Obj* obj);
    // The family name of a kind ("Separation", "DeviceN"), for messages; "" for e_null.
    static const char* GetTypeName(ColorSpace::Type type);
    // A new space of the object's kind, owned by the caller. Raises "Unknown color
    // space." for an unrecognised object, "Color spaces are nested too deeply." when
    // spaces contain each other more than kMaxNesting deep (a space that contains itself),
    // and the kind's error for a malformed one.
    static std::unique_ptr<ColorSpaceImpl> Create(SDF::Obj* obj);

private:
    SDF::Obj* mp_obj;
};

// A one-colour conversion of ColorSpaceImpl (Convert2Gray, Convert2RGB or Convert2CMYK),
// called through the space's virtual slot.
using OneColorConversion = void (ColorSpaceImpl::*)(const ColorValue&, ColorValue&) const;

} // namespace plx::PDF::Color
