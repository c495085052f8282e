/*
 * Holds font bytes and loads them from files, keeping the size within 32 bits so that GetSize can
 * narrow it without loss.
 */
#include "FontSupport/FontData.h"

#include <fstream>

#include "Common/Exception.h"

namespace plx::FT {

FontData::FontData(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {
    PLX_VERIFY(m_bytes.size() <= UINT32_MAX, "Font data is too large");
}

std::shared_ptr<FontData> FontData::ReadFile(const std::string& path) {
    // Opened at the end so that tellg gives the size, which is checked before the buffer is
    // allocated. An empty file passes and gives empty data.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    PLX_VERIFY(in, "Cannot read font file");
    const std::streamoff size = in.tellg();
    PLX_VERIFY(size >= 0, "Cannot read font file");
    PLX_VERIFY(static_cast<uint64_t>(size) <= UINT32_MAX, "Font data is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    PLX_VERIFY(in && in.gcount() == size, "Cannot read font file");
    return std::make_shared<FontData>(std::move(bytes));
}

} // namespace plx::FT
