#include "Filters/JBIG2Decode.h"

#include <vector>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"
#include "Codecs/JBIG2Decoder.h"

namespace plx::Filters {

JBIG2Decode::JBIG2Decode(std::unique_ptr<Filter> attached, std::unique_ptr<Filter> globals,
                         uint32_t width, uint32_t height)
    : BufFilter(std::move(attached), 0, true), mp_globals(std::move(globals)), m_width(width),
      m_height(height) {}

size_t JBIG2Decode::Process() {
    if (m_processed) return 0;
    m_processed = true;

    // The kit takes the globals directly followed by the page's segments as one stream.
    std::vector<uint8_t> data;
    if (mp_globals) {
        FilterReader reader(mp_globals.get());
        reader.ReadAll(data);
        reader.Flush();
        mp_globals.reset();
    }
    if (Filter* input = GetAttachedFilter()) {
        std::vector<uint8_t> page;
        FilterReader reader(input);
        reader.ReadAll(page);
        reader.ReturnWindow();
        data.insert(data.end(), page.begin(), page.end());
    }

    const uint64_t row_bytes = (uint64_t(m_width) + 7) / 8;
    const uint64_t size = row_bytes * m_height; // both below 2^32: no overflow
    m_dec_ok = row_bytes != 0 && m_height != 0 && size <= kMaxPageBytes;
    if (m_dec_ok) {
        AdoptOwnBuffer(std::unique_ptr<uint8_t[]>(new uint8_t[size]()), size);
        m_dec_ok = Platform::JBIG2Decoder::DecodePage(data.data(), data.size(), m_height, row_bytes,
                                                      mp_buf_begin);
        // JBIG2 bitmaps use 1 for black; PDF image samples use 0 for black, as every
        // reader of JBIG2 images in PDF files expects.
        for (uint64_t i = 0; i < size; ++i) mp_buf_begin[i] = uint8_t(~mp_buf_begin[i]);
    }
    PLX_VERIFY(m_dec_ok, "An error occurred while decoding JBIG2 stream");
    return size;
}

} // namespace plx::Filters
