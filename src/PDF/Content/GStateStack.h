#pragma once

#include <cstddef>
#include <vector>

namespace plx::PDF {

class GStateImpl;

// The graphics states saved by q and restored by Q. The current state is the top of the
// stack. Popped states wait, cleared, on a free list and are reused by the next push, so
// that the q/Q pairs of a page allocate nothing once the stack has reached its deepest
// level. The stack owns every state on either list; GetCurrent is valid until the next Pop,
// Clear or destruction.
class GStateStack {
public:
    GStateStack();
    GStateStack(const GStateStack&) = delete;
    GStateStack& operator=(const GStateStack&) = delete;
    ~GStateStack();

    // Pushes a copy of `state` (which may be the current state), made from the newest freed
    // state when there is one.
    void Push(const GStateImpl& state);
    // Removes the top state (at least one must be there) onto the free list.
    void Pop();
    // Moves every state onto the free list, bottom first; no state is current afterwards.
    void Clear();

    GStateImpl* GetCurrent() const { return mp_current; }
    size_t Size() const { return m_stack.size(); }
    size_t FreeCount() const { return m_free.size(); }

private:
    GStateImpl* mp_current = nullptr;
    std::vector<GStateImpl*> m_stack;
    std::vector<GStateImpl*> m_free;
};

} // namespace plx::PDF
