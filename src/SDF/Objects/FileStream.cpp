/*
 * Serves stream data that stays in a file, opening a filter at the recorded offset for each read.
 * m_is_new picks the source: the document's temporary file, which holds data without encryption,
 * or its input file, whose data may need decrypting. A read first settles the length, from /Length
 * or by searching for the end of the data, and a length found by searching is stored in the
 * dictionary. New data is encoded into the temporary file by CreateIndirectHelper. Writing reads
 * the data back decrypted, encrypts it again when the document calls for it, and then reports or
 * records the new place.
 */
#include "SDF/Objects/FileStream.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/CountFilter.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/StreamCreateDecodeFilter.h"
#include "SDF/Objects/StreamEnd.h"

namespace plx::SDF {

namespace {

using Filters::Filter;
using Filters::FilterReader;
using Filters::FilterWriter;

// Uses the filter up: it consumes whatever Size offers until that is zero, so the data cannot be
// read from it afterwards.
uint64_t CountBytes(Filter& input) {
    uint64_t count = 0;
    for (size_t n = input.Size(); n; n = input.Size()) {
        input.Consume(n);
        count += n;
    }
    return count;
}

void WriteText(FilterWriter& writer, const char* text) {
    writer.WriteBuffer(text, std::strlen(text));
}

// The size of what `reader` reads; the reader stays where it was.
uint64_t InputSize(FilterReader& reader) {
    const int64_t at = reader.Tell();
    reader.Seek(0, Filter::e_end);
    const auto size = static_cast<uint64_t>(reader.Tell());
    reader.Seek(at, Filter::e_begin);
    return size;
}

} // namespace

FileStream::FileStream(std::unique_ptr<Dict> dict, uint64_t data_offset, uint32_t obj_num,
                       uint16_t gen_num, bool is_new)
    : Stream(std::move(dict)), m_data_offset(data_offset), m_obj_num(obj_num), m_gen_num(gen_num),
      m_is_new(is_new) {}

FileStream::~FileStream() = default;

// Gives the owning indirect object instead of a copy, so a cloned container refers to this same
// stream.
Obj* FileStream::Clone() const {
    return GetOwner();
}

void FileStream::SetLength(uint64_t length) {
    // A direct number is updated in place; a reference is replaced, so that the object it
    // names is left alone.
    const DictIterator pos = Find(e_Length);
    Obj* current = pos.IsEnd() ? nullptr : pos.Value();
    if (current && !current->IsIndirect() && current->IsNumber())
        current->SetNumber(static_cast<double>(length));
    else
        PutNumber(e_Length, static_cast<double>(length));
}

uint64_t FileStream::GetRawStreamLength() const {
    // /Length is used as it stands only for new data or once it has been checked. Otherwise
    // GetRawStream runs just for its side effect: it checks the length and stores a corrected one,
    // which the last line reads.
    const Obj* length = m_length_checked || m_is_new ? FindObj(e_Length) : nullptr;
    if (length && length->IsNumber()) return ToUInt64(length->GetNumber());
    GetRawStream(false).reset();
    return ToUInt64(Get(e_Length).Value()->GetNumber());
}

// `for_saving` asks about the settings of the output instead of those of the input; WriteStream
// needs both, since they can differ. Without a document the answer is false.
bool FileStream::IsClearMetadata(bool for_saving) const {
    const DocBase* d = GetDocBase();
    if (!d || d->EncryptsMetadata(for_saving)) return false;
    const Obj* type = FindObj(e_Type);
    return type && type->IsName(e_Metadata);
}

std::unique_ptr<Filter> FileStream::GetRawStream(bool decrypt) const {
    DocBase* d = GetDocBase();
    PLX_VERIFY(d, "Stm -> NULL doc");
    std::unique_ptr<Filter> input =
        m_is_new ? d->CreateTempInputFilter() : d->CreateInputIterator();
    PLX_VERIFY_AS(input, "m_obj_parser.get() != NULL", "Document is not attached to a file");
    input->Seek(static_cast<int64_t>(m_data_offset), Filter::e_begin);
    uint64_t length = 0;
    if (const Obj* value = GivenLength(); value && value->IsNumber()) {
        length = ToUInt64(value->GetNumber());
        if (!m_is_new && !m_length_checked) {
            m_length_checked = true;
            // A /Length that does not end at "endstream" is a writer's slip (zero, short,
            // counted before compression): the data is found by its end as when /Length is
            // missing. Where no end can be found the given length is all there is.
            if (!EndsAfter(*input, length)) {
                try {
                    length = CalcStmLength(*input);
                } catch (const Common::Exception&) {
                }
                // The search has moved the input, also when it raised, so it goes back to the
                // start of the data.
                input->Seek(static_cast<int64_t>(m_data_offset), Filter::e_begin);
            }
        }
    } else {
        m_length_checked = true;
        length = CalcStmLength(*input);
        input->Seek(static_cast<int64_t>(m_data_offset), Filter::e_begin);
    }
    // Set on the raw filter before decryption is layered on top, because the length counts stored
    // bytes.
    input->SetStreamLength(length);
    // New data was put in the temporary file without encryption, so decrypting it would garble it.
    // The numbers are those the data was stored under, which need not be the owner's current ones.
    if (decrypt && !m_is_new && !IsClearMetadata(false))
        return d->CreateDecryptionFilter(std::move(input), m_obj_num, m_gen_num);
    return input;
}

std::unique_ptr<Filter> FileStream::GetDecodedStream(bool skip_last) const {
    std::unique_ptr<Filter> chain = GetRawStream(true);
    const Obj* filter = FindObj(e_Filter);
    if (!filter) return chain;
    const Obj* parms = FindObj(e_DecodeParms);
    if (!filter->IsArray()) {
        // With a single filter, leaving out the last one leaves nothing to decode, so the stored
        // data comes back merely decrypted.
        if (skip_last) return chain;
        return StreamCreateDecodeFilter(*filter, parms, std::move(chain), this);
    }
    size_t count = filter->Size();
    // For the list ASCII85Decode, DCTDecode this leaves a count of 1: the text encoding is undone
    // and the result is still JPEG data.
    if (skip_last && count) --count;
    PLX_VERIFY(count <= kMaxFilters, "Too many filters");
    // Parameters that are not an array do not say which listed filter they belong to, so they are
    // ignored here.
    const bool parms_listed = parms && parms->IsArray();
    for (size_t i = 0; i < count; ++i) {
        // Missing or short parameter lists leave the remaining decoders at their defaults.
        const Obj* filter_parms = parms_listed && i < parms->Size() ? parms->GetAt(i) : nullptr;
        chain = StreamCreateDecodeFilter(*filter->GetAt(i), filter_parms, std::move(chain), this);
    }
    return chain;
}

const Obj* FileStream::GivenLength() const {
    // A /Length whose reference cannot be read gives no length; the data's end still does.
    try {
        const Obj* value = FindObj(e_Length);
        return value && value->IsNumber() ? value : nullptr;
    } catch (const Common::Exception&) {
        return nullptr;
    }
}

bool FileStream::EndsAfter(Filter& input, uint64_t length) const {
    FilterReader reader(&input);
    // A file refuses a seek past its end: a length that reaches there ends nowhere.
    const uint64_t file_size = InputSize(reader);
    bool ends = false;
    // Compared by subtraction so that a huge length cannot overflow a sum. With the data at 100 in
    // a file of 500 bytes, lengths up to 400 pass; the first test keeps the subtraction from going
    // below zero.
    if (m_data_offset <= file_size && length <= file_size - m_data_offset) {
        reader.Seek(static_cast<int64_t>(m_data_offset + length), Filter::e_begin);
        ends = EndstreamFollows(reader);
    }
    reader.Seek(static_cast<int64_t>(m_data_offset), Filter::e_begin);
    return ends;
}

// Expects the input at the start of the data and leaves it elsewhere, so GetRawStream seeks back
// afterwards. Raises when no end is found or when the document refuses the search.
uint64_t FileStream::CalcStmLength(Filter& input) const {
    FilterReader reader(&input);
    const int64_t start = reader.Tell();
    const uint64_t file_size = InputSize(reader);
    // The end of line before "endstream" is syntax: LF, CR LF or none give the same data.
    uint64_t result = 0;
    bool found = false;
    DocBase* d = GetDocBase();
    if (!d || d->MaySearchStreamEnd(file_size)) {
        // The file's own searches know where no "endstream" that "endobj" follows is left.
        const bool in_file = d && !m_is_new;
        uint64_t searched = 0;
        // A start at or past the noted offset would only search bytes where an earlier search has
        // already failed. Offsets in the temporary file belong to a different file, so new streams
        // neither use nor update the note.
        if (!in_file || static_cast<uint64_t>(start) < d->GetNoStreamEndFrom()) {
            found = FindStreamEnd(reader, start, result);
            searched = static_cast<uint64_t>(reader.Tell() - start);
            if (!found && in_file) d->NoteNoStreamEndFrom(static_cast<uint64_t>(start));
        }
        if (!found) {
            // No "endstream" that "endobj" follows (a damaged object, a cut file): the first
            // "endstream" ends the data.
            reader.Seek(start, Filter::e_begin);
            found = FindFirstEndstream(reader, start, result);
            searched += static_cast<uint64_t>(reader.Tell() - start);
        }
        // Both passes count: if the first stops 1000 bytes after the start and the second after
        // 50, 1050 is noted.
        if (d) d->NoteStreamEndSearch(searched);
    }
    PLX_VERIFY_AS(found, "byte != EOF", "Unexpected end of stream");
    reader.ReturnWindow();
    // Stored although the method is const, because GetRawStreamLength reads the entry back after
    // the search. A /Length that was a reference becomes a direct number.
    const_cast<FileStream*>(this)->PutNumber(e_Length, static_cast<double>(result));
    return result;
}

Indirect* FileStream::CreateIndirect(DocBase& doc, const uint8_t* data, size_t size,
                                     std::unique_ptr<Filter> chain) {
    return CreateIndirectHelper(doc, data, size, nullptr, std::move(chain),
                                std::make_unique<Dict>(), nullptr);
}

Indirect* FileStream::CreateIndirect(DocBase& doc, Filter& input, std::unique_ptr<Filter> chain) {
    return CreateIndirectHelper(doc, nullptr, 0, &input, std::move(chain), std::make_unique<Dict>(),
                                nullptr);
}

// Encodes the data through `chain` into the temporary file, then either adds a new stream built on
// `dict` or points the stream of `obj_to_update` at it. `input` takes precedence over `data`; with
// no input and a size of zero the stream is empty.
Indirect* FileStream::CreateIndirectHelper(DocBase& doc, const uint8_t* data, size_t size,
                                           Filter* input, std::unique_ptr<Filter> chain,
                                           std::unique_ptr<Dict> dict, Obj* obj_to_update) {
    std::unique_ptr<Filter> sink_owner = doc.CreateTempOutputFilter();
    Filter* sink = sink_owner.get();
    {
        FilterWriter head(sink);
        WriteText(head, "stream\r");
        head.ReturnWindow();
    }
    // Taken after the keyword, so this is both the data offset and the point the length is
    // measured from.
    const int64_t start = sink->Tell();

    FileStream* fstm_obj = nullptr;
    Indirect* stm_obj = nullptr;
    if (obj_to_update) {
        PLX_VERIFY_AS(obj_to_update->IsStream() && obj_to_update->IsIndirect(),
                      "obj_to_update->IsStream() && obj_to_update->IsIndirect ()",
                      "Wrong object type");
        stm_obj = static_cast<Indirect*>(obj_to_update);
        fstm_obj = dynamic_cast<FileStream*>(stm_obj->GetObj());
        PLX_VERIFY_AS(fstm_obj && stm_obj, "fstm_obj && stm_obj", "Wrong object type");
        fstm_obj->m_data_offset = static_cast<uint64_t>(start);
        fstm_obj->m_is_new = true;
    } else {
        auto made =
            std::make_unique<FileStream>(std::move(dict), static_cast<uint64_t>(start), 0, 0, true);
        stm_obj = doc.AddObj(made.get());
        // Released only after AddObj has returned; until then a raise deletes the stream.
        fstm_obj = made.release();
        PLX_VERIFY_AS(fstm_obj && stm_obj, "fstm_obj && stm_obj", "Wrong object type");
    }
    stm_obj->SetModified();

    Filter* top = sink;
    if (chain) {
        Filter* bottom = chain.get();
        if (!bottom->GetAttachedFilter()) {
            fstm_obj->PutName(e_Filter, bottom->GetDecodeName());
        } else {
            // Decoding undoes the encoders from the bottom up, so the list is built by
            // putting each name in front of the ones above it.
            Obj* names = fstm_obj->PutArray(e_Filter);
            for (;;) {
                // With a Flate encoder on top of an ASCII85 one, the list grows from FlateDecode
                // to ASCII85Decode, FlateDecode, so a reader undoes the ASCII85 layer first.
                names->Insert(0, new Name(bottom->GetDecodeName()));
                if (!bottom->GetAttachedFilter()) break;
                bottom = bottom->GetAttachedFilter();
            }
        }
        // `bottom` is now the lowest encoder, so the sink goes under the whole chain. The chain
        // owns it from here on, and the plain `sink` pointer is good only while `chain` lives.
        bottom->AttachFilter(std::move(sink_owner));
        top = chain.get();
    } else {
        fstm_obj->Erase(e_Filter);
    }

    FilterWriter writer(top);
    if (input) {
        FilterReader reader(input);
        writer.WriteFilter(reader);
    } else if (size) {
        writer.WriteBuffer(data, size);
    }
    writer.FlushAll();

    // Measured on the sink, so it counts encoded bytes, and after FlushAll, since encoders may
    // hold back output until then.
    fstm_obj->SetLength(static_cast<uint64_t>(sink->Tell() - start));
    // Written straight to the sink, because the closing keyword must not pass through the
    // encoders.
    FilterWriter tail(sink);
    WriteText(tail, "\rendstream\r");
    tail.Flush();
    return stm_obj;
}

void FileStream::SetStreamData(const uint8_t* data, size_t size, std::unique_ptr<Filter> chain) {
    DocBase* d = GetDocBase();
    PLX_VERIFY(d, "Stm -> NULL doc");
    // Passing the owner makes the helper update this stream in place, which is why no dictionary
    // is given.
    CreateIndirectHelper(*d, data, size, nullptr, std::move(chain), nullptr, GetOwner());
}

void FileStream::Write(FilterWriter& writer) {
    WriteStream(writer, false);
}

// Runs the same code as a real write, so the count covers the dictionary and keywords as well as
// the data. The stream keeps its recorded place.
uint64_t FileStream::CountEncodedLength() {
    Filters::CountFilter counter;
    FilterWriter writer(&counter);
    WriteStream(writer, true);
    writer.Flush();
    return counter.Count();
}

void FileStream::WriteStream(FilterWriter& writer, bool count_only) {
    DocBase* d = GetDocBase();
    PLX_VERIFY(d, "Stm -> NULL doc");
    // AES adds an initialisation vector and padding: when exactly one of the stored and the
    // written bytes are AES-encrypted, the written length differs from the stored one.
    const bool written_clear = IsClearMetadata(true);
    const bool stored_aes = !m_is_new && d->UsesAESStreams(false) && !IsClearMetadata(false);
    const bool written_aes = d->UsesAESStreams(true) && !written_clear;
    const uint64_t stored_length = GetRawStreamLength();
    const bool length_changes = stored_aes != written_aes;
    uint64_t written_length = stored_length;
    if (length_changes) {
        if (written_aes) {
            // 16 bytes of vector, then padding to the next multiple of 16, a whole block when
            // already aligned: 20 bytes become 20 + 16 + 12 = 48, and 32 become 32 + 16 + 16 = 64.
            written_length = stored_length + 16 + (16 - stored_length % 16);
        } else {
            // The size of the padding shows only after decryption, so the plain length is found by
            // reading the data through.
            std::unique_ptr<Filter> plain = GetRawStream(true);
            written_length = CountBytes(*plain);
        }
        SetLength(written_length);
    }
    GetDict().Write(writer);
    writer.WriteUChar('\r');
    // Reading the stored bytes needs the stored length.
    if (length_changes) SetLength(stored_length);
    WriteText(writer, "stream\n");
    // Flushed first so that Tell gives the position of the first data byte, which becomes the
    // stream's new offset.
    writer.Flush();
    Filter& out = *writer.GetFilter();
    const int64_t data_position = out.Tell();

    uint32_t obj_num = m_obj_num;
    uint16_t gen_num = m_gen_num;
    if (count_only) {
        // As many bytes as writing produces, so that a count agrees with the write.
        out.SetCount(out.Count() + written_length);
    } else {
        std::unique_ptr<Filter> data = GetRawStream(true);
        if (d->HasSecurityHandler() && !written_clear) {
            // Data is encrypted under the owner's current number, which may differ from the one it
            // was stored under. The pair used is passed on below, because later reads must decrypt
            // with it.
            if (const Indirect* owner = GetOwner()) {
                obj_num = owner->GetObjNum();
                gen_num = owner->GetGenNum();
            }
            data = d->CreateEncryptionFilter(std::move(data), obj_num, gen_num);
        }
        FilterReader reader(data.get());
        writer.WriteFilter(reader);
    }
    WriteText(writer, "\nendstream");
    if (count_only) return;
    const DocBase::WrittenStream place{GetOwner(),
                                       this,
                                       static_cast<uint64_t>(data_position),
                                       obj_num,
                                       gen_num,
                                       length_changes,
                                       written_length};
    // An owned stream is only reported to the document and keeps its old place here; one without
    // an owner moves at once.
    if (place.entry)
        d->NoteWrittenStream(place);
    else
        MoveData(place.data_offset, obj_num, gen_num, length_changes, written_length);
}

// Makes later reads take the data from the document's input file at the new offset, decrypting
// with the given numbers. The length counts as checked, so no search for the end follows.
void FileStream::MoveData(uint64_t data_offset, uint32_t obj_num, uint16_t gen_num,
                          bool set_length, uint64_t length) {
    if (set_length) SetLength(length);
    m_data_offset = data_offset;
    m_obj_num = obj_num;
    m_gen_num = gen_num;
    m_is_new = false;
    m_length_checked = true;
}

} // namespace plx::SDF
