#pragma once

#include <cstdint>
#include <memory>

#include "Common/Exception.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

// A CMap: turns the bytes that a Type 0 font shows into character codes and CIDs, and maps
// codes (a font's /ToUnicode) or CIDs (the predefined "-UCS2" CMaps) to Unicode. Two kinds:
// CMapIdentity for "Identity-H" and "Identity-V", CMapStm for every other CMap, read from a
// CMap stream of a document or from a program of the built-in resources.
//
// A CMap is complete when it is made and never changes afterwards, so it takes no lock and
// may be read from any thread. Every lookup is a few binary searches over flat tables and
// allocates nothing.
class CMap {
public:
    // Raised by the factory when a CMap named in a document cannot be had from the built-in
    // resources.
    class CMapNotFoundExc : public Common::Exception {
    public:
        using Common::Exception::Exception;
        const char* GetTypeName() const override;
    };

    virtual ~CMap();

    // The CID of a code, looked up as a code of 1, 2, 3 and then 4 bytes; the parent's
    // answer when nothing maps it; 0 without a parent.
    virtual uint32_t MapToCID(uint32_t code) const = 0;
    // Reads the next code from `bytes` (`count` of them left): answers the byte length of
    // the code and stores the code and its CID. The length is the first of 1 to 4 whose
    // code (bytes beyond `count` counting as zero) is mapped, so it may exceed `count`: the
    // caller must not step past its own end. When no length is mapped (nor by a parent),
    // the answer is 1 and neither output is written.
    virtual int ReadCode(const uint8_t* bytes, int count, uint32_t& code, uint32_t& cid) const = 0;
    // Writes the Unicode of `code` as UTF-16 units into `out` (room for `room` units) and
    // sets `count` to the units written, never more than `room`. False with nothing
    // written when `room` is below 1; false with U+FFFD and a count of 1 when nothing
    // maps the code.
    virtual bool MapToUnicode(uint32_t code, char16_t* out, int32_t room,
                              uint32_t& count) const = 0;
    // The CMap stream of the document, or null (built-in and identity CMaps); borrowed for
    // as long as the document holds it.
    virtual const SDF::Obj* GetSDFObj() const = 0;
    // The name of a built-in or identity CMap; empty for a CMap read from a stream.
    virtual const char* GetName() const = 0;
    // True for horizontal writing.
    virtual bool IsHorizontalMode() const { return m_horizontal; }

    // The CMap of a name or a CMap stream, owned by the caller:
    // - "Identity-H" and "Identity-V" give a CMapIdentity;
    // - another name gives the built-in CMap of that name, or null when the built-in
    //   resources are not open; a name they lack (or whose program does not parse) raises
    //   CMapNotFoundExc;
    // - a stream gives a CMapStm read from it, or null when it does not parse (errors of
    //   the library are swallowed).
    static std::unique_ptr<CMap> Create(const SDF::Obj& obj);
    // Create for a name object of this text.
    static std::unique_ptr<CMap> CreateFromName(const char* name);

protected:
    explicit CMap(bool horizontal) : m_horizontal(horizontal) {}
    CMap(const CMap&) = default;

    bool m_horizontal;
};

} // namespace plx::PDF::Fnt
