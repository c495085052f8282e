/*
 * Manages the storage of a colour that keeps four components inline and moves to a heap array for
 * more. A non-null mp_heap marks the heap state, and the count and capacity matter only then.
 * Shrinking or copying a small colour in keeps the heap array; move-assigning an inline value
 * drops it.
 */
#include "PDF/ColorValue.h"

#include <algorithm>
#include <utility>

namespace plx::PDF {

ColorValue::ColorValue(const ColorValue& other) {
    if (other.mp_heap) {
        ReplaceHeap(other.m_count);
        std::copy_n(other.mp_heap.get(), other.m_count, mp_heap.get());
    } else {
        std::copy_n(other.m_inline, 4, m_inline);
    }
}

// The moved-from value loses its heap array and so reads as an inline colour of four slots.
ColorValue::ColorValue(ColorValue&& other) noexcept
    : mp_heap(std::move(other.mp_heap)), m_count(std::exchange(other.m_count, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {
    std::copy_n(other.m_inline, 4, m_inline);
}

ColorValue& ColorValue::operator=(const ColorValue& other) {
    if (this == &other) return *this;
    if (!other.mp_heap) {
        if (mp_heap) {
            // The capacity can be below 4: a heap value of six resized to 2 and then copied gives
            // a copy with capacity 2.
            if (m_capacity < 4) ReplaceHeap(4);
            m_count = 4;
        }
        std::copy_n(other.m_inline, 4, Data());
    } else {
        Resize(other.m_count);
        std::copy_n(other.mp_heap.get(), other.m_count, Data());
    }
    return *this;
}

ColorValue& ColorValue::operator=(ColorValue&& other) noexcept {
    if (this != &other) {
        mp_heap = std::move(other.mp_heap);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        std::copy_n(other.m_inline, 4, m_inline);
    }
    return *this;
}

ColorValue::~ColorValue() = default;

void ColorValue::Resize(uint32_t n) {
    // From inline, Resize(5) allocates five zeros; Resize(3) then only lowers the count, and a
    // later Resize(5) reuses the same array with its old contents.
    if (mp_heap ? n <= m_capacity : n <= 4) {
        if (mp_heap) m_count = n;
        return;
    }
    ReplaceHeap(n);
}

void ColorValue::ReplaceHeap(uint32_t n) {
    // Allocate first, so that a failure leaves the value as it was.
    auto heap = std::make_unique<double[]>(n);
    mp_heap = std::move(heap);
    m_count = m_capacity = n;
}

} // namespace plx::PDF
