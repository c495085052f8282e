/*
 * Answers questions about an image stream by reading its dictionary afresh at each call. Many
 * answers hang on two facts, whether the image is a mask and which compression /Filter names, so
 * several queries branch on these first. The dependencies run one way: the component count asks
 * for the colour space, which asks for the bit depth and the Decode array, and neither of these
 * asks back. Keep it so, or the queries would call each other without end.
 */
#include "PDF/Image/Image.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/JPXDecode.h"
#include "PDF/ColorSpace.h"
#include "PDF/Image/ImageSize.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Relies on the enum's order: the four image codecs are 0 to 3, so a new codec must be numbered
// ahead of the general compressions.
bool IsCodec(Image::Compression kind) {
    return kind <= Image::e_jpx;
}

bool FlagOf(const SDF::Obj* obj, SDF::PredefinedName key) {
    const SDF::Obj* flag = obj->FindObj(key);
    return flag && flag->GetBool();
}

// The space of a JPEG 2000 image without /ColorSpace: one coded component is grey,
// anything else (an unreadable header included) RGB.
ColorSpace SpaceFromCodeStream(const SDF::Obj& image) {
    uint32_t width = 0, height = 0, components = 0, depth = 0;
    bool read = false;
    try {
        // Filters before the last that cannot even be built leave the header unread too.
        const std::unique_ptr<Filters::Filter> code = image.GetDecodedStream(true);
        read = Filters::JPXDecode::ReadHeaderInfo(code.get(), width, height, components, depth);
    } catch (const Common::Exception&) {
        read = false;
    }
    return read && components == 1 ? ColorSpace::CreateDeviceGray()
                                   : ColorSpace::CreateDeviceRGB();
}

} // namespace

// Full filter names alone match; an abbreviation such as DCT gives e_other.
Image::Compression Image::CompressionFromFilterName(const char* name) {
    static constexpr struct {
        const char* name;
        Compression kind;
    } kNames[] = {{"JBIG2Decode", e_jbig2},   {"CCITTFaxDecode", e_ccitt}, {"DCTDecode", e_dct},
                  {"JPXDecode", e_jpx},       {"FlateDecode", e_flate},    {"LZWDecode", e_lzw},
                  {"RunLengthDecode", e_rle}};
    if (!name) return e_other;
    for (const auto& entry : kNames)
        if (std::strcmp(name, entry.name) == 0) return entry.kind;
    return e_other;
}

// A chain of FlateDecode then DCTDecode answers e_dct, while ASCII85Decode then FlateDecode
// answers e_flate, since unrecognised names leave the last known kind standing.
Image::Compression Image::GetCompressionType() const {
    const SDF::Obj* filter = mp_obj ? mp_obj->FindObj(SDF::e_Filter) : nullptr;
    if (!filter) return e_other;
    if (filter->IsName()) return CompressionFromFilterName(filter->GetName());
    if (!filter->IsArray()) return e_other;
    Compression last = e_other;
    for (uint32_t i = 0, n = filter->Size(); i < n; ++i) {
        const SDF::Obj* name = filter->GetAt(i);
        if (!name->IsName()) continue;
        const Compression kind = CompressionFromFilterName(name->GetName());
        if (IsCodec(kind)) return kind;
        if (kind != e_other) last = kind;
    }
    return last;
}

std::unique_ptr<Filters::Filter> Image::GetImageData() const {
    return mp_obj->GetDecodedStream();
}

uint32_t Image::GetImageDataSize() const {
    // Read one after the other, so that an image lacking several says the same first lack
    // whatever order a compiler evaluates arguments in.
    const int32_t height = GetImageHeight();
    const int32_t width = GetImageWidth();
    const int32_t components = GetComponentNum();
    const int32_t bits = GetBitsPerComponent();
    // The row is rounded up to whole bytes: 10 x 3 samples of 1 bit take 2 bytes a row, 6 in all.
    // The UINT32_MAX limit keeps the cast from cutting the count.
    return static_cast<uint32_t>(ImageByteCount(width, height, bits, components, UINT32_MAX));
}

ColorSpace Image::GetImageColorSpace() const {
    if (SDF::Obj* obj = mp_obj->FindObj(SDF::e_ColorSpace)) {
        ColorSpace cs(obj);
        const ColorSpace::Type type = cs.GetType(); // "NULL ColorSpace" for an empty handle
        // A JPEG 2000 image marked DeviceCMYK without Decode thus answers DeviceRGB, and
        // GetComponentNum then says 3.
        if (type != ColorSpace::e_icc && GetCompressionType() == e_jpx && !GetDecodeArray())
            return ColorSpace::CreateDeviceRGB();
        return cs;
    }
    // Must precede the depth test, which a JPEG 2000 image that is no mask would fail with its
    // fixed 8 bits.
    if (GetCompressionType() == e_jpx) return SpaceFromCodeStream(*mp_obj);
    PLX_VERIFY_AS(GetBitsPerComponent() == 1, "false", "Bad cs");
    return ColorSpace::CreateDeviceGray();
}

int32_t Image::GetImageWidth() const {
    return SDF::ToInt32(mp_obj->Get(SDF::e_Width).Value()->GetNumber());
}

int32_t Image::GetImageHeight() const {
    return SDF::ToInt32(mp_obj->Get(SDF::e_Height).Value()->GetNumber());
}

SDF::Obj* Image::GetDecodeArray() const {
    // The ColorSpace entry is looked up directly, because GetImageColorSpace itself calls this
    // method.
    if (GetCompressionType() == e_jpx && !IsImageMask() && !mp_obj->FindObj(SDF::e_ColorSpace))
        return nullptr;
    return mp_obj->FindObj(SDF::e_Decode);
}

int32_t Image::GetBitsPerComponent() const {
    // The order matters: a mask is 1 bit whatever its filter or BitsPerComponent says, and a JPEG
    // 2000 image is 8 whatever the entry says.
    if (IsImageMask()) return 1;
    if (GetCompressionType() == e_jpx) return 8;
    const SDF::Obj* bpc = mp_obj->FindObj(SDF::e_BitsPerComponent);
    return bpc ? SDF::ToInt32(bpc->GetNumber()) : 1;
}

int32_t Image::GetComponentNum() const {
    const ColorSpace cs = GetImageColorSpace();
    return cs ? cs.GetComponentNum() : 1;
}

bool Image::IsImageMask() const {
    return FlagOf(mp_obj, SDF::e_ImageMask);
}

bool Image::IsImageInterpolate() const {
    return FlagOf(mp_obj, SDF::e_Interpolate);
}

SDF::Obj* Image::GetMask() const {
    return mp_obj->FindObj(SDF::e_Mask);
}

SDF::Obj* Image::GetSoftMask() const {
    return mp_obj->FindObj(SDF::e_SMask);
}

int32_t Image::GetImageRenderingIntent() const {
    if (const SDF::Obj* intent = mp_obj->FindObj(SDF::e_Intent))
        return RenderingIntentFromName(intent->GetName());
    return 1;
}

} // namespace plx::PDF
