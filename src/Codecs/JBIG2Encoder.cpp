#include "Codecs/JBIG2Encoder.h"

#include <cstring>
#include <utility>

#include "Common/Exception.h"
#include "Codecs/MQEncoder.h"

namespace plx::Platform {

namespace {

// Segment types.
constexpr uint8_t kPageInformation = 48;
constexpr uint8_t kImmediateLosslessGenericRegion = 38;
constexpr uint8_t kEndOfPage = 49;

// Pixels outside the image are white: each unpacked row has this margin on both sides,
// wide enough for the furthest neighbour of the template.
constexpr size_t kMargin = 4;

// Template 0's adaptive pixels, as (x, y) offsets from the pixel coded.
constexpr int8_t kAdaptivePixels[8] = {3, -1, -3, -1, 2, -2, -2, -2};

void PutUInt32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// A segment header (no referred-to segments, associated with page 1) and its data.
void PutSegment(std::vector<uint8_t>& out, uint32_t number, uint8_t type,
                const std::vector<uint8_t>& data) {
    PutUInt32(out, number);
    out.push_back(type);
    out.push_back(0);
    out.push_back(1);
    PutUInt32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// One row as one byte per pixel (0 or 1) between white margins.
void Unpack(const uint8_t* row, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x) out[kMargin + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
}

} // namespace

void JBIG2Encoder::AddPage(BiLevelImage image) {
    PLX_VERIFY(image.IsComplete(), "JBIG2 pages must be one-bit images");
    m_pages.push_back(std::move(image));
}

std::vector<uint8_t> JBIG2Encoder::PagesComplete() {
    return std::vector<uint8_t>();
}

std::vector<uint8_t> JBIG2Encoder::EncodeGenericRegion(const uint8_t* rows, uint32_t width,
                                                       uint32_t height, size_t row_bytes) {
    MQEncoder coder;
    std::vector<uint8_t> contexts(size_t(1) << 16, 0);
    const size_t stride = width + 2 * kMargin;
    // Rows y-2, y-1 and y, unpacked; rows above the image are white.
    std::vector<uint8_t> lines(3 * stride, 0);
    uint8_t* up2 = lines.data();
    uint8_t* up1 = up2 + stride;
    uint8_t* cur = up1 + stride;
    for (uint32_t y = 0; y < height; ++y) {
        std::memset(cur, 0, stride);
        Unpack(rows + y * row_bytes, width, cur);
        const uint8_t* a = up2 + kMargin;
        const uint8_t* b = up1 + kMargin;
        const uint8_t* c = cur + kMargin;
        for (int32_t x = 0; x < int32_t(width); ++x) {
            // The 16 neighbours of template 0: four to the left on this row, five around x
            // on the row above, three on the row above that, and the four adaptive pixels.
            const uint32_t context =
                uint32_t(c[x - 1]) | uint32_t(c[x - 2]) << 1 | uint32_t(c[x - 3]) << 2 |
                uint32_t(c[x - 4]) << 3 | uint32_t(b[x + 3]) << 4 | uint32_t(b[x + 2]) << 5 |
                uint32_t(b[x + 1]) << 6 | uint32_t(b[x]) << 7 | uint32_t(b[x - 1]) << 8 |
                uint32_t(b[x - 2]) << 9 | uint32_t(b[x - 3]) << 10 | uint32_t(a[x + 2]) << 11 |
                uint32_t(a[x + 1]) << 12 | uint32_t(a[x]) << 13 | uint32_t(a[x - 1]) << 14 |
                uint32_t(a[x - 2]) << 15;
            coder.Encode(contexts[context], c[x]);
        }
        uint8_t* oldest = up2;
        up2 = up1;
        up1 = cur;
        cur = oldest;
    }
    return coder.Finish();
}

std::vector<uint8_t> JBIG2Encoder::ProducePage(size_t index) {
    PLX_VERIFY(index < m_pages.size(), "No such JBIG2 page");
    const BiLevelImage& image = m_pages[index];
    const uint32_t width = image.width;
    const uint32_t height = image.height;

    std::vector<uint8_t> page_info;
    PutUInt32(page_info, width);
    PutUInt32(page_info, height);
    PutUInt32(page_info, 0); // resolutions unknown
    PutUInt32(page_info, 0);
    page_info.push_back(1); // eventually lossless, white background, OR
    page_info.push_back(0); // not striped
    page_info.push_back(0);

    std::vector<uint8_t> region;
    PutUInt32(region, width);
    PutUInt32(region, height);
    PutUInt32(region, 0);
    PutUInt32(region, 0);
    region.push_back(0); // OR onto the page
    region.push_back(0); // arithmetic coding, template 0, no typical prediction
    region.insert(region.end(), std::begin(kAdaptivePixels), std::end(kAdaptivePixels));
    const std::vector<uint8_t> coded =
        EncodeGenericRegion(image.rows.data(), width, height, image.RowBytes());
    region.insert(region.end(), coded.begin(), coded.end());

    std::vector<uint8_t> out;
    PutSegment(out, 0, kPageInformation, page_info);
    PutSegment(out, 1, kImmediateLosslessGenericRegion, region);
    PutSegment(out, 2, kEndOfPage, {});
    return out;
}

} // namespace plx::Platform
