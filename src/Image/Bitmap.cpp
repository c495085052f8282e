/*
 * Allocates, copies and describes rasters whose sizes all derive from BitsPerPixel. Its 0 for an
 * unknown format is what makes Create refuse that format. The constructor is private, so objects
 * come from Create or Clone, which turn a failed buffer allocation into the library's own
 * exception.
 */
#include "Image/Bitmap.h"

#include <new>

#include "Common/Exception.h"

namespace plx::Img {

uint32_t Bitmap::BitsPerPixel(PixelFormat format) {
    switch (format) {
    case e_1bpp_indexed:
        return 1;
    case e_4bpp_indexed:
        return 4;
    case e_8bpp_indexed:
        return 8;
    case e_24bpp_rgb:
        return 24;
    case e_32bpp_argb:
        return 32;
    }
    return 0;
}

uint32_t Bitmap::GetPaletteCapacity() const {
    switch (m_format) {
    case e_1bpp_indexed:
    case e_4bpp_indexed:
    case e_8bpp_indexed:
        return 1u << BitsPerPixel(m_format);
    default:
        return 0;
    }
}

std::unique_ptr<Bitmap> Bitmap::Create(uint32_t width, uint32_t height, PixelFormat format) {
    const uint32_t bpp = BitsPerPixel(format);
    PLX_VERIFY(width > 0 && height > 0 && bpp > 0, "Invalid bitmap size");
    // Rounds the row's bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 +
    // 31) / 32 = 8 words, so 32 bytes. The 64-bit arithmetic keeps large widths from wrapping.
    const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
    // Dividing the limit avoids an overflowing product, and passing the test also proves that the
    // stride fits 32 bits.
    PLX_VERIFY(stride <= kMaxPixelBytes / height, "Bitmap is too large");
    std::unique_ptr<Bitmap> bitmap(new Bitmap);
    bitmap->m_width = width;
    bitmap->m_height = height;
    bitmap->m_stride = static_cast<uint32_t>(stride);
    bitmap->m_format = format;
    try {
        bitmap->m_pixels.assign(stride * height, 0);
        bitmap->m_palette.assign(bitmap->GetPaletteCapacity(), 0);
    } catch (const std::bad_alloc&) {
        PLX_RAISE("Bad Allocation");
    }
    return bitmap;
}

void Bitmap::SetPalette(const uint32_t* entries, uint32_t count, uint32_t flags) {
    PLX_VERIFY(count <= GetPaletteCapacity() && (count == 0 || entries), "Invalid palette");
    // The palette may end up shorter than the capacity, even empty, so a pixel's index can lie
    // past its end.
    m_palette.assign(entries, entries + count);
    m_palette_flags = flags;
}

std::unique_ptr<Bitmap> Bitmap::Clone() const {
    std::unique_ptr<Bitmap> copy(new Bitmap);
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_stride = m_stride;
    copy->m_format = m_format;
    copy->m_palette_flags = m_palette_flags;
    try {
        copy->m_pixels = m_pixels;
        copy->m_palette = m_palette;
    } catch (const std::bad_alloc&) {
        PLX_RAISE("Bad Allocation");
    }
    return copy;
}

} // namespace plx::Img
