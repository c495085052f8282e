#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SDF/Read/Parser.h"

namespace plx::SDF {

class DocImpl;
class Obj;
struct ObjStmIndex;

// Reads the objects of one object stream: the pairs of object number and offset at its
// start, then each object at /First plus its offset. Made for one object stream and
// destroyed after it; it owns the decoded data of the stream. Strings are not decrypted
// one by one: the stream was decrypted as a whole.
class ObjStmParser : public Parser {
public:
    // Most objects one object stream may list.
    static constexpr int64_t kMaxObjects = 1048576;

    // Reads /N, /First and the pairs of `stm`. Raises "Compressed object is corrupt" and
    // "Bad obj stream" for a stream that does not hold what it claims.
    ObjStmParser(Obj& stm, DocImpl& doc, bool rebuild);
    // Over decoded bytes read before (borrowed; they outlive the parser), for ParseObjAt.
    ObjStmParser(DocImpl& doc, const std::vector<uint8_t>& bytes);
    ~ObjStmParser() override;

    // Reads the whole decoded data and the pairs of `stm` into a new index (its `stream`
    // left null). Raises as the streaming constructor does.
    static std::unique_ptr<ObjStmIndex> ReadIndex(Obj& stm, DocImpl& doc);
    // The object that begins `pos` bytes into the decoded data, owned by the caller.
    // Raises "Compressed object is corrupt" when none is there.
    Obj* ParseObjAt(uint64_t pos);

    int64_t GetCount() const { return m_n; }
    // The object number and offset of pair `i` (i < GetCount()).
    uint32_t GetObjNum(size_t i) const { return m_pairs[2 * i]; }
    // The next object of the stream, owned by the caller; the cursor moves to the next pair.
    Obj* GetNextObj();
    // Leaves the current pair without parsing it.
    void SkipObj() { ++m_cursor; }
    // Grows the document's table to hold `num`; raises "Bad obj num" from 1048576 on.
    void XRefResize(uint32_t num);

    bool ContainerOperator(const char* keyword) override;

private:
    // /N and /First of `stm`, checked.
    static void ReadCounts(Obj& stm, int64_t& n, int64_t& first);
    // Reads the m_n pairs at the reader's position.
    void ReadPairs();
    // The one object GetObj leaves on the stack, taken off it.
    Obj* TakeOneObj();

    DocImpl& m_doc;
    bool m_rebuild;
    int64_t m_n = 0;
    int64_t m_first = 0;
    std::vector<uint32_t> m_pairs;
    size_t m_cursor = 0;
    std::unique_ptr<Filters::Filter> m_data;
    uint64_t m_block_size = 0; // of the decoded bytes a memory parser reads
};

} // namespace plx::SDF
