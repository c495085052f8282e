#include "Filters/SeekPlace.h"

namespace plx::Filters {

SeekPlace FindSeekPlace(int64_t offset, Filter::SeekOrigin origin, uint64_t current,
                        uint64_t end) {
    SeekPlace place;
    uint64_t base = 0;
    switch (origin) {
    case Filter::e_begin:
        base = 0;
        break;
    case Filter::e_current:
        base = current;
        break;
    case Filter::e_end:
        base = end;
        break;
    default:
        return place;
    }
    place.known_origin = true;
    // 0 - offset is the magnitude of a negative offset, INT64_MIN too.
    const uint64_t magnitude =
        offset < 0 ? uint64_t(0) - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
    if (offset < 0) {
        place.before_start = magnitude > base;
        place.target = place.before_start ? 0 : base - magnitude;
    } else {
        // base and magnitude are each below 2^63 for a file, but a sum that wraps is
        // still refused as lying past any end.
        place.target = base + magnitude < base ? UINT64_MAX : base + magnitude;
    }
    return place;
}

} // namespace plx::Filters
