/*
 * Moves bits from the top of the accumulator out through PutByte, either whole bytes to make room
 * or everything at a flush.
 */
#include "Filters/BitStreamWriterBase.h"

#include "Common/Exception.h"

namespace plx::Filters {

BitStreamWriterBase::BitStreamWriterBase(uint32_t bits_per_sample)
    : m_mask(0), m_bits_per_sample(bits_per_sample) {
    PLX_VERIFY(bits_per_sample <= 32, "BitsPerSample per sample is not valid.");
    // The 64-bit shift keeps a width of 32 defined and gives a mask of 32 ones.
    m_mask = (uint64_t(1) << bits_per_sample) - 1;
}

void BitStreamWriterBase::RaiseBadWidth() {
    PLX_RAISE("BitsPerSample per sample is not valid.");
}

void BitStreamWriterBase::EmitWholeBytes() {
    // Leaves at most 7 bits held, so at least 57 are free.
    for (uint32_t held = kAccBits - m_free_bits; held >= 8; held -= 8) {
        PutByte(static_cast<uint8_t>(m_acc >> (kAccBits - 8)));
        m_acc <<= 8;
        m_free_bits += 8;
    }
}

void BitStreamWriterBase::EmitAll() {
    // Rounds up: 13 held bits give 2 bytes.
    for (uint32_t n = (kAccBits - m_free_bits + 7) / 8; n > 0; --n) {
        PutByte(static_cast<uint8_t>(m_acc >> (kAccBits - 8)));
        m_acc <<= 8;
    }
    m_acc = 0;
    m_free_bits = kAccBits;
}

} // namespace plx::Filters
