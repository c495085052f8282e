/*
 * Copies objects into a target document together with everything they refer to. Direct values are
 * copied recursively, but a reference only gets an entry in the target and a place on the pending
 * list; DrainPending fills those entries one at a time and may queue more while it does. Recursion
 * therefore goes as deep as the nesting of direct values, not as long as a chain of references.
 * The map from source object number to copy keeps shared objects shared and ends cycles, and since
 * it holds numbers alone, one instance serves one source document.
 */
#include "SDF/ImportObjCloner.h"

#include <memory>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"

namespace plx::SDF {

ImportObjClonerBase::~ImportObjClonerBase() = default;

ImportObjClonerSet::ImportObjClonerSet(DocBase& target, const std::set<const Obj*>* kept)
    : m_target(target), mp_kept(kept) {}

ImportObjClonerSet::~ImportObjClonerSet() = default;

bool ImportObjClonerSet::Contains(const Obj* obj) const {
    return mp_kept && mp_kept->count(obj) != 0;
}

Indirect* ImportObjClonerSet::ImportObj(DocBase& target, Obj* obj) {
    PLX_VERIFY_AS(obj != nullptr, "obj != NULL", "A NULL pointer can't be imported");
    Obj* value = obj->IsIndirect() ? obj->Resolve(true) : obj;
    // A value that is no container holds no references to follow, so a plain clone is enough and
    // no context is needed.
    if (!obj->GetDocBase() || !value->IsContainer()) {
        std::unique_ptr<Obj> copy(value->Clone());
        Indirect* result = target.AddObj(copy.get());
        copy.release();
        return result;
    }
    ImportObjClonerSet context(target);
    Indirect* result = nullptr;
    if (value->IsStream()) {
        // Goes through the stream's owner, because the stream branch of CloneObj needs the entry
        // that CloneReference registers.
        result = static_cast<Indirect*>(context.CloneObj(value->GetOwner()));
    } else if (obj->IsIndirect()) {
        result = static_cast<Indirect*>(context.CloneObj(obj));
    } else {
        std::unique_ptr<Obj> copy(context.CloneObj(obj));
        result = target.AddObj(copy.get());
        copy.release();
    }
    // Until this returns, the entries that the result refers to may still be empty.
    context.DrainPending();
    return result;
}

Obj* ImportObjClonerSet::CloneObj(Obj* obj) {
    if (Contains(obj)) {
        // Null tells the caller to leave the element or entry out; DrainPending stores a Null
        // object instead.
        if (obj->GetDocBase() != &m_target) return nullptr;
        // A kept reference is shared; a direct value has one owner, so the copy gets its own.
        return obj->IsIndirect() ? obj : obj->Clone();
    }
    if (obj->IsIndirect()) return CloneReference(*static_cast<Indirect*>(obj));
    if (!obj->IsContainer()) return obj->Clone();
    if (obj->IsArray()) {
        auto copy = std::make_unique<Array>();
        const size_t size = obj->Size();
        for (size_t i = 0; i < size; ++i) {
            if (Obj* element = CloneObj(obj->GetAt(i))) copy->PushBack(element);
        }
        return copy.release();
    }
    if (obj->IsDict()) {
        auto copy = std::make_unique<Dict>();
        for (DictIterator it = obj->DictBegin(); !it.IsEnd(); ++it) {
            if (Obj* value = CloneObj(it.Value())) copy->Put(*it.Key(), value);
        }
        return copy.release();
    }
    if (obj->IsStream()) {
        // The copy's Indirect was made with the bytes when the reference was met; now it
        // gets the dictionary, whose /Length already counts those bytes.
        const auto it = m_imported.find(obj->GetObjNum());
        PLX_VERIFY(it != m_imported.end(), "A stream can only be imported through its object");
        Indirect* copy = it->second;
        const Name length(e_Length);
        for (DictIterator entry = obj->DictBegin(); !entry.IsEnd(); ++entry) {
            if (entry.Key()->SameText(length)) continue;
            if (Obj* value = CloneObj(entry.Value())) copy->Put(*entry.Key(), value);
        }
        return copy->Resolve(false);
    }
    return nullptr;
}

Obj* ImportObjClonerSet::CloneReference(Indirect& source) {
    // Object 5 refers to 6 and 6 back to 5: the copy of 5 is registered before its contents are
    // read, so draining 6 finds it here and the cycle closes.
    const auto known = m_imported.find(source.GetObjNum());
    if (known != m_imported.end()) return known->second;
    Indirect* copy = nullptr;
    if (source.IsFree()) {
        auto null = std::make_unique<Null>();
        copy = m_target.AddObj(null.get());
        null.release();
    } else if (source.IsStream()) {
        std::unique_ptr<Filters::Filter> bytes = source.GetRawStream(true);
        copy = FileStream::CreateIndirectHelper(m_target, nullptr, 0, bytes.get(), nullptr,
                                                std::make_unique<Dict>(), nullptr);
        m_pending.push_back(copy);
    } else {
        // An empty entry for now, so that references can point to it before DrainPending sets its
        // value.
        copy = m_target.AddObj(nullptr);
        m_pending.push_back(copy);
    }
    m_imported[source.GetObjNum()] = copy;
    m_sources[copy] = &source;
    return copy;
}

void ImportObjClonerSet::DrainPending() {
    while (!m_pending.empty()) {
        Indirect* copy = m_pending.back();
        m_pending.pop_back();
        Indirect* source = m_sources.at(copy);
        std::unique_ptr<Obj> value(CloneObj(source->Resolve(true)));
        // For a stream, CloneObj returns the object that the copy already owns; releasing it keeps
        // the unique_ptr from deleting it.
        if (value.get() == copy->Resolve(false)) {
            value.release(); // a stream, filled in place
            continue;
        }
        if (!value) value = std::make_unique<Null>();
        copy->SetObj(nullptr, false);
        copy->SetObj(value.release(), true);
    }
}

} // namespace plx::SDF
