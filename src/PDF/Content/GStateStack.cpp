/*
 * Saves and restores graphics states by moving pointers between a stack and a free list. Push
 * copies into a recycled state if it can, and Pop and Clear return states for reuse. mp_current
 * follows the top.
 */
#include "PDF/Content/GStateStack.h"

#include <memory>

#include "PDF/Content/GStateImpl.h"

namespace plx::PDF {

GStateStack::GStateStack() {
    m_stack.reserve(4);
    m_free.reserve(4);
}

GStateStack::~GStateStack() {
    for (GStateImpl* state : m_stack) delete state;
    for (GStateImpl* state : m_free) delete state;
}

void GStateStack::Push(const GStateImpl& state) {
    if (!m_free.empty()) {
        GStateImpl* next = m_free.back();
        next->CopyFrom(state);
        m_stack.push_back(next); // on failure the state stays on the free list
        m_free.pop_back();
    } else {
        // The unique_ptr frees the copy if push_back throws; it lets go once the stack holds the
        // pointer.
        auto next = std::make_unique<GStateImpl>(state);
        m_stack.push_back(next.get());
        next.release();
    }
    mp_current = m_stack.back();
}

void GStateStack::Pop() {
    GStateImpl* top = m_stack.back();
    m_stack.pop_back();
    top->Clear();
    m_free.push_back(top);
    mp_current = m_stack.empty() ? nullptr : m_stack.back();
}

void GStateStack::Clear() {
    for (GStateImpl* state : m_stack) {
        state->Clear();
        m_free.push_back(state);
    }
    m_stack.clear();
    mp_current = nullptr;
}

} // namespace plx::PDF
