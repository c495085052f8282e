/*
 * Declares a crypt handler that keeps one 16-byte document key and derives the RC4 key of each
 * object from it. Authorize has to come first, since no other method here passes the key on to be
 * filled; the filter and string methods only read it.
 */
#pragma once

#include <array>

#include "SDF/Security/CryptHandler.h"

namespace plx::SDF {

// The RC4 crypt handler (/CFM /V2): RC4 with per-object keys, authorised by the revision
// 4 algorithms whatever the document's /R says.
class V2CryptHandler final : public CryptHandler {
public:
    V2CryptHandler() : CryptHandler(2, 16) {}

    bool Authorize(int32_t permission) override;
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    void EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    void DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) override;
    // The copy takes the key along, so a clone of an authorised handler needs no second Authorize.
    SecurityHandler* Clone() const override { return new V2CryptHandler(*this); }

private:
    std::array<uint8_t, 16> m_key{};
};

} // namespace plx::SDF
