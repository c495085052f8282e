#pragma once

namespace plx::SDF {

class SharedResource;
class SharedResourceCache;

// A handle to a shared resource, linked to every other handle of it instead of counting
// references: all handles that share a resource form one doubly linked chain (null at both
// ends), a copy enters the chain right behind its source, and the handle that leaves the
// chain last deletes the resource. A cache entry's handle is the head of its resource's
// chain, so a cached resource outlives all holders until the cache lets it go.
//
// A borrowed handle points at a resource owned elsewhere (which outlives it): it takes part
// in no chain and deletes nothing, and its copies are borrowed too.
//
// Chains and caches are guarded by SharedResource::GetMutex().
class SharedResourcePtr {
public:
    SharedResourcePtr() = default;
    // A handle to `resource`: borrowed, or else its only owner so far (the resource is
    // taken over, and deleted when this handle and all its copies are gone).
    explicit SharedResourcePtr(SharedResource* resource, bool borrowed = false)
        : mp_target(resource), m_borrowed(borrowed) {}
    SharedResourcePtr(const SharedResourcePtr& source);
    SharedResourcePtr& operator=(const SharedResourcePtr& source);
    ~SharedResourcePtr();

    // The resource, or null; valid while this handle holds it.
    SharedResource* Get() const { return mp_target; }
    SharedResource* operator->() const { return mp_target; }
    explicit operator bool() const { return mp_target != nullptr; }
    bool IsBorrowed() const { return m_borrowed; }

    // While one lives on a thread, a resource is being built there: the handles made
    // meanwhile are the resource's own (its members, as a Type 0 font's descendant, and the
    // temporaries of its building). A cache does not count a resource as in use for them,
    // so that what the resources it keeps hold does not make room for more (see
    // SharedResourceCache).
    class Building {
    public:
        Building() { ++t_building; }
        ~Building() { --t_building; }
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
    };
    // True for a handle made while a resource was being built (see Building); assigning
    // to the handle keeps it so.
    bool IsWithinResource() const { return m_within_resource; }

    // Leaves the chain (deleting the resource when this was its last handle); the handle
    // is empty afterwards.
    void Release();

private:
    friend class SharedResourceCache;

    // Takes the target of `source` and enters its chain right behind it. The lock held.
    void LinkBehind(SharedResourcePtr& source);
    // Release, for a caller that holds the lock.
    void Reset();

    // Defined here, constant-initialised: a handle reads it without a call to set it up.
    static inline thread_local int t_building = 0;

    SharedResource* mp_target = nullptr;
    SharedResourcePtr* mp_prev = nullptr;
    SharedResourcePtr* mp_next = nullptr;
    bool m_borrowed = false;
    bool m_within_resource = t_building > 0;
};

} // namespace plx::SDF
