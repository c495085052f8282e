/*
 * Writes the part of a save that lets readers find the objects: a classic table with a trailer, or
 * a cross-reference stream that does the work of both. WriteXRef picks the form, writes the
 * startxref pointer and then clears the modified flags and remembers the new position for the next
 * update. A full save records every entry, an update only runs of modified ones, with /Prev
 * leading to the section before. It relies on WriteBody having stored the offsets, types and
 * second numbers in the entries.
 */
#include "SDF/DocImpl.h"

#include <algorithm>
#include <string>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "Filters/FlateEncode.h"
#include "Filters/PNGPredictorEncode.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

namespace {

// A classic table entry has ten digits for the offset.
constexpr uint64_t kTableOffsetLimit = 10000000000ull;

void WriteDecimal(Filters::FilterWriter& writer, uint64_t value) {
    const std::string text = std::to_string(value);
    writer.WriteBuffer(text.data(), text.size());
}

// Bytes needed for `value` in a cross-reference stream field: the smallest k from 1 to 7
// with 2^(8k) - 1 > value, else 8.
uint32_t FieldWidth(uint64_t value) {
    // 254 needs one byte, since 255 > 254, but 255 already gets two: the comparison is strict, so
    // a value with all bits set moves to the next width.
    for (uint32_t k = 1; k < 8; ++k)
        if ((uint64_t(1) << (8 * k)) - 1 > value) return k;
    return 8;
}

void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, uint32_t width) {
    // Highest byte first: 0x1234 in three bytes gives 00 12 34. A width of 0 writes nothing, which
    // is how an omitted field is handled.
    for (uint32_t i = width; i-- > 0;) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The value of one record's offset field: the offset counted from `base` (where the file's
// header starts) of an entry in use, the stream number of a compressed entry, the next free
// number of a free one.
uint64_t OffsetField(const Indirect& entry, uint64_t base) {
    const uint64_t offset = entry.GetOffset();
    // With a header at 100, an object at 350 is recorded as 250. The other two kinds hold object
    // numbers, which must not be shifted, and an offset below the base is left alone, as the
    // unsigned difference would wrap around.
    return entry.GetEntryType() == Indirect::e_in_use && offset >= base ? offset - base : offset;
}

} // namespace

void DocImpl::ClearModifiedFlags() {
    m_xref.MergePending();
    for (size_t i = 0; i < m_xref.Size(); ++i)
        if (Indirect* entry = m_xref.GetEntry(i)) entry->SetModified(false);
}

// `omit_table` leaves out the classic table and startxref but not the trailer. `max_second` is the
// largest second number met among the objects of the body.
void DocImpl::WriteXRef(Filters::FilterWriter& writer, bool omit_table, bool incremental,
                        bool use_stream, uint32_t max_second) {
    Obj* trailer = GetTrailer();
    PLX_VERIFY(trailer, "The document has no trailer");
    // Bytes still held by the writer's window must be handed back first, or Tell would give a
    // position before the real one.
    writer.ReturnWindow();
    const uint64_t position = static_cast<uint64_t>(writer.GetFilter()->Tell());
    // An update continues the file as read, whose offsets count from its header.
    const uint64_t base = incremental ? m_header_offset : 0;
    // Ten digits hold no offset from 10^10 on: such a file gets a stream instead.
    if (position >= kTableOffsetLimit) use_stream = true;

    if (use_stream) {
        // Created before the size is read, because the stream is an entry of the table itself and
        // has to be among the numbers recorded.
        Indirect* stm = FileStream::CreateIndirect(*this, nullptr, 0, nullptr);
        const uint32_t count = static_cast<uint32_t>(GetXRefSize());
        // The stream is the last object of the file, so its own position serves as the starting
        // value for the largest offset.
        WriteXRefStream(writer, incremental, 0, count - 1, position,
                        std::max<uint32_t>(stm->GetSecondNum(), max_second), position, 0, *stm);
    } else {
        m_xref.MergePending();
        const size_t count = m_xref.Size();
        if (!omit_table) {
            writer.WriteBuffer("xref\r", 5);
            if (!incremental) {
                writer.WriteBuffer("0 ", 2);
                WriteDecimal(writer, count);
                writer.WriteUChar('\r');
                // No null test is needed: WriteBody filled every gap in the numbering with a free
                // entry.
                for (size_t i = 0; i < count; ++i) m_xref.GetEntry(i)->WriteXRefEntry(writer);
            } else {
                // Consecutive modified entries form one subsection. If 0, 3, 4 and 5 are modified,
                // the headers are "0 1" and "3 3".
                for (size_t i = 0; i < count;) {
                    Indirect* entry = m_xref.GetEntry(i);
                    if (!entry || !entry->IsModified()) {
                        ++i;
                        continue;
                    }
                    size_t end = i + 1;
                    while (end < count && m_xref.GetEntry(end) && m_xref.GetEntry(end)->IsModified())
                        ++end;
                    WriteDecimal(writer, i);
                    writer.WriteUChar(' ');
                    WriteDecimal(writer, end - i);
                    writer.WriteUChar('\r');
                    for (size_t j = i; j < end; ++j)
                        m_xref.GetEntry(j)->WriteXRefEntry(writer, base);
                    // The entry at `end` is already known to be unmodified or past the table, so
                    // it can be skipped.
                    i = end + 1;
                }
            }
        }
        writer.WriteBuffer("trailer\r", 8);
        // /Size is one more than the highest object number, which equals the entry count as
        // numbering starts at 0.
        trailer->PutNumber(e_Size, static_cast<double>(count));
        // m_xref_offset still holds the previous section's position here; it is replaced only at
        // the end of this method.
        if (incremental)
            trailer->PutNumber(e_Prev, static_cast<double>(m_xref_offset - base));
        else if (trailer->FindObj(e_Prev))
            trailer->Erase(e_Prev);
        // A trailer read from a cross-reference stream is a stream too. The keys describing its
        // old data are removed, and only its dictionary is written after the trailer keyword.
        if (trailer->IsStream()) {
            for (PredefinedName key : {e_Type, e_Length, e_W, e_Index, e_Filter, e_DecodeParms})
                if (trailer->FindObj(key)) trailer->Erase(key);
            static_cast<Stream*>(trailer)->GetDict().Write(writer);
        } else {
            if (trailer->FindObj(e_XRefStm)) trailer->Erase(e_XRefStm);
            trailer->Write(writer);
        }
        writer.WriteUChar('\r');
    }
    if (!omit_table) {
        writer.WriteBuffer("startxref\r", 10);
        WriteDecimal(writer, position - base);
        writer.WriteUChar('\r');
    }
    // Comes after the section is written, because an update chooses its entries by these flags.
    ClearModifiedFlags();
    m_xref_offset = position;
    m_xref_streams = use_stream;
}

// Records the numbers from `first` to `last`, in an update only the modified ones among them.
// `max_offset` and `max_second` are lower bounds for the field widths and are raised below if an
// entry needs more. A nonzero `forced_prev` sets /Prev in a save that is not incremental.
void DocImpl::WriteXRefStream(Filters::FilterWriter& writer, bool incremental, uint32_t first,
                              uint32_t last, uint64_t max_offset, uint32_t max_second,
                              uint64_t position, uint64_t forced_prev, Indirect& stm) {
    // Set before the records are built, since the stream's own entry is among them.
    stm.SetOffset(position);
    m_xref.MergePending();
    const uint64_t base = incremental ? m_header_offset : 0;
    // The entries recorded, as runs (first number, count).
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    if (incremental) {
        for (uint32_t i = first; i <= last;) {
            Indirect* entry = m_xref.Find(i);
            if (!entry || !entry->IsModified()) {
                ++i;
                continue;
            }
            uint32_t end = i + 1;
            while (end <= last && m_xref.Find(end) && m_xref.Find(end)->IsModified()) ++end;
            runs.emplace_back(i, end - i);
            // Skips `end` as well, which the inner loop found unmodified or beyond `last`.
            i = end + 1;
        }
    } else {
        runs.emplace_back(first, last - first + 1);
    }
    // Every field must hold its value: the widths cover the recorded entries too (a free
    // entry's generation, a next-free number).
    for (const auto& [start, length] : runs)
        for (uint32_t i = start; i < start + length; ++i)
            if (const Indirect* entry = m_xref.Find(i)) {
                max_offset = std::max(max_offset, OffsetField(*entry, base));
                max_second = std::max(max_second, entry->GetSecondNum());
            }
    const uint32_t w1 = FieldWidth(max_offset);
    // If no entry has a second number, the third field gets width 0 and takes no bytes in any
    // record.
    const uint32_t w2 = max_second == 0 ? 0 : FieldWidth(max_second);

    std::vector<uint8_t> records;
    for (const auto& [start, length] : runs) {
        for (uint32_t i = start; i < start + length; ++i) {
            const Indirect* entry = m_xref.Find(i);
            // A number without an entry is recorded as free with zeros, which keeps the records
            // aligned with the object numbers.
            const uint8_t type = entry ? entry->GetEntryType() : Indirect::e_free;
            records.push_back(type);
            PutBigEndian(records, entry ? OffsetField(*entry, base) : 0, w1);
            PutBigEndian(records, entry ? entry->GetSecondNum() : 0, w2);
        }
    }
    // The length of one record, which the predictor needs as its row length: widths 1, 3 and 1
    // give 5. /Columns below must carry the same number, or readers would undo the prediction
    // wrongly.
    const int64_t columns = 1 + w1 + w2;
    stm.SetStreamData(records.data(), records.size(),
                      std::make_unique<Filters::PNGPredictorEncode>(
                          std::make_unique<Filters::FlateEncode>(nullptr), columns));

    Obj* trailer = GetTrailer();
    stm.PutName(e_Filter, e_FlateDecode);
    Obj* parms = stm.PutDict(e_DecodeParms);
    parms->PutNumber(e_Columns, static_cast<double>(columns));
    // Predictor 12 is PNG's Up filter, which stores differences from the row above; neighbouring
    // records are alike, so they compress well.
    parms->PutNumber(e_Predictor, 12);
    // With `forced_prev` the section may cover only part of the numbers, so /Size is taken from
    // the whole table.
    stm.PutNumber(e_Size, forced_prev != 0 ? static_cast<double>(GetXRefSize())
                                           : static_cast<double>(last - first + 1));
    stm.PutName(e_Type, e_XRef);
    // The stream's dictionary stands in for the trailer, so it gets copies of these keys while the
    // trailer keeps its own values.
    for (PredefinedName key : {e_Info, e_ID, e_Root, e_Encrypt})
        if (Obj* value = trailer ? trailer->FindObj(key) : nullptr) stm.Put(key, value->Clone());
    // /Index defaults to one run from 0 to /Size, so it is left out when the single run covers the
    // whole table.
    const bool whole = runs.size() == 1 && runs[0].first == 0 && runs[0].second == GetXRefSize();
    if (!runs.empty() && !whole) {
        Obj* index = stm.PutArray(e_Index);
        for (const auto& [start, length] : runs) {
            index->PushBackNumber(start);
            index->PushBackNumber(length);
        }
    }
    // The widths in the order the record bytes were pushed: type, offset field, second number.
    Obj* widths = stm.PutArray(e_W);
    widths->PushBackNumber(1);
    widths->PushBackNumber(w1);
    widths->PushBackNumber(w2);
    if (incremental)
        stm.PutNumber(e_Prev, static_cast<double>(m_xref_offset - base));
    else if (forced_prev != 0)
        stm.PutNumber(e_Prev, static_cast<double>(forced_prev));

    WriteDecimal(writer, stm.GetObjNum());
    writer.WriteUChar(' ');
    WriteDecimal(writer, stm.GetGenNum());
    writer.WriteBuffer(" obj\r", 5);
    // The entry's dictionary must be complete by now: any key set after this point would miss the
    // file.
    stm.GetObj()->Write(writer);
    writer.WriteBuffer("\rendobj\r", 8);
}

} // namespace plx::SDF
