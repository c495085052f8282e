/*
 * Gives objects their numbers for a linearized save while walking references. The base visitor
 * skips page tree nodes, numbers an object that still waits for one, and queues it once per run.
 * The resource visitor filters heavy streams out first and hands the rest to the base.
 */
#include "SDF/Write/ObjLinVisitor.h"

#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"

namespace plx::SDF::lindetail {

namespace {

// Images and embedded font programs: the bulk of a page, placed after its content.
bool IsHeavyStream(Indirect& obj) {
    if (!obj.IsStream()) return false;
    const Obj* subtype = obj.FindObj(e_Subtype);
    if (subtype && subtype->IsName())
        return subtype->IsName(e_Image) || subtype->IsName(e_Type1C) ||
               subtype->IsName(e_CIDFontType0C) || subtype->IsName(e_OpenType);
    // Without a subtype name, a Length1 entry is what tells an embedded font program.
    return obj.FindObj(e_Length1) != nullptr;
}

} // namespace

ObjLinVisitor::ObjLinVisitor(uint32_t& counter, DocImpl& doc, ObjStates& visited,
                             GroupList* groups)
    : QueuedVisitor(doc), m_counter(counter), m_visited(visited), mp_groups(groups) {
    m_visited.Clear();
}

void ObjLinVisitor::VisitIndirect(Indirect& obj) {
    FillFreeReference(obj);
    if (IsPageTreeNode(obj)) return;
    if (obj.IsDict()) {
        const Obj* type = obj.FindObj(e_Type);
        if (type && type->IsName(e_Parent)) return;
    }
    const uint32_t old_num = obj.GetObjNum();
    // A number below the counter is already given out, so that object keeps it but is still
    // walked. The flags are indexed by number and must follow a renumbered object, or the check
    // below would read another object's flag.
    if (old_num >= m_counter && !obj.IsMarked() &&
        AssignObjNum(m_counter, obj, m_doc, mp_groups))
        m_visited.Swap(old_num, obj.GetObjNum());
    if (m_visited.Get(obj.GetObjNum())) return;
    m_visited.Set(obj.GetObjNum(), 1);
    Queue(obj);
}

void ResourceLinVisitor::VisitIndirect(Indirect& obj) {
    if (!m_include_heavy && !obj.IsFree() && IsHeavyStream(obj)) return;
    ObjLinVisitor::VisitIndirect(obj);
}

} // namespace plx::SDF::lindetail
