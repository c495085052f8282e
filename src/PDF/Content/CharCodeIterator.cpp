#include "PDF/Content/CharCodeIterator.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "FontSupport/FreeTypeMutex.h"

namespace plx::PDF {

CharCodeIterator& CharCodeIterator::operator++() {
    if (!mp_face || m_code == kNoCode) {
        m_code = kNoCode;
        return *this;
    }
    std::lock_guard<std::mutex> lock(FT::GetFreeTypeMutex());
    FT_UInt glyph = 0;
    const FT_ULong next = FT_Get_Next_Char(mp_face, m_code, &glyph);
    // FreeType answers glyph 0 after the last code; codes beyond 32 bits cannot occur in
    // the character maps it reads.
    m_code = glyph == 0 ? kNoCode : static_cast<uint32_t>(next);
    return *this;
}

} // namespace plx::PDF
