#pragma once

#include <array>

#include "SDF/Security/CryptHandler.h"

namespace plx::SDF {

// The AES-128 crypt handler (/CFM /AESV2): AES-CBC with per-object keys, authorised like
// the RC4 crypt handler.
class AESV2CryptHandler final : public CryptHandler {
public:
    AESV2CryptHandler() : CryptHandler(4, 16) {}
    // Keyed with a file key made for saving (16 bytes).
    explicit AESV2CryptHandler(const uint8_t key[16]);

    bool Authorize(int32_t permission) override;
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    void EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    void DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    SecurityHandler* Clone() const override { return new AESV2CryptHandler(*this); }

protected:
    // AES-128 has one key length: a /Length that says otherwise is a writer's slip, and
    // taking it would make a key that opens nothing.
    bool ReadsLength() const override { return false; }

private:
    std::array<uint8_t, 16> m_key{};
};

} // namespace plx::SDF
