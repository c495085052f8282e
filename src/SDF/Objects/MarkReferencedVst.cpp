/*
 * Marks what can be reached without recursing through references: VisitIndirect marks and queues
 * an entry, and each Drain call visits one queued entry, which may queue more, so the caller
 * repeats Drain until it returns false.
 */
#include "SDF/Objects/MarkReferencedVst.h"

#include "Common/Exception.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Null.h"

namespace plx::SDF {

void MarkReferencedVst::VisitIndirect(Indirect& entry) {
    // Object 0 heads the free list, so it must stay free.
    if (entry.IsFree() && entry.GetObjNum() != 0) {
        MakeNullAt(entry);
        return;
    }
    // Marking before queueing ends cycles and keeps an entry from being queued twice.
    if (entry.IsMarked()) return;
    entry.SetMark(true);
    m_queue.push_back(&entry);
}

bool MarkReferencedVst::Drain() {
    if (m_queue.empty()) return false;
    Indirect* entry = m_queue.back();
    m_queue.pop_back();
    // An entry that raises stays marked, and the walk goes on with the rest.
    try {
        m_doc.AcceptOnObj(*entry, *this);
    } catch (const Common::Exception&) {
    }
    return true;
}

void MakeNullAt(Indirect& entry) {
    entry.SetEntryType(Indirect::e_in_use);
    entry.SetObj(new Null(), true);
    entry.SetModified(true);
    entry.SetMark(true);
}

} // namespace plx::SDF
