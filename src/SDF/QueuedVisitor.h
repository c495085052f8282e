#pragma once

#include <vector>

#include "SDF/Objects/ContainerVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;

// A container walk that does not follow references at once: a derived visitor queues the
// references it wants followed, and Drain follows the newest first (loading its object),
// so long chains of references need no recursion. The document is borrowed.
class QueuedVisitor : public ContainerVisitor {
public:
    explicit QueuedVisitor(DocImpl& doc) : m_doc(doc) {}

    // Follows the newest queued object; false when nothing was queued.
    bool Drain();
    // Lets `start` (may be null) accept the visitor, then drains the queue.
    void Run(Obj* start);

protected:
    void Queue(Indirect& obj) { m_queue.push_back(&obj); }

    DocImpl& m_doc;

private:
    std::vector<Indirect*> m_queue;
};

} // namespace plx::SDF
