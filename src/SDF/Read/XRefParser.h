#pragma once

#include <cstdint>
#include <memory>

#include "SDF/Read/Parser.h"

namespace plx::Filters {
class FilterReader;
}

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;

// Reads the structure of a PDF file into its document's cross-reference table: the header,
// the "startxref" offset, then every cross-reference section (classic tables and
// cross-reference streams) along the /Prev chain, newest first, with the /XRefStm of hybrid
// files. No object is parsed beyond the trailers and the cross-reference streams.
//
// Made on the stack by the opening document over its input (not owned) for one Parse.
// Every keyword met inside a trailer or a cross-reference stream dictionary is taken as
// "R": the reference gets a placeholder entry until a section defines it. Strings of
// trailers are never decrypted. Everything raises plx::Common::Exception on failure; the
// document then repairs.
class XRefParser : public Parser {
public:
    // Most sections one /Prev chain may have.
    static constexpr int kMaxSections = 4096;

    XRefParser(DocImpl& doc, Filters::Filter* input);
    ~XRefParser() override;

    // Reads the whole structure; `shift` renumbers the subsections of classic tables (0 on
    // the first call; a file whose first subsection does not start at 0 is read again).
    void Parse(uint32_t shift = 0);
    // The offset of the header in the input (0 when none is found).
    int64_t ReadHeader();
    // The number behind the last "startxref" near the end of the input.
    uint64_t FindXRefOffset();

    bool ContainerOperator(const char* keyword) override;

    // An entry outside the table that owns a trailer of an older section (or its
    // cross-reference stream, whose data is read through it) while the chain is read.
    struct DetachedEntryDeleter {
        void operator()(Indirect* entry) const;
    };
    using DetachedEntry = std::unique_ptr<Indirect, DetachedEntryDeleter>;

private:
    DetachedEntry Detach(std::unique_ptr<Obj> value);
    // Reads the section at `offset`. The first section's trailer goes to entry 0; a later
    // one is returned owned through `later` (held by a detached entry, so that a
    // cross-reference stream can read its data). Returns the trailer, or null when a
    // classic table has no subsection.
    Obj* ParseXRef(uint64_t offset, int64_t header, bool first, bool renumber, uint32_t& recorded,
                   DetachedEntry& later);
    Obj* ParseClassic(int64_t header, bool first, bool renumber, uint32_t& recorded,
                      DetachedEntry& later);
    Obj* ParseStream(int64_t header, bool first, DetachedEntry& later);
    void ReadXRefStream(Filters::FilterReader& data, const int widths[3], uint64_t first,
                        uint64_t count, int64_t header);
    // Sets the entry `num` as read (a filled entry is changed only while a placeholder).
    void SetEntry(uint32_t num, uint64_t offset, uint32_t second, uint8_t type);
    // Records the issues of the file identifier and of cross-reference streams once the
    // chain is read; `last` is the trailer of the oldest section.
    void CheckIDs(const Obj* last);

    DocImpl& m_doc;
    bool m_read_stream = false;
};

} // namespace plx::SDF
