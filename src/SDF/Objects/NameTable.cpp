#include "SDF/Objects/NameTable.h"

#include <cstring>

namespace plx::SDF {

int32_t NameTable::Lookup(const char* text, size_t length) {
    if (length < 1 || length > kMaxLength) return kNone;
    uint32_t h = Hash(text, static_cast<uint32_t>(length));
    if (h >= kSlotCount) return kNone;
    const char* slot = GetText(h);
    // The unused slots hold the empty text, whose first byte (NUL) never matches; the
    // length is checked first so that no compare reads past a shorter slot text.
    if (slot[0] != text[0] || strnlen(slot, length + 1) != length ||
        std::memcmp(slot + 1, text + 1, length - 1) != 0)
        return kNone;
    return static_cast<int32_t>(h);
}

} // namespace plx::SDF
