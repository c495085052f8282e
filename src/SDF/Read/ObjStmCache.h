#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;

// What an object stream holds, read once: its decoded bytes and its index of object
// numbers and offsets. Each object is then parsed only when it is asked for.
struct ObjStmIndex {
    const Obj* stream = nullptr; // the stream value it was read from (identity only)
    std::vector<uint8_t> bytes;  // the decoded data
    int64_t first = 0;           // /First: where the objects begin
    std::vector<uint32_t> pairs; // object number and offset alternately, one pair an object
    // The index of the first pair that names each object number.
    std::unordered_map<uint32_t, uint32_t> first_pair;
    size_t first_zero_pair = SIZE_MAX; // the first pair naming object 0, if any
    bool increasing = true;            // the offsets of the pairs strictly increase

    size_t Count() const { return pairs.size() / 2; }
    uint32_t Offset(size_t i) const { return pairs[2 * i + 1]; }
};

// The object-stream indexes of one document, each read on first use and kept while the
// document lives, within a budget of decoded bytes: past it the indexes read longest ago
// go first. Used under the document's object lock.
class ObjStmCache {
public:
    // Decoded bytes kept at most (an index larger than that alone is kept until the next).
    static constexpr size_t kBudget = size_t(32) << 20;

    // The index of the object stream whose entry is `stm` (a loaded stream), read now when
    // it is not kept. Borrowed until the next Get or Clear. Raises what reading the stream
    // raises ("Bad obj stream", "Compressed object is corrupt", the decoders' errors).
    const ObjStmIndex& Get(Indirect& stm, DocImpl& doc);
    // Forgets the index of object stream `num`, if kept: its stream is about to go.
    void Erase(uint32_t num);
    void Clear();

private:
    std::unordered_map<uint32_t, std::unique_ptr<ObjStmIndex>> m_indexes;
    std::deque<uint32_t> m_order; // stream numbers, oldest first
    size_t m_bytes = 0;
};

} // namespace plx::SDF
