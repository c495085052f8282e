#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/PredictorLayout.h"
#include "Filters/StreamDecoder.h"

namespace plx::Filters {

// Undoes TIFF predictor 2 (horizontal differencing): each sample after the first pixel of
// a row is added, modulo 2^BitsPerComponent, to the same component of the pixel before.
// The window is exactly one row; a short last row is decoded as far as it goes and ends
// the data. The constructor raises "Invalid predictor parameters" for values that
// PredictorLayout rejects.
class TIFFPredictorDecode : public StreamDecoder {
public:
    TIFFPredictorDecode(std::unique_ptr<Filter> attached, int64_t columns, int64_t colors,
                        int64_t bits_per_component);

    const char* GetName() const override { return "TIFFPredictorDecode"; }

protected:
    size_t Process() override;

private:
    TIFFPredictorDecode(std::unique_ptr<Filter> attached, const PredictorLayout& layout);
    // Undoes the prediction in place over the whole row in the buffer.
    void UndoRow();

    PredictorLayout m_layout;
    std::vector<uint32_t> m_sums;
    bool m_end = false;
};

} // namespace plx::Filters
