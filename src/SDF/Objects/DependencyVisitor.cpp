/*
 * Records an Indirect before walking the object it names, so a reference that leads back to it
 * finds it recorded and stops.
 */
#include "SDF/Objects/DependencyVisitor.h"

#include "SDF/CacheIdentifier.h"
#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

DependencyVisitor::~DependencyVisitor() = default;

void DependencyVisitor::VisitIndirect(Indirect& obj) {
    m_identifier.SkipObject(&obj, m_skip);
    if (m_first_visited && (m_dependencies.count(&obj) || m_skip.count(&obj))) return;
    m_first_visited = true;
    m_dependencies.insert(&obj);
    obj.GetObj()->Accept(*this);
}

} // namespace plx::SDF
