/*
 * Answers from the code's own value, without a table, so no code is ever unmapped.
 */
#include "PDF/Font/CMapIdentity.h"

namespace plx::PDF::Fnt {

int CMapIdentity::ReadCode(const uint8_t* bytes, int count, uint32_t& code, uint32_t& cid) const {
    uint32_t value = 0;
    int taken = 0;
    // A lone last byte 0x41 gives code 0x41 and length 1, not 0x4100.
    for (; taken < 2 && taken < count; ++taken) value = (value << 8) | bytes[taken];
    code = value;
    cid = value;
    return taken;
}

bool CMapIdentity::MapToUnicode(uint32_t code, char16_t* out, int32_t room, uint32_t& count) const {
    if (room < 1) {
        count = 0;
        return true;
    }
    out[0] = static_cast<char16_t>(code);
    count = 1;
    return true;
}

const char* CMapIdentity::GetName() const {
    return m_horizontal ? "Identity-H" : "Identity-V";
}

} // namespace plx::PDF::Fnt
