#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/PredictorLayout.h"
#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Undoes the PNG row filters (predictors 10 to 15): every row starts with its own filter
// type (1 Sub, 2 Up, 3 Average, 4 Paeth, anything else None). Rows are decoded whole, in
// place in one half of a two-row block, and delivered through a 256-byte window. A short
// last row is delivered and ends the data. The constructor raises "Invalid predictor
// parameters" for values that PredictorLayout rejects.
class PNGPredictorDecode : public StreamDecoder {
public:
    static constexpr size_t kBufferSize = 256;

    PNGPredictorDecode(std::unique_ptr<Filter> attached, int64_t columns, int64_t colors,
                       int64_t bits_per_component);

    const char* GetName() const override { return "PNGPredictorDecode"; }

    // Undoes filter `type` over the n bytes of `row`, given the previous decoded row and
    // the bytes per pixel. Exposed for the encoder's tests and benchmarks.
    static void UndoFilter(int type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp);

protected:
    size_t Process() override;

private:
    PNGPredictorDecode(std::unique_ptr<Filter> attached, const PredictorLayout& layout);

    PredictorLayout m_layout;
    std::unique_ptr<uint8_t[]> mp_rows; // two rows, zero-filled
    uint8_t* mp_cur_row;
    uint8_t* mp_prev_row;
    const uint8_t* mp_next = nullptr; // decoded bytes of the current row not yet delivered
    const uint8_t* mp_row_end = nullptr;
    bool m_end = false;
};

} // namespace plx::Filters
