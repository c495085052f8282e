#pragma once

#include <cstddef>
#include <cstdint>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace plx::SDF {

// The hash every object kind computes: streaming XXH32 with the object model's seed over
// 32-bit words fed little-endian and raw bytes. Equal direct values give equal digests.
class ObjHasher {
public:
    static constexpr uint32_t kSeed = 188686784; // 0x0B3F21C0

    ObjHasher() { XXH32_reset(&m_state, kSeed); }
    void AddWord(uint32_t word) {
        const uint8_t le[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                               static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
        XXH32_update(&m_state, le, sizeof(le));
    }
    void AddBytes(const void* bytes, size_t length) {
        if (length) XXH32_update(&m_state, bytes, length);
    }
    uint32_t Digest() const { return XXH32_digest(&m_state); }

private:
    XXH32_state_t m_state;
};

} // namespace plx::SDF
