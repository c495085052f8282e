/*
 * Keeps the chain links of handles right as they are copied, assigned and released. Public paths
 * that touch a chain take the resource lock and then call LinkBehind or Reset, while borrowed and
 * empty handles skip both.
 */
#include "SDF/SharedResourcePtr.h"

#include <mutex>

#include "SDF/SharedResource.h"

namespace plx::SDF {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}

SharedResourcePtr::SharedResourcePtr(const SharedResourcePtr& source)
    : mp_target(source.mp_target), m_borrowed(source.m_borrowed) {
    // An empty handle belongs to no chain: copying it needs no lock (graphics states copy
    // many empty font and shading handles).
    if (m_borrowed || !mp_target) return;
    Guard guard(SharedResource::GetMutex());
    LinkBehind(const_cast<SharedResourcePtr&>(source));
}

SharedResourcePtr& SharedResourcePtr::operator=(const SharedResourcePtr& source) {
    if (&source == this) return *this;
    if ((source.m_borrowed || !source.mp_target) && (m_borrowed || !mp_target)) {
        // Touches no chain.
        mp_target = source.mp_target;
        m_borrowed = source.m_borrowed;
        return *this;
    }
    Guard guard(SharedResource::GetMutex());
    // Reset must see the old m_borrowed to know whether this handle is in a chain. If both handles
    // share one resource, source stays linked, so the resource survives.
    Reset();
    m_borrowed = source.m_borrowed;
    LinkBehind(const_cast<SharedResourcePtr&>(source));
    return *this;
}

SharedResourcePtr::~SharedResourcePtr() {
    if (!m_borrowed && mp_target) Release();
}

void SharedResourcePtr::Release() {
    Guard guard(SharedResource::GetMutex());
    Reset();
}

void SharedResourcePtr::LinkBehind(SharedResourcePtr& source) {
    mp_target = source.mp_target;
    if (!mp_target || m_borrowed) return;
    mp_prev = &source;
    // With a chain A, B, a copy of A gives A, copy, B.
    mp_next = source.mp_next;
    if (mp_next) mp_next->mp_prev = this;
    source.mp_next = this;
}

void SharedResourcePtr::Reset() {
    if (!mp_target || m_borrowed) return;
    // Tested before the links are cleared, as afterwards every handle would look alone.
    const bool alone = !mp_prev && !mp_next;
    if (mp_prev) mp_prev->mp_next = mp_next;
    if (mp_next) mp_next->mp_prev = mp_prev;
    mp_prev = mp_next = nullptr;
    // Deleting may release handles the resource holds, which locks again on this thread; the mutex
    // is recursive for that.
    if (alone) delete mp_target;
    mp_target = nullptr;
}

} // namespace plx::SDF
