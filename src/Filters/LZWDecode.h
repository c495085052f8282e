#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Decodes "LZWDecode" data: variable-width codes of 9 to 12 bits, most significant bit
// first, with the clear code 256 and the end code 257. `early_change` is /EarlyChange:
// 1 (the default) widens the codes one code early.
//
// Malformed data never raises: a code beyond the table, or the end of the input, ends the
// data. The code table is a fixed array inside the filter and strings are rebuilt into a
// fixed buffer, so decoding allocates nothing.
class LZWDecode : public StreamDecoder {
public:
    static constexpr size_t kBufferSize = 256;

    LZWDecode(std::unique_ptr<Filter> attached, uint32_t early_change = 1);

    const char* GetName() const override { return "LZWDecode"; }

protected:
    size_t Process() override;

private:
    static constexpr int kTableSize = 4097;
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr int kFirstCode = 258;

    struct Entry {
        uint32_t length;
        uint32_t prefix;
        uint8_t last;
    };

    // The next code, or -1 when the input has ended.
    int ReadCode();
    void Reset();
    // Decodes the next code into the string; false when the data has ended.
    bool DecodeNext();

    uint32_t m_bit_buf = 0;
    int m_bit_count = 0;
    std::array<Entry, kTableSize> m_table{};
    int m_next_code = kFirstCode;
    int m_code_width = 9;
    int m_prev_code = 0;
    uint8_t m_first_byte = 0;
    std::array<uint8_t, kTableSize> m_string{};
    uint32_t m_string_len = 0;
    uint32_t m_string_index = 0;
    bool m_reset = true;
    bool m_end = false;
    uint32_t m_early_change;
};

} // namespace plx::Filters
