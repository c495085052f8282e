#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/Crypto/AES.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

// Input filter that turns an encrypted stream (a 16-byte initialisation vector, then AES
// ciphertext in CBC mode whose plain text ends in 1 to 16 pad bytes of the pad's length)
// into plain bytes. It owns its attached filter. Each window is decrypted in place; the
// last block of a full window is held back until the next one shows whether it carries
// the pad. Seeking is not offered.
//
// Damaged data ends quietly and keeps what decrypts: a stream shorter than the vector
// delivers nothing, a final stretch that is not whole blocks loses its part of a block, and
// a last block that ends in no valid pad (1 to 16 bytes each of the pad's length: the pad
// block was cut off, or the pad is damaged) is delivered whole.
class AESDecryptFilter : public BufFilter {
public:
    // Makes the AES-128 (16-byte key) or AES-256 (32-byte key) decryption schedule, then
    // reads the initialisation vector from the attached filter. Raises for any other key
    // length.
    AESDecryptFilter(std::unique_ptr<Filter> attached, const uint8_t* key, int key_length);

    const char* GetName() const override;
    // Passed on to the attached filter.
    void SetStreamLength(uint64_t n) override;
    // Takes exactly what it uses from the attached filter, so there is nothing to flush.
    void Flush() override;

protected:
    size_t Process() override;

private:
    // The length of the valid pad that ends the first `window` bytes of the buffer, or 0.
    size_t PadLength(size_t window) const;

    Crypto::AESKeySchedule m_schedule;
    uint8_t m_chain[16] = {};
    bool m_finished = false;
    bool m_holding = false;
};

} // namespace plx::Filters
