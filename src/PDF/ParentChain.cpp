/*
 * Climbs /Parent links in constant memory, comparing each parent with the current node and one
 * remembered node to detect loops.
 */
#include "PDF/ParentChain.h"

#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

bool ParentChain::Next() {
    SDF::Obj* parent = mp_node->FindObj(SDF::e_Parent);
    if (!parent || parent->IsIdentical(mp_node) || parent->IsIdentical(mp_remembered) ||
        !parent->IsDict())
        return false;
    mp_node = parent;
    if (++m_steps == m_next_check) {
        mp_remembered = mp_node;
        m_next_check *= 2;
    }
    return true;
}

} // namespace plx::PDF
