#pragma once

#include <vector>

#include "PDF/Function/FunctionImpl.h"

namespace plx::PDF::Funct {

// An exponential interpolation function (FunctionType 2): one input x, clipped to Domain,
// gives C0[j] + x^N (C1[j] - C0[j]) for each output j, clipped to Range when present.
// Without Range the output count follows C1, else C0, else 1; C0 defaults to zeros and C1
// to ones of that count.
class Exponential final : public FunctionImpl {
public:
    // Raises "Exponential function expects a single input.", "Invalid size of function's
    // C0 array." / "... C1 array." when an array's length differs from the output count,
    // and the missing-key error without N.
    explicit Exponential(SDF::Obj* obj);

    Type GetType() const override { return e_exponential; }
    void Eval(const double* in, double* out) const override;

private:
    std::vector<double> m_c0;
    std::vector<double> m_c1;
    double m_n = 1;
};

} // namespace plx::PDF::Funct
