/*
 * Evaluates a function given as a grid of samples. The constructor checks the dictionary,
 * precomputes strides and scales, and unpacks the whole table into one of three vectors chosen by
 * sample width. Eval then maps each input to a grid position, splits it into two neighbouring grid
 * lines and a fraction, and hands these to Interpolate, which blends the surrounding samples,
 * applies Decode and clips. Eval changes no member: its working arrays are local, and the limits
 * checked during construction keep their sizes and the table offsets in bounds.
 */
#include "PDF/Function/Sampled.h"

#include <cmath>
#include <memory>

#include "Common/Exception.h"
#include "Filters/BitStreamReader.h"
#include "Filters/Filter.h"
#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Funct {

namespace {

template <class T>
void ReadTable(Filters::BitStreamReader& reader, uint64_t count, std::vector<T>& table) {
    table.resize(count);
    // The cast loses nothing, because the caller picks an element type at least as wide as a
    // sample.
    for (T& sample : table) sample = static_cast<T>(reader.GetSample());
}

} // namespace

Sampled::Sampled(SDF::Obj* obj) : FunctionImpl(obj) {
    PLX_VERIFY(m_clip_to_range, "Sampled function is missing the range");
    const size_t m = static_cast<size_t>(m_input_sz);

    const SDF::Obj* size = obj->Get(SDF::e_Size).Value();
    PLX_VERIFY_AS(size->Size() == m, "arr->Size() == m_input_sz",
                  "The function has invalid sample size.");
    // This has to hold before any evaluation, which shifts by the input count and allocates
    // 2^inputs corners.
    PLX_VERIFY_AS(m_input_sz <= kMaxInputs, "m_input_sz<=kMaxInputs",
                  "The function has invalid sample size.");
    // The table's size in 64 bits, checked against the cap at every step so that it can
    // neither wrap nor ask for more than the cap.
    uint64_t count = static_cast<uint64_t>(m_output_sz);
    m_size.resize(m);
    m_stride.resize(m);
    for (size_t i = 0; i < m; ++i) {
        m_size[i] = SDF::ToInt32(size->GetAt(i)->GetNumber());
        // The stride is the product of everything that varies faster. With 3 outputs and Size [4
        // 5], the strides are 3 and 12 and the table holds 60 samples.
        m_stride[i] = count;
        // The lower bound is tested first, so a negative size is never converted to a huge
        // unsigned factor.
        PLX_VERIFY_AS(m_size[i] >= 1 && count * static_cast<uint64_t>(m_size[i]) <= kMaxSamples,
                      "size>=1 && samples<=kMaxSamples", "The function has invalid sample size.");
        count *= static_cast<uint64_t>(m_size[i]);
    }

    if (const SDF::Obj* encode = obj->FindObj(SDF::e_Encode)) {
        const size_t arr_sz = encode->Size();
        PLX_VERIFY_AS(arr_sz == 2 * m, "arr_sz == 2*m_input_sz",
                      "The function has invalid Encode array.");
        m_encode = ReadNumbers(*encode);
    } else {
        // The default Encode spreads the Domain over the whole grid, from point 0 to point Size -
        // 1.
        m_encode.resize(2 * m);
        for (size_t i = 0; i < m; ++i) {
            m_encode[2 * i] = 0;
            m_encode[2 * i + 1] = m_size[i] - 1;
        }
    }
    // Grid steps per unit of input, computed once here so that Eval only multiplies.
    m_scale.resize(m);
    for (size_t i = 0; i < m; ++i)
        m_scale[i] =
            (m_encode[2 * i + 1] - m_encode[2 * i]) / (m_domain[2 * i + 1] - m_domain[2 * i]);

    if (const SDF::Obj* decode = obj->FindObj(SDF::e_Decode)) {
        PLX_VERIFY_AS(decode->Size() == 2 * static_cast<size_t>(m_output_sz),
                      "arr->Size() == 2*m_output_sz", "The function has invalid Decode array.");
        m_decode = ReadNumbers(*decode);
    } else {
        m_decode = m_range;
    }

    const int64_t bits = SDF::ToInt64(obj->Get(SDF::e_BitsPerSample).Value()->GetNumber());
    PLX_VERIFY_AS(bits >= 1 && bits <= 32, "bits>=1 && bits<=32",
                  "BitsPerSample per sample is not valid.");
    m_bits = static_cast<uint32_t>(bits);
    // The largest sample maps to exactly full scale: 8 bits give 1/255. Working in double also
    // covers 32 bits, where a 32-bit integer shift would overflow.
    m_sample_scale = 1.0 / (std::ldexp(1.0, static_cast<int>(m_bits)) - 1.0);

    // Every sample is read now, so evaluation never touches the stream; a short stream
    // raises here, before the function exists.
    std::unique_ptr<Filters::Filter> data = obj->GetDecodedStream();
    Filters::BitStreamReader reader(data.get(), m_bits);
    m_sample_count = count;
    if (m_bits <= 8)
        ReadTable(reader, count, m_samples8);
    else if (m_bits <= 16)
        ReadTable(reader, count, m_samples16);
    else
        ReadTable(reader, count, m_samples32);
}

double Sampled::Sample(uint64_t index) const {
    // Interpolation never leaves the table; a damaged index reads the first sample.
    if (index >= m_sample_count) index = 0;
    // These width tests must match the ones in the constructor, since only the vector chosen there
    // is filled.
    if (m_bits <= 8) return m_samples8[index] * m_sample_scale;
    if (m_bits <= 16) return m_samples16[index] * m_sample_scale;
    return m_samples32[index] * m_sample_scale;
}

void Sampled::Interpolate(const uint64_t* lo, const uint64_t* hi, const double* frac,
                          double* corners, double* out) const {
    const int32_t m = m_input_sz;
    const uint32_t corner_count = 1u << m;
    for (int32_t j = 0; j < m_output_sz; ++j) {
        for (uint32_t c = 0; c < corner_count; ++c) {
            uint64_t index = static_cast<uint64_t>(j);
            // Bit i of c selects the upper or lower grid line of input i: with two inputs, c = 2
            // reads at j + lo[0] + hi[1].
            for (int32_t i = 0; i < m; ++i) index += (c >> i) & 1 ? hi[i] : lo[i];
            corners[c] = Sample(index);
        }
        // Reduce one input at a time, input 0 first: corners 2t and 2t + 1 differ only in
        // the current input.
        for (int32_t i = 0, n = static_cast<int32_t>(corner_count); i < m; ++i, n /= 2) {
            const double f = frac[i];
            // Working in place is sound because slot t is written only after 2t and 2t + 1 are
            // read, and later steps read higher slots. Corners 0, 1, 0.5, 1 with fractions 0.5 and
            // 0.25 reduce to 0.5, 0.75 and then 0.5625.
            for (int32_t t = 0; t < n / 2; ++t)
                corners[t] = (1.0 - f) * corners[2 * t] + f * corners[2 * t + 1];
        }
        const double v = corners[0];
        out[j] = m_decode[2 * j] + v * (m_decode[2 * j + 1] - m_decode[2 * j]);
    }
    ClipOutputs(out);
}

void Sampled::Eval(const double* in, double* out) const {
    const int32_t m = m_input_sz;
    uint64_t lo_inline[kInlineInputs];
    uint64_t hi_inline[kInlineInputs];
    double frac_inline[kInlineInputs];
    double corners_inline[1u << kInlineInputs];
    std::unique_ptr<uint64_t[]> lo_heap, hi_heap;
    std::unique_ptr<double[]> frac_heap, corners_heap;
    uint64_t* lo = lo_inline;
    uint64_t* hi = hi_inline;
    double* frac = frac_inline;
    double* corners = corners_inline;
    // The heap owners are declared at function scope so that the raw pointers stay valid through
    // Interpolate.
    if (m > kInlineInputs) {
        lo = (lo_heap = std::make_unique<uint64_t[]>(m)).get();
        hi = (hi_heap = std::make_unique<uint64_t[]>(m)).get();
        frac = (frac_heap = std::make_unique<double[]>(m)).get();
        corners = (corners_heap = std::make_unique<double[]>(size_t(1) << m)).get();
    }
    for (int32_t i = 0; i < m; ++i) {
        const double top = m_size[i] - 1;
        double e = (in[i] - m_domain[2 * i]) * m_scale[i] + m_encode[2 * i];
        // Inputs outside the Domain are handled here, by limiting the grid position instead of the
        // input.
        e = Clip(e, 0.0, top);
        // A zero-width Domain can produce 0 times infinity, and converting NaN to an integer is
        // undefined.
        if (std::isnan(e)) e = 0.0;
        const int32_t l = static_cast<int32_t>(e);
        const int32_t h = l + 1 < m_size[i] ? l + 1 : l;
        frac[i] = e - l;
        lo[i] = static_cast<uint64_t>(l) * m_stride[i];
        hi[i] = static_cast<uint64_t>(h) * m_stride[i];
    }
    Interpolate(lo, hi, frac, corners, out);
}

} // namespace plx::PDF::Funct
