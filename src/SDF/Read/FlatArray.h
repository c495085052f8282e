#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace plx::SDF {

// An array of strings and numbers held as plain values: the parser reads a content
// stream's text arrays into one (Parser::LexFlatArray) so that the text operators need no
// objects, and the element showing such an array walks it run by run.
//
// The bytes of all strings share one buffer; the entries say where each lies. Clearing
// keeps the capacity, so a reused array allocates only while it grows. Views of string
// bytes (Bytes) are valid until the next Add or Clear.
class FlatArray {
public:
    struct Entry {
        double number;  // a number's value; 0 for a string
        size_t offset;  // a string's first byte in the shared buffer
        size_t length;  // a string's byte count
        bool is_string;
    };

    void Clear() {
        m_count = 0;
        m_used = 0;
    }
    void AddNumber(double value) { NewEntry() = {value, 0, 0, false}; }
    void AddString(const uint8_t* bytes, size_t length) {
        NewEntry() = {0, m_used, length, true};
        if (length == 0) return;
        // The vectors serve as storage only, grown geometrically and never shrunk, so
        // that adding is a copy and no initialisation of bytes about to be overwritten.
        if (m_bytes.size() - m_used < length) m_bytes.resize(std::max(2 * m_bytes.size(), m_used + length));
        std::memcpy(m_bytes.data() + m_used, bytes, length);
        m_used += length;
    }

    // Removes the numbers after the last string and answers their sum (0 when there are
    // none), added in their order.
    double TakeTrailingNumbers() {
        size_t from = m_count;
        while (from > 0 && !m_entries[from - 1].is_string) --from;
        double sum = 0;
        for (size_t i = from; i < m_count; ++i) sum += m_entries[i].number;
        m_count = from;
        return sum;
    }

    size_t Size() const { return m_count; }
    const Entry& operator[](size_t index) const { return m_entries[index]; }
    // The bytes of string entry `entry`; null for an empty string, as a string object
    // gives them.
    const uint8_t* Bytes(const Entry& entry) const {
        return entry.length ? m_bytes.data() + entry.offset : nullptr;
    }

    void Swap(FlatArray& other) noexcept {
        m_entries.swap(other.m_entries);
        m_bytes.swap(other.m_bytes);
        std::swap(m_count, other.m_count);
        std::swap(m_used, other.m_used);
    }

private:
    Entry& NewEntry() {
        if (m_count == m_entries.size()) m_entries.resize(std::max<size_t>(2 * m_count, 16));
        return m_entries[m_count++];
    }

    std::vector<Entry> m_entries; // the first m_count are in use
    std::vector<uint8_t> m_bytes; // the first m_used are in use
    size_t m_count = 0;
    size_t m_used = 0;
};

} // namespace plx::SDF
