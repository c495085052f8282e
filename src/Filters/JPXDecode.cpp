/*
 * Turns JPEG 2000 data into a filter whose buffer holds exactly one row. The constructor picks a
 * row source and sizes the buffer from it, and each refill has that source write straight into the
 * buffer. ReadHeaderInfo stands apart: it opens an image of its own just for the header fields.
 */
#include "Filters/JPXDecode.h"

#include "Common/Exception.h"
#include "Filters/JP2CompImpl.h"
#include "Filters/JP2StripeImpl.h"
#include "Filters/QuilloJP2SeqInputFilter.h"
#include "Codecs/JP2Image.h"

namespace plx::Filters {

namespace {

std::unique_ptr<JP2Impl> MakeImpl(Filter* stm, uint32_t components, uint32_t bits, bool stripes) {
    // An unknown count (all ones) is not 1, so without `stripes` it takes the RGB path.
    if (stripes || components == 1) return std::make_unique<JP2StripeImpl>(stm, bits);
    return std::make_unique<JP2CompImpl>(stm);
}

} // namespace

JPXDecode::JPXDecode(std::unique_ptr<Filter> attached, uint32_t components,
                     uint32_t bits_per_component, bool stripes)
    : BufFilter(std::move(attached), 0, true),
      mp_impl(MakeImpl(GetAttachedFilter(), components, bits_per_component, stripes)) {
    const size_t row = mp_impl->GetRowBytes();
    // A row of zero bytes still gets a one-byte allocation, while the size passed on stays 0.
    AdoptOwnBuffer(std::unique_ptr<uint8_t[]>(new uint8_t[row ? row : 1]()), row);
    ResetBuffer();
}

JPXDecode::~JPXDecode() = default;

size_t JPXDecode::Process() {
    if (m_finished) return 0;
    bool produced = false;
    try {
        produced = mp_impl->Process(mp_buf_begin);
    } catch (const Common::Exception&) {
        // Damaged image data ends the image; what was delivered stands.
    }
    // The end is latched: after the last row or an error, later refills return 0 without calling
    // the row source again.
    if (!produced) {
        m_finished = true;
        return 0;
    }
    return m_buf_size;
}

bool JPXDecode::ReadHeaderInfo(Filter* filter, uint32_t& width, uint32_t& height,
                               uint32_t& components, uint32_t& bit_depth) {
    if (!filter) return false;
    try {
        QuilloJP2SeqInputFilter source(filter);
        Platform::JP2Image image(source, Platform::JP2Image::Wrapper::e_jp2_only, true);
        source.ReturnWindow();
        width = image.GetWidth();
        height = image.GetHeight();
        components = image.GetComponentCount();
        bit_depth = image.GetPrecision(0);
        return true;
    } catch (const Common::Exception&) {
        return false;
    }
}

} // namespace plx::Filters
