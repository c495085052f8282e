#pragma once

#include <cstdint>

#include "Filters/BitStreamWriterBase.h"

namespace plx::Filters {

// Writes samples into a memory block [begin, end) that the caller owns. Writing past the
// end raises "Bit stream buffer overflow" instead of touching memory beyond the block.
// The block may be the one the samples are read from, as long as reading stays ahead.
class BitStreamBufWriter : public BitStreamWriterBase {
public:
    BitStreamBufWriter(uint8_t* begin, uint8_t* end, uint32_t bits_per_sample);

    // Writes the bits held, the last byte completed with zero bits.
    void Flush() override { EmitAll(); }
    void PutByte(uint8_t byte) override;

    // Where the next byte goes.
    uint8_t* Position() const { return mp_out; }

private:
    uint8_t* mp_out;
    uint8_t* mp_end;
};

} // namespace plx::Filters
