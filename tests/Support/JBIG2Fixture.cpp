#include "Support/JBIG2Fixture.h"

namespace plx::test {

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (24 - 8 * i)));
}

// Segment header: number, type (page association in one byte), no referred-to segments,
// page 1, data length.
std::vector<uint8_t> SegmentHeader(uint32_t number, uint8_t type, uint32_t length) {
    std::vector<uint8_t> v;
    Put32(v, number);
    v.push_back(type);
    v.push_back(0x00);
    v.push_back(0x01);
    Put32(v, length);
    return v;
}

} // namespace

std::vector<uint8_t> JBIG2PageInfo(uint32_t width, uint32_t height) {
    auto v = SegmentHeader(0, 48, 19);
    Put32(v, width);
    Put32(v, height);
    Put32(v, 0); // resolutions
    Put32(v, 0);
    v.push_back(0x00); // flags: default pixel 0
    v.push_back(0x00); // no striping
    v.push_back(0x00);
    return v;
}

std::vector<uint8_t> JBIG2MMRRegion() {
    auto v = SegmentHeader(1, 38, 17 + 1 + 2);
    Put32(v, 8); // region width, height, x, y
    Put32(v, 2);
    Put32(v, 0);
    Put32(v, 0);
    v.push_back(0x00); // combination operator OR
    v.push_back(0x01); // MMR
    // Row 1: horizontal (001), white 2 (0111), black 4 (011), vertical 0 (1).
    // Row 2: three times vertical 0. Padded with zeros: 00101110 11111100.
    v.push_back(0x2E);
    v.push_back(0xFC);
    return v;
}

} // namespace plx::test
