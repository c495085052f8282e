/*
 * Stores dictionary entries in a sorted vector that is searched by bisection, and resolves
 * iterator positions against it. Put and Replace let TakeIn check the value before they touch an
 * entry, and the editing methods call SetModified after the change. A position remembers its key
 * object and the index where it last saw it; Index checks that pair and searches again when the
 * entry has moved, so Value, the increment, Erase, Replace and Rename all go through it.
 */
#include "SDF/Objects/Dict.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {
namespace {

constexpr const char* kNullValue = "The value can't be NULL (0)";

} // namespace

Dict::~Dict() {
    for (Entry& e : m_entries) {
        delete e.key;
        if (e.value && !e.value->IsIndirect()) delete e.value;
    }
}

void Dict::Accept(ObjVisitor& visitor) {
    visitor.VisitDict(*this);
}

// Entries are copied in their sorted order, so the copy needs no searching. No owner is set on the
// copied keys and values here.
Obj* Dict::Clone() const {
    auto* copy = new Dict;
    copy->m_entries.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        copy->m_entries.push_back(
            {static_cast<Name*>(e.key->Clone()), e.value ? e.value->Clone() : nullptr});
    return copy;
}

void Dict::Write(Filters::FilterWriter& writer) {
    writer.WriteBuffer("<<", 2);
    for (Entry& e : m_entries) {
        // Without the space a number would run into the key: /Length and 12 would read as the
        // single name /Length12. Names, strings, arrays and dictionaries start with a delimiter of
        // their own.
        e.key->Write(writer);
        // IsIndirect first: a reference is not loaded to decide on the space.
        if (e.value->IsIndirect() || e.value->IsNumber() || e.value->IsBool() || e.value->IsNull())
            writer.WriteUChar(' ');
        e.value->Write(writer);
    }
    writer.WriteBuffer(">>", 2);
}

// Bisects the half-open range from lo to hi. With keys A, C, E and the text D, mid 1 gives lo = 2,
// then mid 2 gives hi = 2, and 2 is returned: the place where D belongs. A text above every key
// gives the size.
size_t Dict::LowerBound(const char* text) const {
    size_t lo = 0, hi = m_entries.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (NameCompare(m_entries[mid].key->GetName(), text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

size_t Dict::IndexOf(const char* text) const {
    size_t i = LowerBound(text);
    if (i < m_entries.size() && NameCompare(m_entries[i].key->GetName(), text) == 0) return i;
    return m_entries.size();
}

DictIterator Dict::MakePos(size_t index) const {
    auto* self = const_cast<Dict*>(this);
    // End positions carry a null key, so any two of the same dictionary compare equal whatever
    // index they hold.
    if (index >= m_entries.size()) return DictIterator(self, nullptr, m_entries.size());
    return DictIterator(self, m_entries[index].key, index);
}

DictIterator Dict::DictBegin() {
    return MakePos(0);
}
DictIterator Dict::DictBegin() const {
    return MakePos(0);
}
DictIterator Dict::DictEnd() {
    return MakePos(m_entries.size());
}
DictIterator Dict::DictEnd() const {
    return MakePos(m_entries.size());
}

DictIterator Dict::Find(const Name& key) const {
    size_t i = IndexOf(key.GetName());
    if (i == m_entries.size()) return DictEnd();
    Obj* v = m_entries[i].value;
    // A null value, or a reference to a free object, counts as absent. Object 0 is the
    // exception: its entry is the free-list head, yet holds the trailer.
    if (!v || (v->IsIndirect() && v->IsFree() && v->GetObjNum() != 0) || v->IsNull())
        return DictEnd();
    return MakePos(i);
}

Obj* Dict::FindObj(const Name& key) const {
    DictIterator pos = Find(key);
    return pos.IsEnd() ? nullptr : pos.Value();
}

// Looks at the key alone, so an entry that Find counts as absent, such as one with a null value,
// is still returned.
DictIterator Dict::Get(const Name& key) const {
    size_t i = IndexOf(key.GetName());
    if (i == m_entries.size())
        PLX_RAISE("The dictionary does not contain required key: %s", key.GetName());
    return MakePos(i);
}

void Dict::EraseEntry(size_t index) {
    Entry e = m_entries[index];
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    delete e.key;
    if (e.value && !e.value->IsIndirect()) delete e.value;
}

DictIterator Dict::Put(const Name& key, Obj* value) {
    TakeIn(value, kNullValue, "Objects cannot belong to different documents");
    const char* text = key.GetName();
    size_t i = LowerBound(text);
    bool present = i < m_entries.size() && NameCompare(m_entries[i].key->GetName(), text) == 0;
    // Without this return, EraseEntry below would delete the very value that is being stored.
    if (present && m_entries[i].value == value) return MakePos(i);
    // Copied before the old entry goes: `key` may be that entry's own key.
    auto* key_copy = new Name(text, std::strlen(text));
    key_copy->SetOwner(mp_owner);
    // The removed key has the same text as the new one, so `i` is still the right place to insert.
    if (present) EraseEntry(i);
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), Entry{key_copy, value});
    SetModified(true, value);
    return MakePos(i);
}

bool Dict::TryInsert(Name* key, Obj* value) {
    size_t i = LowerBound(key->GetName());
    if (i < m_entries.size() && NameCompare(m_entries[i].key->GetName(), key->GetName()) == 0)
        return false;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), Entry{key, value});
    return true;
}

// Ignores an end position or one of another dictionary, where Replace and Rename raise.
void Dict::Erase(DictIterator pos) {
    if (pos.IsEnd() || pos.GetDict() != this) return;
    EraseEntry(pos.Index());
    SetModified(true, nullptr);
}

void Dict::Erase(const Name& key) {
    size_t i = IndexOf(key.GetName());
    if (i == m_entries.size()) return;
    EraseEntry(i);
    SetModified(true, nullptr);
}

// Keeps the key object, so positions at this entry stay valid; Put makes a new key even when the
// text is the same.
void Dict::Replace(DictIterator pos, Obj* value) {
    TakeIn(value, kNullValue, "Objects can't belong to different documents");
    PLX_VERIFY(!pos.IsEnd() && pos.GetDict() == this, "Not a position of this dictionary");
    Entry& e = m_entries[pos.Index()];
    if (e.value && e.value != value && !e.value->IsIndirect()) delete e.value;
    e.value = value;
    SetModified(true, value);
}

DictIterator Dict::Rename(const char* old_key, const char* new_key) {
    // Goes through Find, so an entry whose value counts as absent is not renamed and the end is
    // returned.
    DictIterator pos = Find(Name(old_key));
    if (pos.IsEnd()) return pos;
    return Rename(pos, new_key);
}

DictIterator Dict::Rename(DictIterator pos, const char* new_key) {
    PLX_VERIFY(!pos.IsEnd() && pos.GetDict() == this, "Not a position of this dictionary");
    auto* key = new Name(new_key);
    size_t i = LowerBound(key->GetName());
    // Renaming an entry to the text it already has finds the entry itself and also returns the
    // end.
    if (i < m_entries.size() && NameCompare(m_entries[i].key->GetName(), key->GetName()) == 0) {
        delete key;
        return DictEnd();
    }
    key->SetOwner(mp_owner);
    size_t old = pos.Index();
    Entry e = m_entries[old];
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(old));
    delete e.key;
    // Searched again because the erasure can shift the place: renaming A to D among A, B, C gives
    // 3 before it and 2 after it.
    size_t at = LowerBound(key->GetName());
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{key, e.value});
    SetModified(true, nullptr);
    return MakePos(at);
}

uint32_t Dict::Hash() const {
    ObjHasher h;
    h.AddWord(e_dict);
    // Entries are in key order, so the order in which they were put does not affect the hash.
    for (const Entry& e : m_entries) {
        h.AddWord(e.key->Hash());
        h.AddWord(e.value->Hash());
    }
    return h.Digest();
}

// DictIterator

size_t DictIterator::Index() const {
    PLX_VERIFY(mp_dict, "Empty dictionary position");
    const auto& entries = mp_dict->m_entries;
    if (!mp_key) return entries.size();
    // The remembered index counts only if the same key object is still there. A position last seen
    // at 2 fails this test once entry 0 is erased, and the loop below finds it at 1.
    if (m_index < entries.size() && entries[m_index].key == mp_key) return m_index;
    // The entry moved by insertions or erasures before it. The key is found by identity
    // alone: after an erasure it is gone, and its text must not be read.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == mp_key) {
            m_index = i;
            return i;
        }
    }
    PLX_RAISE("The dictionary entry of this position was erased");
}

Obj* DictIterator::Value() const {
    PLX_VERIFY(mp_key, "The end position of a dictionary has no value");
    return mp_dict->m_entries[Index()].value;
}

DictIterator& DictIterator::operator++() {
    // Stepping from the end stays at the end. A loop that erases must step past an entry before
    // erasing it, since Index raises once the key is gone.
    if (!mp_key) return *this;
    size_t next = Index() + 1;
    const auto& entries = mp_dict->m_entries;
    if (next < entries.size()) {
        mp_key = entries[next].key;
        m_index = next;
    } else {
        mp_key = nullptr;
        m_index = entries.size();
    }
    return *this;
}

} // namespace plx::SDF
