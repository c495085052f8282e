#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Filters {

class Filter;

// Common base of FilterReader and FilterWriter: borrows the window of one filter (not
// owned) and walks a pointer through it, so that per-byte work is inline pointer
// arithmetic and the filter is called only at window boundaries.
//
// Bytes in [mp_start, mp_cur) are used but not yet reported to the filter; bytes in
// [mp_cur, mp_end) are unread (reader) or free (writer). All three are null when no
// window is borrowed. Destruction reports nothing: call Flush (or ReturnWindow) first
// when the filter must know how far the reader or writer went.
class FilterRWBase {
public:
    explicit FilterRWBase(Filter* filter = nullptr) : mp_filter(filter) {}

    // Gives the used part back (Consume) and borrows the next window; returns its size,
    // 0 at the end of the data (reader) or when the chain takes no more (writer).
    size_t NextWindow();
    // Reports the used part to the filter and drops the borrowed window, so that the
    // filter's place is exactly after the bytes used.
    void ReturnWindow();
    // Points at another filter with no window borrowed; the old filter is not told about
    // the bytes used (decoders re-seat their inner reader this way in AttachFilter).
    void SetFilter(Filter* filter) {
        mp_filter = filter;
        mp_cur = mp_start = mp_end = nullptr;
    }
    Filter* GetFilter() const { return mp_filter; }

    // Direct access to the borrowed window for loops over local pointers: the bytes
    // [Current(), End()) are available; Advance(n) marks n of them used.
    uint8_t* Current() const { return mp_cur; }
    uint8_t* End() const { return mp_end; }
    size_t Available() const { return static_cast<size_t>(mp_end - mp_cur); }
    void Advance(size_t n) { mp_cur += n; }

protected:
    Filter* mp_filter;
    uint8_t* mp_cur = nullptr;
    uint8_t* mp_start = nullptr;
    uint8_t* mp_end = nullptr;
};

} // namespace plx::Filters
