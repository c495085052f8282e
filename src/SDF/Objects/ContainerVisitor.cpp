/*
 * Turns the depth-first walk of nested objects into a loop over one pending stack. Each visit
 * method calls VisitContainer, pushes the contents so that the first one ends up at the back, and
 * calls RunWalk. The outermost RunWalk does the looping; a nested one returns at once and leaves
 * its contents on the stack for it.
 */
#include "SDF/Objects/ContainerVisitor.h"

#include <algorithm>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

namespace {

// Leaves the visitor ready for another walk when a visit raises.
class WalkReset {
public:
    WalkReset(std::vector<Obj*>& pending, bool& walking) : m_pending(pending), m_walking(walking) {
        m_walking = true;
    }
    ~WalkReset() {
        m_walking = false;
        m_pending.clear();
    }
    WalkReset(const WalkReset&) = delete;
    WalkReset& operator=(const WalkReset&) = delete;

private:
    std::vector<Obj*>& m_pending;
    bool& m_walking;
};

} // namespace

void ContainerVisitor::VisitContainer(Container&) {}

void ContainerVisitor::VisitArray(Array& obj) {
    VisitContainer(obj);
    for (size_t i = obj.Size(); i-- > 0;)
        if (Obj* e = obj.GetAt(i)) m_pending.push_back(e);
    RunWalk();
}

void ContainerVisitor::VisitDict(Dict& obj) {
    VisitContainer(obj);
    WalkEntries(obj);
}

void ContainerVisitor::VisitStream(Stream& obj) {
    VisitContainer(obj);
    WalkEntries(obj);
}

void ContainerVisitor::WalkEntries(Obj& obj) {
    // Objects queued by outer containers lie below this index and must keep their order, so the
    // reversal starts here.
    size_t first = m_pending.size();
    for (DictIterator it = obj.DictBegin(), end = obj.DictEnd(); it != end; ++it) {
        m_pending.push_back(it.Key());
        if (Obj* v = it.Value()) m_pending.push_back(v);
    }
    // Popped from the back: the first key comes out first, each value after its key.
    std::reverse(m_pending.begin() + static_cast<std::ptrdiff_t>(first), m_pending.end());
    RunWalk();
}

void ContainerVisitor::RunWalk() {
    if (m_walking) return;
    WalkReset reset(m_pending, m_walking);
    while (!m_pending.empty()) {
        Obj* next = m_pending.back();
        // Popped before the visit, because Accept may push more objects and so change what is at
        // the back.
        m_pending.pop_back();
        next->Accept(*this);
    }
}

} // namespace plx::SDF
