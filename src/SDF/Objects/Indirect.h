#pragma once

#include <cstdint>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

// The cross-reference entry of one object number and, at once, the reference to that
// object that arrays and dictionaries hold. It answers every value query by loading its
// value on first use (under the document's object lock) and forwarding the query, so
// callers treat references and direct values alike. What belongs to the entry rather
// than to the value is its own: the numbers, the file position, the free or in-use state,
// the traversal mark and the modified flag.
//
// The document owns every Indirect and deletes the loaded values before the entries; an
// Indirect never deletes its value. The value is adopted: every direct object inside it
// has this Indirect as owner, which is how a change deep inside reaches the modified flag.
class Indirect final : public Obj {
public:
    // Entry types.
    enum EntryType : uint8_t {
        e_free = 0,       // offset: the number of the next free entry
        e_in_use = 1,     // offset: where "n g obj" starts in the file
        e_compressed = 2, // offset: the object stream's number; second number: the index
    };

    // `doc` may be null for an entry outside any document (it can then hold only a value
    // given to it). A given value is adopted.
    Indirect(DocBase* doc, Obj* value, uint64_t offset, uint32_t obj_num, uint32_t second_num,
             uint8_t type, bool modified);
    // Tells the document's cache invalidator that the entry goes; the value is not deleted.
    ~Indirect() override;

    // The value, loaded first when needed; loading failures propagate and leave the entry
    // unloaded.
    Obj* GetObj();
    // With `associate`: deletes the old value and stores and adopts `value` (not null).
    // Without: only stores the pointer (the document swaps values this way).
    void SetObj(Obj* value, bool associate);
    // The entry's line of a classic cross-reference table (20 bytes ending in CR LF); the
    // offset of an entry in use is written counted from `base` (where the file's header
    // starts).
    void WriteXRefEntry(Filters::FilterWriter& writer, uint64_t base = 0) const;

    DocBase* GetDocBase() const { return mp_doc; }
    uint32_t GetSecondNum() const { return m_second_num; }
    uint8_t GetEntryType() const { return m_type; }
    // Plain setters for the document's own bookkeeping (no lock, no modified flag).
    void SetObjNum(uint32_t obj_num) { m_obj_num = obj_num; }
    void SetOffset(uint64_t offset) { m_offset = offset; }
    void SetSecondNum(uint32_t second_num) { m_second_num = second_num; }
    void SetEntryType(uint8_t type) { m_type = type; }
    // The value as loaded so far (null when it is not), and forgetting it, for the table
    // that deletes its values while no other thread can reach the entry: no lock.
    Obj* GetLoadedValue() const { return mp_value; }
    void ForgetValue() { mp_value = nullptr; }

    Type GetType() const override;
    void Accept(ObjVisitor& visitor) override;
    SDFDoc* GetDoc() const override;
    Obj* Clone() const override;
    // The reference: "<num> <gen> R".
    void Write(Filters::FilterWriter& writer) override;
    bool IsIdentical(const Obj* other) const override;
    bool IsEqual(const Obj* other) const override;
    Obj* Resolve(bool allow_load = true) override;
    const Obj* Resolve(bool allow_load = true) const override;

    bool IsBool() const override;
    bool GetBool() const override;
    void SetBool(bool value) override;
    bool IsNumber() const override;
    double GetNumber() const override;
    void SetNumber(double value) override;
    bool IsNull() const override;
    bool IsString() const override;
    const uint8_t* GetBuffer() const override;
    UString GetAsPDFText() const override;
    void SetString(const UString& text) override;
    void SetString(const uint8_t* bytes, size_t length) override;
    bool IsName() const override;
    using Obj::IsName;
    const char* GetName() const override;
    void SetName(const char* text) override;
    bool IsIndirect() const override { return true; }
    uint32_t GetObjNum() const override { return m_obj_num; }
    uint16_t GetGenNum() const override;
    uint64_t GetOffset() const override { return m_offset; }
    bool IsFree() const override { return m_type == e_free; }
    void SetMark(bool mark) override { m_mark = mark; }
    bool IsMarked() const override { return m_mark; }
    bool IsLoaded() const override { return mp_value != nullptr; }
    bool IsContainer() const override;
    size_t Size() const override;
    DictIterator DictBegin() override;
    DictIterator DictBegin() const override;
    DictIterator DictEnd() override;
    DictIterator DictEnd() const override;
    bool IsDict() const override;
    DictIterator Find(const Name& key) const override;
    Obj* FindObj(const Name& key) const override;
    DictIterator Get(const Name& key) const override;
    DictIterator Put(const Name& key, Obj* value) override;
    void Erase(DictIterator pos) override;
    void Erase(const Name& key) override;
    void Replace(size_t index, Obj* value) override;
    void Replace(DictIterator pos, Obj* value) override;
    DictIterator Rename(const char* old_key, const char* new_key) override;
    DictIterator Rename(DictIterator pos, const char* new_key) override;
    bool IsArray() const override;
    Obj* GetAt(size_t index) const override;
    Obj* Insert(size_t index, Obj* value) override;
    Obj* PushBack(Obj* value) override;
    void EraseAt(size_t index) override;
    bool IsStream() const override;
    bool IsNewStream() const override;
    uint64_t GetRawStreamLength() const override;
    std::unique_ptr<Filters::Filter> GetRawStream(bool decrypt) const override;
    std::unique_ptr<Filters::Filter> GetDecodedStream(bool skip_last) const override;
    using Obj::GetDecodedStream;
    void SetStreamData(const uint8_t* data, size_t size,
                       std::unique_ptr<Filters::Filter> chain) override;
    void SetModified(bool modified = true, Obj* changed = nullptr) override;
    bool IsModified() const override { return m_modified; }
    // Over the object number only: nothing is loaded.
    uint32_t Hash() const override;

private:
    // GetObj for the forwarding queries of a const entry: loading is not a visible change.
    Obj* Value() const { return const_cast<Indirect*>(this)->GetObj(); }

    DocBase* mp_doc;
    Obj* mp_value;
    uint64_t m_offset;
    uint32_t m_obj_num;
    uint32_t m_second_num;
    uint8_t m_type;
    bool m_modified;
    bool m_mark = false;
};

} // namespace plx::SDF
