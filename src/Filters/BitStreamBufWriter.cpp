/*
 * Puts each byte the base class completes into a fixed memory block, checking for room first.
 */
#include "Filters/BitStreamBufWriter.h"

#include "Common/Exception.h"

namespace plx::Filters {

BitStreamBufWriter::BitStreamBufWriter(uint8_t* begin, uint8_t* end, uint32_t bits_per_sample)
    : BitStreamWriterBase(bits_per_sample), mp_out(begin), mp_end(end) {}

void BitStreamBufWriter::PutByte(uint8_t byte) {
    // With an empty block (begin == end) the first byte already raises.
    PLX_VERIFY(mp_out != mp_end, "Bit stream buffer overflow");
    *mp_out++ = byte;
}

} // namespace plx::Filters
