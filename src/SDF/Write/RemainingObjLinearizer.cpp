/*
 * Numbers what is left after the earlier ordering walks, using the entry marks as its record of
 * what it has entered.
 */
#include "SDF/Write/RemainingObjLinearizer.h"

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"

namespace plx::SDF::lindetail {

RemainingObjLinearizer::RemainingObjLinearizer(uint32_t& counter, DocImpl& doc,
                                               const std::unordered_set<Indirect*>& grouped,
                                               GroupList* groups)
    : QueuedVisitor(doc), m_counter(counter), m_grouped(grouped), mp_groups(groups) {
    m_doc.ClearMarks();
}

void RemainingObjLinearizer::VisitIndirect(Indirect& obj) {
    FillFreeReference(obj);
    if (obj.IsMarked()) return;
    // Grouped objects get no number here but are marked and queued like the rest, because objects
    // that only they refer to must still be reached.
    if (!m_grouped.count(&obj)) AssignObjNum(m_counter, obj, m_doc, mp_groups);
    obj.SetMark(true);
    Queue(obj);
}

} // namespace plx::SDF::lindetail
