#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plx::PDF {

// Values appended in chunks of 2^kShift, found by position: the array grows without moving
// a value or holding it twice while it grows, as a vector that doubles would on a page of a
// million runs.
template <typename T, uint32_t kShift> class ChunkedArray {
public:
    uint32_t size() const { return m_size; }
    T& operator[](uint32_t i) { return m_chunks[i >> kShift][i & kMask]; }
    const T& operator[](uint32_t i) const { return m_chunks[i >> kShift][i & kMask]; }
    // Appends `value` and returns its position.
    uint32_t push_back(const T& value) {
        if ((m_size >> kShift) == m_chunks.size()) [[unlikely]]
            m_chunks.push_back(std::make_unique<T[]>(kChunk));
        (*this)[m_size] = value;
        return m_size++;
    }
    // Forgets every value and hands the chunks back.
    void clear() {
        m_chunks.clear();
        m_size = 0;
    }

private:
    static constexpr uint32_t kChunk = uint32_t(1) << kShift;
    static constexpr uint32_t kMask = kChunk - 1;

    std::vector<std::unique_ptr<T[]>> m_chunks;
    uint32_t m_size = 0;
};

} // namespace plx::PDF
