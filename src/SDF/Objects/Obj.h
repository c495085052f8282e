#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/PredefinedNames.h"

namespace plx {
class UString;
}
namespace plx::Common {
class Matrix2D;
}
namespace plx::Filters {
class Filter;
class FilterWriter;
} // namespace plx::Filters

namespace plx::SDF {

class DocBase;
class Indirect;
class Name;
class ObjVisitor;
class SDFDoc;

// A PDF object: one abstract interface that every kind implements (Null, Bool, Number,
// Name, Str, Array, Dict, the streams, and Indirect, the entry of a numbered object that
// answers every value query for the object it refers to). Callers ask the object rather
// than its class; an operation the kind lacks raises its name followed by
// "() can't be invoked on Obj of this type.".
//
// Ownership: objects are made one by one on the heap and deleted through the virtual
// destructor. A container owns its direct elements and never deletes an Indirect; every
// Indirect belongs to its document. Every direct object carries its owner, the Indirect
// whose value contains it (null when free-standing); GetDoc, the mark, the modified flag
// and the numbers of a direct object answer through it. Putting a direct value into an
// owned container adopts it (gives it and everything direct inside it that owner).
//
// Pointers returned by queries (GetAt, FindObj, Resolve, ...) are borrowed: valid while
// the container holds the element (an Indirect's value until the document replaces it).
class Obj {
public:
    // Kind codes of GetType; an Indirect answers the code of the object it refers to.
    enum Type : int32_t {
        e_null = 0,
        e_bool = 1,
        e_number = 2,
        e_name = 3,
        e_string = 4,
        e_dict = 5,
        e_array = 6,
        e_stream = 7,
    };

    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    virtual ~Obj();

    virtual Type GetType() const = 0;
    virtual void Accept(ObjVisitor& visitor) = 0;
    // The document, through the owner; null without one.
    virtual SDFDoc* GetDoc() const;
    // A deep copy of a direct value with no owner, owned by the caller. An Indirect gives
    // itself and a stream its Indirect: neither is a new object.
    virtual Obj* Clone() const = 0;
    // The object in PDF syntax, without separators around it.
    virtual void Write(Filters::FilterWriter& writer) = 0;
    // True for the very same object, or for an Indirect and its loaded value.
    virtual bool IsIdentical(const Obj* other) const;
    // Equal values (references are followed). Raises past kMaxCompareDepth levels of
    // nesting, which also ends the compare of two distinct cyclic structures.
    virtual bool IsEqual(const Obj* other) const;
    // The direct object: itself, or an Indirect's value (loaded when allowed, else null
    // while unloaded).
    virtual Obj* Resolve(bool allow_load = true);
    virtual const Obj* Resolve(bool allow_load = true) const;

    virtual bool IsBool() const;
    virtual bool GetBool() const;
    virtual void SetBool(bool value);
    virtual bool IsNumber() const;
    virtual double GetNumber() const;
    virtual void SetNumber(double value);
    virtual bool IsNull() const;
    virtual bool IsString() const;
    // The bytes of a string (null when empty); valid until the next SetString.
    virtual const uint8_t* GetBuffer() const;
    // The bytes as a PDF text string (FE FF: UTF-16BE, FF FE: UTF-16LE, else
    // PDFDocEncoding).
    virtual UString GetAsPDFText() const;
    // The PDF text-string form of `text` (PDFDocEncoding when every unit has a byte
    // there, else FE FF and UTF-16BE).
    virtual void SetString(const UString& text);
    virtual void SetString(const uint8_t* bytes, size_t length);
    virtual bool IsName() const;
    // True when this is the predefined name `name` (through a reference too). Compared by
    // identity: a name with a predefined text always points at its NameTable slot.
    bool IsName(PredefinedName name) const;
    // The NUL-terminated text of a name; valid until the next SetName.
    virtual const char* GetName() const;
    virtual void SetName(const char* text);
    virtual bool IsIndirect() const;
    virtual uint32_t GetObjNum() const;
    virtual uint16_t GetGenNum() const;
    virtual uint64_t GetOffset() const;
    virtual bool IsFree() const;
    virtual void SetMark(bool mark);
    virtual bool IsMarked() const;
    virtual bool IsLoaded() const;
    virtual bool IsContainer() const;
    // Elements of an array, entries of a dictionary or stream, bytes of a string; 1 else.
    virtual size_t Size() const;

    // Dictionary positions in key order (a stream walks its dictionary). A position
    // stays valid until its entry is erased.
    virtual DictIterator DictBegin();
    virtual DictIterator DictBegin() const;
    virtual DictIterator DictEnd();
    virtual DictIterator DictEnd() const;
    virtual bool IsDict() const;
    // The entry of the key, or DictEnd when the key is absent or its value is null or a
    // reference to a free object.
    virtual DictIterator Find(const Name& key) const;
    // The value found by Find, or null.
    virtual Obj* FindObj(const Name& key) const;
    // The entry of the key whatever its value; raises when the key is absent.
    virtual DictIterator Get(const Name& key) const;
    // Takes `value` over (when direct), replacing and deleting an older value.
    virtual DictIterator Put(const Name& key, Obj* value);
    virtual void Erase(DictIterator pos);
    virtual void Erase(const Name& key);
    virtual void Replace(size_t index, Obj* value);
    virtual void Replace(DictIterator pos, Obj* value);
    virtual DictIterator Rename(const char* old_key, const char* new_key);
    virtual DictIterator Rename(DictIterator pos, const char* new_key);
    virtual bool IsArray() const;
    virtual Obj* GetAt(size_t index) const;
    // Takes `value` over (when direct) and returns it.
    virtual Obj* Insert(size_t index, Obj* value);
    virtual Obj* PushBack(Obj* value);
    virtual void EraseAt(size_t index);

    virtual bool IsStream() const;
    virtual bool IsNewStream() const;
    virtual uint64_t GetRawStreamLength() const;
    // The encoded bytes, decrypted when asked and possible; owned by the caller.
    virtual std::unique_ptr<Filters::Filter> GetRawStream(bool decrypt) const;
    // The decoded bytes (with `skip_last`, without the last decode filter); owned by the
    // caller.
    virtual std::unique_ptr<Filters::Filter> GetDecodedStream(bool skip_last) const;
    std::unique_ptr<Filters::Filter> GetDecodedStream() const;
    // Replaces the bytes of a stream, encoding them through `chain` (taken over; the
    // chain is released also when the operation raises).
    virtual void SetStreamData(const uint8_t* data, size_t size,
                               std::unique_ptr<Filters::Filter> chain);

    // Sets or clears the modified flag of the owning Indirect; with true the document's
    // cache invalidator learns of the change (`changed`: the value put, or null).
    virtual void SetModified(bool modified = true, Obj* changed = nullptr);
    virtual bool IsModified() const;
    virtual uint32_t Hash() const = 0;

    // Builders: make a new value, hand it to Put, Insert or PushBack of this object and
    // return it (borrowed; owned by this container).
    Obj* PutName(PredefinedName key, const char* text);
    Obj* PutName(PredefinedName key, PredefinedName value);
    Obj* PutArray(PredefinedName key);
    Obj* PutArray(const char* key);
    Obj* PutBool(PredefinedName key, bool value);
    Obj* PutDict(const char* key);
    Obj* PutDict(PredefinedName key);
    Obj* PutNumber(PredefinedName key, double value);
    Obj* PutString(PredefinedName key, const char* text);
    Obj* PutRect(PredefinedName key, double x1, double y1, double x2, double y2);
    Obj* PutMatrix(PredefinedName key, const Common::Matrix2D& mtx);
    Obj* InsertName(size_t index, const char* text);
    Obj* InsertArray(size_t index);
    Obj* InsertNumber(size_t index, double value);
    Obj* PushBackName(const char* text);
    Obj* PushBackArray();
    Obj* PushBackDict();
    Obj* PushBackNumber(double value);

    // The Indirect whose value contains this direct object (null when free-standing, and
    // always for an Indirect).
    Indirect* GetOwner() const { return mp_owner; }
    void SetOwner(Indirect* owner) { mp_owner = owner; }
    // The document implementation behind GetDoc, or null.
    DocBase* GetDocBase() const;

    // Byte-wise order of key texts (unsigned bytes up to the first difference or NUL).
    static int NameCompare(const char* a, const char* b);

    // Nesting of containers and references that IsEqual follows before it gives up.
    static constexpr int kMaxCompareDepth = 2000;

    // Raises "<operation>() can't be invoked on Obj of this type.".
    [[noreturn]] void IllegalFunctionException(const char* operation) const;

    // Objects come from the small-object pool.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

protected:
    Indirect* mp_owner = nullptr;
};

} // namespace plx::SDF
