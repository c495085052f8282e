#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plx::Img {

// A raster in memory, laid out as device-independent bitmaps are: rows top-down, each row
// padded to a multiple of 4 bytes (the stride), 24-bit pixels in B, G, R byte order,
// 32-bit pixels as B, G, R, A, and 1- and 4-bit indexed rows packed most significant bit
// first. Indexed formats carry a palette of 32-bit ARGB entries (alpha in the high byte).
// The pixels start zeroed. Row pointers stay valid as long as the bitmap.
class Bitmap {
public:
    enum PixelFormat : int32_t {
        e_1bpp_indexed = 0,
        e_4bpp_indexed = 1,
        e_8bpp_indexed = 2,
        e_24bpp_rgb = 3,
        e_32bpp_argb = 4,
    };
    // Palette flags.
    enum PaletteFlags : uint32_t {
        e_palette_has_alpha = 1,
        e_palette_gray_scale = 2,
    };
    // Most bytes of pixels one bitmap may hold.
    static constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

    // A zeroed bitmap; indexed formats get a palette of 2, 16 or 256 zero entries. Raises
    // "Invalid bitmap size" for a zero width or height, "Bitmap is too large" past
    // kMaxPixelBytes, and "Bad Allocation" when memory runs out.
    static std::unique_ptr<Bitmap> Create(uint32_t width, uint32_t height, PixelFormat format);

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    PixelFormat GetPixelFormat() const { return m_format; }
    uint32_t GetStride() const { return m_stride; }
    static uint32_t BitsPerPixel(PixelFormat format);

    // Row y (0 is the top); y must be below the height.
    uint8_t* GetRow(uint32_t y) { return m_pixels.data() + uint64_t(y) * m_stride; }
    const uint8_t* GetRow(uint32_t y) const { return m_pixels.data() + uint64_t(y) * m_stride; }

    // The palette entries (empty for the RGB formats) and flags.
    const std::vector<uint32_t>& GetPalette() const { return m_palette; }
    uint32_t GetPaletteFlags() const { return m_palette_flags; }
    // Entries the format can index: 2, 16 or 256, or 0 for the RGB formats.
    uint32_t GetPaletteCapacity() const;
    // Replaces the palette; raises "Invalid palette" for more entries than the format can
    // index or a palette on an RGB format.
    void SetPalette(const uint32_t* entries, uint32_t count, uint32_t flags);

    // A deep copy; "Bad Allocation" when memory runs out.
    std::unique_ptr<Bitmap> Clone() const;

private:
    Bitmap() = default;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_stride = 0;
    PixelFormat m_format = e_24bpp_rgb;
    std::vector<uint8_t> m_pixels;
    std::vector<uint32_t> m_palette;
    uint32_t m_palette_flags = 0;
};

} // namespace plx::Img
