#include "PDF/Content/ElementWriterImpl.h"

#include <algorithm>
#include <cstdio>

#include "Common/Exception.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// The indirect object that stands for `obj`: itself, or the entry whose value it is; null
// for a direct object.
const SDF::Obj* IndirectIdentity(SDF::Obj* obj) {
    if (obj->IsIndirect()) return obj;
    SDF::Indirect* owner = obj->GetOwner();
    if (owner && owner->Resolve(false) == obj) return owner;
    return nullptr;
}

} // namespace

SDF::Obj* ElementWriterImpl::CategoryDict(const char* category) {
    PLX_VERIFY(mp_resources, "%s", "The writer has not begun");
    const SDF::Name key(category);
    SDF::Obj* dict = mp_resources->FindObj(key);
    if (!dict || !dict->IsDict()) {
        dict = mp_doc->CreateIndirectDict();
        mp_resources->Put(key, dict);
    }
    return dict;
}

const char* ElementWriterImpl::AddResource(const char* category, const char* prefix,
                                           SDF::Obj* obj) {
    PLX_VERIFY(obj, "Missing object for a resource of %s", category);
    SDF::Obj* dict = CategoryDict(category);
    const SDF::Obj* dict_identity = dict->Resolve();

    // The names of the indirect objects the category holds, read once per content.
    auto found = m_resource_index.find(dict_identity);
    if (found == m_resource_index.end()) {
        found = m_resource_index.emplace(dict_identity, decltype(found->second)()).first;
        for (auto it = dict->DictBegin(), end = dict->DictEnd(); it != end; ++it) {
            SDF::Obj* value = it.Value();
            if (!value) continue;
            if (const SDF::Obj* id = IndirectIdentity(value))
                found->second.emplace(id, it.Key()->GetName());
        }
    }
    auto& names = found->second;
    const SDF::Obj* identity = IndirectIdentity(obj);
    if (identity) {
        auto known = names.find(identity);
        if (known != names.end()) {
            std::snprintf(m_name, sizeof(m_name), "%s", known->second.c_str());
            return m_name;
        }
    }

    for (;;) {
        std::snprintf(m_name, sizeof(m_name), "%s%d", prefix, m_name_counter);
        ++m_name_counter;
        if (!dict->FindObj(SDF::Name(m_name))) break;
    }
    SDF::Obj* value = identity ? const_cast<SDF::Obj*>(identity) : obj->Clone();
    dict->Put(SDF::Name(m_name), value);
    if (identity) names.emplace(identity, m_name);
    return m_name;
}

void ElementWriterImpl::BeginExtGState() {
    if (mp_pending_gs) return;
    WriteTextArray();
    if (mp_spare_gs) {
        while (mp_spare_gs->Size() != 0) mp_spare_gs->Erase(mp_spare_gs->DictBegin());
        mp_pending_gs = mp_spare_gs;
        mp_spare_gs = nullptr;
    } else {
        mp_pending_gs = mp_doc->CreateIndirectDict();
    }
}

SDF::Obj* ElementWriterImpl::FindOrAddExtGState(SDF::Obj* dict) {
    const uint32_t hash = dict->Resolve()->Hash();
    std::vector<SDF::Obj*>& bucket = m_gs_cache[hash];
    for (SDF::Obj* cached : bucket) {
        if (cached->IsEqual(dict)) {
            mp_spare_gs = dict;
            return cached;
        }
    }
    bucket.push_back(dict);
    return dict;
}

void ElementWriterImpl::WriteExtGState() {
    SDF::Obj* dict = FindOrAddExtGState(mp_pending_gs);
    mp_pending_gs = nullptr;
    m_writer.WriteUChar('/');
    Text(AddExtGStateResource(dict));
    Op(" gs");
}

void ElementWriterImpl::RecordUsedCodes(Element& element) {
    const Font font = element.GetGState()->GetFont();
    if (!font) return;
    SDF::Obj* font_dict = font.GetImpl()->GetSDFObj();
    if (!font_dict) return;
    auto found = m_used_codes.find(font_dict);
    if (found == m_used_codes.end()) {
        SDF::Obj* array = font_dict->FindObj(SDF::Name("_Subst"));
        if (!array || !array->IsArray()) {
            // Fonts without the record are the common case: remember that, too.
            m_used_codes.emplace(font_dict, UsedCodes());
            return;
        }
        UsedCodes record;
        record.array = array;
        for (size_t i = 0, n = array->Size(); i < n; ++i) {
            const SDF::Obj* number = array->GetAt(i);
            if (number && number->IsNumber() && number->GetNumber() >= 0)
                record.codes.insert(static_cast<uint64_t>(number->GetNumber()));
        }
        found = m_used_codes.emplace(font_dict, std::move(record)).first;
    }
    UsedCodes& record = found->second;
    if (!record.array) return;
    for (CharIterator it = element.GetCharIterator(), end = element.GetCharIteratorEnd();
         !(it == end); ++it) {
        const uint32_t length = std::clamp<uint32_t>(it.m_cur_len, 1, 4);
        const uint64_t value =
            (uint64_t(it.m_code) << (8 * (4 - length))) + (uint64_t(length) << 32);
        record.added |= record.codes.insert(value).second;
    }
}

// The record is kept as a set while content is written and the array rewritten once, in
// ascending order, so that thousands of codes cost no insertion into the middle of an array.
// It is rewritten when a code it lacked was recorded, and only then: comparing the number of
// codes known with the array's length missed the new code of an array that holds a repeat
// ([A A] meeting B kept [A A]). An array that gains nothing stays as the file has it, repeats
// and order included: its one reader, the save's font conversion, takes the codes as a set.
void ElementWriterImpl::FlushUsedCodes() {
    for (auto& [font_dict, record] : m_used_codes) {
        if (!record.array || !record.added) continue;
        while (record.array->Size() != 0) record.array->EraseAt(record.array->Size() - 1);
        for (uint64_t code : record.codes) record.array->PushBackNumber(static_cast<double>(code));
    }
    m_used_codes.clear();
}

} // namespace plx::PDF
