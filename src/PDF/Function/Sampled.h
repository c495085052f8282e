#pragma once

#include <cstdint>
#include <vector>

#include "PDF/Function/FunctionImpl.h"

namespace plx::PDF::Funct {

// A sampled function (FunctionType 0): a table of samples over a grid of Size points per
// input, read once from the stream and interpolated multilinearly. Samples are kept as
// read (8, 16 or 32 bits each, by BitsPerSample) and scaled to 0 to 1 when used; outputs
// vary fastest in the table, then input 0, then input 1, and so on.
//
// Evaluation needs no heap for up to kInlineInputs inputs.
class Sampled final : public FunctionImpl {
public:
    // Bound on the inputs: interpolation visits 2^inputs corners per output.
    static constexpr int32_t kMaxInputs = 16;
    // Bound on the table (outputs times the product of Size), far above real tables.
    static constexpr uint64_t kMaxSamples = uint64_t(1) << 24;
    // Inputs handled in fixed buffers.
    static constexpr int32_t kInlineInputs = 8;

    // Raises "Sampled function is missing the range", "The function has invalid sample
    // size." (Size of another length than the inputs, an entry below 1, too many inputs or
    // too many samples), "The function has invalid Encode array." / "... Decode array.",
    // "BitsPerSample per sample is not valid." for a width outside 1 to 32 or a stream
    // that ends before the last sample, and the missing-key errors.
    explicit Sampled(SDF::Obj* obj);

    Type GetType() const override { return e_sampled; }
    void Eval(const double* in, double* out) const override;

private:
    // The sample at `index` of the table, scaled to 0 to 1.
    double Sample(uint64_t index) const;
    // Interpolates every output over the corners of the cell holding the encoded inputs;
    // `lo`/`hi` are the table offsets of each input's two grid lines, `frac` its fraction
    // and `corners` room for 2^inputs values.
    void Interpolate(const uint64_t* lo, const uint64_t* hi, const double* frac, double* corners,
                     double* out) const;

    std::vector<int32_t> m_size;
    std::vector<double> m_encode;
    std::vector<double> m_decode;
    std::vector<double> m_scale;
    std::vector<uint64_t> m_stride;
    uint32_t m_bits = 8;
    double m_sample_scale = 1.0 / 255.0; // 1 / (2^bits - 1)
    uint64_t m_sample_count = 0;
    // One of these holds the table, by the sample width.
    std::vector<uint8_t> m_samples8;
    std::vector<uint16_t> m_samples16;
    std::vector<uint32_t> m_samples32;
};

} // namespace plx::PDF::Funct
