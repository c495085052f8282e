/*
 * Lets a reference answer like the value it leads to. A value query goes through Value() or
 * GetObj(), which loads the value through the document when it is missing, and then calls the same
 * method on that value. The document's object lock covers only fetching the pointer; the forwarded
 * call runs after its release. Queries about the entry itself (numbers, hash, modified flag, table
 * line, written reference) read its own fields and load nothing. The forwarding setters do not
 * touch the modified flag here: it changes through SetModified.
 */
#include "SDF/Objects/Indirect.h"

#include <mutex>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/AssocIndirectVst.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/ObjHasher.h"
#include "SDF/Objects/ObjVisitor.h"

namespace plx::SDF {

Indirect::Indirect(DocBase* doc, Obj* value, uint64_t offset, uint32_t obj_num, uint32_t second_num,
                   uint8_t type, bool modified)
    : mp_doc(doc), mp_value(value), m_offset(offset), m_obj_num(obj_num), m_second_num(second_num),
      m_type(type), m_modified(modified) {
    // A null value is legal here and means "not loaded yet"; GetObj fills it in on first use.
    if (value) AssocIndirectVst::Associate(*value, this);
}

Indirect::~Indirect() {
    // The document is still called here, so it must outlive its entries and keep its invalidator
    // usable until the last one is gone.
    if (mp_doc) mp_doc->GetCacheInvalidator().OnObjDestroyed(this);
}

Obj* Indirect::GetObj() {
    // Without a document there is neither a lock nor a loader, so a missing value raises instead
    // of being fetched.
    if (!mp_doc) {
        PLX_VERIFY_AS(mp_value, "m_obj_parser.get() != NULL", "Document is not attached to a file");
        return mp_value;
    }
    // The lock is held across the load, so of two threads asking at once the second finds the
    // value already set. It is recursive, so a load that comes back to an entry on the same
    // thread, for instance through SetObj, does not block itself.
    std::lock_guard<std::recursive_mutex> guard(mp_doc->GetObjLock());
    if (!mp_value) mp_doc->LoadObj(*this);
    // A loader that stores nothing would leave every forwarded query on a null value.
    PLX_VERIFY(mp_value, "The object could not be loaded");
    return mp_value;
}

void Indirect::SetObj(Obj* value, bool associate) {
    // Stays empty for an entry without a document; otherwise it holds the lock until return on
    // both paths below.
    std::unique_lock<std::recursive_mutex> guard;
    if (mp_doc) guard = std::unique_lock<std::recursive_mutex>(mp_doc->GetObjLock());
    // A bare swap: the old value is not deleted, the new one is not adopted, and null is accepted.
    // The caller answers for the old value.
    if (!associate) {
        mp_value = value;
        return;
    }
    // Checked before the delete, so a refused null leaves the old value in place.
    PLX_VERIFY(value, "The value of an indirect object can't be NULL");
    // Storing the same pointer again must not delete it, since it is kept and adopted just below.
    // Replacing the value ends the life of pointers that GetObj or Resolve returned earlier.
    if (mp_value && mp_value != value) delete mp_value;
    mp_value = value;
    AssocIndirectVst::Associate(*value, this);
}

void Indirect::WriteXRefEntry(Filters::FilterWriter& writer, uint64_t base) const {
    char line[21] = "0000000000 00000 n\r\n";
    // Only an entry in use holds a file position; the offset of a free entry is an object number
    // and must not be shifted. With base 100, offset 1234 is written as 0000001134. An offset
    // below the base is written as it is, since the unsigned subtraction would wrap.
    uint64_t off = m_type == e_in_use && m_offset >= base ? m_offset - base : m_offset;
    // Digits are filled in from the right over the template's zeros, which gives the fixed width
    // without any padding step. Columns 0 to 9 hold the offset, columns 11 to 15 the second
    // number.
    for (int i = 9; i >= 0 && off; --i, off /= 10) line[i] = static_cast<char>('0' + off % 10);
    uint32_t second = m_second_num;
    for (int i = 15; i >= 11 && second; --i, second /= 10)
        line[i] = static_cast<char>('0' + second % 10);
    line[17] = m_type == e_free ? 'f' : 'n';
    writer.WriteBuffer(line, 20);
}

// Reports the type of the value, loading it if needed; a caller that must know whether it holds a
// reference asks IsIndirect.
Obj::Type Indirect::GetType() const {
    return Value()->GetType();
}

// Hands over the entry without loading it, so the visitor decides whether to go on to the value.
void Indirect::Accept(ObjVisitor& visitor) {
    visitor.VisitIndirect(*this);
}

SDFDoc* Indirect::GetDoc() const {
    return mp_doc ? mp_doc->GetSDFDoc() : nullptr;
}

// The result is this same entry, not a new object, and the document still owns it: a caller must
// not delete it as a copy.
Obj* Indirect::Clone() const {
    return const_cast<Indirect*>(this);
}

void Indirect::Write(Filters::FilterWriter& writer) {
    writer.WriteUInt(m_obj_num);
    writer.WriteUChar(' ');
    // Taken from GetGenNum, not from the raw field: entry 12 at index 3 of an object stream is
    // written "12 0 R", not "12 3 R".
    writer.WriteUShort(GetGenNum());
    writer.WriteBuffer(" R", 2);
}

// Compares addresses and never loads. For an entry not yet loaded Resolve gives null, which cannot
// match the non-null `other`, so the answer is false. Two different references are not identical
// even if their values are equal.
bool Indirect::IsIdentical(const Obj* other) const {
    if (other == this) return true;
    if (!other || other->IsIndirect()) return false;
    return other == Resolve(false);
}

// Compares by value and may load both sides, so references with different object numbers can be
// equal.
bool Indirect::IsEqual(const Obj* other) const {
    if (other == this) return true;
    if (!other) return false;
    const Obj* mine = Resolve(true);
    const Obj* theirs = other->Resolve(true);
    return mine->IsEqual(theirs);
}

Obj* Indirect::Resolve(bool allow_load) {
    if (mp_doc) {
        // The guard ends before GetObj is called. GetObj locks again and checks the value again,
        // so a load by another thread in between does no harm.
        std::lock_guard<std::recursive_mutex> guard(mp_doc->GetObjLock());
        if (mp_value || !allow_load) return mp_value;
    } else if (mp_value || !allow_load) {
        return mp_value;
    }
    // Reached only with no value and loading allowed; for an entry without a document this call
    // raises.
    return GetObj();
}

const Obj* Indirect::Resolve(bool allow_load) const {
    return const_cast<Indirect*>(this)->Resolve(allow_load);
}

uint16_t Indirect::GetGenNum() const {
    // For a compressed entry the second number is an index within the object stream, so the
    // generation is given as 0.
    return m_type == e_compressed ? 0 : static_cast<uint16_t>(m_second_num);
}

void Indirect::SetModified(bool modified, Obj* changed) {
    m_modified = modified;
    // Setting the flag notifies the invalidator even if it was already set, because `changed` may
    // be another object this time. Clearing it notifies nobody.
    if (modified && mp_doc) mp_doc->GetCacheInvalidator().OnObjModified(this, changed);
}

uint32_t Indirect::Hash() const {
    ObjHasher h;
    // SetObjNum changes this result, so an entry must not be renumbered while a container files it
    // by hash.
    h.AddWord(m_obj_num);
    return h.Digest();
}

// Value queries: forwarded to the loaded value.
bool Indirect::IsBool() const {
    return Value()->IsBool();
}
bool Indirect::GetBool() const {
    return Value()->GetBool();
}
void Indirect::SetBool(bool value) {
    GetObj()->SetBool(value);
}
bool Indirect::IsNumber() const {
    return Value()->IsNumber();
}
double Indirect::GetNumber() const {
    return Value()->GetNumber();
}
void Indirect::SetNumber(double value) {
    GetObj()->SetNumber(value);
}
bool Indirect::IsNull() const {
    // A failed load raises here; it is not reported as a null object.
    return Value()->IsNull();
}
bool Indirect::IsString() const {
    return Value()->IsString();
}
const uint8_t* Indirect::GetBuffer() const {
    return Value()->GetBuffer();
}
UString Indirect::GetAsPDFText() const {
    return Value()->GetAsPDFText();
}
void Indirect::SetString(const UString& text) {
    GetObj()->SetString(text);
}
void Indirect::SetString(const uint8_t* bytes, size_t length) {
    GetObj()->SetString(bytes, length);
}
bool Indirect::IsName() const {
    return Value()->IsName();
}
const char* Indirect::GetName() const {
    return Value()->GetName();
}
void Indirect::SetName(const char* text) {
    GetObj()->SetName(text);
}
bool Indirect::IsContainer() const {
    return Value()->IsContainer();
}
size_t Indirect::Size() const {
    return Value()->Size();
}
DictIterator Indirect::DictBegin() {
    return GetObj()->DictBegin();
}
DictIterator Indirect::DictBegin() const {
    return Value()->DictBegin();
}
DictIterator Indirect::DictEnd() {
    return GetObj()->DictEnd();
}
DictIterator Indirect::DictEnd() const {
    return Value()->DictEnd();
}
bool Indirect::IsDict() const {
    return Value()->IsDict();
}
DictIterator Indirect::Find(const Name& key) const {
    return Value()->Find(key);
}
Obj* Indirect::FindObj(const Name& key) const {
    return Value()->FindObj(key);
}
DictIterator Indirect::Get(const Name& key) const {
    return Value()->Get(key);
}
DictIterator Indirect::Put(const Name& key, Obj* value) {
    return GetObj()->Put(key, value);
}
void Indirect::Erase(DictIterator pos) {
    // `pos` must come from the value this entry holds now, not from one that SetObj has since
    // replaced.
    GetObj()->Erase(pos);
}
void Indirect::Erase(const Name& key) {
    GetObj()->Erase(key);
}
void Indirect::Replace(size_t index, Obj* value) {
    GetObj()->Replace(index, value);
}
void Indirect::Replace(DictIterator pos, Obj* value) {
    GetObj()->Replace(pos, value);
}
DictIterator Indirect::Rename(const char* old_key, const char* new_key) {
    return GetObj()->Rename(old_key, new_key);
}
DictIterator Indirect::Rename(DictIterator pos, const char* new_key) {
    return GetObj()->Rename(pos, new_key);
}
bool Indirect::IsArray() const {
    return Value()->IsArray();
}
Obj* Indirect::GetAt(size_t index) const {
    return Value()->GetAt(index);
}
Obj* Indirect::Insert(size_t index, Obj* value) {
    return GetObj()->Insert(index, value);
}
Obj* Indirect::PushBack(Obj* value) {
    return GetObj()->PushBack(value);
}
void Indirect::EraseAt(size_t index) {
    GetObj()->EraseAt(index);
}
bool Indirect::IsStream() const {
    return Value()->IsStream();
}
bool Indirect::IsNewStream() const {
    return Value()->IsNewStream();
}
uint64_t Indirect::GetRawStreamLength() const {
    return Value()->GetRawStreamLength();
}
std::unique_ptr<Filters::Filter> Indirect::GetRawStream(bool decrypt) const {
    return Value()->GetRawStream(decrypt);
}
std::unique_ptr<Filters::Filter> Indirect::GetDecodedStream(bool skip_last) const {
    return Value()->GetDecodedStream(skip_last);
}
void Indirect::SetStreamData(const uint8_t* data, size_t size,
                             std::unique_ptr<Filters::Filter> chain) {
    // The chain is moved along, so ownership passes to the value's method and the caller's pointer
    // is left empty.
    GetObj()->SetStreamData(data, size, std::move(chain));
}

} // namespace plx::SDF
