#pragma once

#include <vector>

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

class Indirect;
class ObjStreamGrouper;

// Walks what a save packs into object streams: every unmarked entry it reaches is marked
// and queued, and, unless its object is a stream, added to the grouper. Drain visits the
// queued objects newest first. A reference to a free number gets a new null object there.
class ObjStreamVisitor : public ContainerVisitor {
public:
    explicit ObjStreamVisitor(ObjStreamGrouper& grouper) : m_grouper(grouper) {}

    void VisitIndirect(Indirect& entry) override;
    // Visits the queued objects until none is left.
    void Drain();

private:
    ObjStreamGrouper& m_grouper;
    std::vector<Indirect*> m_queue;
};

} // namespace plx::SDF
