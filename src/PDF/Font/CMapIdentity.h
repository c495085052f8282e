#pragma once

#include "PDF/Font/CMap.h"

namespace plx::PDF::Fnt {

// The CMaps "Identity-H" and "Identity-V": codes of two bytes, big-endian, each its own CID
// and, as Unicode, its own single unit. Keeps only the writing mode.
class CMapIdentity : public CMap {
public:
    explicit CMapIdentity(bool horizontal) : CMap(horizontal) {}

    uint32_t MapToCID(uint32_t code) const override { return code; }
    // Takes up to two bytes (fewer when fewer are left; 0 for none).
    int ReadCode(const uint8_t* bytes, int count, uint32_t& code, uint32_t& cid) const override;
    // The code's low 16 bits; true even when `room` is below 1 (nothing written, count 0).
    bool MapToUnicode(uint32_t code, char16_t* out, int32_t room, uint32_t& count) const override;
    const SDF::Obj* GetSDFObj() const override { return nullptr; }
    const char* GetName() const override;
};

} // namespace plx::PDF::Fnt
