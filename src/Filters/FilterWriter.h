#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Exception.h"
#include "Filters/FilterRWBase.h"

namespace plx::Filters {

class FilterReader;

// Writes into a filter's free room in place; WriteUChar compares two pointers and stores
// one byte, and the filter is called only when the borrowed room is full. When the chain
// gives no more room the writer raises "Output stream is corrupt"; bytes placed in earlier
// windows stay there. It does not own the filter and writes nothing when destroyed: call
// Flush or FlushAll before the chain's last filter goes.
class FilterWriter : public FilterRWBase {
public:
    explicit FilterWriter(Filter* filter = nullptr) : FilterRWBase(filter) {}

    void WriteUChar(uint8_t c) {
        if (mp_cur == mp_end && NextWindow() == 0) [[unlikely]]
            PLX_RAISE("Output stream is corrupt");
        *mp_cur++ = c;
    }
    // Writes n bytes; returns n.
    size_t WriteBuffer(const void* data, size_t n);
    // Every byte as two upper-case hexadecimal digits, high nibble first.
    void WriteHex(const void* data, size_t n);
    // Copies everything that remains in `reader`.
    void WriteFilter(FilterReader& reader);
    // Decimal, no sign, leading zeros or fill.
    void WriteUShort(uint16_t value);
    void WriteUInt(uint32_t value);
    // The value read as unsigned 64-bit, in decimal (callers write file offsets).
    void WriteInt64(int64_t value);
    // The shortest decimal form of FormatDouble (DoubleConversion.h).
    void WriteDouble(double value);

    // Reports the bytes written to the filter and flushes it.
    void Flush();
    // Flush, then Flush every filter below, top to bottom.
    void FlushAll();
};

} // namespace plx::Filters
