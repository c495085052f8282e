#pragma once

#include <set>
#include <utility>

namespace plx::SDF {

class Indirect;
class Obj;

// One modified Indirect and the object changed inside it (null when not told).
using ChangePair = std::pair<Indirect*, Obj*>;

// Describes one cache computed from a document's objects: its root object leads, through
// references, to the objects the cache depends on (found once, lazily, when a check meets
// a change that might matter). The root is borrowed; the document's CacheInvalidator
// clears it when the root goes away or the invalidator itself does, and GetRoot() is then
// null. Deleting a registered identifier unregisters it.
class CacheIdentifier {
public:
    explicit CacheIdentifier(Obj* root) : mp_root(root) {}
    CacheIdentifier(const CacheIdentifier&) = delete;
    CacheIdentifier& operator=(const CacheIdentifier&) = delete;
    virtual ~CacheIdentifier();

    // True when the change does not concern the cache.
    virtual bool IgnoreChange(const ChangePair& change) const;
    // May add `obj` to `skip`: a skipped Indirect met below the root is neither a
    // dependency nor walked.
    virtual void SkipObject(Indirect* obj, std::set<Indirect*>& skip) const;

    // The Indirects the cache depends on, computed on first use (loading may raise).
    std::set<Indirect*> GetDependencies();

    Obj* GetRoot() const { return mp_root; }
    // Forgets the root (the invalidator's business).
    void ClearRoot() { mp_root = nullptr; }

private:
    Obj* mp_root;
    std::set<Indirect*> m_dependencies;
};

} // namespace plx::SDF
