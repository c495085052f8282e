#pragma once

#include <memory>

#include "SDF/SharedResourceCache.h"
#include "SDF/SharedResourcePtr.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The construction that font, colour-space, function and shading handles share: point
// `handle` at the resource that `obj`'s document has cached for it, or else build one with
// `create(obj)` and register it in that cache; an object without a document gives a
// resource owned by the handle alone, and a null `obj` leaves the handle empty.
//
// The cache is keyed by object only, so the resource found may be of another kind: the
// answer is false exactly when the handle then holds something that is not an `Impl`, and
// the caller raises its kind's error ("Corrupt CS", "Bad font"). What `create` raises
// passes on, with nothing registered.
template <class Impl, class Create>
bool AcquireSharedResource(SDF::SharedResourcePtr& handle, SDF::Obj* obj, Create create) {
    SDF::SharedResourceCache::Find(handle, obj);
    if (!handle) {
        if (!obj) return true;
        std::unique_ptr<Impl> impl;
        {
            SDF::SharedResourcePtr::Building building;
            impl = create(obj);
        }
        if (!SDF::SharedResourceCache::Insert(handle, impl.get())) {
            handle = SDF::SharedResourcePtr(impl.release());
            return true;
        }
        // The cache owns it now, or has dropped it for an entry made meanwhile by another
        // thread, which the handle points at instead.
        impl.release();
    }
    return dynamic_cast<Impl*>(handle.Get()) != nullptr;
}

} // namespace plx::PDF
