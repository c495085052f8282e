/*
 * Walks the page tree down through /Kids to gather pages and up through /Parent to find an
 * inherited value. Both walks remember resolved values, so two entries for one node count as one.
 * Neither recurses, so depth costs no call stack.
 */
#include "SDF/Read/PageLeaves.h"

#include <unordered_set>

#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"

namespace plx::SDF {

std::vector<Indirect*> CollectPageLeaves(Obj* pages) {
    std::vector<Indirect*> found;
    std::unordered_set<const Obj*> seen;
    std::vector<Obj*> todo{pages};
    while (!todo.empty()) {
        Obj* node = todo.back();
        todo.pop_back();
        if (!node || !seen.insert(node->Resolve()).second) continue;
        if (!node->IsDict()) continue;
        Obj* kids = node->FindObj(e_Kids);
        Obj* type = node->FindObj(e_Type);
        // /Type /Page wins even over a /Kids array.
        const bool is_page = (type && type->IsName(e_Page)) || !kids || !kids->IsArray();
        if (is_page) {
            if (node->IsIndirect()) found.push_back(static_cast<Indirect*>(node));
            continue;
        }
        for (size_t i = kids->Size(); i-- > 0;) todo.push_back(kids->GetAt(i));
    }
    return found;
}

Obj* FindInherited(Obj& page, const Name& key) {
    std::unordered_set<const Obj*> seen{page.Resolve()};
    Obj* node = page.FindObj(e_Parent);
    for (int depth = 0; node && node->IsDict() && depth < kMaxInheritDepth; ++depth) {
        if (!seen.insert(node->Resolve()).second) return nullptr;
        if (Obj* value = node->FindObj(key)) return value;
        node = node->FindObj(e_Parent);
    }
    return nullptr;
}

} // namespace plx::SDF
