#pragma once

#include <cstdint>
#include <memory>

namespace plx::Filters {
class Filter;
}
namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;

// The one interface through which the library looks at a raster image: its decoded samples,
// size, colour space, Decode array, bit depth, masks and rendering intent. Content elements
// implement it for image XObjects and inline images. Objects answered are borrowed from the
// document (or, for an inline image, from the element that holds it).
class ImageBase {
public:
    virtual ~ImageBase() = default;

    // The decoded sample bytes as a new input filter, owned by the caller.
    virtual std::unique_ptr<Filters::Filter> GetImageData() const = 0;
    // Bytes of the decoded samples: height times the row size rounded up to whole bytes.
    virtual uint32_t GetImageDataSize() const = 0;
    virtual ColorSpace GetImageColorSpace() const = 0;
    virtual int32_t GetImageWidth() const = 0;
    virtual int32_t GetImageHeight() const = 0;
    // The /Decode array, or null.
    virtual SDF::Obj* GetDecodeArray() const = 0;
    virtual int32_t GetBitsPerComponent() const = 0;
    virtual int32_t GetComponentNum() const = 0;
    virtual bool IsImageMask() const = 0;
    virtual bool IsImageInterpolate() const = 0;
    // The /Mask and /SMask objects, or null.
    virtual SDF::Obj* GetMask() const = 0;
    virtual SDF::Obj* GetSoftMask() const = 0;
    virtual SDF::Obj* GetSDFObj() const = 0;
    // A rendering-intent code (RenderingIntentFromName).
    virtual int32_t GetImageRenderingIntent() const = 0;
};

} // namespace plx::PDF
