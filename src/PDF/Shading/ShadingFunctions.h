#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PDF/Function.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {
class ColorSpace;
class ColorValue;
} // namespace plx::PDF

namespace plx::PDF::Shd {

// The colour functions of a shading's /Function entry: one function that gives every
// colour component, or an array of one-output functions, one per component. Functions are
// shared through the document's cache.
//
// Every function must take the shading's input count and, together, give exactly the
// colour space's component count, so that a colour is never read or written past its
// components.
class ShadingFunctions {
public:
    ShadingFunctions() = default;
    // Builds the handles of `entry` (a function object or an array of them). Raises
    // "Bad Function entry in Type <shading_type> shading" when a function's counts do not
    // fit, and what building a function raises.
    void Build(SDF::Obj& entry, int32_t inputs, const ColorSpace& cs, int shading_type);

    bool empty() const { return m_functions.empty(); }
    size_t size() const { return m_functions.size(); }
    // Sizes `out` to the component count and evaluates the functions at `in`: the single
    // function writes all components, else function i writes component i.
    void Eval(const double* in, ColorValue& out) const;

private:
    std::vector<Function> m_functions;
    uint32_t m_components = 0;
};

} // namespace plx::PDF::Shd
