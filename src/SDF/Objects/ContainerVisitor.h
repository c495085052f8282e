#pragma once

#include <cstddef>
#include <vector>

#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

class Container;

// A visitor that walks arrays (each element), dictionaries and stream dictionaries (each
// key, then its value, in key order), depth first, calling VisitContainer on each
// container before its contents. References are followed through VisitIndirect unless a
// derived visitor overrides it; the plain walk has no visited set, so visitors that may
// meet reference cycles keep their own (DirtCleaner, DependencyVisitor).
//
// The walk keeps its pending objects on a heap stack rather than the call stack, so deep
// files and long chains of references cannot exhaust the thread's stack: an Accept made
// while a walk of this visitor runs queues its contents, and the outermost Accept returns
// only when everything below it has been visited, in the same order as a recursive walk.
// A derived visitor therefore must not count on the contents of an object having been
// visited when a nested Accept returns.
class ContainerVisitor : public ObjVisitor {
public:
    void VisitArray(Array& obj) override;
    void VisitDict(Dict& obj) override;
    void VisitStream(Stream& obj) override;
    // Called on every container before its contents; does nothing by default.
    virtual void VisitContainer(Container& obj);

protected:
    // Queues the keys and values of a dictionary or stream, then runs the walk.
    void WalkEntries(Obj& obj);
    // Runs the pending objects unless an outer call is already doing so.
    void RunWalk();

private:
    std::vector<Obj*> m_pending;
    bool m_walking = false;
};

} // namespace plx::SDF
