/*
 * Resolves inherited field entries and lists the fields of a document's form. GetFieldIterator
 * goes from the catalog through GetAcroForm to /Fields and hands that array to the iterator. There
 * m_stack holds one array and index per open level; Descend moves on to the next dictionary
 * without kids, with Take filtering the entries, and Next resumes behind the field answered last.
 */
#include "PDF/Forms/PDFAcroFormsImpl.h"

#include "Common/Exception.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF::acroforms {

SDF::Obj* FindInheritableAttribute(SDF::Obj*& node, const SDF::Name& key) {
    PLX_VERIFY(node, "Field is not valid.");
    SDF::Obj* cur = node;
    for (int depth = 0;; ++depth) {
        if (SDF::Obj* value = cur->FindObj(key)) {
            node = cur;
            return value;
        }
        // Tested after the lookup, so the dictionary reached over the last permitted link is still
        // searched.
        if (depth == kMaxParentDepth) return nullptr;
        SDF::Obj* parent = cur->FindObj(SDF::e_Parent);
        if (!parent || !parent->IsDict()) return nullptr;
        cur = parent;
    }
}

SDF::Obj* GetAcroForm(SDF::SDFDoc& doc) {
    SDF::Obj* root = doc.GetImpl()->GetRoot();
    if (!root->IsDict()) return nullptr;
    SDF::Obj* form = root->FindObj(SDF::e_AcroForm);
    return form && form->IsDict() ? form : nullptr;
}

FieldIterator::FieldIterator(SDF::Obj* fields) : mp_fields(fields) {
    if (!fields || !fields->IsArray() || fields->Size() == 0) return;
    m_stack.emplace_back(fields, 0);
    mp_current = Descend();
}

SDF::Obj* FieldIterator::Next() {
    if (m_stack.empty()) return mp_current = nullptr;
    ++m_stack.back().second;
    return mp_current = Descend();
}

SDF::Obj* FieldIterator::Take() {
    auto& [array, index] = m_stack.back();
    SDF::Obj* element = array->GetAt(index);
    if (!element || !element->IsDict()) return nullptr;
    // Inner nodes are marked as well as terminal ones, so a /Kids array that names an ancestor
    // opens no new level.
    if (!m_met.insert(element->Resolve()).second) return nullptr;
    return element;
}

SDF::Obj* FieldIterator::Descend() {
    while (!m_stack.empty()) {
        if (m_stack.back().second >= m_stack.back().first->Size()) {
            m_stack.pop_back();
            // The outer index still names the node whose kids have just run out, so it moves to
            // the next sibling.
            if (!m_stack.empty()) ++m_stack.back().second;
            continue;
        }
        SDF::Obj* dict = Take();
        if (!dict) {
            ++m_stack.back().second;
            continue;
        }
        SDF::Obj* kids = dict->FindObj(SDF::e_Kids);
        if (kids && kids->IsArray() && kids->Size() > 0) {
            m_stack.emplace_back(kids, 0);
            continue;
        }
        return dict;
    }
    return nullptr;
}

FieldIterator GetFieldIterator(SDF::SDFDoc& doc) {
    SDF::Obj* form = GetAcroForm(doc);
    SDF::Obj* fields = form ? form->FindObj(SDF::e_Fields) : nullptr;
    if (!fields) return FieldIterator();
    return FieldIterator(fields);
}

} // namespace plx::PDF::acroforms
