#pragma once

#include <cstdint>

#include "Filters/Filter.h"

namespace plx::Filters {

// Where a seek lands in data that a filter reads or writes: `offset` bytes from the start
// (e_begin), from the current place (e_current) or from the end (e_end). Worked out in
// unsigned arithmetic, so that no offset, INT64_MIN included, can overflow. Each filter
// then applies its own bounds and raises with its own condition text.
struct SeekPlace {
    bool known_origin = false; // false for any other origin value
    bool before_start = false; // the place would lie before the first byte
    uint64_t target = 0;       // the place, when neither flag says otherwise

    // A known origin, not before the start, and not past `size`.
    bool Within(uint64_t size) const { return known_origin && !before_start && target <= size; }
};

SeekPlace FindSeekPlace(int64_t offset, Filter::SeekOrigin origin, uint64_t current,
                        uint64_t end);

} // namespace plx::Filters
