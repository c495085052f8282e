/*
 * Collects entries for object streams by walking references, with the mark on each entry keeping
 * it from being taken twice.
 */
#include "SDF/Write/ObjStreamVisitor.h"

#include "SDF/Objects/Indirect.h"
#include "SDF/MarkReferencedVst.h"
#include "SDF/Write/ObjStreamGrouper.h"

namespace plx::SDF {

void ObjStreamVisitor::VisitIndirect(Indirect& entry) {
    if (entry.IsFree()) {
        if (entry.GetObjNum() != 0) MakeNullAt(entry);
        return;
    }
    if (entry.IsMarked()) return;
    // A stream cannot be stored in an object stream, but it is still queued so that its
    // dictionary's references are reached.
    if (!entry.IsStream()) m_grouper.AddObject(entry);
    entry.SetMark(true);
    m_queue.push_back(&entry);
}

void ObjStreamVisitor::Drain() {
    while (!m_queue.empty()) {
        Indirect* entry = m_queue.back();
        m_queue.pop_back();
        if (Obj* value = entry->GetObj()) value->Accept(*this);
    }
}

} // namespace plx::SDF
