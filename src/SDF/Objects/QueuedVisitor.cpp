/*
 * Visits a start object, then works through the queued indirect objects, newest first, until none
 * is left.
 */
#include "SDF/Objects/QueuedVisitor.h"

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

bool QueuedVisitor::Drain() {
    if (m_queue.empty()) return false;
    Indirect* obj = m_queue.back();
    // Popped before the visit, so that whatever the visit queues stays on top for the next call.
    m_queue.pop_back();
    m_doc.AcceptOnObj(*obj, *this);
    return true;
}

void QueuedVisitor::Run(Obj* start) {
    if (start) start->Accept(*this);
    while (Drain()) {
    }
}

} // namespace plx::SDF
