/*
 * Sets up the image, form and shading elements and answers questions about the current image. The
 * data of an inline image sits in the m_inline members, filled by SetInlineImage, while the other
 * kinds are reached through mp_xobject. The getters look at m_element_type to decide which of the
 * two to read, so they make sense only while an image is the current element. SetXObjectElement
 * sorts an XObject by its subtype into image, form or nothing at all, and SetXObject uses it to
 * swap the object behind the current element.
 */
#include "PDF/Content/ElementBuilderImpl.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Image/Image.h"
#include "PDF/Image/ImageConv.h"
#include "PDF/Image/ImageSize.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// A null object gives false, so the result of FindObj can be passed in directly.
bool NameIs(const SDF::Obj* obj, const char* text) {
    return obj && obj->IsName() && std::strcmp(obj->GetName(), text) == 0;
}

} // namespace

// The colour space and the decode array each come either borrowed, as a plain pointer, or owned.
// The borrowed one wins if both are given. The pointer read by the getters is set in both cases
// and is null if neither was given.
bool ElementBuilderImpl::SetInlineImage(int32_t width, int32_t height, int32_t bpc,
                                        int32_t num_comps, Filters::FilterReader& source,
                                        SDF::Obj* cs, SDF::OwnedObj owned_cs, SDF::Obj* decode,
                                        SDF::OwnedObj owned_decode, bool image_mask,
                                        bool interpolate, int32_t intent) {
    m_element_type = e_inline_image;
    m_inline_width = width;
    m_inline_height = height;
    m_inline_bpc = bpc;
    m_inline_comps = num_comps;
    if (cs) {
        mp_inline_cs = cs;
    } else {
        // Ownership moves to the member first, so that the plain pointer set next stays valid
        // after the call returns.
        mp_owned_cs = std::move(owned_cs);
        mp_inline_cs = mp_owned_cs.get();
    }
    m_inline_mask = image_mask;
    m_inline_interpolate = interpolate;
    if (decode) {
        mp_inline_decode = decode;
    } else {
        mp_owned_decode = std::move(owned_decode);
        mp_inline_decode = mp_owned_decode.get();
    }
    m_inline_intent = intent;

    const uint64_t size = ImageByteCount(width, height, bpc, num_comps, kMaxInlineImageBytes);
    // The buffer grows with the bytes that really arrive, so that a few bytes of content
    // claiming a huge image cost no more than they hold. A stream that ends early leaves
    // the image with the bytes it had.
    m_inline_data.clear();
    size_t have = 0;
    while (have < size) {
        // Past the first 4096 bytes, a step at most doubles the buffer. For a size of 10000 the
        // reads ask for 4096, 4096 and 1808 bytes.
        const size_t chunk =
            static_cast<size_t>(std::min<uint64_t>(size - have, std::max<size_t>(have, 4096)));
        m_inline_data.resize(have + chunk);
        const size_t got = source.Read(m_inline_data.data() + have, chunk);
        have += got;
        // A short read is taken as the end of the data.
        if (got < chunk) break;
    }
    // Cuts off the part of the last chunk that was never filled. A size of 0 skips the loop and
    // leaves an empty image, which still becomes an element.
    m_inline_data.resize(have);
    return Ready(e_inline_image);
}

bool ElementBuilderImpl::SetXObjectElement(SDF::Obj* xobject) {
    mp_xobject = xobject;
    const SDF::Obj* subtype = xobject->FindObj(SDF::e_Subtype);
    const char* s;
    if (subtype) {
        s = subtype->GetName();
    } else {
        // Without a subtype, the presence of BitsPerComponent decides for an image. The result is
        // written into the dictionary, so later readers find the same answer.
        s = xobject->FindObj(SDF::e_BitsPerComponent) ? "Image" : "Form";
        xobject->PutName(SDF::e_Subtype, s);
    }
    if (std::strcmp(s, "Image") == 0) return Ready(e_image);
    // A form marked PS in Subtype2, like any subtype other than Image and Form, shows nothing: the
    // object is let go and the operator ends without an element.
    if (std::strcmp(s, "Form") != 0 || NameIs(xobject->FindObj(SDF::e_Subtype2), "PS")) {
        mp_xobject = nullptr;
        return true;
    }
    m_form.SetSDFObj(xobject);
    return Ready(e_form);
}

// Allowed only while an image or form is current. Type and ready flag are reset first because
// SetXObjectElement may reject the new object without calling Ready; the builder is then left with
// e_null instead of the old type.
void ElementBuilderImpl::SetXObject(SDF::Obj* xobject) {
    PLX_VERIFY_AS(xobject && (m_element_type == e_image || m_element_type == e_form),
                  "xobject && (m_element_type == e_image || m_element_type == e_form)", "Bad xobj");
    m_element_type = e_null;
    m_ready = false;
    SetXObjectElement(xobject);
}

// For an inline image the builder itself is passed as the image to convert.
std::unique_ptr<Img::Bitmap> ElementBuilderImpl::GetBitmap(const std::atomic<bool>* cancel) const {
    if (m_element_type == e_inline_image) return image_conv::CreateBitmap(*this, cancel);
    return image_conv::CreateBitmap(Image(mp_xobject), cancel);
}

bool ElementBuilderImpl::SetShadingElement(SDF::Obj* shading) {
    mp_xobject = shading;
    return Ready(e_shading);
}

std::unique_ptr<Filters::Filter> ElementBuilderImpl::GetImageData() const {
    if (m_element_type == e_inline_image)
        return std::make_unique<Filters::ExtBufInputFilter>(m_inline_data.data(),
                                                            m_inline_data.size());
    return mp_xobject->GetDecodedStream();
}

// For an inline image this counts the bytes that really arrived, which may be fewer than its
// dimensions call for.
uint32_t ElementBuilderImpl::GetImageDataSize() const {
    if (m_element_type == e_inline_image) return static_cast<uint32_t>(m_inline_data.size());
    return Image(mp_xobject).GetImageDataSize();
}

ColorSpace ElementBuilderImpl::GetImageColorSpace() const {
    ColorSpace cs;
    if (m_element_type == e_inline_image) {
        if (mp_inline_cs) cs = ColorSpace(mp_inline_cs);
    } else {
        cs = Image(mp_xobject).GetImageColorSpace();
    }
    if (cs) {
        if (m_defaults.IsActive()) m_defaults.Apply(cs);
        return cs;
    }
    // An image without a colour space is accepted only at one bit per component, as a stencil mask
    // has. It is then treated as gray, using the default gray space if one was set.
    PLX_VERIFY_AS(GetBitsPerComponent() == 1, "false", "Bad cs");
    return m_defaults.Get(ColorSpace::e_device_gray);
}

bool ElementBuilderImpl::HasImageColorSpace() const {
    // A mask reports no colour space even if one was given with it, since it only marks where to
    // paint.
    if (IsImageMask()) return false;
    if (m_element_type == e_inline_image) return mp_inline_cs != nullptr;
    return mp_xobject->FindObj(SDF::e_ColorSpace) != nullptr;
}

int32_t ElementBuilderImpl::GetImageWidth() const {
    if (m_element_type == e_inline_image) return m_inline_width;
    return Image(mp_xobject).GetImageWidth();
}

int32_t ElementBuilderImpl::GetImageHeight() const {
    if (m_element_type == e_inline_image) return m_inline_height;
    return Image(mp_xobject).GetImageHeight();
}

SDF::Obj* ElementBuilderImpl::GetDecodeArray() const {
    if (m_element_type == e_inline_image) return mp_inline_decode;
    return Image(mp_xobject).GetDecodeArray();
}

int32_t ElementBuilderImpl::GetBitsPerComponent() const {
    // A mask has one bit per sample, whatever depth was given for it.
    if (m_element_type == e_inline_image) return m_inline_mask ? 1 : m_inline_bpc;
    return Image(mp_xobject).GetBitsPerComponent();
}

int32_t ElementBuilderImpl::GetComponentNum() const {
    if (m_element_type == e_inline_image) return m_inline_comps;
    return Image(mp_xobject).GetComponentNum();
}

bool ElementBuilderImpl::IsImageMask() const {
    if (m_element_type == e_inline_image) return m_inline_mask;
    return Image(mp_xobject).IsImageMask();
}

bool ElementBuilderImpl::IsImageInterpolate() const {
    if (m_element_type == e_inline_image) return m_inline_interpolate;
    return Image(mp_xobject).IsImageInterpolate();
}

// An Intent entry of the image takes precedence over the intent in the current state. An inline
// image returns the value given to SetInlineImage.
int32_t ElementBuilderImpl::GetImageRenderingIntent() const {
    if (m_element_type == e_inline_image) return m_inline_intent;
    if (const SDF::Obj* intent = mp_xobject->FindObj(SDF::e_Intent))
        return RenderingIntentFromName(intent->GetName());
    return State().GetRenderingIntent();
}

} // namespace plx::PDF
