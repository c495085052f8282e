#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/AlignedBuffer.h"
#include "PDF/Function/PostScriptInstruction.h"

namespace plx::PDF::Funct {

// The operand stack of one evaluation of a PostScript calculator program: kInline entries
// inside the object (so an evaluation usually touches no heap), then a 16-byte aligned
// heap block whose capacity doubles from 256. Entries are addressed from the bottom (0).
class PostScriptStack {
public:
    using Entry = PostScriptInstruction;
    static constexpr uint32_t kInline = 128;

    PostScriptStack() = default;
    PostScriptStack(const PostScriptStack&) = delete;
    PostScriptStack& operator=(const PostScriptStack&) = delete;

    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Entry& operator[](uint32_t i) { return m_data[i]; }
    const Entry& operator[](uint32_t i) const { return m_data[i]; }
    // The top entry; the stack must not be empty.
    Entry& top() { return m_data[m_size - 1]; }
    const Entry& top() const { return m_data[m_size - 1]; }

    // `e` may be an entry of this stack: it is copied before the stack grows.
    void push(const Entry& e) {
        const Entry copy = e;
        if (m_size == m_capacity) [[unlikely]]
            Grow(m_size + 1);
        m_data[m_size++] = copy;
    }
    void pop() { --m_size; }
    // Makes room for `count` entries in all, keeping the entries held.
    void Reserve(uint32_t count) {
        if (count > m_capacity) Grow(count);
    }
    // Drops `n` entries from the top; n must not exceed size().
    void Drop(uint32_t n) { m_size -= n; }

private:
    void Grow(uint32_t needed);

    Entry m_inline[kInline];
    Common::AlignedBuffer m_heap;
    Entry* m_data = m_inline;
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
};

} // namespace plx::PDF::Funct
