#pragma once

#include <cstdint>

#include "SDF/Objects/NTreeNode.h"

namespace plx::SDF {

class Obj;

// Looks integer keys up in a number tree (/Nums leaves), such as the structure tree's
// /ParentTree. The root node is borrowed from the document.
class NumberTree {
public:
    explicit NumberTree(Obj* root) : mp_root(root) {}

    // The position of `key`, or End() when the tree has no such key (or the key's value
    // is null). Raises on malformed trees.
    NTreeNode GetIterator(int32_t key) const;
    NTreeNode End() const { return NTreeNode(); }

    Obj* GetRoot() const { return mp_root; }

private:
    Obj* mp_root;
};

} // namespace plx::SDF
