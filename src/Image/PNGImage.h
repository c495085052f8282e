#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Image/Image.h"

namespace plx::Img {

// A PNG file decoded at once into untransformed rows: samples of 1, 2, 4 or 8 bits packed
// as in the file, 16-bit samples most significant byte first, alpha interleaved after the
// colour samples, each row the PNG row size without its filter byte; interlaced files come
// out as their non-interlaced twins.
//
// Damaged data never raises: decoding stops, the image is not valid and the rows decoded
// before the failure stay (the rest are zero). A source that ends early counts as damaged.
// Images wider or higher than kMaxDimension or with more than kMaxRowsBytes of rows are
// refused as invalid. Errors that the input filter itself raises pass through.
class PNGImage : public Image {
public:
    static constexpr uint32_t kMaxDimension = uint32_t(1) << 18;
    static constexpr size_t kMaxRowsBytes = size_t(1) << 28;

    // Decodes the whole image from `input`, which is destroyed afterwards.
    explicit PNGImage(std::unique_ptr<Filters::Filter> input);
    ~PNGImage() override;

    // An input filter over a copy of the rows.
    std::unique_ptr<Filters::Filter> GetImageData() override;
    // An input filter over the alpha buffer, which stays empty: alpha is interleaved.
    std::unique_ptr<Filters::Filter> GetAlphaData() override;
    int32_t GetImageFormat() const override { return e_png; }

private:
    void Decode(Filters::Filter* input);

    std::vector<uint8_t> m_alpha_data;
    std::vector<uint8_t> m_rows;
};

} // namespace plx::Img
