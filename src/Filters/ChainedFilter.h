#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// Delivers the bytes of several input filters one after the other as one stream. The
// inputs belong to the creator, who keeps them alive while this filter lives; they are
// neither flushed nor destroyed here. Single-threaded; cannot seek.
class ChainedFilter : public BufFilter {
public:
    ChainedFilter(std::span<Filter* const> inputs, size_t buf_size);
    ~ChainedFilter() override;

    const char* GetName() const override;
    void Flush() override;
    void SetStreamLength(uint64_t n) override;

protected:
    size_t Process() override;

private:
    std::vector<Filter*> m_inputs;
    uint32_t m_current = 0;
};

} // namespace plx::Filters
