#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SDF/Objects/PredefinedNames.h"

namespace plx::SDF {
class DocBase;
class Obj;
} // namespace plx::SDF

namespace plx::PDF {

// Resolves the resource names of content operators (/F1 of Tf, /Im0 of Do, /CS0 of cs, ...)
// against the resource dictionaries of the open content levels: the innermost level first,
// then each enclosing one out to the page. A font name that no level defines falls back to
// the document's default Helvetica dictionary.
//
// The dictionaries are borrowed (an entry is null for a level without /Resources); the
// content reader pushes and pops them as levels open and close. Answers are the values as
// stored (possibly Indirects), borrowed from the document.
//
// Every answer is remembered for the level it was asked at, so that a name is looked up
// once per level however often the content uses it; popping a level forgets what was
// learnt there. The dictionaries must not change while they are on the stack.
class ContentResources {
public:
    explicit ContentResources(SDF::DocBase* doc = nullptr) : mp_doc(doc) {}

    // The document whose default font serves missing font names (null: none).
    void SetDoc(SDF::DocBase* doc) { mp_doc = doc; }
    SDF::DocBase* GetDoc() const { return mp_doc; }

    void Push(SDF::Obj* resources);
    // Drops the innermost dictionary; nothing happens when there is none.
    void Pop();
    void Clear();
    size_t Size() const { return m_dicts.size(); }
    bool Empty() const { return m_dicts.empty(); }
    SDF::Obj* GetAt(size_t index) const { return m_dicts[index]; }

    // The resource `name` of `category` (Font, XObject, ...), innermost dictionary first, or
    // null. `level` receives the index of the dictionary that holds it, -1 when none does.
    // A dictionary or category entry that is no dictionary is passed over, as a missing one.
    SDF::Obj* Find(SDF::PredefinedName category, const char* name, int32_t* level = nullptr);

    // The font dictionary of a Tf operand: the resource, else the document's default font.
    // Raises "Missing resource" (condition "res") when neither exists.
    SDF::Obj* GetFont(const char* name);
    // The required resources: each raises "Missing resource" (condition "res") when the
    // name is missing.
    SDF::Obj* GetXObject(const char* name);
    SDF::Obj* GetShading(const char* name);
    SDF::Obj* GetPattern(const char* name, int32_t* level);
    SDF::Obj* GetProperties(const char* name);
    // With `required` false a missing name answers null.
    SDF::Obj* GetColorSpace(const char* name, bool required);

private:
    struct Answer {
        SDF::Obj* value;
        int32_t level;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    using Memo = std::unordered_map<std::string, Answer, KeyHash, std::equal_to<>>;

    SDF::Obj* Search(SDF::PredefinedName category, const char* name, int32_t& level) const;
    SDF::Obj* Required(SDF::PredefinedName category, const char* name, int32_t* level);

    std::vector<SDF::Obj*> m_dicts;
    // m_memos[i] holds the answers learnt while i + 1 dictionaries were on the stack.
    std::vector<Memo> m_memos;
    std::string m_key; // scratch: the category id's two bytes, then the name
    SDF::DocBase* mp_doc;
};

} // namespace plx::PDF
