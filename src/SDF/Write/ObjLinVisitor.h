#pragma once

#include <cstdint>
#include <vector>

#include "SDF/QueuedVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;

namespace lindetail {

class GroupList;
class ObjStates;

// Numbers, in the order of a linearized file, what it walks: every reference it meets that
// is not numbered yet and not placed (marked) gets the next number or goes into the group
// list (AssignObjNum). References are queued, not followed at once, and Drain follows the
// newest first. Objects numbered earlier are still walked once per run, so that their
// children are reached; the visited flags (indexed by object number, cleared at
// construction) stop a second walk. Pages and the page tree are never entered, so no
// page is reached through another.
//
// The counter, the document, the flags and the groups are borrowed for the visitor's life.
class ObjLinVisitor : public QueuedVisitor {
public:
    ObjLinVisitor(uint32_t& counter, DocImpl& doc, ObjStates& visited, GroupList* groups);

    void VisitIndirect(Indirect& obj) override;

private:
    uint32_t& m_counter;
    ObjStates& m_visited;
    GroupList* mp_groups;
};

// The walk of a page's resources: without `include_heavy`, images and embedded font
// programs are neither numbered nor entered, so that they follow the page's content.
class ResourceLinVisitor : public ObjLinVisitor {
public:
    ResourceLinVisitor(uint32_t& counter, DocImpl& doc, ObjStates& visited, GroupList* groups,
                       bool include_heavy)
        : ObjLinVisitor(counter, doc, visited, groups), m_include_heavy(include_heavy) {}

    void VisitIndirect(Indirect& obj) override;

private:
    bool m_include_heavy;
};

} // namespace lindetail

} // namespace plx::SDF
