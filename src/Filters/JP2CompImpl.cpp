#include "Filters/JP2CompImpl.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/QuilloJP2SeqInputFilter.h"
#include "Codecs/JP2Image.h"

namespace plx::Filters {

JP2CompImpl::JP2CompImpl(Filter* stm) {
    PLX_VERIFY(stm, "NULL stream");
    QuilloJP2SeqInputFilter source(stm);
    mp_image = std::make_unique<Platform::JP2Image>(source, Platform::JP2Image::Wrapper::e_any);
    source.ReturnWindow();
    m_width = mp_image->GetWidth();
    m_height = mp_image->GetHeight();
    m_bytes_per_pixel = 3;
    // Rows are sized from the header: an image that could never be decoded is refused now.
    PLX_VERIFY(uint64_t(m_width) * m_height * m_bytes_per_pixel <= Platform::JP2Image::kMaxSamples,
               "JPXDecode: An error occurred reading the image");
}

JP2CompImpl::~JP2CompImpl() = default;

bool JP2CompImpl::Process(uint8_t* row) {
    PLX_VERIFY(!m_internal_kdu_error,
               "Cannot recover from internal kakadu error - probably corrupt image data");
    if (m_rows_done >= m_height) return false;
    if (m_rows_done >= m_composed_first + m_composed_rows) GenerateMoreData();
    if (m_rows_done >= m_composed_first + m_composed_rows) return false;
    const uint32_t* px = m_composed.data() + size_t(m_rows_done - m_composed_first) * m_width;
    for (uint32_t x = 0; x < m_width; ++x) {
        *row++ = uint8_t(px[x] >> 16);
        *row++ = uint8_t(px[x] >> 8);
        *row++ = uint8_t(px[x]);
    }
    ++m_rows_done;
    return true;
}

void JP2CompImpl::GenerateMoreData() {
    // Stays set when the kit raises from inside, so that a later call cannot go on with a
    // half-made composition.
    m_internal_kdu_error = true;
    mp_image->Decode();
    const uint32_t rows =
        uint32_t(std::clamp<uint64_t>(kIncrementSamples / m_width, 1, m_height - m_rows_done));
    m_composed.resize(size_t(rows) * m_width);
    for (uint32_t i = 0; i < rows; ++i)
        mp_image->ReadPixels(m_rows_done + i, m_composed.data() + size_t(i) * m_width);
    m_composed_first = m_rows_done;
    m_composed_rows = rows;
    m_internal_kdu_error = false;
}

} // namespace plx::Filters
