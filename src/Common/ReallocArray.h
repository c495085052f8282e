#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>

#include "Common/BasicAllocator.h"

namespace plx::Common {

// An array of plain values that grows through realloc (of plx::Mallocator, as the library's
// other buffers). A large array lives in pages of its own, which the system moves to a larger
// place without copying them: it grows without holding the old values and the new at once, as
// a vector that doubles does while it moves (on a page of a million words, a hundred
// megabytes held twice for a moment). Its capacity doubles, so that appending costs no call
// on most values. Pointers into it stay valid until it grows.
template <typename T> class ReallocArray {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    ReallocArray() = default;
    ~ReallocArray() { Mallocator::Instance().Free(mp_values); }
    ReallocArray(const ReallocArray&) = delete;
    ReallocArray& operator=(const ReallocArray&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return mp_values; }
    const T* data() const { return mp_values; }
    T* begin() { return mp_values; }
    T* end() { return mp_values + m_size; }
    const T* begin() const { return mp_values; }
    const T* end() const { return mp_values + m_size; }
    T& operator[](size_t i) { return mp_values[i]; }
    const T& operator[](size_t i) const { return mp_values[i]; }

    // Forgets the values and keeps the room.
    void clear() { m_size = 0; }
    // Makes room for `count` values in all. Raises std::bad_alloc when the heap gives none.
    void reserve(size_t count) {
        if (count > m_capacity) Grow(count);
    }
    void push_back(T value) {
        if (m_size == m_capacity) [[unlikely]]
            Grow(m_size + 1);
        mp_values[m_size++] = value;
    }
    // Appends [first, last), which must not lie in the array.
    void append(const T* first, const T* last) {
        const auto count = static_cast<size_t>(last - first);
        if (count > m_capacity - m_size) [[unlikely]]
            Grow(m_size + count);
        if (count != 0) std::memcpy(mp_values + m_size, first, count * sizeof(T));
        m_size += count;
    }
    void append(std::initializer_list<T> values) { append(values.begin(), values.end()); }

private:
    // Room for at least `count` values, twice the capacity so far where that is more.
    void Grow(size_t count) {
        constexpr size_t kMost = std::numeric_limits<size_t>::max() / sizeof(T);
        if (count > kMost) throw std::bad_alloc();
        size_t capacity = m_capacity < kMost / 2 ? 2 * m_capacity : kMost;
        if (capacity < count) capacity = count;
        if (capacity < kFewest) capacity = kFewest;
        void* moved =
            Mallocator::Instance().Realloc(mp_values, m_capacity * sizeof(T), capacity * sizeof(T));
        if (!moved) throw std::bad_alloc();
        mp_values = static_cast<T*>(moved);
        m_capacity = capacity;
    }

    static constexpr size_t kFewest = 16;

    T* mp_values = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace plx::Common
