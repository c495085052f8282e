/*
 * Walks a run of character codes by trimming the borrowed arrays from the front, so LoadCurrent
 * serves the first code and each later one alike.
 */
#include "PDF/CharIterator.h"

namespace plx::PDF {

void CharIterator::LoadCurrent() {
    if (m_count == 0) return;
    if (mp_pos) {
        m_x = mp_pos[0];
        m_y = mp_pos[1];
    }
    mp_cur = mp_text;
    m_cur_len = mp_code_len ? mp_code_len[0] : 1;
    uint32_t code = 0;
    for (uint32_t i = 0; i < m_cur_len; ++i) {
        code = (code << 8) | (mp_text && i < m_text_len ? mp_text[i] : 0u);
    }
    m_code = code;
}

CharIterator& CharIterator::operator++() {
    if (m_count == 0) return *this;
    --m_count;
    if (mp_pos) mp_pos += 2;
    if (mp_code_len) ++mp_code_len;
    // Capped at the bytes left: a code of 2 bytes with 1 remaining steps by 1, which keeps the
    // unsigned m_text_len from wrapping.
    const uint32_t step = m_cur_len < m_text_len ? m_cur_len : m_text_len;
    if (mp_text) mp_text += step;
    m_text_len -= step;
    LoadCurrent();
    return *this;
}

} // namespace plx::PDF
