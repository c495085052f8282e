#pragma once

#include <cstdint>

namespace plx::Filters {

// Base of the writers of samples of 0 to 32 bits, most significant bit first. Samples
// gather in an accumulator that is emitted as whole bytes through PutByte; Flush emits
// what is left, completing the last byte with zero bits. The accumulator is 64 bits wide
// so that every width up to 32 fits beside the up to 7 bits of a partly filled byte.
class BitStreamWriterBase {
public:
    // Raises "BitsPerSample per sample is not valid." for a width above 32; a width of 0
    // writes nothing.
    explicit BitStreamWriterBase(uint32_t bits_per_sample);
    virtual ~BitStreamWriterBase() = default;

    virtual void Flush() = 0;
    virtual void PutByte(uint8_t byte) = 0;

    // Writes the low bits_per_sample bits of `sample`.
    void PutSample(uint32_t sample) {
        if (m_bits_per_sample == 0) return;
        if (m_bits_per_sample > m_free_bits) EmitWholeBytes();
        m_free_bits -= m_bits_per_sample;
        m_acc |= (uint64_t(sample) & m_mask) << m_free_bits;
    }
    // Writes the low `width` bits of `value`, for tables of fields of mixed widths; every
    // width from 0 to 32 is kept whole at any bit position. Raises "BitsPerSample per
    // sample is not valid." above 32.
    void PutBits(uint32_t value, uint32_t width) {
        // One compare sends both 0 and widths above 32 aside; a width of 0 must not reach
        // the shift below, which would move an empty accumulator by all 64 bits.
        if (width - 1 >= 32) [[unlikely]] {
            if (width == 0) return;
            RaiseBadWidth();
        }
        if (width > m_free_bits) EmitWholeBytes();
        m_free_bits -= width;
        m_acc |= (uint64_t(value) & ((uint64_t(1) << width) - 1)) << m_free_bits;
    }

protected:
    static constexpr uint32_t kAccBits = 64;

    // Emits the whole bytes held, from the top of the accumulator.
    void EmitWholeBytes();
    // Emits every bit held, the last byte completed with zero bits; empties the accumulator.
    void EmitAll();
    [[noreturn]] static void RaiseBadWidth();

    uint32_t m_free_bits = kAccBits;
    uint64_t m_acc = 0;
    uint64_t m_mask;
    uint32_t m_bits_per_sample;
};

} // namespace plx::Filters
