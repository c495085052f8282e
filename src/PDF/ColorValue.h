#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plx::PDF {

// The components of one colour, as doubles normally in 0 to 1. Up to four components live
// inline (the value then always has exactly four slots) and never touch the heap; larger
// counts move to an owned heap array. Data() stays valid until the next Resize or
// assignment. Heap failures propagate as std::bad_alloc.
class ColorValue {
public:
    ColorValue() = default;
    ColorValue(const ColorValue& other);
    ColorValue(ColorValue&& other) noexcept;
    ColorValue& operator=(const ColorValue& other);
    ColorValue& operator=(ColorValue&& other) noexcept;
    ~ColorValue();

    // Room for n components: inline, n up to 4 changes nothing; on the heap, n up to the
    // capacity only sets the count; otherwise a new heap array of exactly n replaces the
    // storage and the old components are not kept.
    void Resize(uint32_t n);

    double* Data() { return mp_heap ? mp_heap.get() : m_inline; }
    const double* Data() const { return mp_heap ? mp_heap.get() : m_inline; }
    double& operator[](size_t i) { return Data()[i]; }
    double operator[](size_t i) const { return Data()[i]; }
    // 4 while inline, else the component count.
    uint32_t Size() const { return mp_heap ? m_count : 4; }
    bool IsInline() const { return !mp_heap; }
    // The heap array's length; 0 while inline.
    uint32_t Capacity() const { return mp_heap ? m_capacity : 0; }

private:
    void ReplaceHeap(uint32_t n);

    double m_inline[4] = {0, 0, 0, 0};
    std::unique_ptr<double[]> mp_heap;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

} // namespace plx::PDF
