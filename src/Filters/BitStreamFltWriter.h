#pragma once

#include <cstdint>

#include "Filters/BitStreamWriterBase.h"
#include "Filters/FilterWriter.h"

namespace plx::Filters {

// Writes bit fields into an output filter (not owned), most significant bit first: the
// hint tables of linearized files. Fields of any width up to 32 go through PutBits;
// whole bytes reach the filter as they complete, and Flush writes what is left (the last
// byte completed with zero bits), then flushes the filter.
class BitStreamFltWriter : public BitStreamWriterBase, public FilterWriter {
public:
    explicit BitStreamFltWriter(Filter* out) : BitStreamWriterBase(32), FilterWriter(out) {}

    // Every bit written reaches the filter, which is flushed; the writer is empty again.
    void Flush() override;
    void PutByte(uint8_t byte) override { WriteUChar(byte); }
};

} // namespace plx::Filters
