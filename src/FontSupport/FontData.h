#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plx::FT {

// The bytes of one font program, shared by the faces opened from it and the font data
// cache; immutable once made, so it may be read from any thread.
class FontData {
public:
    // Takes the bytes; a program of 4 GiB or more raises "Font data is too large".
    explicit FontData(std::vector<uint8_t> bytes);

    // The whole content of a font file; a file that cannot be read raises
    // "Cannot read font file".
    static std::shared_ptr<FontData> ReadFile(const std::string& path);

    const uint8_t* GetData() const { return m_bytes.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace plx::FT
