/*
 * Finds what a cache depends on by sending a visitor through the objects below its root, and keeps
 * the result for later calls.
 */
#include "SDF/CacheIdentifier.h"

#include "SDF/CacheInvalidator.h"
#include "SDF/Objects/DependencyVisitor.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

CacheIdentifier::~CacheIdentifier() {
    if (!mp_root) return;
    if (DocBase* doc = mp_root->GetDocBase()) doc->GetCacheInvalidator().Unregister(this);
}

bool CacheIdentifier::IgnoreChange(const ChangePair&) const {
    return false;
}

void CacheIdentifier::SkipObject(Indirect*, std::set<Indirect*>&) const {}

std::set<Indirect*> CacheIdentifier::GetDependencies() {
    // An empty set stands for "not computed yet", so a root without dependencies is walked again
    // on each call.
    if (m_dependencies.empty() && mp_root) {
        DependencyVisitor visitor(*this, m_dependencies);
        mp_root->Accept(visitor);
    }
    return m_dependencies;
}

} // namespace plx::SDF
