#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Decodes "ASCII85Decode" data: groups of five characters "!" to "u" give four bytes, "z"
// gives four zero bytes, "~>" ends the data. Tolerant: it never raises; a missing "~>"
// counts as if it stood at the end of the input, and any other byte is taken as a digit
// of value (byte - 33). White space between characters is skipped.
class ASCII85Decode : public StreamDecoder {
public:
    static constexpr size_t kBufferSize = 256;

    explicit ASCII85Decode(std::unique_ptr<Filter> attached);

    const char* GetName() const override { return "ASCII85Decode"; }

protected:
    size_t Process() override;

private:
    // Reads the next group into m_bytes and sets m_group_size (0 to 4); sets the end flag
    // when the group is the last one.
    void DecodeGroup();
    // The next character that is not white space, or -1 at the end of the input.
    int GetNonSpace();
    // Consumes a ">" right after the end marker.
    void SkipEndBracket();

    uint32_t m_group_index = 0;
    uint32_t m_group_size = 0;
    std::array<int32_t, 5> m_chars{};
    std::array<uint8_t, 4> m_bytes{};
    bool m_end = false;
};

} // namespace plx::Filters
