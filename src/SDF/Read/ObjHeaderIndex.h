#pragma once

#include <cstdint>
#include <unordered_map>

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

// Where each object's header ("12 0 obj") stands in a file, found by reading the file once.
// It serves an object that is not where the cross-reference table says (an offset into
// another object, or off by a few bytes) after the file was opened, without rebuilding the
// table that loaded objects already point into. Where a number has several headers, the
// last one counts, as in an update appended to the file.
class ObjHeaderIndex {
public:
    // Reads `input` from its start to its end.
    explicit ObjHeaderIndex(Filters::Filter& input);

    // The offset of the last header of object `num`, or UINT64_MAX when there is none.
    uint64_t Find(uint32_t num) const;
    // Calls `f(num, offset)` for every object that has a header, in no particular order.
    template <typename F> void ForEach(F&& f) const {
        for (const auto& [num, offset] : m_offsets) f(num, offset);
    }

private:
    std::unordered_map<uint32_t, uint64_t> m_offsets;
};

} // namespace plx::SDF
