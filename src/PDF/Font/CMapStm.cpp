/*
 * Builds a CMap from a document stream, a built-in program or a ready table, and looks codes up in
 * its own table before asking the parent. Making a parent inside a constructor comes back here
 * through CMap::Create, so each constructor that reads or links a parent first registers itself in
 * a per-thread stack. That stack bounds the chain and catches loops.
 */
#include "PDF/Font/CMapStm.h"

#include <cmath>
#include <vector>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "PDF/Font/CMapStmParser.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// The CMaps being read on this thread: a `usecmap` or /UseCMap chain that comes back to one
// of them would otherwise read it again and again without end.
struct Building {
    const SDF::Obj* stream; // the resolved stream, or null for a built-in program
    const std::string* name;
};
// Per thread, so that two threads reading the same stream at once are not taken for a loop.
thread_local std::vector<Building> t_building;

class BuildingGuard {
public:
    BuildingGuard(const SDF::Obj* stream, const std::string* name) {
        // Both checks come before the push: when one raises, the destructor does not run, so
        // nothing may have been pushed yet. With eight reads open, a ninth is refused.
        PLX_VERIFY(t_building.size() < size_t(CMapStm::kMaxUseCMapDepth),
                   "CMap parent chain is too deep");
        for (const Building& b : t_building) {
            // Streams are compared by address, which is why callers pass the resolved object;
            // programs have no stream and are compared by name.
            const bool same = stream ? b.stream == stream : !b.stream && *b.name == *name;
            PLX_VERIFY(!same, "CMap uses itself as its parent");
        }
        t_building.push_back({stream, name});
    }
    ~BuildingGuard() { t_building.pop_back(); }
    BuildingGuard(const BuildingGuard&) = delete;
    BuildingGuard& operator=(const BuildingGuard&) = delete;
};

} // namespace

bool CMapStm::IsReading() {
    return !t_building.empty();
}

CMapStm::CMapStm(const SDF::Obj& stream) : CMap(true), mp_stream(&stream) {
    const SDF::Obj* resolved = stream.Resolve();
    PLX_VERIFY(resolved && resolved->IsStream(), "CMap is not a stream");
    // Stays in force to the end of the constructor, because both the program and /UseCMap can
    // create a parent.
    BuildingGuard guard(resolved, &m_name);
    {
        std::unique_ptr<Filters::Filter> program = resolved->GetDecodedStream();
        CMapStmParser parser(resolved->GetDocBase(), program.get());
        try {
            // The parser stores the table before it rethrows a fault, so the handler can see
            // whether any mappings were kept.
            parser.ParseCMap(*this);
        } catch (const Common::Exception&) {
            // A program damaged part way keeps the mappings read before the damage: without
            // them every code of the font would lose its text, or its CID.
            if (!mp_table || mp_table->IsEmpty()) throw;
        }
    }
    // /UseCMap wins over the program's usecmap, also when it gives no CMap.
    if (const SDF::Obj* use = resolved->FindObj(SDF::Name(SDF::e_UseCMap)))
        mp_parent = Create(*use);
    const SDF::Obj* wmode = resolved->FindObj(SDF::Name(SDF::e_WMode));
    // The fraction is dropped first, so 1 and 1.5 mean vertical; 0 or 2 means horizontal even if
    // the program chose vertical.
    if (wmode && wmode->IsNumber()) m_horizontal = std::trunc(wmode->GetNumber()) != 1;
}

CMapStm::CMapStm(const char* name, Filters::Filter& program) : CMap(true), m_name(name) {
    BuildingGuard guard(nullptr, &m_name);
    CMapStmParser parser(nullptr, &program);
    parser.ParseCMap(*this);
}

CMapStm::CMapStm(std::string name, const std::string& parent, bool vertical, CMapTable table)
    : CMap(!vertical), mp_table(std::make_shared<const CMapTable>(std::move(table))),
      m_name(std::move(name)) {
    // Takes m_name because `name` has already been moved from.
    BuildingGuard guard(nullptr, &m_name);
    if (!parent.empty()) mp_parent = CMap::CreateFromName(parent.c_str());
}

CMapStm::~CMapStm() = default;

bool CMapStm::FindAnyLength(uint32_t code, CMapValue& value) const {
    for (int length = 1; length <= 4; ++length) {
        if (mp_table->Find(length, code, value)) return true;
    }
    return false;
}

uint32_t CMapStm::MapToCID(uint32_t code) const {
    CMapValue value;
    // An entry with no values still counts as found: the CID is 0 and the parent is not asked.
    if (FindAnyLength(code, value)) return value.count ? value.At(0) : 0;
    return mp_parent ? mp_parent->MapToCID(code) : 0;
}

int CMapStm::ReadCode(const uint8_t* bytes, int count, uint32_t& code, uint32_t& cid) const {
    uint32_t formed = 0;
    for (int length = 1; length <= 4; ++length) {
        // With only the two-byte code 0x8140 mapped, bytes 81 40 miss as 0x81, then match as
        // 0x8140 and give length 2.
        formed = (formed << 8) | (length <= count ? bytes[length - 1] : 0);
        CMapValue value;
        if (mp_table->Find(length, formed, value)) {
            code = formed;
            cid = value.count ? value.At(0) : 0;
            return length;
        }
    }
    // The parent starts again at the first byte, but only after all four lengths failed here, so a
    // longer code of this CMap wins over a shorter one of the parent.
    return mp_parent ? mp_parent->ReadCode(bytes, count, code, cid) : 1;
}

bool CMapStm::MapToUnicode(uint32_t code, char16_t* out, int32_t room, uint32_t& count) const {
    if (room < 1) return false;
    CMapValue value;
    if (FindAnyLength(code, value)) {
        // Three units with room for two are cut to two, and the answer is still true; an empty
        // destination gives true with a count of 0.
        const uint32_t n = std::min(value.count, static_cast<uint32_t>(room));
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(value.At(i));
        count = n;
        return true;
    }
    if (mp_parent) return mp_parent->MapToUnicode(code, out, room, count);
    out[0] = 0xFFFD;
    count = 1;
    return false;
}

} // namespace plx::PDF::Fnt
