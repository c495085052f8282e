#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plx::SDF {

class Indirect;

// The cross-reference table of a document: one Indirect per object number, indexed by the
// number; a slot may be empty. Entry 0 heads the free list and holds the trailer.
//
// The table owns every entry and, through the entries, every loaded value; entries come in
// only through Insert, Append and AppendPending, which take them over. Clear deletes the
// values before the entries, since values refer to entries. Entries appended by code that
// must not move the main vector go to a pending vector (under the table's mutex); every
// operation that changes the main vector's size first moves them over.
class XRefTable {
public:
    // Most slots a table may have; larger sizes read from a file are refused.
    static constexpr size_t kMaxSize = 8388608;
    // Object numbers a rebuilt table may hold (the repair scan and the object streams it
    // reads); the largest real files stay far below.
    static constexpr uint32_t kMaxRebuildObjNum = 1048576;

    XRefTable() = default;
    XRefTable(const XRefTable&) = delete;
    XRefTable& operator=(const XRefTable&) = delete;
    ~XRefTable();

    // Slots of the main vector (pending entries not counted).
    size_t Size() const { return m_main.size(); }
    bool Empty() const { return m_main.empty(); }
    // The entry of `num`: in the main vector, or, beyond it, in the pending vector; null
    // for an empty slot. The caller guarantees num < Size() + pending count.
    Indirect* GetEntry(size_t num);
    // The entry of `num`, or null when the slot is empty or beyond the table.
    Indirect* Find(size_t num);
    // Puts `entry` into the empty slot `num` of the main vector (num < Size()) and returns
    // it; the table owns it from now on.
    Indirect* Insert(size_t num, std::unique_ptr<Indirect> entry);

    // Gives the main vector exactly `count` slots (new ones empty; entries cut off are
    // deleted). Raises "Cross-reference table is too large" beyond kMaxSize.
    void Resize(size_t count);
    // Grows the main vector to `count` slots when it is smaller. The room grows at least
    // twofold, so that a table grown one object number at a time (a repair scan of a file
    // numbered upward) costs linear time, and to a quarter beyond `count`.
    void Grow(size_t count);
    // Grow to hold object `num` for a rebuilt table; raises "Bad obj num" from
    // kMaxRebuildObjNum on (a negative number read from the file included).
    void GrowForRebuild(uint32_t num);
    void Reserve(size_t count);
    // Appends `entry` to the main vector and returns it.
    Indirect* Append(std::unique_ptr<Indirect> entry);
    // Appends `entry` beyond the main vector without moving it; returns its number.
    size_t AppendPending(std::unique_ptr<Indirect> entry);
    void MergePending();
    // Exchanges the entries of slots `a` and `b` (both below Size()).
    void SwapSlots(size_t a, size_t b);
    // Deletes every loaded value, then every entry; the table is empty afterwards.
    void Clear();

private:
    std::mutex m_mutex;
    std::vector<Indirect*> m_pending;
    std::vector<Indirect*> m_main;
};

} // namespace plx::SDF
