/*
 * Finds an integer key by wrapping it in a temporary Number and searching the tree from its root.
 */
#include "SDF/Objects/NumberTree.h"

#include <set>

#include "SDF/Objects/Number.h"

namespace plx::SDF {

NTreeNode NumberTree::GetIterator(int32_t key) const {
    NTreeNode it("Nums");
    if (!mp_root) return it;
    std::set<const Obj*> visited;
    Number number(key);
    if (!it.FindImpl(visited, mp_root, &number)) it.Clear();
    return it;
}

} // namespace plx::SDF
