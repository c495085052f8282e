/*
 * Builds and evaluates exponential interpolation functions. The base constructor reads Domain and
 * Range first; this one then settles the output count and brings both coefficient arrays to that
 * length, so Eval can index them without checks.
 */
#include "PDF/Function/Exponential.h"

#include <cmath>

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Funct {

Exponential::Exponential(SDF::Obj* obj) : FunctionImpl(obj) {
    // One input also means that Domain has at least two elements, which Eval reads as the limits
    // of x.
    PLX_VERIFY_AS(m_input_sz == 1, "m_input_sz==1", "Exponential function expects a single input.");
    const SDF::Obj* c0 = obj->FindObj(SDF::e_C0);
    const SDF::Obj* c1 = obj->FindObj(SDF::e_C1);
    if (!m_clip_to_range) {
        // The count follows the last array present; an array of another length then fails
        // below rather than being read past its end.
        const size_t count = c1 ? c1->Size() : c0 ? c0->Size() : 1;
        m_output_sz = count <= kMaxCardinality ? static_cast<int32_t>(count) : -1;
        PLX_VERIFY_AS(m_output_sz >= 0, "m_output_sz>=0 && m_output_sz<=1024",
                      "Function has invalid number of outputs.");
    }
    const size_t n = static_cast<size_t>(m_output_sz);
    if (c0) {
        PLX_VERIFY_AS(c0->Size() == n, "m_output_sz == arr->Size()",
                      "Invalid size of function's C0 array.");
        m_c0 = ReadNumbers(*c0);
    } else {
        m_c0.assign(n, 0.0);
    }
    if (c1) {
        PLX_VERIFY_AS(c1->Size() == n, "m_output_sz == arr->Size()",
                      "Invalid size of function's C1 array.");
        m_c1 = ReadNumbers(*c1);
    } else {
        m_c1.assign(n, 1.0);
    }
    m_n = obj->Get(SDF::e_N).Value()->GetNumber();
}

void Exponential::Eval(const double* in, double* out) const {
    const double x = Clip(in[0], m_domain[0], m_domain[1]);
    const double p = std::pow(x, m_n);
    // With C0 0.2, C1 0.8, N 2 and x 0.5, p is 0.25 and the output 0.2 + 0.25 * 0.6 = 0.35.
    for (int32_t j = 0; j < m_output_sz; ++j) out[j] = m_c0[j] + p * (m_c1[j] - m_c0[j]);
    ClipOutputs(out);
}

} // namespace plx::PDF::Funct
