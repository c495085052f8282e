#pragma once

#include <cstdint>
#include <memory>

namespace plx::Filters {
class Filter;
}

namespace plx::Img {

// A decoded raster image held in memory. The pixel rows and the separate alpha samples are
// handed out as new input filters over copies of the image's buffers, owned by the caller.
// An image whose decoding failed has width 0 (IsValid false).
class Image {
public:
    // Colour models of the samples.
    enum ColorModel : int32_t { e_gray = 0, e_rgb = 1, e_palette = 3 };
    // Kinds of source file.
    enum Format : int32_t { e_png = 2 };

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual std::unique_ptr<Filters::Filter> GetAlphaData() = 0;
    virtual std::unique_ptr<Filters::Filter> GetImageData() = 0;
    // Raises "GetICCProfile() cannot be called on this image." unless a kind provides one.
    virtual std::unique_ptr<Filters::Filter> GetICCProfile();
    virtual ~Image();
    virtual int32_t GetImageFormat() const = 0;
    virtual bool IsValid() const { return m_width != 0; }

    bool HasAlpha() const { return m_alpha; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint16_t GetBitsPerComponent() const { return m_bits_per_component; }
    uint16_t GetComponentNum() const { return m_components; }
    int32_t GetColorModel() const { return m_color_model; }

protected:
    bool m_alpha = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_bits_per_component = 0;
    uint16_t m_components = 0;
    int32_t m_color_model = e_gray;
};

} // namespace plx::Img
