/*
 * Finds a key in a name or number tree and remembers the way to it. FindImpl goes depth first,
 * pushing a level onto three parallel vectors before each child and popping it when the child
 * yields nothing. After a hit the vectors hold the path down to the leaf, and after a miss they
 * are as before. Value reads only the last level.
 */
#include "SDF/Objects/NTreeNode.h"

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// Only the sign of the result counts. The kind of `a` alone picks the comparison, so both keys
// must be of one kind. "ab" against "abc" agrees on the common bytes and gives -1, the shorter
// string coming first.
int NTreeNode::CompareKeys(const Obj* a, const Obj* b) {
    if (a->IsNumber()) {
        double d = a->GetNumber() - b->GetNumber();
        return d > 0 ? 1 : (d < 0 ? -1 : 0);
    }
    size_t na = a->Size(), nb = b->Size();
    // Empty strings are settled first, so their buffers are never asked for.
    if (na == 0) return nb == 0 ? 0 : -1;
    if (nb == 0) return 1;
    const uint8_t* pa = a->GetBuffer();
    const uint8_t* pb = b->GetBuffer();
    for (size_t i = 0, n = std::min(na, nb); i < n; ++i)
        if (pa[i] != pb[i]) return int(pa[i]) - int(pb[i]);
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

void NTreeNode::Push(int32_t pos, Obj* arr, bool leaf) {
    m_pos.push_back(pos);
    m_arr.push_back(arr);
    m_names.push_back(leaf);
}

void NTreeNode::Pop() {
    m_pos.pop_back();
    m_arr.pop_back();
    m_names.pop_back();
}

void NTreeNode::Clear() {
    m_pos.clear();
    m_arr.clear();
    m_names.clear();
}

Obj* NTreeNode::FindImpl(std::set<const Obj*>& visited, Obj* node, const Obj* key) {
    // References and the values they lead to are one node.
    const Obj* self = node->Resolve(true);
    // Nodes are not removed from the set on the way back up, so a node shared by two branches is
    // searched once.
    if (!visited.insert(self).second) return nullptr;
    PLX_VERIFY(m_arr.size() < kMaxDepth, "The name tree is nested too deeply");

    if (key) {
        DictIterator limits = node->Find(e_Limits);
        if (limits != node->DictEnd()) {
            Obj* range = limits.Value();
            // A key outside the range rules out the whole subtree: with limits "c" to "f", key "g"
            // returns here without reading any kids. A node without limits is searched in full.
            if (CompareKeys(key, range->GetAt(0)) < 0 || CompareKeys(key, range->GetAt(1)) > 0)
                return nullptr;
        }
    }

    Obj* kids = node->FindObj(e_Kids);
    if (!kids) {
        Obj* arr = node->FindObj(Name(mp_leaf_key));
        if (!arr) return nullptr;
        size_t sz = arr->Size();
        PLX_VERIFY_AS((sz % 2) == 0, "(sz%2)== 0",
                      "The size of Names array in the NameTree is not an even number");
        // Pairs lie flat as key, value, so `found` is an even key index and `sz` stands for "not
        // found". In [k0 v0 k1 v1], k1 gives 2 and its value is at 3. The scan is linear and does
        // not need sorted keys.
        size_t found = sz;
        if (!key) {
            if (sz >= 2) found = 0;
        } else {
            for (size_t i = 0; i < sz; i += 2) {
                if (CompareKeys(arr->GetAt(i), key) == 0) {
                    found = i;
                    break;
                }
            }
        }
        if (found == sz) return nullptr;
        Obj* value = arr->GetAt(found + 1);
        // A null value counts as absent; the path is recorded only for a result, so that
        // the levels above stay consistent.
        if (value->IsNull()) return nullptr;
        Push(static_cast<int32_t>(found), arr, true);
        return value;
    }

    size_t n = kids->Size();
    for (size_t i = 0; i < n; ++i) {
        Push(static_cast<int32_t>(i), kids, false);
        // With a null key, a kid whose leaf is empty or starts with a null value yields nothing,
        // and the next kid is tried.
        if (Obj* value = FindImpl(visited, kids->GetAt(i), key)) return value;
        Pop();
    }
    return nullptr;
}

Obj* NTreeNode::Value() const {
    PLX_VERIFY_AS(!m_pos.empty() && !m_names.empty() && !m_arr.empty() &&
                      m_pos.size() == m_names.size() && m_pos.size() == m_arr.size(),
                  "!m_pos.empty() && !m_names.empty() && !m_arr.empty() && m_pos.size() == "
                  "m_names.size() && m_pos.size() == m_arr.size()",
                  "Dereferencing NULL NameTreeIterator");
    PLX_VERIFY_AS(m_names.back(), "m_names.back()", "NameTreeIterator is corrupt");
    Obj* names_arr = m_arr.back();
    // Checked again on each call, because the borrowed array may have shrunk since the search.
    PLX_VERIFY_AS(m_pos.back() + 1 < int(names_arr->Size()),
                  "m_pos.back()+1<int(names_arr->Size())", "NameTreeIterator is corrupt");
    return names_arr->GetAt(static_cast<size_t>(m_pos.back() + 1));
}

bool NTreeNode::operator==(const NTreeNode& other) const {
    if (m_arr.empty() && other.m_arr.empty()) return true;
    return m_arr == other.m_arr && m_pos == other.m_pos;
}

} // namespace plx::SDF
