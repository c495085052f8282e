/*
 * Resolves resource names against a stack of resource dictionaries, innermost first, and remembers
 * the answers. The getters go through Find, which asks the memo of the current depth and runs
 * Search on a miss. Push, Pop and Clear keep the memos in step with the stack. A name found
 * nowhere raises, except that a font may fall back to a default and a colour space may be asked
 * for as optional.
 */
#include "PDF/Content/ContentResources.h"

#include <cstring>

#include "Common/Exception.h"
#include "PDF/DocDefaults.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Whether names can be looked up in `obj` (a dictionary, or a stream's dictionary).
bool HoldsEntries(const SDF::Obj* obj) {
    return obj && (obj->IsDict() || obj->IsStream());
}

} // namespace

void ContentResources::Push(SDF::Obj* resources) {
    m_dicts.push_back(resources);
    // The memo list only grows; Pop leaves an emptied memo behind for the next Push at that depth.
    if (m_memos.size() < m_dicts.size()) m_memos.resize(m_dicts.size());
    // A memo holds answers as seen from its level, so a new dictionary must start with none.
    m_memos[m_dicts.size() - 1].clear();
}

void ContentResources::Pop() {
    if (m_dicts.empty()) return;
    m_memos[m_dicts.size() - 1].clear();
    m_dicts.pop_back();
}

void ContentResources::Clear() {
    // Runs before m_dicts is emptied, since its size tells which memos are in use.
    for (size_t i = 0; i < m_dicts.size(); ++i) m_memos[i].clear();
    m_dicts.clear();
}

SDF::Obj* ContentResources::Search(SDF::PredefinedName category, const char* name,
                                   int32_t& level) const {
    level = -1;
    if (m_dicts.empty()) return nullptr;
    const SDF::Name cat(category);
    const SDF::Name key(name, std::strlen(name));
    // Walks from the top of the stack down to level 0, so an inner definition hides an outer one
    // of the same name.
    for (size_t i = m_dicts.size(); i-- > 0;) {
        // A level or category whose entry is no dictionary defines nothing: the names are
        // looked for further out, as where it is missing.
        SDF::Obj* dict = m_dicts[i];
        if (!HoldsEntries(dict)) continue;
        SDF::Obj* entries = dict->FindObj(cat);
        if (!HoldsEntries(entries)) continue;
        if (SDF::Obj* value = entries->FindObj(key)) {
            level = static_cast<int32_t>(i);
            return value;
        }
    }
    return nullptr;
}

SDF::Obj* ContentResources::Find(SDF::PredefinedName category, const char* name, int32_t* level) {
    int32_t found_level = -1;
    SDF::Obj* value = nullptr;
    if (!m_dicts.empty()) {
        m_key.clear();
        // The two-byte category prefix keeps equal names apart, such as a font and an XObject both
        // called "X1".
        m_key.push_back(static_cast<char>(category & 0xFF));
        m_key.push_back(static_cast<char>(category >> 8));
        m_key.append(name);
        Memo& memo = m_memos[m_dicts.size() - 1];
        auto it = memo.find(std::string_view(m_key));
        // Misses are remembered too, as null with level -1. An entry added to a dictionary already
        // on the stack can therefore go unseen until this memo is cleared.
        if (it != memo.end()) {
            value = it->second.value;
            found_level = it->second.level;
        } else {
            value = Search(category, name, found_level);
            memo.emplace(m_key, Answer{value, found_level});
        }
    }
    // Written for a miss as well, so the caller gets -1 rather than a stale level.
    if (level) *level = found_level;
    return value;
}

SDF::Obj* ContentResources::Required(SDF::PredefinedName category, const char* name,
                                     int32_t* level) {
    SDF::Obj* res = Find(category, name, level);
    PLX_VERIFY(res, "Missing resource");
    return res;
}

SDF::Obj* ContentResources::GetFont(const char* name) {
    SDF::Obj* res = Find(SDF::e_Font, name);
    if (!res) {
        // The cast gives null for a null mp_doc or another document type; without a default font
        // the check below raises. The default is not put in the memo, so each such request comes
        // through here again.
        if (auto* doc = dynamic_cast<SDF::DocImpl*>(mp_doc)) res = DefaultFontResource(*doc);
    }
    PLX_VERIFY(res, "Missing resource");
    return res;
}

SDF::Obj* ContentResources::GetXObject(const char* name) {
    return Required(SDF::e_XObject, name, nullptr);
}

SDF::Obj* ContentResources::GetShading(const char* name) {
    return Required(SDF::e_Shading, name, nullptr);
}

SDF::Obj* ContentResources::GetPattern(const char* name, int32_t* level) {
    return Required(SDF::e_Pattern, name, level);
}

SDF::Obj* ContentResources::GetProperties(const char* name) {
    return Required(SDF::e_Properties, name, nullptr);
}

SDF::Obj* ContentResources::GetColorSpace(const char* name, bool required) {
    // Only the optional form can return null, leaving the caller to handle an undefined name.
    return required ? Required(SDF::e_ColorSpace, name, nullptr)
                    : Find(SDF::e_ColorSpace, name, nullptr);
}

} // namespace plx::PDF
