#pragma once

#include <cstddef>
#include <cstdint>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// An output that keeps nothing and counts: every byte written into it is dropped and
// added to Count() (and Tell()). Used to measure what writing something would produce.
class CountFilter : public BufFilter {
public:
    static constexpr size_t kBufferSize = 2048;

    CountFilter();

    const char* GetName() const override { return "CountFilter"; }
    // Counts n bytes and leaves the whole window free again.
    void Consume(size_t n) override;
    // The count.
    int64_t Tell() override;
    void SetStreamLength(uint64_t) override {}
    void Flush() override {}

protected:
    size_t Process() override { return kBufferSize; }
};

} // namespace plx::Filters
