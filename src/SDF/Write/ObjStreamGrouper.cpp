/*
 * Puts object numbers into the caller's set at once while the entries wait in groups, until Finish
 * turns the groups into object streams or Abandon withdraws the numbers.
 */
#include "SDF/Write/ObjStreamGrouper.h"

#include <algorithm>
#include <unordered_set>

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"

namespace plx::SDF {

// The list starts with one empty group and is reset to that, so back() is valid whenever AddObject
// or NewGroup runs.
ObjStreamGrouper::ObjStreamGrouper(DocImpl& doc, std::vector<uint32_t>& set)
    : m_doc(doc), m_set(set), m_groups(1) {}

void ObjStreamGrouper::AddObject(Indirect& entry) {
    if (m_groups.back().size() >= kMaxGroup) NewGroup();
    m_set.push_back(entry.GetObjNum());
    m_groups.back().push_back(&entry);
    entry.SetSecondNum(0);
}

void ObjStreamGrouper::NewGroup() {
    // An empty last group is reused, so repeated calls leave no empty groups behind.
    if (!m_groups.back().empty()) m_groups.emplace_back();
}

void ObjStreamGrouper::Finish() {
    for (const std::vector<Indirect*>& group : m_groups) {
        if (group.empty()) continue;
        Indirect* stm = m_doc.CreateObjectStream(group.data(), group.size(), 0);
        m_set.push_back(stm->GetObjNum());
    }
    m_groups.assign(1, {});
}

// Matches by current object number, so grouped entries must keep their numbers between AddObject
// and this call.
void ObjStreamGrouper::Abandon() {
    std::unordered_set<uint32_t> grouped;
    for (const std::vector<Indirect*>& group : m_groups)
        for (const Indirect* entry : group) grouped.insert(entry->GetObjNum());
    m_set.erase(std::remove_if(m_set.begin(), m_set.end(),
                               [&](uint32_t num) { return grouped.count(num) != 0; }),
                m_set.end());
    m_groups.assign(1, {});
}

} // namespace plx::SDF
