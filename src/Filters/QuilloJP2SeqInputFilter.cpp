/*
 * Passes reads on to a FilterReader and checks a running total against the decode limit.
 */
#include "Filters/QuilloJP2SeqInputFilter.h"

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"

namespace plx::Filters {

QuilloJP2SeqInputFilter::QuilloJP2SeqInputFilter(Filter* filter) : m_reader(filter) {}

uint64_t QuilloJP2SeqInputFilter::Read(uint8_t* dst, uint64_t n) {
    const uint64_t got = m_reader.Read(dst, n);
    // The total counts bytes delivered, not requested, and may equal the limit.
    m_total += got;
    const uint64_t limit = GetMaxDecodedSize();
    PLX_VERIFY(m_total <= limit, "Decoded data exceeds the limit of %llu bytes",
               static_cast<unsigned long long>(limit));
    return got;
}

} // namespace plx::Filters
