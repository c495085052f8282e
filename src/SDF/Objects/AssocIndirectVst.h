#pragma once

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

// Gives every direct object inside a value its owning Indirect: the value itself, the
// elements, keys and values of its containers, a stream and its dictionary. References
// keep their own identity: the walk stops at them.
class AssocIndirectVst : public ContainerVisitor {
public:
    explicit AssocIndirectVst(Indirect* owner) : mp_owner(owner) {}

    // Adopts the direct value `obj` (and everything direct inside it) into `owner`.
    static void Associate(Obj& obj, Indirect* owner);

    void VisitObj(Obj& obj) override;
    void VisitContainer(Container& obj) override;
    void VisitStream(Stream& obj) override;
    void VisitIndirect(Indirect& obj) override;

private:
    Indirect* mp_owner;
};

} // namespace plx::SDF
