/*
 * Checks predictor parameters and derives the byte sizes of a row and a pixel, raising for values
 * out of range before a layout is returned.
 */
#include "Filters/PredictorLayout.h"

#include "Common/Exception.h"

namespace plx::Filters {

PredictorLayout PredictorLayout::Make(int64_t columns, int64_t colors, int64_t bits_per_component) {
    const int64_t bpc = bits_per_component;
    PLX_VERIFY(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16,
               "Invalid predictor parameters: BitsPerComponent %lld", static_cast<long long>(bpc));
    PLX_VERIFY(colors >= 1 && colors <= kMaxColors, "Invalid predictor parameters: Colors %lld",
               static_cast<long long>(colors));
    // The column count is bounded first so that the product below cannot overflow.
    const int64_t max_columns = int64_t(kMaxRowBytes) * 8;
    PLX_VERIFY(columns >= 1 && columns <= max_columns, "Invalid predictor parameters: Columns %lld",
               static_cast<long long>(columns));
    // At most 2^27 columns of 32 colors at 16 bits gives 2^36, well inside 64 bits.
    const uint64_t row_bits = uint64_t(columns) * uint64_t(colors) * uint64_t(bpc);
    // Rounds up to whole bytes: 5 columns of 3 colors at 4 bits are 60 bits, hence 8 bytes.
    const uint64_t row_bytes = (row_bits + 7) / 8;
    PLX_VERIFY(row_bytes <= kMaxRowBytes, "Invalid predictor parameters: rows of %llu bytes",
               static_cast<unsigned long long>(row_bytes));
    PredictorLayout layout;
    layout.columns = static_cast<uint32_t>(columns);
    layout.colors = static_cast<uint32_t>(colors);
    layout.bits_per_component = static_cast<uint32_t>(bpc);
    layout.row_bytes = static_cast<size_t>(row_bytes);
    // The 12 bits of such a pixel round up to 2 bytes; a 1-bit pixel still gives 1, so the
    // distance is never zero.
    layout.pixel_bytes = static_cast<size_t>((colors * bpc + 7) / 8);
    return layout;
}

} // namespace plx::Filters
