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
    // Inline, one-byte codes first: the text engine steps through every glyph.
    void LoadCurrent() {
        if (m_count == 0) return;
        if (mp_pos) {
            m_x = mp_pos[0];
            m_y = mp_pos[1];
        }
        mp_cur = mp_text;
        if (mp_code_len) {
            LoadMultiByteCode();
            return;
        }
        m_cur_len = 1;
        m_code = mp_text && m_text_len != 0 ? mp_text[0] : 0u;
    }
    // LoadCurrent's code length and code for codes of the lengths in mp_code_len.
    void LoadMultiByteCode();

    // Moves on to the next code and loads it; nothing happens without a code left.
    CharIterator& operator++() {
        if (m_count == 0) return *this;
        --m_count;
        if (mp_pos) mp_pos += 2;
        if (mp_code_len) ++mp_code_len;
        const uint32_t step = m_cur_len < m_text_len ? m_cur_len : m_text_len;
        if (mp_text) mp_text += step;
        m_text_len -= step;
        LoadCurrent();
        return *this;
    }
    // Equal when both have no code left, or as many codes left from the same byte.
    bool operator==(const CharIterator& other) const {
        return m_count == other.m_count && (m_count == 0 || mp_text == other.mp_text);
    }
};

} // namespace plx::PDF
