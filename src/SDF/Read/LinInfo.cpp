#include "SDF/Read/LinInfo.h"

#include <cstring>
#include <utility>

#include "Common/Exception.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/MarkReferencedVst.h"
#include "SDF/Objects/Name.h"

namespace plx::SDF::lindetail {

namespace {

bool NameStartsWith(const Obj* value, const char* prefix) {
    return value && value->IsName() &&
           std::strncmp(value->GetName(), prefix, std::strlen(prefix)) == 0;
}

// A signature field's widget: it is written by the signature tracker and never packed.
bool IsSignatureWidget(Indirect& obj) {
    return obj.IsDict() && NameStartsWith(obj.FindObj(e_Subtype), "Widget") &&
           NameStartsWith(obj.FindObj(e_FT), "Sig");
}

} // namespace

void GroupList::Add(Indirect& obj) {
    if (m_groups.back().size() >= kMaxGroup) m_groups.emplace_back();
    m_groups.back().push_back(&obj);
}

void GroupList::NewGroupUnlessEmpty() {
    if (!m_groups.back().empty()) m_groups.emplace_back();
}

void GroupList::DropEmptyTail() {
    if (m_groups.size() >= 2 && m_groups.back().empty()) m_groups.pop_back();
}

size_t GroupList::CountNonEmpty() const {
    size_t n = 0;
    for (const Group& g : m_groups) n += g.empty() ? 0 : 1;
    return n;
}

size_t GroupList::CountWithStreams() const {
    size_t n = 0;
    for (const Group& g : m_groups) n += g.empty() ? 0 : g.size() + 1;
    return n;
}

void ObjStates::Set(uint32_t num, uint8_t state) {
    if (num >= m_states.size()) m_states.resize(std::max<size_t>(num + 1, m_states.size() * 2));
    if (state != 0 && m_states[num] == 0) m_set.push_back(num);
    m_states[num] = state;
}

void ObjStates::Clear() {
    for (uint32_t num : m_set) m_states[num] = 0;
    m_set.clear();
}

void ObjStates::Swap(uint32_t a, uint32_t b) {
    const uint8_t sa = Get(a);
    const uint8_t sb = Get(b);
    if (sa == sb) return;
    Set(a, sb);
    Set(b, sa);
}

PlainStrings::PlainStrings(DocImpl& doc, bool active)
    : m_doc(doc), m_saved(doc.GetStringEncryption()) {
    if (active) doc.SetStringEncryption(false);
}

PlainStrings::~PlainStrings() {
    m_doc.SetStringEncryption(m_saved);
}

std::string LinearizationFailure() {
    try {
        throw;
    } catch (const Common::Exception& e) {
        return "An error occurred during linearization: " + e.GetMessage();
    } catch (...) {
        // A failure from outside the library (a signing device, the allocator) carries no
        // message of ours.
        return "An unknown error occurred during linearization.";
    }
}

bool AssignObjNum(uint32_t& counter, Indirect& obj, DocImpl& doc, GroupList* groups) {
    const uint32_t n = obj.GetObjNum();
    if (n < counter) return false;
    if (doc.GetSigDictTracker().IsTracked(&obj) || IsSignatureWidget(obj)) {
        doc.SwapEntries(counter, n);
        ++counter;
        obj.SetMark(true);
        return true;
    }
    // An object bound for an object stream goes there even when its number happens to be
    // the next one, so that a section's objects stay together in its streams.
    if (groups && !obj.IsStream() && !groups->KeepsOut(obj)) {
        groups->Add(obj);
        obj.SetMark(true);
        return false;
    }
    doc.SwapEntries(counter, n);
    ++counter;
    return true;
}

bool FillFreeReference(Indirect& obj) {
    if (!obj.IsFree() || obj.GetObjNum() == 0) return false;
    MakeNullAt(obj);
    // The null is an object like any other here: the mark means "placed".
    obj.SetMark(false);
    return true;
}

bool IsPageTreeNode(Indirect& obj) {
    if (!obj.IsDict()) return false;
    const Obj* type = obj.FindObj(e_Type);
    return type && (type->IsName(e_Page) || type->IsName(e_Pages));
}

} // namespace plx::SDF::lindetail
