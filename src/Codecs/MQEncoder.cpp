#include "Codecs/MQEncoder.h"

namespace plx::Platform {

namespace {

// The probability estimation table: the LPS probability, the next index after an MPS and
// after an LPS, and whether an LPS swaps the meaning of the MPS.
struct QeEntry {
    uint16_t qe;
    uint8_t nmps;
    uint8_t nlps;
    uint8_t swap;
};

constexpr QeEntry kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

} // namespace

MQEncoder::MQEncoder() {
    m_out.reserve(4096);
    m_out.push_back(0);
}

void MQEncoder::Encode(uint8_t& cx, int bit) {
    const int index = cx >> 1;
    const int mps = cx & 1;
    const QeEntry& e = kQe[index];
    m_a -= e.qe;
    if (bit == mps) {
        if (m_a & 0x8000) {
            m_c += e.qe;
            return;
        }
        if (m_a < e.qe) {
            m_a = e.qe;
        } else {
            m_c += e.qe;
        }
        cx = static_cast<uint8_t>(e.nmps << 1 | mps);
    } else {
        if (m_a < e.qe) {
            m_c += e.qe;
        } else {
            m_a = e.qe;
        }
        cx = static_cast<uint8_t>(e.nlps << 1 | (e.swap ? 1 - mps : mps));
    }
    RenormE();
}

void MQEncoder::RenormE() {
    do {
        m_a <<= 1;
        m_c <<= 1;
        if (--m_ct == 0) ByteOut();
    } while ((m_a & 0x8000) == 0);
}

void MQEncoder::ByteOut() {
    // After a 0xFF only seven bits follow, so that no byte after it exceeds 0x8F.
    if (m_out.back() == 0xFF) {
        m_out.push_back(static_cast<uint8_t>(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
        return;
    }
    if (m_c >= 0x8000000) {
        // The carry goes into the byte already written.
        ++m_out.back();
        m_c &= 0x7FFFFFF;
        if (m_out.back() == 0xFF) {
            m_out.push_back(static_cast<uint8_t>(m_c >> 20));
            m_c &= 0xFFFFF;
            m_ct = 7;
            return;
        }
    }
    m_out.push_back(static_cast<uint8_t>(m_c >> 19));
    m_c &= 0x7FFFF;
    m_ct = 8;
}

std::vector<uint8_t> MQEncoder::Finish() {
    // Sets as many low bits of the code register as the interval allows.
    const uint32_t top = m_c + m_a;
    m_c |= 0xFFFF;
    if (m_c >= top) m_c -= 0x8000;
    m_c <<= m_ct;
    ByteOut();
    m_c <<= m_ct;
    ByteOut();
    if (m_out.back() != 0xFF) m_out.push_back(0xFF);
    m_out.push_back(0xAC);
    return std::vector<uint8_t>(m_out.begin() + 1, m_out.end());
}

} // namespace plx::Platform
