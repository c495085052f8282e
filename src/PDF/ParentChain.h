#pragma once

#include <cstdint>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// A page's /Parent chain, node by node from the page itself: it ends at a node without a
// parent, whose parent is no dictionary, or whose parent comes round again. A chain of any
// length is followed; a loop is told by meeting a remembered node again, the node
// remembered afresh after 1, 2, 4, ... steps, so that a loop ends the walk within a few
// times its length.
class ParentChain {
public:
    explicit ParentChain(SDF::Obj* start) : mp_node(start), mp_remembered(start) {}

    SDF::Obj* Node() const { return mp_node; }
    // How many parents were followed.
    uint64_t Steps() const { return m_steps; }
    // Moves to the parent; false at the end of the chain.
    bool Next();

private:
    SDF::Obj* mp_node;
    SDF::Obj* mp_remembered;
    uint64_t m_steps = 0;
    uint64_t m_next_check = 1;
};

} // namespace plx::PDF
