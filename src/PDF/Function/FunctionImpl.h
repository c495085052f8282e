#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SDF/SharedResource.h"

namespace plx::PDF {

// The implementation behind a Function handle: a PDF function that maps m input numbers
// to n output numbers, with the Domain and Range every kind shares. Kinds (namespace
// Funct): sampled, exponential, stitching, PostScript calculator and identity.
//
// A function keeps the object it was built from (borrowed from its document, or from
// whoever made a free-standing object); it is the cache key. It is complete when its
// constructor returns and never changes afterwards, so one function may be evaluated from
// several threads at once.
class FunctionImpl : public SDF::SharedResource {
public:
    // GetType codes; there is no code 1.
    enum Type : int32_t {
        e_sampled = 0,
        e_exponential = 2,
        e_stitching = 3,
        e_postscript = 4,
        e_identity = 5,
    };
    // Bound on the inputs and on the outputs of a function.
    static constexpr int32_t kMaxCardinality = 1024;
    // Nesting of functions inside functions (stitching pieces) that Create follows before
    // it raises; reference cycles end here.
    static constexpr int kMaxNesting = 32;

    ~FunctionImpl() override;

    SDF::Obj* GetSDFObj() const override { return mp_obj; }
    virtual Type GetType() const = 0;
    // Reads GetInputSize() doubles from `in` and writes GetOutputSize() doubles to `out`.
    // Inputs outside Domain are clipped (or not) as each kind says; NaN never raises.
    virtual void Eval(const double* in, double* out) const = 0;

    int32_t GetInputSize() const { return m_input_sz; }
    int32_t GetOutputSize() const { return m_output_sz; }
    // Every Domain and Range element in order; Range is empty when absent.
    const std::vector<double>& GetDomain() const { return m_domain; }
    bool ClipsToRange() const { return m_clip_to_range; }

    // A new function of the object's kind, owned by the caller: the name Identity (any
    // case), else by FunctionType 0, 2, 3 or 4. Raises "Unknown function type." for
    // anything else, and the kind's or the object model's error for a malformed one.
    static std::unique_ptr<FunctionImpl> Create(SDF::Obj* obj);

protected:
    // Reads the required Domain and the optional Range of a function dictionary or
    // stream; more than kMaxCardinality inputs or outputs raise.
    explicit FunctionImpl(SDF::Obj* obj);
    // A function with fixed counts that reads no entry.
    FunctionImpl(SDF::Obj* obj, int32_t input_sz, int32_t output_sz);

    // v limited to (lo, hi) as PDF functions clip: lo when lo > v, else hi when v > hi,
    // else v (so NaN passes).
    static double Clip(double v, double lo, double hi) { return lo > v ? lo : (v > hi ? hi : v); }
    // Clips out[j] to the Range pair j for every output, when the function has Range.
    void ClipOutputs(double* out) const;

    int32_t m_input_sz = 0;
    int32_t m_output_sz = 0;
    std::vector<double> m_domain;
    std::vector<double> m_range;
    bool m_clip_to_range = false;

private:
    SDF::Obj* mp_obj;
};

} // namespace plx::PDF
