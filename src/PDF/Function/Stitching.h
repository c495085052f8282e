#pragma once

#include <vector>

#include "PDF/Function.h"
#include "PDF/Function/FunctionImpl.h"

namespace plx::PDF::Funct {

// A stitching function (FunctionType 3): k one-input pieces over consecutive subdomains
// of its one input. The input, clipped to Domain, picks the piece whose subdomain holds it
// (a value on a bound goes to the later piece), is mapped linearly onto that piece's
// Encode pair and evaluated there; each piece applies its own Domain and Range. Pieces are
// function handles, shared through the document's cache.
class Stitching final : public FunctionImpl {
public:
    // Raises "Stitching function expects a single input value", "Stitching functions must
    // have the same cardinality" (a piece without one input, or with another output count
    // than the first piece or than Range), "Invalid size of Stitching Bounds array",
    // "Invalid size of Stitching Encode array", and what building a piece raises.
    explicit Stitching(SDF::Obj* obj);

    Type GetType() const override { return e_stitching; }
    void Eval(const double* in, double* out) const override;

private:
    std::vector<Function> m_functions;
    std::vector<double> m_points; // k + 1: Domain start, Bounds, Domain end
    std::vector<double> m_encode; // 2k
};

} // namespace plx::PDF::Funct
