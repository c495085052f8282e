/*
 * Builds a bitmap from an image along one of three paths. Grey images and masks become indexed
 * bitmaps with a grey ramp, Indexed images keep their indices under a converted palette, and the
 * rest are streamed through Image2RGB into 24-bit pixels. On the indexed paths Decode goes into
 * the palette alone, so samples are stored without colour work per pixel. Rows are read one by one
 * with the cancel flag tested before each; a cancelled call returns null and the unfinished bitmap
 * is freed.
 */
#include "PDF/Image/ImageConv.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/ColorSpace.h"
#include "PDF/Image/Image2RGB.h"
#include "PDF/Image/ImageBase.h"
#include "PDF/Image/ImageByteNormalizer.h"
#include "PDF/Image/IndexedPalette.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::image_conv {

namespace {

using Img::Bitmap;

bool Cancelled(const std::atomic<bool>* cancel) {
    // Relaxed order is enough, as the flag guards no other data; a null pointer means the call
    // cannot be cancelled.
    return cancel && cancel->load(std::memory_order_relaxed);
}

// The stored bits and pixel format of an indexed bitmap for a sample depth.
Bitmap::PixelFormat IndexedFormat(int32_t bits) {
    switch (bits) {
    case 1:
        return Bitmap::e_1bpp_indexed;
    case 4:
        return Bitmap::e_4bpp_indexed;
    // 2-bit and 16-bit samples are stored as one byte each, so FillIndexed must unpack them first.
    case 2:
    case 8:
    case 16:
        return Bitmap::e_8bpp_indexed;
    default:
        PLX_RAISE("Invalid image bits per component");
    }
}

// Reads the rows of `data` (unpacked to bytes first for 2 and 16 bits) straight into the
// bitmap; null when cancelled.
std::unique_ptr<Bitmap> FillIndexed(std::unique_ptr<Bitmap> bitmap,
                                    std::unique_ptr<Filters::Filter> data, int32_t bits,
                                    bool normalize, const std::atomic<bool>* cancel) {
    if (bits == 2 || bits == 16)
        data = std::make_unique<ImageByteNormalizer>(std::move(data), bitmap->GetWidth(), 1, bits,
                                                     normalize);
    // Counts only the bytes that hold pixels: 10 pixels at 1 bit need 2 bytes.
    const uint64_t row_bytes =
        (uint64_t(Bitmap::BitsPerPixel(bitmap->GetPixelFormat())) * bitmap->GetWidth() + 7) / 8;
    Filters::FilterReader reader(data.get());
    for (uint32_t y = 0; y < bitmap->GetHeight(); ++y) {
        if (Cancelled(cancel)) return nullptr;
        // Data that ends early is no failure: the bitmap is returned with the rows read so far.
        if (reader.Read(bitmap->GetRow(y), row_bytes) < row_bytes) break;
    }
    return bitmap;
}

} // namespace

std::unique_ptr<Img::Bitmap> CreateBitmap(const ImageBase& image, const std::atomic<bool>* cancel) {
    const int32_t width = image.GetImageWidth();
    const int32_t height = image.GetImageHeight();
    const int32_t bits = image.GetBitsPerComponent();
    const SDF::Obj* decode = image.GetDecodeArray();
    // Must come before the casts, which would turn -1 into 4294967295.
    PLX_VERIFY(width > 0 && height > 0, "Invalid bitmap size");
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // Masks leave before a colour space is looked up. As no mask colour is passed, they get the
    // opaque grey ramp and no transparent entry.
    if (image.IsImageMask())
        return CreateMonochrome(w, h, image.GetImageData(), bits, decode, nullptr, cancel);
    const ColorSpace cs = image.GetImageColorSpace();
    const ColorSpace::Type type = cs ? cs.GetType() : ColorSpace::e_null;
    // CalGray, and ICC profiles whose alternate is DeviceGray, are taken as plain grey without
    // conversion through the space.
    const bool gray = type == ColorSpace::e_device_gray || type == ColorSpace::e_cal_gray ||
                      (type == ColorSpace::e_icc && cs.GetAlternateColorSpace() &&
                       cs.GetAlternateColorSpace().GetType() == ColorSpace::e_device_gray);
    if (gray) return CreateMonochrome(w, h, image.GetImageData(), bits, decode, nullptr, cancel);
    if (type == ColorSpace::e_indexed)
        return CreateIndexed(w, h, image.GetImageData(), bits, cs, decode, cancel);
    Image2RGB rgb(image);
    return CreateRGB(w, h, rgb, false, cancel);
}

std::unique_ptr<Img::Bitmap> CreateRGB(uint32_t width, uint32_t height, Filters::Filter& rgb,
                                       bool alpha, const std::atomic<bool>* cancel) {
    std::unique_ptr<Bitmap> bitmap =
        Bitmap::Create(width, height, alpha ? Bitmap::e_32bpp_argb : Bitmap::e_24bpp_rgb);
    const uint32_t pixel = alpha ? 4 : 3;
    const uint64_t row_bytes = uint64_t(width) * pixel;
    Filters::FilterReader reader(&rgb);
    bool ended = false;
    for (uint32_t y = 0; y < height; ++y) {
        if (Cancelled(cancel)) return nullptr;
        uint8_t* row = bitmap->GetRow(y);
        if (!ended) ended = reader.Read(row, row_bytes) < row_bytes;
        // The source gives red first while the bitmap stores blue first, so bytes 0 and 2 change
        // places; an alpha byte at 3 stays.
        for (uint64_t x = 0; x < row_bytes; x += pixel) std::swap(row[x], row[x + 2]);
    }
    // The filter belongs to the caller, so the reader gives back what it took ahead but did not
    // use.
    reader.ReturnWindow();
    return bitmap;
}

std::unique_ptr<Img::Bitmap> CreateMonochrome(uint32_t width, uint32_t height,
                                              std::unique_ptr<Filters::Filter> data, int32_t bits,
                                              const SDF::Obj* decode, const uint32_t* mask_color,
                                              const std::atomic<bool>* cancel) {
    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(width, height, IndexedFormat(bits));
    double d0 = 0, d1 = 1;
    if (decode && decode->IsArray() && decode->Size() >= 2 && decode->GetAt(0)->IsNumber() &&
        decode->GetAt(1)->IsNumber()) {
        d0 = decode->GetAt(0)->GetNumber();
        d1 = decode->GetAt(1)->GetNumber();
    }
    std::vector<uint32_t> palette;
    uint32_t flags;
    if (mask_color) {
        flags = Bitmap::e_palette_has_alpha;
        // By default sample 0 paints with the colour and sample 1 is transparent; only an exact [1
        // 0] reverses this.
        if (d0 == 1 && d1 == 0)
            palette = {0, *mask_color};
        else
            palette = {*mask_color, 0};
    } else {
        flags = Bitmap::e_palette_gray_scale;
        const uint32_t count = bitmap->GetPaletteCapacity();
        // Two entries with Decode [1 0] give step -1, so entry 0 is 255 and entry 1 is 0. At 2
        // bits the samples are scaled to 0, 85, 170 and 255 to span the ramp of an 8-bit bitmap,
        // hence the normalize argument below.
        const double step = (d1 - d0) / (count - 1);
        palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const auto g = static_cast<uint32_t>(std::clamp((i * step + d0) * 255, 0.0, 255.0));
            palette[i] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    }
    bitmap->SetPalette(palette.data(), static_cast<uint32_t>(palette.size()), flags);
    return FillIndexed(std::move(bitmap), std::move(data), bits, true, cancel);
}

std::unique_ptr<Img::Bitmap> CreateIndexed(uint32_t width, uint32_t height,
                                           std::unique_ptr<Filters::Filter> data, int32_t bits,
                                           const ColorSpace& cs, const SDF::Obj* decode,
                                           const std::atomic<bool>* cancel) {
    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(width, height, IndexedFormat(bits));
    // Built before the data is read, so a Decode array that does not fit raises before a row is
    // filled.
    const std::vector<uint32_t> palette = IndexedImagePalette(
        cs, bits, decode,
        "decode_low[0]>=0 && decode_low[0]<256 && decode_low[0] + decode_range[0] >=0 && "
        "decode_low[0] + decode_range[0] < 256");
    bitmap->SetPalette(palette.data(), static_cast<uint32_t>(palette.size()), 0);
    // 2-bit indices stay 0 to 3; 16-bit samples give their high byte.
    return FillIndexed(std::move(bitmap), std::move(data), bits, bits == 16, cancel);
}

} // namespace plx::PDF::image_conv
