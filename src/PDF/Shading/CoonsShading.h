#pragma once

#include "PDF/Shading/PatchShading.h"

namespace plx::PDF::Shd {

// A Coons patch mesh (ShadingType 6): patches bounded by four Bezier curves, twelve
// control points each (CoonsPatch).
class CoonsShading final : public PatchShading {
public:
    explicit CoonsShading(SDF::Obj* obj) : PatchShading(obj) {}

    Type GetType() const override { return e_coons_shading; }
    void Parse() override { ReadPatches(false); }
};

} // namespace plx::PDF::Shd
