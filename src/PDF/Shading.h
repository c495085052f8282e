#pragma once

#include <cstdint>

#include "PDF/ColorSpace.h"
#include "SDF/SharedResourcePtr.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

namespace Shd {
class ShadingImpl;
}

// A shading handle: one SharedResourcePtr (mp_impl) to a Shd::ShadingImpl, the shared
// implementation of a shading dictionary or stream (ShadingType 1 to 7). Copies share the
// implementation as SharedResourcePtr does. Shadings built from an object of a document
// are shared through the document's resource cache; those built from an object without a
// document belong to their handles alone.
//
// A handle may carry its own colour space in place of the shading's /ColorSpace: a page
// whose resources give default colour spaces shows the shading through them, and that
// choice belongs to the page's handle, never to the shared implementation that other
// pages see. Copies of the handle carry it along.
//
// An empty handle may be held and copied; the operations below raise "NULL Shading"
// (condition "mp_impl") on it. Everything else is asked of GetImpl().
class Shading {
public:
    Shading() = default;
    // The shading of a shading object, found in or registered into its document's cache;
    // empty for null. Without a document the object is borrowed and must outlive the
    // shading. Raises "Corrupt SH" (condition "v") when the cache holds another kind of
    // resource for the object, and what Shd::ShadingImpl::Create raises for a malformed
    // one.
    explicit Shading(SDF::Obj* obj);

    // Shd::ShadingImpl::Type code: ShadingType - 1.
    int32_t GetType() const;
    // This handle's colour space: the one set on it, else the shading's own.
    ColorSpace GetBaseColorSpace() const;
    // Shows this handle (and its later copies) through `cs`; the shared implementation
    // keeps its own colour space. An empty `cs` goes back to the shading's own.
    void SetBaseColorSpace(const ColorSpace& cs);

    // The implementation, or null for an empty handle; valid while this handle holds it.
    Shd::ShadingImpl* GetImpl() const;
    explicit operator bool() const { return static_cast<bool>(mp_impl); }

private:
    SDF::SharedResourcePtr mp_impl;
    ColorSpace m_cs;
};

} // namespace plx::PDF
