#pragma once

#include <set>

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

// Clears the modified flag of every indirect object reachable from where it starts
// (through references, arrays, dictionaries and stream dictionaries), visiting each
// Indirect once so that reference cycles end. Loading a value on the way may raise.
class DirtCleaner : public ContainerVisitor {
public:
    void VisitIndirect(Indirect& obj) override;

    // The Indirects met so far.
    const std::set<Indirect*>& GetVisited() const { return m_visited; }

private:
    std::set<Indirect*> m_visited;
};

} // namespace plx::SDF
