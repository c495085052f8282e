#pragma once

#include "PDF/Shading/PatchShading.h"

namespace plx::PDF::Shd {

// A tensor-product patch mesh (ShadingType 7): patches with a full 4 x 4 control net
// (TensorPatch).
class TensorShading final : public PatchShading {
public:
    explicit TensorShading(SDF::Obj* obj) : PatchShading(obj) {}

    Type GetType() const override { return e_tensor_shading; }
    void Parse() override { ReadPatches(true); }
};

} // namespace plx::PDF::Shd
