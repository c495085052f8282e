#pragma once

#include <cstdint>

#include "PDF/Image/ImageBase.h"

namespace plx::PDF {

// An image XObject (a stream with /Subtype /Image) seen through ImageBase. A light value
// made on the stack for the time of a query: it borrows the stream from its document,
// caches nothing and reads the dictionary again on every call.
//
// JPEG 2000 images (compression kind e_jpx) deliver 8 bits per component; without
// /ColorSpace their space comes from the code-stream's header (one component: DeviceGray,
// else DeviceRGB) and /Decode is ignored; with a space other than ICCBased and no Decode
// they are composed to DeviceRGB. Other images without /ColorSpace must have 1 bit per
// component (DeviceGray), else "Bad cs" is raised.
class Image : public ImageBase {
public:
    // Compression kinds: the image codecs first, then the general compressions.
    enum Compression : int32_t {
        e_jbig2 = 0,
        e_ccitt = 1,
        e_dct = 2,
        e_jpx = 3,
        e_flate = 4,
        e_lzw = 5,
        e_rle = 6,
        e_other = 7, // any other name, or no filter
    };

    explicit Image(SDF::Obj* xobject) : mp_obj(xobject) {}

    // The kind of a filter name (exact, case-sensitive); e_other for null.
    static Compression CompressionFromFilterName(const char* name);
    // The first image codec of /Filter, else its last general compression, else e_other.
    Compression GetCompressionType() const;

    std::unique_ptr<Filters::Filter> GetImageData() const override;
    // Raises "Image is too large" past 4 GB.
    uint32_t GetImageDataSize() const override;
    ColorSpace GetImageColorSpace() const override;
    int32_t GetImageWidth() const override;
    int32_t GetImageHeight() const override;
    SDF::Obj* GetDecodeArray() const override;
    int32_t GetBitsPerComponent() const override;
    int32_t GetComponentNum() const override;
    bool IsImageMask() const override;
    bool IsImageInterpolate() const override;
    SDF::Obj* GetMask() const override;
    SDF::Obj* GetSoftMask() const override;
    SDF::Obj* GetSDFObj() const override { return mp_obj; }
    // /Intent's code (RenderingIntentFromName); RelativeColorimetric (1) without it.
    int32_t GetImageRenderingIntent() const override;

private:
    SDF::Obj* mp_obj;
};

} // namespace plx::PDF
