#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace plx::SDF {

class Indirect;

// The cross-reference table of a document: one Indirect per object number, indexed by the
// number; a slot may be empty. Entry 0 heads the free list and holds the trailer.
//
// The table owns every entry and, through the entries, every loaded value; Clear deletes
// the values before the entries, since values refer to entries. Entries appended by code
// that must not move the main vector go to a pending vector (under the table's mutex);
// every operation that changes the main vector's size first moves them over.
class XRefTable {
public:
    // Most slots a table may have; larger sizes read from a file are refused.
    static constexpr size_t kMaxSize = 8388608;

    XRefTable() = default;
    XRefTable(const XRefTable&) = delete;
    XRefTable& operator=(const XRefTable&) = delete;
    ~XRefTable();

    // Slots of the main vector (pending entries not counted).
    size_t Size() const { return m_main.size(); }
    bool Empty() const { return m_main.empty(); }
    // The slot of `num`: in the main vector, or, beyond it, in the pending vector. The
    // caller guarantees num < Size() + pending count.
    Indirect*& GetEntry(size_t num);
    // The entry of `num`, or null when the slot is empty or beyond the table.
    Indirect* Find(size_t num);

    // Gives the main vector exactly `count` slots (new ones empty; entries cut off are
    // deleted). Raises "Cross-reference table is too large" beyond kMaxSize.
    void Resize(size_t count);
    // Grows the main vector to `count` slots when it is smaller.
    void Grow(size_t count);
    void Reserve(size_t count);
    void Append(Indirect* entry);
    // Appends `entry` beyond the main vector without moving it; returns its number.
    size_t AppendPending(Indirect* entry);
    void MergePending();
    // Deletes every loaded value, then every entry; the table is empty afterwards.
    void Clear();

private:
    std::mutex m_mutex;
    std::vector<Indirect*> m_pending;
    std::vector<Indirect*> m_main;
};

} // namespace plx::SDF
