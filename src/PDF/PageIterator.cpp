#include "PDF/PageIterator.h"

#include <cstring>
#include <limits>

#include "Common/Exception.h"
#include "PDF/DocDefaults.h"
#include "SDF/DocImpl.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/NumberCast.h"
#include "SDF/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

bool IsNamed(SDF::Obj* value, const char* text) {
    return value && value->IsName() && std::strcmp(value->GetName(), text) == 0;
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
    if (IsNamed(node->FindObj(SDF::e_Type), "Page")) return true;
    if (node->FindObj(SDF::e_Kids)) return false;
    return node->FindObj(SDF::e_Contents) || node->FindObj(SDF::e_Resources);
}

bool PageIterator::OnPath(SDF::Obj* node) const {
    if (node->IsIdentical(mp_root)) return true;
    for (const Level& level : m_path)
        if (node->IsIdentical(level.node)) return true;
    return false;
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
    m_path.clear();
    if (page_num == 0) return nullptr;
    SDF::Obj* kids = root->FindObj(SDF::e_Kids);
    if (!kids) {
        SDF::Obj* type = root->FindObj(SDF::e_Type);
        // A document whose root is its only page has no page 2.
        if (type && std::strcmp(type->GetName(), "Page") == 0)
            return page_num == 1 ? root : nullptr;
        PLX_RAISE("Page root is not valid.");
    }

    const int64_t n = page_num;
    SDF::Obj* count = root->FindObj(SDF::e_Count);
    const size_t size = kids->Size();
    if (count && count->IsNumber() && SDF::ToInt32(count->GetNumber()) == int64_t(size) &&
        size > 1000) {
        // A flat tree: the page is the kid of its number.
        if (n > int64_t(size)) return nullptr;
        SDF::Obj* kid = GetKid(root, kids, size_t(n - 1));
        if (kid->IsDict() && IsPage(kid)) {
            m_path.push_back({int32_t(n - 1), root});
            return kid;
        }
    }

    int64_t skipped = 0;
    SDF::Obj* node = root;
    for (size_t i = 0; i < kids->Size(); ++i) {
        SDF::Obj* kid = GetKid(node, kids, i);
        if (IsPage(kid)) {
            if (++skipped == n) {
                m_path.push_back({SDF::ToInt32(double(i)), node});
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
        // A kid leading back up the tree, or a tree deeper than any real one, holds no page
        // that can be numbered.
        if (m_path.size() >= kMaxDepth || kid->IsIdentical(node) || OnPath(kid)) continue;
        m_path.push_back({SDF::ToInt32(double(i)), node});
        node = kid;
        kids = kid_kids;
        i = size_t(-1); // the scan goes on at the first kid of the new node
    }
    return nullptr;
}

SDF::Obj* PageIterator::FindNextLeaf() {
    while (true) {
        // The next sibling, climbing while a node's kids are used up.
        SDF::Obj* kids = m_path.back().node->Get(SDF::e_Kids).Value();
        while (!(int64_t(m_path.back().index) + 1 < int64_t(kids->Size()))) {
            if (m_path.size() < 2) return nullptr;
            m_path.pop_back();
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
            SDF::Obj* kid_kids = kid->Get(SDF::e_Kids).Value();
            if (kid_kids->Size() == 0) break;
            // A kid that leads back up the tree, or too deep a branch, is passed over.
            if (m_path.size() >= kMaxDepth || OnPath(kid)) break;
            m_path.push_back({0, kid});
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
