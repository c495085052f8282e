#pragma once

#include <set>

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

class CacheIdentifier;

// Collects the Indirects a cache depends on: every Indirect reachable from the
// identifier's root, except those its SkipObject marks (and what only they reach). The
// first Indirect of the walk is always recorded. Each Indirect is walked once, so
// reference cycles end.
class DependencyVisitor : public ContainerVisitor {
public:
    // Results go to `dependencies` (borrowed for the walk).
    DependencyVisitor(const CacheIdentifier& identifier, std::set<Indirect*>& dependencies)
        : m_identifier(identifier), m_dependencies(dependencies) {}
    ~DependencyVisitor() override;

    void VisitIndirect(Indirect& obj) override;

private:
    const CacheIdentifier& m_identifier;
    std::set<Indirect*>& m_dependencies;
    std::set<Indirect*> m_skip;
    bool m_first_visited = false;
};

} // namespace plx::SDF
