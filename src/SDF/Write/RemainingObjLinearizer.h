#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "SDF/QueuedVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;

namespace lindetail {

class GroupList;

// The last walk of a linearized save's ordering, from the trailer: every object still
// unnumbered that the trailer reaches gets the next number or goes into `groups` (may be
// null), except the objects already grouped (`grouped`). Construction clears every mark;
// each object is then entered once. Everything is borrowed for the visitor's life.
class RemainingObjLinearizer : public QueuedVisitor {
public:
    RemainingObjLinearizer(uint32_t& counter, DocImpl& doc,
                           const std::unordered_set<Indirect*>& grouped, GroupList* groups);

    void VisitIndirect(Indirect& obj) override;

private:
    uint32_t& m_counter;
    const std::unordered_set<Indirect*>& m_grouped;
    GroupList* mp_groups;
};

} // namespace lindetail

} // namespace plx::SDF
