#pragma once

#include <cstddef>
#include <vector>

#include "SDF/Objects/Container.h"

namespace plx::SDF {

// A PDF dictionary (kind code 5): entries from a Name key to a value, always walked in
// byte-wise key order (Obj::NameCompare), keys unique. The dictionary owns its keys and
// its direct values, and adopts them into its owner; an Indirect value belongs to its
// document, which must be the dictionary's own when it has one.
//
// Entries are kept in a vector sorted by key text, which suits the small dictionaries of
// PDF files; positions (DictIterator) name their entry by its key object and survive
// insertions and removals of other entries.
class Dict final : public Container {
public:
    Dict() = default;
    ~Dict() override;

    Type GetType() const override { return e_dict; }
    void Accept(ObjVisitor& visitor) override;
    Obj* Clone() const override;
    // "<<", each key and value (a space between them only before a reference, number,
    // boolean or null), ">>".
    void Write(Filters::FilterWriter& writer) override;
    bool IsDict() const override { return true; }
    size_t Size() const override { return m_entries.size(); }
    DictIterator DictBegin() override;
    DictIterator DictBegin() const override;
    DictIterator DictEnd() override;
    DictIterator DictEnd() const override;
    DictIterator Find(const Name& key) const override;
    Obj* FindObj(const Name& key) const override;
    // Raises "The dictionary does not contain required key: <key>".
    DictIterator Get(const Name& key) const override;
    // Puts a copy of `key` with `value`; an older value under the key is deleted (when
    // direct). Putting the value already there changes and marks nothing.
    DictIterator Put(const Name& key, Obj* value) override;
    void Erase(DictIterator pos) override;
    void Erase(const Name& key) override;
    using Obj::Replace;
    void Replace(DictIterator pos, Obj* value) override;
    // Moves the entry under the new key; DictEnd when that key exists already.
    DictIterator Rename(const char* old_key, const char* new_key) override;
    DictIterator Rename(DictIterator pos, const char* new_key) override;
    uint32_t Hash() const override;

    // For readers that build dictionaries: takes `key` and `value` over and returns true
    // when the key is absent; returns false and takes nothing when it is present (whatever
    // its value). No adoption and no modified mark: meant for free-standing dictionaries.
    bool TryInsert(Name* key, Obj* value);

private:
    friend class DictIterator;

    struct Entry {
        Name* key;
        Obj* value;
    };

    // Index of the first entry whose key is not below `text`.
    size_t LowerBound(const char* text) const;
    // Index of the entry with exactly this key text, or Size().
    size_t IndexOf(const char* text) const;
    DictIterator MakePos(size_t index) const;
    // Deletes the key and the direct value of entry `index` and removes it.
    void EraseEntry(size_t index);

    std::vector<Entry> m_entries;
};

} // namespace plx::SDF
