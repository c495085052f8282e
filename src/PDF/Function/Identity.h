#pragma once

#include "PDF/Function/FunctionImpl.h"

namespace plx::PDF::Funct {

// The identity function (the name Identity): one input copied to one output, with no
// Domain or Range.
class Identity final : public FunctionImpl {
public:
    explicit Identity(SDF::Obj* obj) : FunctionImpl(obj, 1, 1) {}

    Type GetType() const override { return e_identity; }
    void Eval(const double* in, double* out) const override { out[0] = in[0]; }
};

} // namespace plx::PDF::Funct
