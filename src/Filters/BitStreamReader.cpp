/*
 * Cuts a byte stream into samples of 1 to 32 bits, keeping the unread low bits of the last byte
 * for the next call.
 */
#include "Filters/BitStreamReader.h"

#include "Common/Exception.h"

namespace plx::Filters {

BitStreamReader::BitStreamReader(Filter* source, uint32_t bits_per_sample)
    : m_reader(source), m_bits_per_sample(bits_per_sample) {
    PLX_VERIFY(bits_per_sample >= 1 && bits_per_sample <= 32,
               "BitsPerSample per sample is not valid.");
}

uint32_t BitStreamReader::GetSample(uint32_t bits) {
    PLX_VERIFY(bits >= 1 && bits <= 32, "BitsPerSample per sample is not valid.");
    const uint32_t n = bits;
    // At most 7 bits are ever left over, so this path serves only narrow samples and the shift by
    // n stays small.
    if (m_bits_left >= n) {
        m_bits_left -= n;
        return (m_cur_byte >> m_bits_left) & ((1u << n) - 1);
    }
    uint64_t value = m_cur_byte & ((1u << m_bits_left) - 1);
    uint32_t need = n - m_bits_left;
    m_bits_left = 0;
    while (need >= 8) {
        const int c = m_reader.Get();
        if (c < 0) PLX_RAISE("BitsPerSample per sample is not valid.");
        value = (value << 8) | static_cast<uint32_t>(c);
        need -= 8;
    }
    // The sample ends inside a byte. For 12 bits from A5 C3, the loop took A5, need is 4, the
    // result is A5C, and the low 4 bits (3) wait for the next call.
    if (need > 0) {
        const int c = m_reader.Get();
        if (c < 0) PLX_RAISE("BitsPerSample per sample is not valid.");
        m_cur_byte = static_cast<uint32_t>(c);
        m_bits_left = 8 - need;
        value = (value << need) | (m_cur_byte >> m_bits_left);
    }
    return static_cast<uint32_t>(value);
}

} // namespace plx::Filters
