/*
 * Walks a direct value and sets the owner on what it meets, with a shortcut for scalars.
 */
#include "SDF/Objects/AssocIndirectVst.h"

#include "SDF/Objects/Container.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

void AssocIndirectVst::Associate(Obj& obj, Indirect* owner) {
    // Scalars, the common case, need no walk.
    if (!obj.IsContainer()) {
        obj.SetOwner(owner);
        return;
    }
    AssocIndirectVst visitor(owner);
    obj.Accept(visitor);
}

void AssocIndirectVst::VisitObj(Obj& obj) {
    obj.SetOwner(mp_owner);
}

void AssocIndirectVst::VisitContainer(Container& obj) {
    obj.SetOwner(mp_owner);
}

void AssocIndirectVst::VisitStream(Stream& obj) {
    obj.SetOwner(mp_owner);
    // The dictionary is an object of its own and needs the owner as well as the stream.
    obj.GetDict().SetOwner(mp_owner);
    WalkEntries(obj);
}

// Stopping here leaves referenced objects with their own owners and keeps cyclic references from
// looping.
void AssocIndirectVst::VisitIndirect(Indirect&) {}

} // namespace plx::SDF
