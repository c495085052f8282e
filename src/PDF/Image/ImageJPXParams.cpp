/*
 * Builds an Image over the stream and turns its colour space and decode array into decoder
 * parameters, with a nesting count that ends a request made while another is being answered.
 */
#include "PDF/Image/ImageJPXParams.h"

#include "PDF/ColorSpace.h"
#include "PDF/Image/Image.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Kept per thread, so that a request running on one thread does not push another thread's request
// onto the defaults.
thread_local int g_depth = 0;

// Lowers the count when an exception leaves the function too; otherwise one failing image would
// keep its thread on the defaults.
struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};

} // namespace

SDF::JPXDecodeParams ImageJPXDecodeParams(const SDF::Obj& stream) {
    SDF::JPXDecodeParams params;
    if (g_depth > 0) return params;
    DepthGuard guard;
    const Image image(const_cast<SDF::Obj*>(&stream));
    const ColorSpace cs = image.GetImageColorSpace();
    params.components = cs ? static_cast<uint32_t>(cs.GetComponentNum()) : 1;
    const ColorSpace::Type type = cs ? cs.GetType() : ColorSpace::e_null;
    if (type == ColorSpace::e_indexed || type == ColorSpace::e_separation ||
        type == ColorSpace::e_device_n) {
        const SDF::Obj* bpc = stream.FindObj(SDF::e_BitsPerComponent);
        if (bpc && bpc->IsNumber()) params.bits_per_component = SDF::ToUInt32(bpc->GetNumber());
    }
    params.stripes = image.GetDecodeArray() != nullptr || type == ColorSpace::e_icc;
    return params;
}

} // namespace plx::PDF
