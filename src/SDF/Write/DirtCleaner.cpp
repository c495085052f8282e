/*
 * Clears one object's modified flag before walking its value, stopping at objects already met.
 */
#include "SDF/Write/DirtCleaner.h"

#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

void DirtCleaner::VisitIndirect(Indirect& obj) {
    if (!m_visited.insert(&obj).second) return;
    obj.SetModified(false, nullptr);
    obj.GetObj()->Accept(*this);
}

} // namespace plx::SDF
