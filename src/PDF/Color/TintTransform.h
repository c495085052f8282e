#pragma once

#include <cstdint>

#include "PDF/Color/LastColorCache.h"
#include "PDF/ColorSpace.h"
#include "PDF/Function.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Color {

// The tint transform of a Separation or DeviceN space with the alternate space it maps
// into: the tints run through the function and the result converts in the alternate
// space. The last colour converted to each target is kept, so that repeating a colour
// costs a compare.
class TintTransform {
public:
    // Reads the alternate space (element 2) and the tint transform (element 3) of the
    // colour-space array. `kind` names the space in errors: "<kind> ColorSpace is missing
    // its tint transform" for a null or absent function, "<kind> ColorSpace has an
    // invalid tint transform" for one that does not take `inputs` tints or gives fewer
    // outputs than the alternate reads. What building either raises passes on.
    void Build(const SDF::Obj& array, int32_t inputs, const char* kind);

    const ColorSpace& GetAlternate() const { return m_alternate; }
    // Replaces the alternate; not synchronised with conversions.
    void SetAlternate(const ColorSpace& cs);
    const Function& GetFunction() const { return m_function; }

    // Converts the tints of `in` to `target` (1, 3 or 4 components of `out`, which may be
    // `in`). Raises "NULL ColorSpace" when the alternate is empty.
    void Convert(LastColorCache::Target target, const ColorValue& in, ColorValue& out) const;

private:
    Function m_function;
    ColorSpace m_alternate;
    int32_t m_inputs = 0;
    mutable LastColorCache m_cache;
};

} // namespace plx::PDF::Color
