#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace plx::SDF {

class Obj;

// A search position in a name or number tree: per level the index taken, the array it
// indexes (a /Kids array, and at the last level the /Names or /Nums array) and whether
// the level is a leaf. An iterator with no levels is the end iterator. Iterators are
// values; they borrow the tree's arrays, which stay valid while the document holds them.
class NTreeNode {
public:
    // The /Kids levels a search descends before it gives up; balanced trees stay far
    // below it, and a deeper chain can only be a damaged or hostile file.
    static constexpr size_t kMaxDepth = 256;

    // The end iterator, with leaf key "Names".
    NTreeNode() = default;
    // An empty iterator searching leaves under `leaf_key` ("Names" or "Nums").
    explicit NTreeNode(const char* leaf_key) : mp_leaf_key(leaf_key) {}

    // Searches the subtree of `node` for `key` (the first pair when `key` is null) and
    // returns its value, recording the path; null when not found or the value is null.
    // `visited` holds the nodes met so far in this search: a node met again ends its
    // branch. Raises on malformed leaves and past kMaxDepth levels.
    Obj* FindImpl(std::set<const Obj*>& visited, Obj* node, const Obj* key);

    // The value at the iterator; raises on an end or corrupt iterator.
    Obj* Value() const;
    // Forgets the path, making this the end iterator.
    void Clear();

    bool operator==(const NTreeNode& other) const;
    // Levels on the path (0 for the end iterator).
    size_t Depth() const { return m_pos.size(); }

    // The key comparison of the search: doubles when `a` is a number, else byte strings.
    static int CompareKeys(const Obj* a, const Obj* b);

private:
    void Push(int32_t pos, Obj* arr, bool leaf);
    void Pop();

    std::vector<int32_t> m_pos;
    std::vector<Obj*> m_arr;
    std::vector<bool> m_names;
    const char* mp_leaf_key = "Names";
};

} // namespace plx::SDF
