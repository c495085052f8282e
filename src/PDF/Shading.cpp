/*
 * Wraps a shared shading implementation in a light handle: the constructor fetches it through the
 * resource cache, and the accessors check for an empty handle before forwarding to it.
 */
#include "PDF/Shading.h"

#include "Common/Exception.h"
#include "PDF/Shading/ShadingImpl.h"
#include "PDF/SharedHandle.h"

namespace plx::PDF {

Shading::Shading(SDF::Obj* obj) {
    const bool v = AcquireSharedResource<Shd::ShadingImpl>(mp_impl, obj, &Shd::ShadingImpl::Create);
    PLX_VERIFY(v, "Corrupt SH");
}

Shd::ShadingImpl* Shading::GetImpl() const {
    // Only shadings ever enter a handle: the constructor checks the cache's answer.
    return static_cast<Shd::ShadingImpl*>(mp_impl.Get());
}

int32_t Shading::GetType() const {
    PLX_VERIFY(mp_impl, "NULL Shading");
    return GetImpl()->GetType();
}

ColorSpace Shading::GetBaseColorSpace() const {
    PLX_VERIFY(mp_impl, "NULL Shading");
    // A space set on this handle wins; an empty one falls through to the implementation's.
    return m_cs ? m_cs : GetImpl()->GetBaseColorSpace();
}

void Shading::SetBaseColorSpace(const ColorSpace& cs) {
    PLX_VERIFY(mp_impl, "NULL Shading");
    m_cs = cs;
}

} // namespace plx::PDF
