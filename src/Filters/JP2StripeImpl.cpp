/*
 * Delivers the components of a JPEG 2000 image row by row, interleaved. Construction opens the
 * image and fixes the row size, and decoding waits until Process is first called.
 */
#include "Filters/JP2StripeImpl.h"

#include "Common/Exception.h"
#include "Filters/QuilloJP2SeqInputFilter.h"
#include "Codecs/JP2Image.h"

namespace plx::Filters {

JP2StripeImpl::JP2StripeImpl(Filter* stm, uint32_t bits_per_component) {
    PLX_VERIFY(stm, "NULL stream");
    QuilloJP2SeqInputFilter source(stm);
    mp_image =
        std::make_unique<Platform::JP2Image>(source, Platform::JP2Image::Wrapper::e_any, true);
    source.ReturnWindow();
    m_width = mp_image->GetWidth();
    m_height = mp_image->GetHeight();
    m_bytes_per_pixel = mp_image->GetComponentCount();
    // Rows are sized from the header: an image that could never be decoded is refused now.
    PLX_VERIFY(uint64_t(m_width) * m_height * m_bytes_per_pixel <= Platform::JP2Image::kMaxSamples,
               "JPXDecode: An error occurred reading the image");
    // ReadSamples takes one precision per component, so the requested value is repeated for each.
    m_precisions.assign(m_bytes_per_pixel, bits_per_component);
}

// Defined here because unique_ptr needs the complete JP2Image to delete it.
JP2StripeImpl::~JP2StripeImpl() = default;

bool JP2StripeImpl::Process(uint8_t* row) {
    if (m_rows_done >= m_height) return false;
    // Runs ahead of each row; if it raises, m_rows_done has not moved yet.
    mp_image->Decode();
    mp_image->ReadSamples(m_rows_done++, m_precisions.data(), row);
    return true;
}

} // namespace plx::Filters
