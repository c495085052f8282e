#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "PDF/Page.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// Walks the leaves of a page tree in document order. The iterator keeps, for each level
// below the root, which kid of which node leads to the current page; nodes and pages are
// borrowed from the document and stay valid while it does.
//
// A kid that is missing, free or not a dictionary shows up as the document's blank page
// template; a kid that cannot even be loaded is replaced by the template in the tree. Kids
// that lead back to one of their own ancestors are passed over, so a looping tree ends;
// the walks descend without recursion, so a tree of any depth is walked.
// The end iterator has page number 0 and the root as its current node.
class PageIterator {
public:
    // Positioned at 1-based page `page_num` of the tree under `root` (found through the
    // /Count of the intermediate nodes); the end iterator when there is no such page or
    // `root` is null. Raises "Page root is not valid." when the root has no /Kids and is
    // not a page itself.
    PageIterator(SDF::Obj* root, uint32_t page_num);

    // The next page; the end after the root's /Count pages or the last leaf. Raises
    // "Invalid increment operation" on the end iterator. A kid that is neither a page nor a
    // node with /Kids is passed over, as Find passes it over.
    PageIterator& operator++() {
        increment();
        return *this;
    }
    void increment();

    Page Current() const { return Page(mp_current); }
    Page operator*() const { return Current(); }
    int32_t GetPageNumber() const { return m_page_num; }
    SDF::Obj* GetRoot() const { return mp_root; }
    bool IsEnd() const { return m_page_num == 0; }

    // Equal page numbers and current nodes; the path and the root are not compared.
    bool operator==(const PageIterator& other) const {
        return m_page_num == other.m_page_num && mp_current == other.mp_current;
    }
    bool operator!=(const PageIterator& other) const { return !(*this == other); }

    // The page of number `page_num` under `root`, or null; fills the path.
    SDF::Obj* Find(SDF::Obj* root, uint32_t page_num);
    // Moves to 1-based page `page_num` of the same tree, giving what a new iterator at that
    // number gives. From a position that Find reached and towards a later page, the search
    // goes on from where Find stopped instead of from the root, so that stepping through
    // the pages in ascending order visits every node once in all.
    void Seek(uint32_t page_num);
    // The page after the one the path leads to, or null; moves the path.
    SDF::Obj* FindNextLeaf();
    // /Type /Page, or no /Kids but /Contents or /Resources.
    static bool IsPage(SDF::Obj* node);

    // Intermediate nodes that the walk of one iterator (and of its copies from then on)
    // descends through before it gives up: ends walks over trees whose shared subtrees hold
    // no pages, however those are spread between the pages. An ordinary tree has fewer
    // intermediate nodes than pages, so no real document comes near.
    static constexpr uint32_t kMaxEmptyNodesPerWalk = 1u << 20;

private:
    struct Level {
        int32_t index;
        SDF::Obj* node;
        // The last page number under the kid that Find descended into (for the level of
        // the page itself, that page's number).
        int64_t bound;
    };

    // Kid `index` of `node`, or the page template in place of a broken kid.
    SDF::Obj* GetKid(SDF::Obj* node, SDF::Obj* kids, size_t index);
    // Find's scan for page `page_num` over the kids of `node` from `from` on, `skipped`
    // pages lying before them.
    SDF::Obj* Scan(SDF::Obj* node, SDF::Obj* kids, size_t from, int64_t skipped, int64_t page_num);
    // How many of the first kids of the flat root `root`, up to `upto`, are pages: kids
    // are looked at once, from where the last call stopped, up to the first that is not.
    size_t LeadingPages(SDF::Obj* root, SDF::Obj* kids, size_t upto);
    // Whether descending into `node` would revisit a node of the path.
    bool OnPath(SDF::Obj* node) const;
    void PushLevel(const Level& level);
    void PopLevel();
    void ClearPath();
    void MakeEnd();

    std::vector<Level> m_path;
    // The nodes of m_path beyond its first kShallowLevels levels, so that testing a deep
    // path for a loop does not cost its whole length at every step.
    std::unordered_set<const SDF::Obj*> m_deep_nodes;
    SDF::Obj* mp_root = nullptr;
    int32_t m_page_num = 0;
    SDF::Obj* mp_current = nullptr;
    uint32_t m_empty_nodes = 0; // descended through by FindNextLeaf so far
    // What LeadingPages has seen of the kids of a flat root (`mp_flat_kids`, of
    // `m_flat_size` kids): the first `m_flat_pages` are pages, and with `m_flat_ended` the
    // next one is not.
    SDF::Obj* mp_flat_kids = nullptr;
    size_t m_flat_size = 0;
    size_t m_flat_pages = 0;
    bool m_flat_ended = false;
    bool m_found = false;       // the path is the one Find left
};

} // namespace plx::PDF
