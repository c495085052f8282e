#pragma once

#include <cstdint>
#include <vector>

namespace plx::Platform {

// The adaptive binary arithmetic encoder of JBIG2 (the MQ coder): each decision is coded
// in a context, whose state (an index into the probability table and the more probable
// symbol) adapts as it is used. Contexts are bytes the caller keeps, one per context,
// starting at 0; the coder updates them.
class MQEncoder {
public:
    MQEncoder();

    // Codes `bit` (0 or 1) in the context `cx`.
    void Encode(uint8_t& cx, int bit);
    // Ends the code (with its marker 0xFF 0xAC) and returns every byte; the encoder is then
    // spent.
    std::vector<uint8_t> Finish();

private:
    void RenormE();
    void ByteOut();

    uint32_t m_a = 0x8000;
    uint32_t m_c = 0;
    int m_ct = 12;
    // m_out[0] stands for the byte before the first one, which the code never keeps.
    std::vector<uint8_t> m_out;
};

} // namespace plx::Platform
