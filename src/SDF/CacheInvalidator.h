#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "SDF/CacheIdentifier.h"

namespace plx::SDF {

class Indirect;
class Obj;

// Tells the caches of one document whether they are stale. It records the objects
// modified since each registered cache was last found current and, when a cache asks
// IsStale, compares them with the objects it depends on (CacheIdentifier). Nothing is
// recorded while no cache is registered. Owned by the document; changes and checks of
// one document are serialised by its callers.
class CacheInvalidator {
public:
    // The changes collected since a point in time, shared by the registrations made then.
    class InvalidationState {
    public:
        explicit InvalidationState(CacheInvalidator& owner);
        ~InvalidationState();
        InvalidationState(const InvalidationState&) = delete;
        InvalidationState& operator=(const InvalidationState&) = delete;

    private:
        friend class CacheInvalidator;
        std::set<ChangePair> m_changes; // by Indirect, then by changed object
        CacheInvalidator& m_owner;
    };

    CacheInvalidator();
    // Clears the root of every registered identifier.
    ~CacheInvalidator();
    CacheInvalidator(const CacheInvalidator&) = delete;
    CacheInvalidator& operator=(const CacheInvalidator&) = delete;

    // The state collecting changes from now on (a fresh one once the current one holds
    // any change).
    std::shared_ptr<InvalidationState> GetCurrentState();
    // Starts collecting the changes that matter to `identifier` (borrowed; it
    // unregisters itself when deleted).
    void Register(CacheIdentifier* identifier);
    // Forgets `identifier`.
    void Unregister(CacheIdentifier* identifier);
    // A value of `obj` changed (`changed`: the object put or set inside it, or null).
    void OnObjModified(Indirect* obj, Obj* changed);
    // How many changes the document has seen: a cache that no identifier describes is
    // current while this stays the same.
    uint64_t GetChangeCount() const { return m_change_count.load(std::memory_order_acquire); }
    // True when an object the cache depends on changed since it was registered or last
    // found current. A current cache is registered afresh; a stale one stays stale until
    // its owner replaces the identifier. An unregistered identifier counts as stale.
    // Takes the document's shared lock; loading the dependencies may raise.
    bool IsStale(CacheIdentifier* identifier);
    // `obj` (an Indirect, or a value the document frees) goes: an identifier rooted at it
    // loses its root and its registration.
    void OnObjDestroyed(Obj* obj);

    bool IsRegistered(CacheIdentifier* identifier) const {
        return m_registrations.count(identifier) != 0;
    }

private:
    bool IsStaleLocked(CacheIdentifier* identifier);

    // Declared first: destroyed after every state that unregisters itself from it.
    std::set<InvalidationState*> m_live_states;
    std::map<CacheIdentifier*, std::shared_ptr<InvalidationState>> m_registrations;
    std::map<Obj*, CacheIdentifier*> m_roots;
    std::shared_ptr<InvalidationState> m_current;
    std::atomic<uint64_t> m_change_count{0};
};

// The change count (CacheInvalidator::GetChangeCount) as of which a record that any change
// to the document voids holds, for records filled from what was read as of some count: an
// answer read before a change that the record has seen already must not be kept.
class ChangeStamp {
public:
    // Whether what was read as of `changes` may be kept: false when the record holds for a
    // later count. A later `changes` voids the record first: `forget` empties it.
    template <class Forget> bool Admit(uint64_t changes, Forget&& forget) {
        if (changes < m_changes) return false;
        if (changes > m_changes) {
            forget();
            m_changes = changes;
        }
        return true;
    }

private:
    uint64_t m_changes = 0;
};

} // namespace plx::SDF
