/*
 * Assembles a character code of several bytes for CharIterator::LoadCurrent.
 */
#include "PDF/Content/CharIterator.h"

namespace plx::PDF {

void CharIterator::LoadMultiByteCode() {
    m_cur_len = mp_code_len[0];
    uint32_t code = 0;
    for (uint32_t i = 0; i < m_cur_len; ++i) {
        // Bytes 0x12 0x34 give 0x1234; with only the first byte left, 0x1200.
        code = (code << 8) | (mp_text && i < m_text_len ? mp_text[i] : 0u);
    }
    m_code = code;
}

} // namespace plx::PDF
