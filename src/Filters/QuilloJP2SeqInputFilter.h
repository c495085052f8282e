#pragma once

#include <cstdint>

#include "Filters/FilterReader.h"
#include "Codecs/JP2Source.h"

namespace plx::Filters {

class Filter;

// Presents a filter to the JPEG 2000 kit as its compressed-data source, read in sequence
// through a FilterReader. The filter is borrowed and must outlive this object. Reading more
// than GetMaxDecodedSize() bytes in all raises "Decoded data exceeds the limit of N bytes",
// since the kit keeps everything it reads.
class QuilloJP2SeqInputFilter : public Platform::JP2Source {
public:
    explicit QuilloJP2SeqInputFilter(Filter* filter);
    uint64_t Read(uint8_t* dst, uint64_t n) override;
    // Reports the bytes read to the filter, so that it stands after them.
    void ReturnWindow() { m_reader.ReturnWindow(); }

private:
    FilterReader m_reader;
    uint64_t m_total = 0;
};

} // namespace plx::Filters
