/*
 * Tells whether a cache is out of date by collecting the changes made since it was registered or
 * last found current. Identifiers registered with no change in between share one state, and each
 * change is added to every state still alive. IsStale compares the changes in an identifier's
 * state with its dependencies, and moves the identifier to a fresh state when none matter. States
 * live as long as a registration or m_current holds them.
 */
#include "SDF/CacheInvalidator.h"

#include <algorithm>
#include <iterator>
#include <shared_mutex>

#include "SDF/DocBase.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

CacheInvalidator::InvalidationState::InvalidationState(CacheInvalidator& owner) : m_owner(owner) {
    m_owner.m_live_states.insert(this);
}

CacheInvalidator::InvalidationState::~InvalidationState() {
    m_owner.m_live_states.erase(this);
}

CacheInvalidator::CacheInvalidator() : m_current(std::make_shared<InvalidationState>(*this)) {}

CacheInvalidator::~CacheInvalidator() {
    // With its root cleared, an identifier that outlives the invalidator does not try to
    // unregister when deleted.
    for (auto& [identifier, state] : m_registrations) identifier->ClearRoot();
    m_registrations.clear();
    m_roots.clear();
    // A state's destructor erases it from m_live_states, so the last one is released while that
    // set still exists.
    m_current.reset();
}

std::shared_ptr<CacheInvalidator::InvalidationState> CacheInvalidator::GetCurrentState() {
    // A state that already holds changes stays with its earlier registrations; a newcomer given it
    // would be checked against changes older than its cache.
    if (!m_current->m_changes.empty()) m_current = std::make_shared<InvalidationState>(*this);
    return m_current;
}

void CacheInvalidator::Register(CacheIdentifier* identifier) {
    m_registrations[identifier] = GetCurrentState();
    m_roots[identifier->GetRoot()] = identifier;
}

void CacheInvalidator::Unregister(CacheIdentifier* identifier) {
    // The roots map may already name a newer identifier of the same root; that entry
    // stays, or the newer identifier would never hear that its root went away.
    auto root = m_roots.find(identifier->GetRoot());
    if (root != m_roots.end() && root->second == identifier) m_roots.erase(root);
    m_registrations.erase(identifier);
}

void CacheInvalidator::OnObjModified(Indirect* obj, Obj* changed) {
    // Counted before the early return, so the count rises even when nothing is registered.
    m_change_count.fetch_add(1, std::memory_order_acq_rel);
    if (!obj || m_registrations.empty()) return;
    for (InvalidationState* state : m_live_states) state->m_changes.emplace(obj, changed);
}

void CacheInvalidator::OnObjDestroyed(Obj* obj) {
    if (m_roots.empty()) return;
    auto root = m_roots.find(obj);
    if (root == m_roots.end()) return;
    CacheIdentifier* identifier = root->second;
    identifier->ClearRoot();
    m_roots.erase(root);
    // Without a registration, IsStale reports this identifier stale from now on.
    m_registrations.erase(identifier);
}

bool CacheInvalidator::IsStale(CacheIdentifier* identifier) {
    Obj* root = identifier->GetRoot();
    DocBase* doc = root ? root->GetDocBase() : nullptr;
    if (!doc) return IsStaleLocked(identifier);
    std::shared_lock<Common::RecursiveSharedMutex> hold(doc->GetDocLock());
    return IsStaleLocked(identifier);
}

bool CacheInvalidator::IsStaleLocked(CacheIdentifier* identifier) {
    auto reg = m_registrations.find(identifier);
    if (reg == m_registrations.end()) return true;
    // Holds the state by a reference of its own, so that it outlasts the registration's while its
    // changes are read.
    std::shared_ptr<InvalidationState> state = reg->second;

    // A change told without a changed object stands for every change of its Indirect, so
    // the pairs with a changed object that follow it (the set orders null first) add
    // nothing.
    std::set<Indirect*> relevant;
    Indirect* last_whole = nullptr;
    for (const ChangePair& change : state->m_changes) {
        if (change.second == nullptr)
            last_whole = change.first;
        else if (change.first == last_whole)
            continue;
        if (!identifier->IgnoreChange(change)) relevant.insert(change.first);
    }
    // Dependencies are computed only when a change is left that the identifier does not ignore,
    // which spares the walk through the objects otherwise.
    if (!relevant.empty()) {
        std::set<Indirect*> dependencies = identifier->GetDependencies();
        std::set<Indirect*> both;
        std::set_intersection(dependencies.begin(), dependencies.end(), relevant.begin(),
                              relevant.end(), std::inserter(both, both.end()));
        if (!both.empty()) return true;
    }
    // The changes seen so far do not matter to this cache, so the next check starts from a state
    // without them.
    m_registrations[identifier] = GetCurrentState();
    return false;
}

} // namespace plx::SDF
