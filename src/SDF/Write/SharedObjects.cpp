#include "SDF/Write/SharedObjects.h"

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"
#include "SDF/Write/ThumbVisitor.h"

namespace plx::SDF::lindetail {

namespace {

// Object states by number.
constexpr uint8_t kUnseen = 0;
constexpr uint8_t kSeenOnce = 1;
constexpr uint8_t kShared = 2;

} // namespace

SharedObjects::SharedObjects(const std::vector<Indirect*>& pages, uint32_t counter, DocImpl& doc,
                             LinInfo& info, ObjStates& states,
                             const std::unordered_set<Indirect*>& first_page_objs,
                             std::unordered_set<Indirect*>& one_page_objs)
    : QueuedVisitor(doc), m_info(info), m_states(states), m_first_page_objs(first_page_objs),
      m_counter(counter) {
    m_states.Clear();
    m_info.records.reserve(pages.size());
    std::vector<bool> walked;
    walked.reserve(pages.size());
    for (Indirect* page : pages) walked.push_back(WalkPage(*page));
    // Runs are judged on complete sets: an object becomes shared when a later page reaches
    // it, and only then joins the set of the page that reached it first.
    for (size_t i = 0; i < walked.size(); ++i)
        if (walked[i]) UpdateRuns(i);
    for (const auto& [obj, page] : m_first_seen) one_page_objs.insert(obj);
}

bool SharedObjects::WalkPage(Indirect& page) {
    const size_t thumbs_before = m_info.thumbs.size();
    // Every page has its record, so that the records stay in page order.
    m_current = m_info.records.size();
    m_info.records.emplace_back();
    const bool walked = !page.IsFree() && page.IsDict();
    if (walked) {
        if (Obj* thumb = page.FindObj(e_Thumb))
            ThumbVisitor(m_doc, m_info.thumb_set, m_info.thumbs, m_counter).Run(thumb);
        for (DictIterator it = page.DictBegin(), end = page.DictEnd(); it != end; ++it) {
            Run(it.Value());
        }
    }
    m_info.thumb_counts.push_back(static_cast<uint32_t>(m_info.thumbs.size() - thumbs_before));
    return walked;
}

void SharedObjects::VisitIndirect(Indirect& obj) {
    if (obj.IsFree()) {
        FillFreeReference(obj);
        return;
    }
    // A page reached from another (a link's destination) is never entered, not even the
    // first page, whose objects would otherwise all count as this page's references.
    if (IsPageTreeNode(obj)) return;
    std::set<Indirect*>& own = m_info.records[m_current].own;
    if (m_first_page_objs.count(&obj) || m_shared_set.count(&obj)) {
        // Listed for this page; what it reaches is judged from this page.
        if (own.insert(&obj).second) Queue(obj);
        return;
    }
    if (obj.IsMarked()) return;
    const uint32_t num = obj.GetObjNum();
    const uint8_t state = m_states.Get(num);
    if (state == kUnseen) {
        m_first_seen[&obj] = m_current;
        m_states.Set(num, kSeenOnce);
        Queue(obj);
        return;
    }
    if (state == kShared) return;
    auto first = m_first_seen.find(&obj);
    // A page that reaches an object a second time does not share it with itself.
    if (state == kSeenOnce && first != m_first_seen.end() && first->second == m_current) return;
    m_states.Set(num, kShared);
    if (m_info.thumb_set.count(&obj)) return;
    own.insert(&obj);
    obj.SetMark(true);
    if (first != m_first_seen.end()) {
        m_info.records[first->second].own.insert(&obj);
        m_first_seen.erase(first);
    }
    m_info.shared.push_back(&obj);
    m_shared_set.insert(&obj);
    Queue(obj);
}

void SharedObjects::DissolveRun(size_t first, size_t length, const std::set<Indirect*>& common) {
    for (size_t i = first; i < first + length; ++i) {
        m_info.records[i].own.insert(common.begin(), common.end());
        m_info.records[i].common = nullptr;
    }
}

void SharedObjects::UpdateRuns(size_t current) {
    PageRecord& record = m_info.records[current];
    std::set<Indirect*>& common = m_info.common_current;
    if (m_run_length > 0) {
        std::vector<Indirect*> missing; // in the common set, not reached by this page
        for (Indirect* obj : common)
            if (!record.own.count(obj)) missing.push_back(obj);
        const size_t kept = common.size() - missing.size();
        if (m_run_length * kept > (m_run_length - 1) * common.size()) {
            for (Indirect* obj : missing) {
                common.erase(obj);
                for (size_t i = m_run_first; i < m_run_first + m_run_length; ++i)
                    m_info.records[i].own.insert(obj);
            }
            for (Indirect* obj : common) record.own.erase(obj);
            record.common = &common;
            ++m_run_length;
            return;
        }
        if (m_info.common_best.size() * m_best_length < (m_run_length - 1) * common.size()) {
            DissolveRun(m_best_first, m_best_length, m_info.common_best);
            m_info.common_best = common;
            for (size_t i = m_run_first; i < m_run_first + m_run_length; ++i)
                m_info.records[i].common = &m_info.common_best;
            m_best_first = m_run_first;
            m_best_length = m_run_length;
        } else {
            DissolveRun(m_run_first, m_run_length, common);
        }
        m_run_length = 0;
    }
    if (record.own.size() > kRunThreshold) {
        common = record.own;
        record.own.clear();
        record.common = &common;
        m_run_first = current;
        m_run_length = 1;
    }
}

} // namespace plx::SDF::lindetail
