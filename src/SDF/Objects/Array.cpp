/*
 * Implements the ordered container of PDF objects. The insertion methods all pass through Insert,
 * which, like Replace, has TakeIn check and adopt the value before the element list changes, and
 * then marks the array modified. Direct elements are deleted with the array or when removed, while
 * Indirect ones are left to their document.
 */
#include "SDF/Objects/Array.h"

#include "Common/Exception.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {
namespace {

constexpr const char* kNullValue = "Obj can't be NULL (0)";

} // namespace

Array::Array(size_t reserve) {
    m_elems.reserve(reserve);
}

Array::Array(Obj* const* first, size_t count) {
    // A new array has no owner and no document: taking an object in is only its null check.
    for (size_t i = 0; i < count; ++i) PLX_VERIFY_AS(first[i], "obj", "%s", kNullValue);
    m_elems.assign(first, first + count);
}

Array::~Array() {
    for (Obj* e : m_elems)
        if (e && !e->IsIndirect()) delete e;
}

void Array::Accept(ObjVisitor& visitor) {
    visitor.VisitArray(*this);
}

Obj* Array::Clone() const {
    auto* copy = new Array(m_elems.size());
    // Elements go straight into the list without TakeIn, as the new copy has no owner to adopt
    // them into.
    for (Obj* e : m_elems) copy->m_elems.push_back(e ? e->Clone() : nullptr);
    return copy;
}

void Array::Write(Filters::FilterWriter& writer) {
    writer.WriteUChar('[');
    size_t n = m_elems.size();
    for (size_t i = 0; i < n; ++i) {
        m_elems[i]->Write(writer);
        // The index counts from 0, so line feeds follow the 51st element, the 101st and so on; no
        // separator follows the last one.
        if (i + 1 < n) writer.WriteUChar(i > 0 && i % 50 == 0 ? '\n' : ' ');
    }
    writer.WriteUChar(']');
}

Obj* Array::GetAt(size_t index) const {
    PLX_VERIFY_AS(index < m_elems.size(), "index<size()", "Array::GetAt - Index is out of range");
    return m_elems[index];
}

Obj* Array::Insert(size_t index, Obj* value) {
    // This comes first so that a refused value raises with the list unchanged.
    TakeIn(value, kNullValue, "Objects cannot belong to different documents");
    if (index >= m_elems.size())
        m_elems.push_back(value);
    else
        m_elems.insert(m_elems.begin() + static_cast<std::ptrdiff_t>(index), value);
    SetModified(true, nullptr);
    return value;
}

Obj* Array::PushBack(Obj* value) {
    // An index this large lies past the end, so Insert appends.
    return Insert(4294967295u, value);
}

Obj* Array::PushFront(Obj* value) {
    return Insert(0, value);
}

void Array::Replace(size_t index, Obj* value) {
    TakeIn(value, kNullValue, "Objects cannot belong to different documents");
    PLX_VERIFY_AS(index < m_elems.size(), "pos < size()", "Array::Replace: Index is out of range");
    Obj* old = m_elems[index];
    // Putting an element back in its own place must not delete it, hence the comparison with the
    // new value.
    if (old && old != value && !old->IsIndirect()) delete old;
    m_elems[index] = value;
    SetModified(true, nullptr);
}

void Array::EraseAt(size_t index) {
    if (index >= m_elems.size()) return;
    Obj* old = m_elems[index];
    m_elems.erase(m_elems.begin() + static_cast<std::ptrdiff_t>(index));
    if (old && !old->IsIndirect()) delete old;
    SetModified(true, nullptr);
}

uint32_t Array::Hash() const {
    ObjHasher h;
    h.AddWord(e_array);
    // A nested array adds a single word, its own digest, so its elements are not mixed with those
    // of the outer array.
    for (Obj* e : m_elems) h.AddWord(e->Hash());
    return h.Digest();
}

} // namespace plx::SDF
