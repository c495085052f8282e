#pragma once

#include <array>
#include <cstdint>

namespace plx::Filters {

// Lookup tables of the fax codes: a table indexed by the next N bits of the data (most
// significant first) gives the code those bits start with and its true length, so that a
// code is decoded with one lookup. White run codes are looked up 12 bits at a time, black
// run codes 13 bits at a time and two-dimensional mode codes 7 bits at a time.
struct CCITTCode {
    enum Kind : uint8_t {
        e_invalid = 0, // no code starts with these bits
        e_terminating, // run of `param` pixels (0 to 63) that ends the run
        e_makeup,      // run of `param` pixels (a multiple of 64) that the next code continues
        e_eol,         // end-of-line: eleven zeros and a one
        e_pass,        // two-dimensional modes
        e_horizontal,
        e_vertical, // `param` is the offset of a1 from b1, -3 to 3
        e_extension
    };
    int16_t param;
    uint8_t bits;
    Kind kind;
};

constexpr int kCCITTWhiteBits = 12;
constexpr int kCCITTBlackBits = 13;
constexpr int kCCITTModeBits = 7;

extern const std::array<CCITTCode, 1 << kCCITTWhiteBits> kCCITTWhiteCodes;
extern const std::array<CCITTCode, 1 << kCCITTBlackBits> kCCITTBlackCodes;
extern const std::array<CCITTCode, 1 << kCCITTModeBits> kCCITTModeCodes;

} // namespace plx::Filters
