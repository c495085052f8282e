#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/Crypto/AES.h"
#include "Filters/BufFilter.h"

namespace plx::Filters {

// Input filter that encrypts the bytes of its attached filter (which it owns): it delivers
// a fresh random 16-byte initialisation vector, then the AES ciphertext in CBC mode of the
// plain bytes followed by 1 to 16 pad bytes of the pad's length. Every window but the last
// holds whole blocks of plain text, so CBC runs window by window. Seeking is not offered.
class AESEncryptFilter : public BufFilter {
public:
    // Makes the AES-128 (16-byte key) or AES-256 (32-byte key) encryption schedule; reads
    // nothing yet. Raises for any other key length.
    AESEncryptFilter(std::unique_ptr<Filter> attached, const uint8_t* key, int key_length);

    const char* GetName() const override;
    // Passed on to the attached filter.
    void SetStreamLength(uint64_t n) override;
    // Takes exactly what it uses from the attached filter, so there is nothing to flush.
    void Flush() override;

protected:
    // The first call raises when the operating system gives no random bytes.
    size_t Process() override;

private:
    Crypto::AESKeySchedule m_schedule;
    uint8_t m_chain[16] = {};
    bool m_vector_written = false;
    bool m_finished = false;
};

} // namespace plx::Filters
