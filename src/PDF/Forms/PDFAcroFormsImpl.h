#pragma once

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

namespace plx::SDF {
class Name;
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF::acroforms {

// Parent links followed when an inheritable field attribute is looked up. Real forms nest
// a handful of levels; the limit only ends /Parent chains that loop back on themselves.
constexpr int kMaxParentDepth = 256;

// Looks `key` up in `node` (a field or widget dictionary), then in its /Parent, the
// parent's /Parent and so on. When found, answers the value (borrowed from the document) and
// sets `node` to the dictionary that holds it; otherwise answers null and leaves `node` as
// it was. The walk ends at a dictionary without /Parent, at a parent that is no dictionary,
// or after kMaxParentDepth links. A null `node` raises "Field is not valid." (condition
// "node").
SDF::Obj* FindInheritableAttribute(SDF::Obj*& node, const SDF::Name& key);

// The catalog's /AcroForm when it is a dictionary, else null. Raises "Doc root not found"
// for a document without catalog.
SDF::Obj* GetAcroForm(SDF::SDFDoc& doc);

// Walks the terminal fields of a form (widget kids, fields merged with their widget, and
// fields whose /Kids is empty) in depth-first order of /Fields and /Kids, whatever /Parent
// entries say. Each dictionary is met at most once: a /Kids tree that contains itself, or
// shares a subtree, does not repeat (nor loop). Entries of /Fields or /Kids that are no
// dictionaries are passed over. Dictionaries answered are borrowed from the document.
class FieldIterator {
public:
    // The end iterator: no current dictionary.
    FieldIterator() = default;
    // Positioned at the first terminal field under `fields` (the form's /Fields), or at the
    // end when it is no array or holds none.
    explicit FieldIterator(SDF::Obj* fields);

    SDF::Obj* Current() const { return mp_current; }
    // Advances; answers the new current dictionary, null at the end.
    SDF::Obj* Next();

    friend bool operator==(const FieldIterator& a, const FieldIterator& b) {
        return a.mp_current == b.mp_current;
    }

private:
    // From the element at the top pair's index (or the next usable one), down the first
    // kids to a terminal dictionary; null when the walk is over.
    SDF::Obj* Descend();
    // The element at the top pair's index when it is a dictionary not met before (marking
    // it met), else null.
    SDF::Obj* Take();

    SDF::Obj* mp_current = nullptr;
    SDF::Obj* mp_fields = nullptr;
    std::vector<std::pair<SDF::Obj*, size_t>> m_stack;
    std::unordered_set<const SDF::Obj*> m_met;
};

// The iterator at the first terminal field of the document's form; the end iterator when
// there is no form or it has no /Fields.
FieldIterator GetFieldIterator(SDF::SDFDoc& doc);

} // namespace plx::PDF::acroforms
