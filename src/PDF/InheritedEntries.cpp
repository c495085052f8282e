/*
 * Finds inherited entries by walking a parent chain while consulting a per-document record of
 * which numbered node holds which key. Find asks Recall at each numbered node, and once the answer
 * is known stores it for the nodes it passed. The record is tied to the document's change count,
 * and the mutex is taken only around reads and writes of the record, not for the whole walk.
 */
#include "PDF/InheritedEntries.h"

#include <vector>

#include "PDF/ParentChain.h"
#include "SDF/DocImpl.h"
#include "SDF/DocImplCaches.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {
namespace {

// Zero marks a node that is not an indirect object; Find neither recalls nor records an answer for
// such a node.
uint32_t NumberOf(const SDF::Obj* node) {
    return node->IsIndirect() ? node->GetObjNum() : 0;
}

} // namespace

InheritedEntries* InheritedEntries::Of(SDF::Obj& page) {
    SDF::SDFDoc* doc = page.GetDoc();
    SDF::DocImpl* impl = doc ? doc->GetImpl() : nullptr;
    SDF::DocImplCaches* caches = impl ? impl->GetCaches() : nullptr;
    if (!caches) return nullptr;
    // Held across both the test and the creation, so threads that ask at the same time share one
    // record.
    std::lock_guard guard(caches->lock);
    if (!caches->inherited_entries)
        caches->inherited_entries = std::make_unique<InheritedEntries>(*impl);
    return static_cast<InheritedEntries*>(caches->inherited_entries.get());
}

bool InheritedEntries::Recall(const std::string& key, uint32_t node, uint32_t& holder) {
    std::lock_guard guard(m_mutex);
    if (!IsCurrent(m_doc.GetCacheInvalidator().GetChangeCount())) return false;
    const auto by_key = m_holders.find(key);
    if (by_key == m_holders.end()) return false;
    const auto found = by_key->second.find(node);
    if (found == by_key->second.end()) return false;
    holder = found->second;
    return true;
}

SDF::Obj* InheritedEntries::Find(ParentChain& chain, const SDF::Name& key) {
    const std::string text = key.GetName();
    // Sampled before the walk, so that an answer found while the document was changing is not
    // stored as one for the newer state.
    const uint64_t changes = m_doc.GetCacheInvalidator().GetChangeCount();
    // The numbered nodes walked, each to be given the answer.
    std::vector<uint32_t> passed;
    SDF::Obj* value = nullptr;
    uint32_t holder = 0;
    for (;;) {
        SDF::Obj* node = chain.Node();
        const uint32_t number = NumberOf(node);
        if (number != 0 && Recall(text, number, holder)) {
            // Only the holder's number is remembered, so the value is read afresh from it. A
            // recalled 0 means the key is known to be absent, which ends the walk with null.
            SDF::Obj* holding = holder != 0 ? m_doc.GetObj(holder) : nullptr;
            value = holding ? holding->FindObj(key) : nullptr;
            if (holder == 0 || value) break;
            // The holder lost the key by a change not yet counted: the walk goes on.
        }
        if (number != 0) passed.push_back(number);
        if ((value = node->FindObj(key))) {
            holder = number;
            break;
        }
        if (!chain.Next()) {
            holder = 0;
            break;
        }
    }
    // A value found in a node that is no object of its own has no number to recall.
    if ((value && holder == 0) || passed.empty()) return value;
    // Taken only now because Recall locks the same non-recursive mutex during the walk.
    std::lock_guard guard(m_mutex);
    if (!IsCurrent(changes)) return value;
    auto& holders = m_holders[text];
    // If nodes 12, 9 and 5 were passed and 5 holds the key, all three map to 5; a later walk from
    // a child of 12 then stops at 12.
    for (const uint32_t node : passed) holders[node] = holder;
    return value;
}

} // namespace plx::PDF
