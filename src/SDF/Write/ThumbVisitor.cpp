/*
 * Gives a thumbnail its own copies of objects it refers to. In each array, dictionary and stream
 * it visits, indirect values are replaced by copies before the base class walks the container, so
 * the walk goes on into the copies. Indirect objects reached this way are listed, marked and
 * queued.
 */
#include "SDF/Write/ThumbVisitor.h"

#include <utility>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF::lindetail {

Obj* ThumbVisitor::CopyOf(Obj* value) {
    if (!value || !value->IsIndirect()) return nullptr;
    auto* ref = static_cast<Indirect*>(value);
    if (ref->IsFree() || IsPageTreeNode(*ref)) return nullptr;
    // One copy per object: a later reference to it stays as it is, which also ends cycles.
    if (!m_copied.insert(ref).second) return nullptr;
    if (ref->IsStream()) return m_doc.ImportObj(ref);
    Obj* target = ref->GetObj();
    return target ? target->Clone() : nullptr;
}

void ThumbVisitor::ReplaceEntries(Obj& dict) {
    std::vector<std::pair<std::string, Obj*>> copies;
    // Collected first, since a Put during the iteration could upset the iterators.
    for (DictIterator it = dict.DictBegin(), end = dict.DictEnd(); it != end; ++it)
        if (Obj* copy = CopyOf(it.Value())) copies.emplace_back(it.Key()->GetName(), copy);
    for (auto& [key, copy] : copies) dict.Put(Name(key.c_str()), copy);
}

void ThumbVisitor::VisitArray(Array& obj) {
    for (size_t i = 0; i < obj.Size(); ++i)
        if (Obj* copy = CopyOf(obj.GetAt(i))) obj.Replace(i, copy);
    ContainerVisitor::VisitArray(obj);
}

void ThumbVisitor::VisitDict(Dict& obj) {
    ReplaceEntries(obj);
    ContainerVisitor::VisitDict(obj);
}

void ThumbVisitor::VisitStream(Stream& obj) {
    ReplaceEntries(obj);
    ContainerVisitor::VisitStream(obj);
}

void ThumbVisitor::VisitIndirect(Indirect& obj) {
    // Objects numbered below this bound are left alone, neither listed nor walked.
    if (obj.GetObjNum() < m_first_unplaced) return;
    if (obj.IsFree()) {
        FillFreeReference(obj);
        return;
    }
    if (IsPageTreeNode(obj) || obj.IsMarked()) return;
    if (m_thumb_set.insert(&obj).second) m_thumbs.push_back(&obj);
    obj.SetMark(true);
    Queue(obj);
}

} // namespace plx::SDF::lindetail
