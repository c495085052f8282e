#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Codecs/BiLevelImage.h"

namespace plx::Platform {

// The save-time JBIG2 encoder: takes a batch of one-bit images and gives the data the
// batch shares (its globals) and the segments of each page, in the embedded organisation
// that PDF streams hold. Every page is coded losslessly as one immediate generic region
// (arithmetic coding, template 0 with its usual adaptive pixels); no symbols are shared,
// so the globals are empty.
//
// The encoder keeps the pages it is given until it is destroyed.
class JBIG2Encoder {
public:
    JBIG2Encoder() = default;
    JBIG2Encoder(const JBIG2Encoder&) = delete;
    JBIG2Encoder& operator=(const JBIG2Encoder&) = delete;

    // Adds the next page. Raises "JBIG2 pages must be one-bit images" for an empty image or
    // one whose rows do not hold its pixels.
    void AddPage(BiLevelImage image);
    size_t GetPageCount() const { return m_pages.size(); }
    // The data shared by the pages of the batch: none.
    std::vector<uint8_t> PagesComplete();
    // The segments of page `index` (0 for the first added): page information, the generic
    // region and the end of the page. Raises "No such JBIG2 page" beyond the pages added.
    std::vector<uint8_t> ProducePage(size_t index);

    // The arithmetic-coded data of a generic region over `rows` (`height` rows of
    // `row_bytes` bytes, `width` pixels each, 1 for black, most significant bit first).
    static std::vector<uint8_t> EncodeGenericRegion(const uint8_t* rows, uint32_t width,
                                                    uint32_t height, size_t row_bytes);

private:
    std::vector<BiLevelImage> m_pages;
};

} // namespace plx::Platform
