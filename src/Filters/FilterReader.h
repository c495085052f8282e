#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Filters/Filter.h"
#include "Filters/FilterRWBase.h"

namespace plx::Filters {

// Reads a filter byte by byte without a virtual call per byte: Get and Peek compare two
// pointers and touch one byte; the filter is called only when the borrowed window is
// used up. The reader never raises for the end of the data: Get answers -1 and Read a
// short count. It does not own the filter and reports nothing when destroyed; Flush,
// Tell, Seek or ReturnWindow tell the filter how far it read.
class FilterReader : public FilterRWBase {
public:
    explicit FilterReader(Filter* filter = nullptr) : FilterRWBase(filter) {}

    // The next byte as 0..255, or -1 at the end of the data.
    int Get() {
        if (mp_cur == mp_end && NextWindow() == 0) [[unlikely]]
            return -1;
        return *mp_cur++;
    }
    // Like Get without moving on.
    int Peek() {
        if (mp_cur == mp_end && NextWindow() == 0) [[unlikely]]
            return -1;
        return *mp_cur;
    }
    // Copies up to n bytes; fewer only at the end of the data.
    size_t Read(void* dest, size_t n);
    // Replaces `out` with everything that remains and returns the count. `size_hint` is
    // the expected size. Raises "Decoded data exceeds the limit of N bytes" when the data
    // passes GetMaxDecodedSize() (DecodeLimit.h).
    size_t ReadAll(std::vector<uint8_t>& out, size_t size_hint = 0);

    // Give the unread bytes of the window back, then seek / tell the filter; raise what
    // the filter raises.
    void Seek(int64_t offset, Filter::SeekOrigin origin);
    int64_t Tell();
    // Gives the unread bytes back and flushes the filter. A decoder's own Flush is exactly
    // this on its inner reader, so that its source stands right after the bytes it used.
    void Flush();
};

} // namespace plx::Filters
