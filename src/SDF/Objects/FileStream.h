#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "SDF/Objects/Stream.h"

namespace plx::SDF {

class DocBase;

// The stream kind of the object model: a dictionary plus the place of its encoded bytes.
// A stream read from a file keeps only where its bytes lie in the document's file; a
// stream made or changed by the program ("new") keeps them in the document's temporary
// file, never encrypted. The bytes are read on demand, each time through a new
// independent input, so several readers may work at once.
//
// A FileStream is always the value of an Indirect of its document (made with it, or by
// the object parser) and owns its dictionary.
class FileStream final : public Stream {
public:
    // A stream whose encoded bytes begin at `data_offset` (in the document's file, or in
    // its temporary file when `is_new`), encrypted under (obj_num, gen_num).
    FileStream(std::unique_ptr<Dict> dict, uint64_t data_offset, uint32_t obj_num, uint16_t gen_num,
               bool is_new);
    ~FileStream() override;

    // A new indirect stream of `doc` with an empty dictionary, holding `data` encoded
    // through `chain` (taken over; may be null): the bytes are written into the top of the
    // chain, and /Filter names the decoders that undo the chain.
    static Indirect* CreateIndirect(DocBase& doc, const uint8_t* data, size_t size,
                                    std::unique_ptr<Filters::Filter> chain);
    // The same with the bytes read from `input` to its end.
    static Indirect* CreateIndirect(DocBase& doc, Filters::Filter& input,
                                    std::unique_ptr<Filters::Filter> chain);
    // What both and SetStreamData do: the bytes (`data`, or `input` when not null) go
    // through `chain` to the end of the document's temporary file. With `obj_to_update`
    // (an indirect stream) that stream now reads them; otherwise a new stream with `dict`
    // is made indirect in `doc`. Returns the Indirect. Raises "Wrong object type" when
    // `obj_to_update` is not an indirect FileStream.
    static Indirect* CreateIndirectHelper(DocBase& doc, const uint8_t* data, size_t size,
                                          Filters::Filter* input,
                                          std::unique_ptr<Filters::Filter> chain,
                                          std::unique_ptr<Dict> dict, Obj* obj_to_update);

    // Where the encoded bytes begin, and the numbers they are encrypted under.
    uint64_t GetDataOffset() const { return m_data_offset; }
    uint32_t GetEncryptionObjNum() const { return m_obj_num; }

    // The owning Indirect: a stream is never copied.
    Obj* Clone() const override;
    // The dictionary, CR, "stream", LF, the data (decrypted as stored, encrypted for the
    // document's saving handler), LF, "endstream"; /Length follows a change of the data's
    // size between AES and other encryption. The stream still reads its old bytes: where
    // the data went in the writer's filter is noted with the document, which moves the
    // stream there (MoveData) once it reads the written output.
    void Write(Filters::FilterWriter& writer) override;
    // The stream's bytes are now at `data_offset` of the document's file, encrypted under
    // (obj_num, gen_num); with `set_length`, /Length becomes `length`. No longer new.
    void MoveData(uint64_t data_offset, uint32_t obj_num, uint16_t gen_num, bool set_length,
                  uint64_t length);
    // The number of bytes Write would produce now, with nothing changed; a /Length held
    // in a reference is replaced by a number when the size changes with encryption.
    uint64_t CountEncodedLength();

    bool IsNewStream() const override { return m_is_new; }
    // /Length when it is a number (a reference is followed), else the length found by
    // scanning for "endstream", which is then stored as /Length.
    uint64_t GetRawStreamLength() const override;
    // A new input over the encoded bytes, decrypted by the document when `decrypt` is set
    // and the bytes come from its file. Raises "Stm -> NULL doc" outside a document.
    std::unique_ptr<Filters::Filter> GetRawStream(bool decrypt) const override;
    // A metadata stream that the document's handler keeps unencrypted (read, or written
    // when for_saving).
    bool IsClearMetadata(bool for_saving) const;
    // The decoded bytes, through the decoders /Filter and /DecodeParms name (with
    // `skip_last`, all but the last one). Raises "Too many filters" past kMaxFilters.
    std::unique_ptr<Filters::Filter> GetDecodedStream(bool skip_last) const override;
    using Obj::GetDecodedStream;
    // Replaces the bytes, encoded through `chain` (taken over), in the temporary file.
    void SetStreamData(const uint8_t* data, size_t size,
                       std::unique_ptr<Filters::Filter> chain) override;

    // The length of the data that begins at the place of `input`: up to the "endstream"
    // that white space and comments separate from "endobj" (where none does, the first
    // "endstream"), less the end-of-line before it. Stores it as /Length (marking the owner
    // modified). Raises "Unexpected end of stream" when no "endstream" follows, or when the
    // document's searches have read their share (DocBase::MaySearchStreamEnd).
    uint64_t CalcStmLength(Filters::Filter& input) const;

    // Most decoders one stream may chain: each adds a level to every read.
    static constexpr size_t kMaxFilters = 32;

private:
    void SetLength(uint64_t length);
    // /Length when it is a number (or a reference that reads as one), else null.
    const Obj* GivenLength() const;
    // Whether "endstream" follows `length` bytes of data (white space between); leaves
    // `input` at the start of the data.
    bool EndsAfter(Filters::Filter& input, uint64_t length) const;
    // Write, or with `count_only` its count: the data's bytes are counted, not read.
    void WriteStream(Filters::FilterWriter& writer, bool count_only);

    uint64_t m_data_offset;
    uint32_t m_obj_num;
    uint16_t m_gen_num;
    bool m_is_new;
    // Whether /Length was checked against the data's end (or found by it), which a stream
    // read from the file needs once.
    mutable bool m_length_checked = false;
};

} // namespace plx::SDF
