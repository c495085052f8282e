#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "SDF/QueuedVisitor.h"

namespace plx::SDF {

class DocImpl;
class Indirect;

namespace lindetail {

// Walks a page's thumbnail and makes it self-contained, so that no thumbnail object is
// shared with pages: every reference inside it is replaced by a copy of its object (a
// direct clone, or for a stream a new indirect copy). The objects that remain indirect
// are collected, in the order found, into the thumbnail set and list, and marked so that
// the shared-object walk leaves them alone. Objects numbered below `first_unplaced` (the
// first-page section) are left as they are.
//
// An object is copied in at most once per walk, so thumbnail data that refers back to
// itself ends: the second time, the reference stays and is collected like any other.
// The document, the set and the list are borrowed for the visitor's life.
class ThumbVisitor : public QueuedVisitor {
public:
    ThumbVisitor(DocImpl& doc, std::unordered_set<Indirect*>& thumb_set,
                 std::vector<Indirect*>& thumbs, uint32_t first_unplaced)
        : QueuedVisitor(doc), m_thumb_set(thumb_set), m_thumbs(thumbs), m_first_unplaced(first_unplaced) {}

    void VisitArray(Array& obj) override;
    void VisitDict(Dict& obj) override;
    void VisitStream(Stream& obj) override;
    void VisitIndirect(Indirect& obj) override;

private:
    // The replacement of the reference `value`, or null when it stays.
    Obj* CopyOf(Obj* value);
    void ReplaceEntries(Obj& dict);

    std::unordered_set<Indirect*>& m_thumb_set;
    std::vector<Indirect*>& m_thumbs;
    uint32_t m_first_unplaced;
    std::unordered_set<Indirect*> m_copied;
};

} // namespace lindetail

} // namespace plx::SDF
