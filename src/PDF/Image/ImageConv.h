#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Image/Bitmap.h"

namespace plx::Filters {
class Filter;
}
namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;
class ImageBase;

// Bitmaps from images. Image masks and grey images (DeviceGray, CalGray, and ICCBased ones
// whose alternate is DeviceGray) become indexed bitmaps with a grey ramp built from the
// Decode array; Indexed images become indexed bitmaps whose palette holds the colour table
// in RGB; every other image is converted to RGB (Image2RGB) into a 24-bit bitmap. Neither
// /Mask nor /SMask is applied.
//
// Pixel formats by bits per component: 1 gives 1-bit indexed rows, 4 gives 4-bit rows,
// and 2, 8 and 16 give 8-bit rows (2-bit samples expanded to bytes, 16-bit samples by their
// high byte). Other depths raise "Invalid image bits per component".
//
// Every builder returns a bitmap owned by the caller, or null when `cancel` (which another
// thread may set) was found set before a row. Data filters passed in are consumed. Rows the
// data does not fill stay zero. Raises what Bitmap::Create raises.
namespace image_conv {

std::unique_ptr<Img::Bitmap> CreateBitmap(const ImageBase& image,
                                          const std::atomic<bool>* cancel = nullptr);

// `rgb` delivers 3 bytes a pixel (4 with `alpha`: R, G, B, A), row after row.
std::unique_ptr<Img::Bitmap> CreateRGB(uint32_t width, uint32_t height, Filters::Filter& rgb,
                                       bool alpha, const std::atomic<bool>* cancel = nullptr);

// A grey ramp from /Decode (0 to 1 without it), or with `mask_color` a two-entry palette
// of that ARGB colour and full transparency (transparent first for Decode [1 0]).
std::unique_ptr<Img::Bitmap> CreateMonochrome(uint32_t width, uint32_t height,
                                              std::unique_ptr<Filters::Filter> data, int32_t bits,
                                              const SDF::Obj* decode,
                                              const uint32_t* mask_color = nullptr,
                                              const std::atomic<bool>* cancel = nullptr);

// The palette of IndexedImagePalette; raises what it raises.
std::unique_ptr<Img::Bitmap> CreateIndexed(uint32_t width, uint32_t height,
                                           std::unique_ptr<Filters::Filter> data, int32_t bits,
                                           const ColorSpace& cs, const SDF::Obj* decode,
                                           const std::atomic<bool>* cancel = nullptr);

} // namespace image_conv

} // namespace plx::PDF
