/*
 * Maps a presentation-form index to its letters through one packed table, which skips the
 * unassigned gap between the two runs of code points.
 */
#include "Common/Ligature.h"

namespace plx::Common {

const LigatureEntry kLigatures[kLigatureCount] = {
    {u"ff", 2, 0xFB00},           {u"fi", 2, 0xFB01},           {u"fl", 2, 0xFB02},
    {u"ffi", 3, 0xFB03},          {u"ffl", 3, 0xFB04},          {u"\u017Ft", 2, 0xFB05},
    {u"st", 2, 0xFB06},           {u"\u0574\u0576", 2, 0xFB13}, {u"\u0574\u0565", 2, 0xFB14},
    {u"\u0574\u056B", 2, 0xFB15}, {u"\u057E\u0576", 2, 0xFB16}, {u"\u0574\u056D", 2, 0xFB17},
};

int ExpandLigature(const char16_t* unit, const char16_t** out, int index) {
    const LigatureEntry* entry = nullptr;
    // The second run follows the first seven entries: index 0x14 gives 20 - 19 + 7 = 8, the entry
    // of U+FB14.
    if (index >= 0 && index <= 6)
        entry = &kLigatures[index];
    else if (index >= 0x13 && index <= 0x17)
        entry = &kLigatures[index - 0x13 + 7];
    // The result then points at the caller's own unit, so it lives only as long as that does.
    if (!entry) {
        *out = unit;
        return 1;
    }
    *out = entry->letters;
    return entry->count;
}

} // namespace plx::Common
