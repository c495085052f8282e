#pragma once

#include <cstdint>

#include "Filters/FilterReader.h"

namespace plx::Filters {

class Filter;

// Reads samples of 1 to 32 bits, most significant bit first, from a filter. Borrows the
// filter (it must outlive the reader) through an inner FilterReader, so bytes are read
// through its inline fast path; the unread rest of the borrowed window is not given back.
class BitStreamReader {
public:
    // Raises "BitsPerSample per sample is not valid." for a width outside 1 to 32.
    BitStreamReader(Filter* source, uint32_t bits_per_sample);

    // The next sample. Raises "BitsPerSample per sample is not valid." when the source
    // ends before the sample is complete.
    uint32_t GetSample() { return GetSample(m_bits_per_sample); }
    // The next sample of `bits` bits, for streams whose values differ in width (mesh
    // shadings). Raises as GetSample() does, and for a width outside 1 to 32.
    uint32_t GetSample(uint32_t bits);
    // Drops the unread bits of the current byte, so that the next sample starts on a byte
    // boundary.
    void SkipToByte() { m_bits_left = 0; }
    // Whether any bit is left to read: unread bits of the current byte or another byte.
    bool HasMoreData() { return m_bits_left > 0 || m_reader.Peek() >= 0; }

private:
    FilterReader m_reader;
    uint32_t m_bits_per_sample;
    uint32_t m_cur_byte = 0;
    uint32_t m_bits_left = 0; // bits of m_cur_byte not yet taken
};

} // namespace plx::Filters
