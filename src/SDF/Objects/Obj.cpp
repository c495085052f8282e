/*
 * Supplies the behaviour that object kinds share or fall back on. Kind tests answer false and
 * operations that belong to particular kinds raise, so a kind overrides just what it supports.
 * Object numbers, the mark, the modified flag and the document are asked of the owning Indirect.
 * IsEqual picks a comparison by kind and recurses through containers, bounded by a depth count
 * kept per thread. The builders at the end make a value, hand it to the virtual Put, Insert or
 * PushBack, and return a borrowed pointer to it.
 */
#include "SDF/Objects/Obj.h"

#include <cstring>
#include <memory>

#include "Common/Exception.h"
#include "Common/Matrix2D.h"
#include "Common/UString.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NameTable.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/ObjPool.h"
#include "SDF/Objects/Str.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

namespace {

// Depth of the IsEqual calls running on this thread; equality follows references, so
// two distinct structures that reach themselves would otherwise recurse without end.
thread_local int t_compare_depth = 0;

// Holds one level of the depth count for as long as it lives, so the level is given back on an
// early return and on unwinding alike.
class CompareDepthGuard {
public:
    CompareDepthGuard() {
        if (++t_compare_depth > Obj::kMaxCompareDepth) {
            // The destructor does not run for an object whose constructor raises, so the level is
            // taken back here. With the limit of 2000, the 2001st nested call raises and leaves
            // the count at 2000 for the outer guards to unwind to 0.
            --t_compare_depth;
            PLX_RAISE("Objects are nested too deeply to be compared");
        }
    }
    ~CompareDepthGuard() { --t_compare_depth; }
    // A copy would give the same level back twice.
    CompareDepthGuard(const CompareDepthGuard&) = delete;
    CompareDepthGuard& operator=(const CompareDepthGuard&) = delete;
};

// Builders own the new value until the container has taken it.
template <class T> T* PutNew(Obj& dict, const Name& key, std::unique_ptr<T> value) {
    // On a kind without Put the base version raises, and the unique_ptr then deletes the new value
    // during unwinding.
    dict.Put(key, value.get());
    return value.release();
}
template <class T> T* InsertNew(Obj& array, size_t index, std::unique_ptr<T> value) {
    array.Insert(index, value.get());
    // The pointer from release keeps the type T, whereas Insert returns a plain Obj pointer.
    return value.release();
}
template <class T> T* PushBackNew(Obj& array, std::unique_ptr<T> value) {
    array.PushBack(value.get());
    return value.release();
}

// Reads both decoded streams side by side in chunks of up to kChunk bytes.
bool SameStreamData(const Obj& a, const Obj& b) {
    constexpr size_t kChunk = 1024;
    std::unique_ptr<Filters::Filter> fa = a.GetDecodedStream();
    std::unique_ptr<Filters::Filter> fb = b.GetDecodedStream();
    // The readers hold raw pointers to the filters, which are declared earlier and so are
    // destroyed after them.
    Filters::FilterReader ra(fa.get()), rb(fb.get());
    uint8_t ba[kChunk], bb[kChunk];
    for (;;) {
        size_t na = ra.Read(ba, kChunk);
        size_t nb = rb.Read(bb, kChunk);
        // The counts are compared first, so that memcmp looks at bytes which both reads filled.
        // This relies on both readers cutting equal data into equal chunks: 1500 bytes come as
        // 1024, 476 and then 0 when each read fills its buffer.
        if (na != nb || std::memcmp(ba, bb, na) != 0) return false;
        // Both counts are 0 here, so the streams ended together without a difference.
        if (na == 0) return true;
    }
}

} // namespace

// The owner is borrowed, so there is nothing to release here.
Obj::~Obj() = default;

void* Obj::operator new(size_t size) {
    return ObjPool::Allocate(size);
}

// Because the destructor is virtual, `size` is that of the object's real class even when it is
// deleted through an Obj pointer. The pool needs this to find the size class the block came from.
void Obj::operator delete(void* block, size_t size) noexcept {
    ObjPool::Free(block, size);
}

// Being [[noreturn]], this lets the defaults below end without returning a value.
void Obj::IllegalFunctionException(const char* operation) const {
    PLX_RAISE("%s() can't be invoked on Obj of this type.", operation);
}

int Obj::NameCompare(const char* a, const char* b) {
    return std::strcmp(a, b);
}

DocBase* Obj::GetDocBase() const {
    // GetDocBase is not virtual, so a call through an Obj pointer lands here even for an Indirect;
    // the cast sends it on to that class.
    if (IsIndirect()) return static_cast<const Indirect*>(this)->GetDocBase();
    return mp_owner ? mp_owner->GetDocBase() : nullptr;
}

SDFDoc* Obj::GetDoc() const {
    return mp_owner ? mp_owner->GetDoc() : nullptr;
}

// Addresses are compared first. If they differ and `other` is an Indirect, the question is turned
// round so that the Indirect decides whether this object is its value. Two distinct direct objects
// are not identical, even with equal values.
bool Obj::IsIdentical(const Obj* other) const {
    if (other == this) return true;
    if (!other || !other->IsIndirect()) return false;
    return other->IsIdentical(this);
}

bool Obj::IsEqual(const Obj* other) const {
    // An object shared by both sides is equal without a walk, and this shortcut comes before the
    // guard, so it costs no depth level.
    if (other == this) return true;
    if (!other) return false;
    CompareDepthGuard depth;
    if (IsNull()) return other->IsNull();
    if (IsName()) return other->IsName() && std::strcmp(GetName(), other->GetName()) == 0;
    // This is the plain double comparison: 0 equals -0, which Number::Hash allows for, and two
    // distinct NaN numbers are unequal.
    if (IsNumber()) return other->IsNumber() && GetNumber() == other->GetNumber();
    if (IsBool()) return other->IsBool() && GetBool() == other->GetBool();
    if (IsStream()) {
        // Size counts the dictionary entries of a stream, so differing counts settle the answer
        // before any data is decoded.
        if (!other->IsStream() || other->Size() != Size() || !SameStreamData(*this, *other))
            return false;
        // A stream's kind test answers for its Indirect too; Resolve reaches the stream.
        const auto& dict_a = static_cast<const Stream*>(this)->GetDict();
        const auto& dict_b = static_cast<const Stream*>(other->Resolve(true))->GetDict();
        return dict_a.IsEqual(&dict_b);
    }
    if (IsDict()) {
        if (!other->IsDict() || other->Size() != Size()) return false;
        DictIterator a = DictBegin(), a_end = DictEnd();
        DictIterator b = other->DictBegin();
        // Both walks run in key order over the same number of entries, so equal dictionaries meet
        // key by key and `b` needs no end test. Keys A, C against A, B stop at the second pair.
        for (; a != a_end; ++a, ++b) {
            if (!a.Key()->IsEqual(b.Key()) || !a.Value()->IsEqual(b.Value())) return false;
        }
        return true;
    }
    if (IsArray()) {
        if (!other->IsArray() || other->Size() != Size()) return false;
        // The sizes are already known to match, so each index is valid on both sides.
        for (size_t i = 0, n = Size(); i < n; ++i)
            if (!GetAt(i)->IsEqual(other->GetAt(i))) return false;
        return true;
    }
    if (IsString()) {
        if (!other->IsString() || other->Size() != Size()) return false;
        // An empty string has a null buffer, which memcmp must not be given even for zero bytes.
        return Size() == 0 || std::memcmp(GetBuffer(), other->GetBuffer(), Size()) == 0;
    }
    return false;
}

// A direct object is its own value, so there is nothing to load and the flag is ignored.
Obj* Obj::Resolve(bool) {
    return this;
}
const Obj* Obj::Resolve(bool) const {
    return this;
}

bool Obj::IsBool() const {
    return false;
}
bool Obj::GetBool() const {
    IllegalFunctionException("GetBool");
}
void Obj::SetBool(bool) {
    IllegalFunctionException("SetBool");
}
bool Obj::IsNumber() const {
    return false;
}
double Obj::GetNumber() const {
    IllegalFunctionException("GetNumber");
}
void Obj::SetNumber(double) {
    IllegalFunctionException("SetNumber");
}
bool Obj::IsNull() const {
    return false;
}
bool Obj::IsString() const {
    return false;
}
const uint8_t* Obj::GetBuffer() const {
    IllegalFunctionException("GetBuffer");
}
UString Obj::GetAsPDFText() const {
    IllegalFunctionException("GetAsPDFText");
}
void Obj::SetString(const UString&) {
    IllegalFunctionException("SetString");
}
void Obj::SetString(const uint8_t*, size_t) {
    IllegalFunctionException("SetString");
}
bool Obj::IsName() const {
    return false;
}
bool Obj::IsName(PredefinedName name) const {
    // The kind test must come first, since GetName raises on objects that are not names.
    return IsName() && NameTable::Is(GetName(), name);
}

const char* Obj::GetName() const {
    IllegalFunctionException("GetName");
}
void Obj::SetName(const char*) {
    IllegalFunctionException("SetName");
}
bool Obj::IsIndirect() const {
    return false;
}

uint32_t Obj::GetObjNum() const {
    // A direct object reports the number of the Indirect that contains it. A free-standing one has
    // none to report and raises, unlike the mark and modified queries, which then answer false.
    if (!mp_owner) IllegalFunctionException("GetObjNum");
    return mp_owner->GetObjNum();
}
uint16_t Obj::GetGenNum() const {
    if (!mp_owner) IllegalFunctionException("GetGenNum");
    return mp_owner->GetGenNum();
}
uint64_t Obj::GetOffset() const {
    if (!mp_owner) IllegalFunctionException("GetOffset");
    return mp_owner->GetOffset();
}
bool Obj::IsFree() const {
    if (!mp_owner) IllegalFunctionException("IsFree");
    return mp_owner->IsFree();
}
void Obj::SetMark(bool mark) {
    // The mark belongs to the owner, so marking one direct object marks everything under the same
    // Indirect. Without an owner the call does nothing.
    if (mp_owner) mp_owner->SetMark(mark);
}
bool Obj::IsMarked() const {
    return mp_owner && mp_owner->IsMarked();
}
bool Obj::IsLoaded() const {
    return true;
}
bool Obj::IsContainer() const {
    return false;
}
size_t Obj::Size() const {
    return 1;
}

DictIterator Obj::DictBegin() {
    IllegalFunctionException("DictBegin");
}
DictIterator Obj::DictBegin() const {
    IllegalFunctionException("DictBegin");
}
DictIterator Obj::DictEnd() {
    IllegalFunctionException("DictEnd");
}
DictIterator Obj::DictEnd() const {
    IllegalFunctionException("DictEnd");
}
bool Obj::IsDict() const {
    return false;
}
DictIterator Obj::Find(const Name&) const {
    IllegalFunctionException("Find");
}
Obj* Obj::FindObj(const Name&) const {
    IllegalFunctionException("FindObj");
}
DictIterator Obj::Get(const Name&) const {
    IllegalFunctionException("Get");
}
DictIterator Obj::Put(const Name&, Obj*) {
    IllegalFunctionException("Put");
}
void Obj::Erase(DictIterator) {
    IllegalFunctionException("Erase");
}
void Obj::Erase(const Name&) {
    IllegalFunctionException("Erase");
}
void Obj::Replace(size_t, Obj*) {
    IllegalFunctionException("Replace");
}
void Obj::Replace(DictIterator, Obj*) {
    IllegalFunctionException("Replace");
}
DictIterator Obj::Rename(const char*, const char*) {
    IllegalFunctionException("Rename");
}
DictIterator Obj::Rename(DictIterator, const char*) {
    IllegalFunctionException("Rename");
}
bool Obj::IsArray() const {
    return false;
}
Obj* Obj::GetAt(size_t) const {
    IllegalFunctionException("GetAt");
}
Obj* Obj::Insert(size_t, Obj*) {
    IllegalFunctionException("Insert");
}
Obj* Obj::PushBack(Obj*) {
    IllegalFunctionException("PushBack");
}
void Obj::EraseAt(size_t) {
    IllegalFunctionException("EraseAt");
}
bool Obj::IsStream() const {
    return false;
}
bool Obj::IsNewStream() const {
    IllegalFunctionException("IsNewStream");
}
uint64_t Obj::GetRawStreamLength() const {
    IllegalFunctionException("GetRawStreamLength");
}
std::unique_ptr<Filters::Filter> Obj::GetRawStream(bool) const {
    IllegalFunctionException("GetRawStream");
}
std::unique_ptr<Filters::Filter> Obj::GetDecodedStream(bool) const {
    IllegalFunctionException("GetDecodedStream");
}
std::unique_ptr<Filters::Filter> Obj::GetDecodedStream() const {
    // This overload is not virtual; kinds override the one with the flag, and this call reaches
    // their version.
    return GetDecodedStream(false);
}
void Obj::SetStreamData(const uint8_t*, size_t, std::unique_ptr<Filters::Filter> chain) {
    // The chain is freed before the raise, so it is gone by the time a caller handles the
    // exception.
    chain.reset();
    IllegalFunctionException("SetStreamData");
}

void Obj::SetModified(bool modified, Obj* changed) {
    // The change climbs to the owning Indirect, and a null `changed` is replaced by this object.
    // Number::SetNumber passes null, for example, so the owner is told that the number itself
    // changed. A free-standing object records nothing.
    if (mp_owner) mp_owner->SetModified(modified, changed ? changed : this);
}
bool Obj::IsModified() const {
    return mp_owner && mp_owner->IsModified();
}

// Builders

Obj* Obj::PutName(PredefinedName key, const char* text) {
    // The predefined key turns into a temporary Name, which lives until PutNew returns.
    return PutNew(*this, key, std::make_unique<Name>(text));
}
Obj* Obj::PutName(PredefinedName key, PredefinedName value) {
    return PutNew(*this, key, std::make_unique<Name>(value));
}
Obj* Obj::PutArray(PredefinedName key) {
    return PutNew(*this, key, std::make_unique<Array>());
}
Obj* Obj::PutArray(const char* key) {
    return PutNew(*this, Name(key), std::make_unique<Array>());
}
Obj* Obj::PutBool(PredefinedName key, bool value) {
    return PutNew(*this, key, std::make_unique<Bool>(value));
}
Obj* Obj::PutDict(const char* key) {
    return PutNew(*this, Name(key), std::make_unique<Dict>());
}
Obj* Obj::PutDict(PredefinedName key) {
    return PutNew(*this, key, std::make_unique<Dict>());
}
Obj* Obj::PutNumber(PredefinedName key, double value) {
    return PutNew(*this, key, std::make_unique<Number>(value));
}
Obj* Obj::PutString(PredefinedName key, const char* text) {
    return PutNew(*this, key, std::make_unique<Str>(text));
}
Obj* Obj::PutRect(PredefinedName key, double x1, double y1, double x2, double y2) {
    // Put first, so that the numbers are adopted through the array's new owner.
    Obj* rect = PutNew(*this, key, std::make_unique<Array>(4));
    // The corners are stored as given, without sorting: 10, 20, 5, 8 becomes [10 20 5 8].
    for (double v : {x1, y1, x2, y2}) rect->PushBackNumber(v);
    return rect;
}
Obj* Obj::PutMatrix(PredefinedName key, const Common::Matrix2D& mtx) {
    // The array is put before it is filled for the same reason as in PutRect.
    Obj* array = PutNew(*this, key, std::make_unique<Array>(6));
    for (double v : {mtx.m_a, mtx.m_b, mtx.m_c, mtx.m_d, mtx.m_h, mtx.m_v})
        array->PushBackNumber(v);
    return array;
}
Obj* Obj::InsertName(size_t index, const char* text) {
    return InsertNew(*this, index, std::make_unique<Name>(text));
}
Obj* Obj::InsertArray(size_t index) {
    return InsertNew(*this, index, std::make_unique<Array>());
}
Obj* Obj::InsertNumber(size_t index, double value) {
    return InsertNew(*this, index, std::make_unique<Number>(value));
}
Obj* Obj::PushBackName(const char* text) {
    return PushBackNew(*this, std::make_unique<Name>(text));
}
Obj* Obj::PushBackArray() {
    return PushBackNew(*this, std::make_unique<Array>());
}
Obj* Obj::PushBackDict() {
    return PushBackNew(*this, std::make_unique<Dict>());
}
Obj* Obj::PushBackNumber(double value) {
    return PushBackNew(*this, std::make_unique<Number>(value));
}

} // namespace plx::SDF
