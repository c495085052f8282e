#pragma once

#include <array>

#include "SDF/Security/CryptHandler.h"

namespace plx::SDF {

// The AES-256 crypt handler (/CFM /AESV3) of revisions 5 and 6: the 32-byte file key
// serves every object.
class AESV3CryptHandler final : public CryptHandler {
public:
    explicit AESV3CryptHandler(int32_t revision) : CryptHandler(5, 32), m_revision(revision) {}
    // Keyed with a file key made for saving (32 bytes).
    explicit AESV3CryptHandler(const uint8_t key[32], int32_t revision = 6);

    // The parent's owner password, then its user password, by the revision 5/6 checks.
    bool Authorize(int32_t permission) override;
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    void EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    void DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    SecurityHandler* Clone() const override { return new AESV3CryptHandler(*this); }

protected:
    // The cipher always takes 32 bytes; /Length does not change it.
    bool ReadsLength() const override { return false; }

private:
    int32_t m_revision;
    std::array<uint8_t, 32> m_key{};
};

} // namespace plx::SDF
