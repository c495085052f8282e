#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/Crypto/MD5.h"
#include "SDF/Security/SignatureHandler.h"

namespace plx::test {

// A signing device whose value is the MD5 digest of what it was fed; counts the values
// asked for (the sample of the placeholder's size included).
class DigestHandler : public plx::SDF::SignatureHandler {
public:
    void Update(const uint8_t* data, size_t count) override {
        m_fed.append(reinterpret_cast<const char*>(data), count);
    }
    void Reset() override { m_fed.clear(); }
    void GetSignature(std::vector<uint8_t>& out) override {
        ++m_values;
        out.assign(16, 0);
        plx::Crypto::MD5(reinterpret_cast<const uint8_t*>(m_fed.data()),
                         static_cast<int32_t>(m_fed.size()), out.data());
        m_fed.clear();
    }
    int Values() const { return m_values; }

private:
    std::string m_fed;
    int m_values = 0;
};

} // namespace plx::test
