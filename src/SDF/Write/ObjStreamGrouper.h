#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::SDF {

class DocImpl;
class Indirect;

// Collects the objects of a save's object streams into groups of at most kMaxGroup, in
// the order they are added; NewGroup closes the current group, so that objects met in
// different parts of the document never share a stream. The object numbers of the
// grouped objects, and at Finish those of the new streams, go into the set the body
// writer consults.
class ObjStreamGrouper {
public:
    static constexpr size_t kMaxGroup = 100;

    ObjStreamGrouper(DocImpl& doc, std::vector<uint32_t>& set);

    // Appends `entry` (not a stream) to the current group, starting a new one when full.
    void AddObject(Indirect& entry);
    void NewGroup();
    // Makes an object stream of every group that holds objects, then forgets the groups.
    void Finish();
    // Takes the grouped objects out of the set again, without making streams: they are
    // then written as ordinary objects.
    void Abandon();

private:
    DocImpl& m_doc;
    std::vector<uint32_t>& m_set;
    std::vector<std::vector<Indirect*>> m_groups;
};

} // namespace plx::SDF
