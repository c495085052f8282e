#include "PDF/PageIterator.h"

#include <algorithm>
#include <limits>

#include "Common/Exception.h"
#include "PDF/DocDefaults.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// A root of thousands of kids whose /Count is their number: a flat tree, each kid a page,
// unless damage makes the count match by chance.
bool CountsItsKids(SDF::Obj* root, SDF::Obj* kids) {
    const SDF::Obj* count = root->FindObj(SDF::e_Count);
    const size_t size = kids->Size();
    return count && count->IsNumber() && SDF::ToInt32(count->GetNumber()) == int64_t(size) &&
           size > 1000;
}

// The number of pages the iteration stops after: the root's /Count, 1 without one.
int64_t PageLimit(SDF::Obj* root) {
    SDF::Obj* count = root ? root->FindObj(SDF::e_Count) : nullptr;
    return count ? SDF::ToInt32(count->GetNumber()) : 1;
}

SDF::Obj* PageTemplateOf(SDF::Obj* node) {
    SDF::SDFDoc* doc = node->GetDoc();
    PLX_VERIFY(doc && doc->GetImpl(), "The page tree does not belong to a document");
    return CreatePageDict(*doc->GetImpl());
}

} // namespace

PageIterator::PageIterator(SDF::Obj* root, uint32_t page_num) : mp_root(root) {
    m_path.reserve(4);
    SDF::Obj* page = nullptr;
    if (root && page_num <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        page = Find(root, page_num);
    if (page) {
        m_page_num = static_cast<int32_t>(page_num);
        mp_current = page;
    } else {
        MakeEnd();
    }
}

void PageIterator::MakeEnd() {
    m_page_num = 0;
    mp_current = mp_root;
}

bool PageIterator::IsPage(SDF::Obj* node) {
    if (const SDF::Obj* type = node->FindObj(SDF::e_Type); type && type->IsName(SDF::e_Page))
        return true;
    if (node->FindObj(SDF::e_Kids)) return false;
    return node->FindObj(SDF::e_Contents) || node->FindObj(SDF::e_Resources);
}

namespace {

// Path levels tested for a loop one by one; deeper ones are looked up in a set.
constexpr size_t kShallowLevels = 32;

// A node as the identity test sees it: a reference stands for its value.
const SDF::Obj* Identity(SDF::Obj* node) {
    return node->IsIndirect() ? node->Resolve(false) : node;
}

} // namespace

bool PageIterator::OnPath(SDF::Obj* node) const {
    if (node->IsIdentical(mp_root)) return true;
    const size_t shallow = std::min(m_path.size(), kShallowLevels);
    for (size_t i = 0; i < shallow; ++i)
        if (node->IsIdentical(m_path[i].node)) return true;
    return !m_deep_nodes.empty() && m_deep_nodes.count(Identity(node)) != 0;
}

void PageIterator::PushLevel(const Level& level) {
    if (m_path.size() >= kShallowLevels) m_deep_nodes.insert(Identity(level.node));
    m_path.push_back(level);
}

void PageIterator::PopLevel() {
    if (m_path.size() > kShallowLevels) m_deep_nodes.erase(Identity(m_path.back().node));
    m_path.pop_back();
}

void PageIterator::ClearPath() {
    m_path.clear();
    m_deep_nodes.clear();
}

SDF::Obj* PageIterator::GetKid(SDF::Obj* node, SDF::Obj* kids, size_t index) {
    SDF::Obj* kid = kids->GetAt(index);
    try {
        if (kid && !(kid->IsIndirect() && kid->IsFree()) && kid->IsDict()) return kid;
    } catch (const Common::Exception&) {
        // A kid that cannot be loaded gives way to a blank page, for good.
        SDF::Obj* blank = PageTemplateOf(node);
        blank->Put(SDF::e_Parent, node);
        kids->Replace(index, blank);
        return blank;
    }
    return PageTemplateOf(node);
}

SDF::Obj* PageIterator::Find(SDF::Obj* root, uint32_t page_num) {
    ClearPath();
    m_found = false;
    if (page_num == 0) return nullptr;
    SDF::Obj* kids = root->FindObj(SDF::e_Kids);
    if (!kids) {
        SDF::Obj* type = root->FindObj(SDF::e_Type);
        // A document whose root is its only page has no page 2.
        if (type && type->IsName(SDF::e_Page))
            return page_num == 1 ? root : nullptr;
        PLX_RAISE("Page root is not valid.");
    }

    const int64_t n = page_num;
    const size_t size = kids->Size();
    if (CountsItsKids(root, kids)) {
        // A flat tree: the page is the kid of its number, once every kid before it is seen
        // to be a page (a /Count that matches the kids says nothing of a damaged tree).
        const size_t upto = size_t(std::min(n, int64_t(size)));
        if (LeadingPages(root, kids, upto) >= upto) {
            if (n > int64_t(size)) return nullptr;
            PushLevel({int32_t(n - 1), root, n});
            return GetKid(root, kids, size_t(n - 1));
        }
    }
    SDF::Obj* page = Scan(root, kids, 0, 0, n);
    m_found = page != nullptr;
    return page;
}

size_t PageIterator::LeadingPages(SDF::Obj* root, SDF::Obj* kids, size_t upto) {
    if (kids != mp_flat_kids || kids->Size() != m_flat_size) {
        mp_flat_kids = kids;
        m_flat_size = kids->Size();
        m_flat_pages = 0;
        m_flat_ended = false;
    }
    while (!m_flat_ended && m_flat_pages < upto) {
        if (IsPage(GetKid(root, kids, m_flat_pages)))
            ++m_flat_pages;
        else
            m_flat_ended = true;
    }
    return m_flat_pages;
}

SDF::Obj* PageIterator::Scan(SDF::Obj* node, SDF::Obj* kids, size_t from, int64_t skipped,
                             int64_t n) {
    for (size_t i = from; i < kids->Size(); ++i) {
        SDF::Obj* kid = GetKid(node, kids, i);
        if (IsPage(kid)) {
            if (++skipped == n) {
                PushLevel({SDF::ToInt32(double(i)), node, n});
                return kid;
            }
            continue;
        }
        SDF::Obj* kid_count = kid->FindObj(SDF::e_Count);
        SDF::Obj* kid_kids = kid->FindObj(SDF::e_Kids);
        if (!kid_count || !kid_kids || !kid_count->IsNumber() || !kid_kids->IsArray()) continue;
        const int64_t c = skipped + SDF::ToInt32(kid_count->GetNumber());
        if (n > c) {
            skipped = c;
            continue;
        }
        // A kid leading back up the tree holds no page that can be numbered.
        if (kid->IsIdentical(node) || OnPath(kid)) continue;
        PushLevel({SDF::ToInt32(double(i)), node, c});
        node = kid;
        kids = kid_kids;
        i = size_t(-1); // the scan goes on at the first kid of the new node
    }
    return nullptr;
}

void PageIterator::Seek(uint32_t page_num) {
    SDF::Obj* page = nullptr;
    const bool forward = m_found && m_page_num > 0 && page_num > uint32_t(m_page_num) &&
                         page_num <= uint32_t(std::numeric_limits<int32_t>::max());
    SDF::Obj* root_kids = forward ? mp_root->FindObj(SDF::e_Kids) : nullptr;
    // A root whose kids were seen not to be all pages is walked as any other tree.
    const bool flat = root_kids && CountsItsKids(mp_root, root_kids) &&
                      !(root_kids == mp_flat_kids && m_flat_ended);
    if (!root_kids || flat) {
        // Find answers at once for a flat tree, and is the only way back.
        page = mp_root && page_num <= uint32_t(std::numeric_limits<int32_t>::max())
                   ? Find(mp_root, page_num)
                   : nullptr;
    } else {
        // Find descends into the kid of each level whose last page number is at least the
        // one asked for: from the first level where the later page lies beyond that kid,
        // its scan goes on behind it exactly as it would have from the root.
        const int64_t n = page_num;
        size_t level = 0;
        while (level + 1 < m_path.size() && n <= m_path[level].bound) ++level;
        int64_t skipped = m_path[level].bound;
        SDF::Obj* node = m_path[level].node;
        const size_t from = size_t(m_path[level].index) + 1;
        while (m_path.size() > level) PopLevel();
        SDF::Obj* kids = node == mp_root ? root_kids : node->FindObj(SDF::e_Kids);
        page = kids && kids->IsArray() ? Scan(node, kids, from, skipped, n) : nullptr;
        m_found = page != nullptr;
    }
    if (page) {
        m_page_num = static_cast<int32_t>(page_num);
        mp_current = page;
    } else {
        ClearPath();
        m_found = false;
        MakeEnd();
    }
}

SDF::Obj* PageIterator::FindNextLeaf() {
    m_found = false;
    while (true) {
        // The next sibling, climbing while a node's kids are used up.
        SDF::Obj* kids = m_path.back().node->Get(SDF::e_Kids).Value();
        while (!(int64_t(m_path.back().index) + 1 < int64_t(kids->Size()))) {
            if (m_path.size() < 2) return nullptr;
            PopLevel();
            kids = m_path.back().node->Get(SDF::e_Kids).Value();
        }
        Level& level = m_path.back();
        ++level.index;
        SDF::Obj* kid = GetKid(level.node, kids, size_t(level.index));
        // Down to the first leaf of the kid.
        while (true) {
            if (IsPage(kid)) return kid;
            PLX_VERIFY(++m_empty_nodes < kMaxEmptyNodesPerWalk,
                       "The page tree holds too many empty nodes");
            // A kid that is neither a page nor a node holds no page.
            SDF::Obj* kid_kids = kid->FindObj(SDF::e_Kids);
            if (!kid_kids || !kid_kids->IsArray() || kid_kids->Size() == 0) break;
            // A kid that leads back up the tree is passed over.
            if (OnPath(kid)) break;
            PushLevel({0, kid, 0});
            kid = GetKid(kid, kid_kids, 0);
        }
    }
}

void PageIterator::increment() {
    PLX_VERIFY_AS(mp_current != 0 && m_page_num > 0, "m_page.mp_leaf_node != 0 && m_page_number>0",
                  "Invalid increment operation");
    if (m_path.empty()) {
        MakeEnd();
        return;
    }
    SDF::Obj* next = FindNextLeaf();
    if (next && m_page_num < PageLimit(mp_root)) {
        mp_current = next;
        ++m_page_num;
    } else {
        MakeEnd();
    }
}

} // namespace plx::PDF
