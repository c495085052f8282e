#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"
#include "Filters/FilterWriter.h"
#include "Filters/PredictorLayout.h"

namespace plx::Filters {

// Applies the PNG "Up" filter to rows of Columns bytes (one 8-bit component per pixel), as
// written for compressed cross-reference streams: every row goes down the chain as the
// type byte 2 followed by its bytes minus those of the row before (the first row against
// a zero row). Bytes gather into a pending row until it is complete, so rows of any width
// pass through the 256-byte window.
//
// Flush writes every complete row and flushes the chain below; an incomplete last row is
// not written. Raises "Invalid predictor parameters" for a bad column count and "Output
// stream is corrupt" when the chain below gives no room.
class PNGPredictorEncode : public BufFilter {
public:
    static constexpr size_t kBufferSize = 256;

    PNGPredictorEncode(std::unique_ptr<Filter> attached, int64_t columns);

    const char* GetName() const override { return "PNGPredictorEncode"; }
    void AttachFilter(std::unique_ptr<Filter> filter) override;
    void Flush() override;
    void SetStreamLength(uint64_t) override {}

protected:
    size_t Process() override;

private:
    size_t m_row_bytes;
    std::unique_ptr<uint8_t[]> mp_rows; // two rows, zero-filled
    uint8_t* mp_cur_row;
    uint8_t* mp_prev_row;
    size_t m_fill = 0; // bytes of the pending row gathered so far
    FilterWriter m_writer;
};

} // namespace plx::Filters
