#pragma once

#include <vector>

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;

// Gives the free entry a new null object, in use, modified and marked: what a reference
// to a free object number is written as.
void MakeNullAt(Indirect& entry);

// Marks every entry reachable from what it visits. A reference to an unmarked entry marks
// it and queues it; Drain then visits the queued objects, newest first, so the walk needs
// no recursion. A reference to a free number (other than 0) gets a new null object there,
// so that the reference stays valid in the written file.
class MarkReferencedVst : public ContainerVisitor {
public:
    explicit MarkReferencedVst(DocImpl& doc) : m_doc(doc) {}

    void VisitIndirect(Indirect& entry) override;
    // False when nothing is queued; otherwise loads and visits the newest queued object.
    // A plx::Common::Exception while that object loads or is visited is dropped: it stays
    // marked and what it references is not followed.
    bool Drain();

private:
    DocImpl& m_doc;
    std::vector<Indirect*> m_queue;
};

} // namespace plx::SDF
