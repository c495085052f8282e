#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::SDF {

// What computes the value of one signature: it is fed the signed bytes of the file (the
// byte ranges around the value) and then asked for the value.
class SignatureHandler {
public:
    virtual ~SignatureHandler() = default;
    virtual void Update(const uint8_t* data, size_t count) = 0;
    // Forgets what was fed.
    virtual void Reset() = 0;
    // The value over what was fed so far.
    virtual void GetSignature(std::vector<uint8_t>& out) = 0;
};

} // namespace plx::SDF
