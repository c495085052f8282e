#pragma once

#include <memory>
#include <string>

#include "PDF/Font/CMap.h"
#include "PDF/Font/CMapTable.h"

namespace plx::Filters {
class Filter;
}

namespace plx::PDF::Fnt {

class CMapStmParser;

// A CMap read from a CMap program: a CMap stream of a document, or a program of the
// built-in resources. It holds the program's mappings (CMapTable), its writing mode and the
// parent CMap that the program's `usecmap` or the stream's /UseCMap names; codes that it
// does not map go to the parent.
//
// The table and the parent are immutable and shared: a copy of a CMapStm costs two
// reference counts, which is how every font that uses a built-in CMap gets its own CMap
// while the program is parsed once per process (Resource::GetCMap).
class CMapStm : public CMap {
public:
    // Reads the CMap stream `stream` (a stream or an Indirect to one; borrowed for the life
    // of the CMap). The stream dictionary's /WMode, when a number, decides the writing mode
    // over the program's; its /UseCMap (a name or a stream) replaces the program's parent,
    // unless it gives no CMap. A program that does not parse to its end keeps the mappings
    // read before the fault; raises when it gave none, on a /UseCMap name the resources
    // lack, and on a /UseCMap chain that comes back to a stream being read.
    explicit CMapStm(const SDF::Obj& stream);
    // Reads the built-in program `program` (the caller's input) of the CMap `name`.
    CMapStm(const char* name, Filters::Filter& program);
    // The built-in CMap `name` from the table the build read its program into; `parent`
    // names the CMap its `usecmap` gives (empty for none), made through the CMap factory.
    CMapStm(std::string name, const std::string& parent, bool vertical, CMapTable table);
    CMapStm(const CMapStm&) = default;
    // A copy of `read` for `stream`, the stream it was read from (or an Indirect to it).
    CMapStm(const CMapStm& read, const SDF::Obj& stream) : CMapStm(read) { mp_stream = &stream; }
    // True while a CMap is being read on this thread: the CMaps made then are its parents.
    static bool IsReading();
    ~CMapStm() override;

    uint32_t MapToCID(uint32_t code) const override;
    int ReadCode(const uint8_t* bytes, int count, uint32_t& code, uint32_t& cid) const override;
    bool MapToUnicode(uint32_t code, char16_t* out, int32_t room, uint32_t& count) const override;
    const SDF::Obj* GetSDFObj() const override { return mp_stream; }
    const char* GetName() const override { return m_name.c_str(); }

    // The parent CMap, or null.
    const CMap* GetParent() const { return mp_parent.get(); }
    // The CMap's own mappings.
    const CMapTable& GetTable() const { return *mp_table; }
    // The memory its table takes (its parent's is shared with other CMaps).
    size_t GetHeldBytes() const { return mp_table ? mp_table->GetHeldBytes() : 0; }

    // A /UseCMap or `usecmap` chain deeper than this is refused.
    static constexpr int kMaxUseCMapDepth = 8;

private:
    friend class CMapStmParser;

    // The value of `code` looked up as a code of 1, 2, 3 and 4 bytes, in that order.
    bool FindAnyLength(uint32_t code, CMapValue& value) const;
    // Parses `program` into a new table; `doc_stream` is the stream being read, if any.
    void Parse(Filters::Filter& program);

    std::shared_ptr<const CMapTable> mp_table;
    const SDF::Obj* mp_stream = nullptr;
    std::string m_name;
    std::shared_ptr<const CMap> mp_parent;
};

} // namespace plx::PDF::Fnt
