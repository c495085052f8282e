#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The pass-through filters hand their input back, which destroys a Filter: the complete
// type is needed here.
#include "Filters/Filter.h"
#include "SDF/Security/CryptHandler.h"

namespace plx::SDF {

// The crypt handler of a /CF entry whose /CFM is /None (or missing or unknown): strings
// and streams pass unchanged, and opening needs no password.
class NoneCryptHandler final : public CryptHandler {
public:
    NoneCryptHandler() : CryptHandler(2, 0) {}

    bool Authorize(int32_t permission) override { return true; }
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t, uint16_t) override {
        return input;
    }
    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t, uint16_t) override {
        return input;
    }
    void EncryptString(std::vector<uint8_t>&, uint32_t, uint16_t) override {}
    void DecryptString(std::vector<uint8_t>&, uint32_t, uint16_t) override {}
    SecurityHandler* Clone() const override { return new NoneCryptHandler(*this); }

protected:
    bool ReadsLength() const override { return false; }
};

} // namespace plx::SDF
