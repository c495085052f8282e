#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "Common/BasicAllocator.h"

namespace plx::FT {

// A growable array that keeps its first N elements inside the object and moves to heap
// storage from plx::Mallocator beyond that; the capacity doubles from N until it covers the
// need. Used by the caches that should cost no heap memory while they stay small. Not
// copyable; pointers to elements are valid until the next growth.
template <class T, uint32_t N> class SmallVector {
    static_assert(alignof(T) <= alignof(std::max_align_t), "heap blocks are max_align_t aligned");

public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;
    ~SmallVector() {
        clear();
        if (mp_data != InlineData()) {
            Mallocator::Instance().Free(mp_data);
        }
    }

    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint32_t capacity() const { return m_capacity; }
    bool IsInline() const { return mp_data == InlineData(); }

    T* begin() { return mp_data; }
    T* end() { return mp_data + m_size; }
    const T* begin() const { return mp_data; }
    const T* end() const { return mp_data + m_size; }
    T& operator[](uint32_t i) { return mp_data[i]; }
    const T& operator[](uint32_t i) const { return mp_data[i]; }
    T& back() { return mp_data[m_size - 1]; }

    void push_back(T value) {
        if (m_size == m_capacity) {
            Grow(m_size + 1);
        }
        new (mp_data + m_size) T(std::move(value));
        ++m_size;
    }
    void pop_back() {
        --m_size;
        mp_data[m_size].~T();
    }
    void clear() {
        while (m_size > 0) {
            pop_back();
        }
    }

private:
    T* InlineData() { return reinterpret_cast<T*>(m_inline); }
    const T* InlineData() const { return reinterpret_cast<const T*>(m_inline); }

    void Grow(uint64_t need) {
        uint64_t capacity = m_capacity;
        while (capacity < need) {
            capacity *= 2;
        }
        if (capacity > UINT32_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        T* data = static_cast<T*>(Mallocator::Instance().Malloc(capacity * sizeof(T)));
        if (!data) {
            throw std::bad_alloc();
        }
        for (uint32_t i = 0; i < m_size; ++i) {
            new (data + i) T(std::move(mp_data[i]));
            mp_data[i].~T();
        }
        if (mp_data != InlineData()) {
            Mallocator::Instance().Free(mp_data);
        }
        mp_data = data;
        m_capacity = static_cast<uint32_t>(capacity);
    }

    alignas(T) unsigned char m_inline[N * sizeof(T)];
    T* mp_data = InlineData();
    uint32_t m_size = 0;
    uint32_t m_capacity = N;
};

} // namespace plx::FT
