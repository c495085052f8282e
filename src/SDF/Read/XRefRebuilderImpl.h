#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "SDF/Read/Parser.h"

namespace plx::SDF {

class DocImpl;
class FileStream;
class Obj;

// Rebuilds a document's cross-reference table by scanning the whole file once, from the
// header to the end, when the file's own cross-reference data cannot be read. Every object
// header met gives its object the offset of that header (the last definition in the file
// wins); stream data is skipped by searching for "endstream"; the objects inside object
// streams get entries from the streams' indexes and are parsed when used (those of streams
// that cannot be read before decryption is set up, later: ReadUnreadObjStms); trailer
// dictionaries and cross-reference streams compete for entry 0.
//
// An object that cannot be read is skipped and the scan goes on behind it; other failures
// end the scan, and the table keeps what was found. Made on the stack for one Rebuild; it
// reads through its own iterator over the document's input. Strings are never decrypted.
class XRefRebuilderImpl : public Parser {
public:
    explicit XRefRebuilderImpl(DocImpl& doc);
    ~XRefRebuilderImpl() override;

    // Rebuilds the table. Raises "The input filter is not seekable" when the file cannot be
    // scanned, and "Header not found" when it has no header and the scan found neither a
    // catalog nor a trailer naming one.
    void Rebuild();
    // Makes the table large enough for `num`; raises "Bad obj num" from 1048576 on.
    void XRefResize(uint32_t num);
    // Skips a classic table and offers the trailer behind it. Raises "Trailer expected.".
    void SkipXRefTable();
    // Offers `stream`, or the top of the operand stack when null, as the trailer; true when
    // it was taken into entry 0.
    bool FoundTrailer(Obj* stream);

    // Any keyword after two numbers inside a container is taken as "R" (a damaged "R"
    // still refers); other debris stands as null, as the object loader reads it, so that
    // the scan finds the object all the same.
    bool ContainerOperator(const char* keyword) override;

    // Gives the objects of the object streams `stms`, which a scan of `doc` found in their
    // own entries but could not read (their data encrypted), the numbers that nothing else
    // defined. Run once decryption is set up; a stream that still cannot be read gives
    // nothing.
    static void ReadUnreadObjStms(DocImpl& doc, const std::vector<uint32_t>& stms);

private:
    void Scan();
    // Reads the dictionary after the keyword "trailer" and offers it to FoundTrailer; with
    // debris in its place, leaves the scan right behind the keyword.
    void ReadTrailer();
    // Reads the definition of object `num` whose header starts at `pos`. When its value
    // runs into the header of the next object (a missing "endobj"), that one is read next.
    // True when the value ended at a structural keyword that the scan must handle.
    bool ReadDefinition(uint32_t num, uint32_t gen, int64_t pos);
    // The stream part of a definition; the stream's dictionary is on the stack.
    void ReadStream(uint32_t num, uint32_t gen, int64_t pos);
    // An object stream: its objects get entries naming it.
    void ReadObjStm(uint32_t num, uint32_t gen, int64_t pos, std::unique_ptr<FileStream> stream);
    // Points the entries of the objects listed in `pairs` at object stream `stm_num`.
    void EnterCompressedObjects(uint32_t stm_num, const std::vector<uint32_t>& pairs);
    // Loads now the objects still to be read from the object stream in entry `stm_num`, if
    // it is one whose objects were left for later.
    void LoadDeferred(uint32_t stm_num);
    void RecordEntry(uint32_t num, uint32_t gen, int64_t pos, Obj* value);
    // Reads objects up to the next keyword, noting where each began.
    void ReadToKeyword();
    void SkipToEndObj();
    // Objects whose headers the scan never met, though they stand in the file: a damaged
    // value (a "(" or "<<" left open) reads on over the objects behind it. When one that is
    // referred to is missing, each such object not defined otherwise is taken at its
    // header, found by reading the file once more.
    void FindSwallowedObjects();
    // Makes a free entry of every empty slot of `doc`'s table.
    static void FillFreeEntries(DocImpl& doc);
    void Finish();

    DocImpl& m_doc;
    std::unique_ptr<Filters::Filter> m_stream_owner;
    bool m_header_found = true;
    bool m_catalog_found = false; // noted only while the header is missing
    std::vector<int64_t> m_positions;
    std::unordered_set<uint32_t> m_headers_met; // numbers of the definitions the scan read
    // Object streams in their own entries whose objects are read only when used.
    std::unordered_set<uint32_t> m_deferred;
};

} // namespace plx::SDF
