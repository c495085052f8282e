#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/Crypto/RC4.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

// Input filter that runs RC4 over the bytes of its attached filter (which it owns).
// Encryption and decryption are the same operation, so one filter serves both; the key
// stream runs on from window to window. Seeking is not offered.
class CryptoFilter : public BufFilter {
public:
    // Keys RC4 with `key_length` bytes of `key` (copied; a length of 0 or less keys with an
    // empty key).
    CryptoFilter(std::unique_ptr<Filter> attached, const uint8_t* key, int key_length);

    const char* GetName() const override;
    // Passed on to the attached filter.
    void SetStreamLength(uint64_t n) override;
    // Holds nothing back, so there is nothing to flush.
    void Flush() override;

protected:
    size_t Process() override;

private:
    Crypto::RC4State m_rc4;
};

} // namespace plx::Filters
