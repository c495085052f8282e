#pragma once

#include <cstddef>
#include <cstdint>

#include "SDF/Objects/PredefinedNames.h"

namespace plx::SDF {

// The fixed table of the names the library itself uses, in a perfect hash of 1809 slots
// (tools/gen_name_table.py). A Name whose text is predefined points at its slot's text
// and allocates nothing; the slot number is the name's PredefinedName id. Slots without
// a name hold the empty text. Texts live for the whole process.
class NameTable {
public:
    static constexpr uint32_t kSlotCount = 1809;
    static constexpr uint32_t kMaxLength = 25;
    static constexpr uint32_t kAssoCount = 267;
    static constexpr int32_t kNone = -1;

    // The slot to try for a text of `length` bytes (length >= 1); may lie past the last
    // slot, which means the text is not predefined.
    static uint32_t Hash(const char* text, uint32_t length) {
        auto b = [text](uint32_t i) { return static_cast<uint8_t>(text[i]); };
        uint32_t h = length + s_asso_values[b(0) + 11] + s_asso_values[b(length - 1)];
        if (length >= 3) h += s_asso_values[b(2)];
        if (length >= 5) h += s_asso_values[b(4)];
        if (length >= 9) h += s_asso_values[b(8)];
        return h;
    }
    // The slot holding exactly these bytes, or kNone.
    static int32_t Lookup(const char* text, size_t length);

    // The NUL-terminated text of a slot (the empty text for an unused slot).
    static const char* GetText(uint32_t slot) { return s_text_pool + s_slot_offsets[slot]; }
    // True when the text of a name is the predefined name `id`: by identity, since a name
    // with a predefined text always points at its slot.
    static bool Is(const char* name_text, PredefinedName id) { return name_text == GetText(id); }
    // True when `text` points into the table (a predefined name's text).
    static bool Contains(const char* text) {
        return text >= s_text_pool && text < s_text_pool + sizeof(s_text_pool);
    }

private:
    static const char s_text_pool[kNameTextPoolSize];
    static const uint16_t s_slot_offsets[kSlotCount];
    static const uint16_t s_asso_values[kAssoCount];
};

} // namespace plx::SDF
