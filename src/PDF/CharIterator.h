#pragma once

#include <cstdint>

namespace plx::PDF {

// The iterator that a text element hands out over the character codes of its run. The
// element fills the arrays (borrowed from the element, valid until the content reader
// moves on) and loads the first entry with LoadCurrent. Stepping consumes the arrays from
// the front: the iterator always stands on the first code it has left. The end iterator
// has every member zero; an iterator with no code left equals it.
struct CharIterator {
    uint32_t m_count = 0;                  // number of codes
    const double* mp_pos = nullptr;        // one x, y pair per code
    const uint32_t* mp_code_len = nullptr; // byte count per code; null: every code is 1 byte
    const uint8_t* mp_text = nullptr;      // the shown bytes
    uint32_t m_text_len = 0;

    // The current entry.
    uint32_t m_code = 0;
    double m_x = 0;
    double m_y = 0;
    const uint8_t* mp_cur = nullptr; // the code's first byte
    uint32_t m_cur_len = 0;          // its byte count

    // Loads the first code: its position, its bytes and the code read big-endian from
    // them, a byte at or beyond m_text_len reading as 0. Does nothing without codes.
    void LoadCurrent();

    // Moves on to the next code and loads it; nothing happens without a code left.
    CharIterator& operator++();
    // Equal when both have no code left, or as many codes left from the same byte.
    bool operator==(const CharIterator& other) const {
        return m_count == other.m_count && (m_count == 0 || mp_text == other.mp_text);
    }
};

} // namespace plx::PDF
