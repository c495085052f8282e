#pragma once

#include <cstddef>

namespace plx::SDF {

class Dict;
class Name;
class Obj;

// A position in a dictionary: gives the key and the value of one entry, or neither at the
// end. It names its entry by the key object, so it stays valid while other entries come
// and go, until its own entry is erased (using it then raises). Positions of a stream
// are positions in the stream's dictionary.
class DictIterator {
public:
    DictIterator() = default;
    DictIterator(Dict* dict, Name* key, size_t index)
        : mp_dict(dict), mp_key(key), m_index(index) {}

    // The key of the entry (owned by the dictionary); null at the end.
    Name* Key() const { return mp_key; }
    // The value of the entry; raises at the end.
    Obj* Value() const;
    // The next entry in key order.
    DictIterator& operator++();

    bool IsEnd() const { return mp_key == nullptr; }
    Dict* GetDict() const { return mp_dict; }
    // The entry's current index in the dictionary's key order.
    size_t Index() const;

    friend bool operator==(const DictIterator& a, const DictIterator& b) {
        return a.mp_dict == b.mp_dict && a.mp_key == b.mp_key;
    }

private:
    Dict* mp_dict = nullptr;
    Name* mp_key = nullptr;
    mutable size_t m_index = 0; // where the entry was last seen
};

} // namespace plx::SDF
