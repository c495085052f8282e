/*
 * Saves a document as a linearized file, the layout that lets a reader show the first page before
 * the rest arrives. OrderObjects numbers the objects; SaveLinearized then measures them, writes
 * the file front to back, and seeks back to overwrite two early parts whose values were unknown at
 * first. Both parts get spare room, so that their final text moves nothing behind them. The state
 * shared by these steps is mp_linfo, which names the special objects, and the offsets in the
 * table's entries, which start provisional and end real.
 */
#include "SDF/SDFLinarDoc.h"

#include <string>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Stream.h"

namespace plx::SDF {

using lindetail::LinInfo;
using lindetail::PlainStrings;

namespace {

// Placeholder of the first-page trailer's /Prev until the main section's place is known.
constexpr double kPrevPlaceholder = 1845000000000000000.0;
// Room a first-page cross-reference stream may take beyond its records.
constexpr uint64_t kStreamSlack = 100;

void WriteDecimal(Filters::FilterWriter& writer, uint64_t value) {
    const std::string text = std::to_string(value);
    writer.WriteBuffer(text.data(), text.size());
}

void WriteText(Filters::FilterWriter& writer, const char* text) {
    writer.WriteBuffer(text, std::char_traits<char>::length(text));
}

// Bytes still held by the writer are unknown to the filter, so they are handed over first;
// otherwise Tell would lag behind what was written.
uint64_t Position(Filters::FilterWriter& writer) {
    writer.ReturnWindow();
    return static_cast<uint64_t>(writer.GetFilter()->Tell());
}

// Moves the output to `position`; what the writer holds reaches the filter first, which
// writes it in place before it moves.
void SeekTo(Filters::FilterWriter& writer, uint64_t position) {
    writer.ReturnWindow();
    writer.GetFilter()->Seek(static_cast<int64_t>(position), Filters::Filter::e_begin);
}

// The trailer as a plain dictionary without the keys of a cross-reference stream.
Obj* PrepareTrailer(DocImpl& doc) {
    // Entry 0 carries the trailer as its object. When that is a stream, a copy of its dictionary
    // takes its place there, so entry 0 holds the plain trailer from then on.
    Indirect* head = doc.GetXRef().GetEntry(0);
    Obj* trailer = head->Resolve(false);
    PLX_VERIFY(trailer, "The document has no trailer");
    if (trailer->IsStream()) {
        auto* dict = static_cast<Dict*>(static_cast<Stream*>(trailer)->GetDict().Clone());
        head->SetObj(dict, true);
        trailer = dict;
    }
    for (const char* key : {"W", "Index", "Type", "XRefStm", "DecodeParms", "Filter", "Length"})
        if (trailer->FindObj(Name(key))) trailer->Erase(Name(key));
    return trailer;
}

// A new empty stream under the number `slot`, which the ordering kept with a null.
Indirect* MakeStreamAt(DocImpl& doc, uint32_t slot) {
    PLX_VERIFY(slot != 0, "No number was kept for a cross-reference stream");
    XRefTable& xref = doc.GetXRef();
    // The stream is made at the end of the table and then trades places with the null. With slot
    // 12 and a table of 40 entries it is made as 40 and becomes 12; the null, now 40, is freed and
    // cut off, so the table keeps its size.
    Indirect* stm = FileStream::CreateIndirect(doc, nullptr, 0, nullptr);
    const uint32_t made = stm->GetObjNum();
    doc.SwapEntries(made, slot);
    doc.FreeObj(xref.GetEntry(made));
    xref.Resize(made);
    // Entry 0 of a cross-reference table points to the next free number; zero keeps it from naming
    // the one just cut off.
    xref.GetEntry(0)->SetOffset(0);
    return stm;
}

} // namespace

// `out_filter` must allow seeking back and writing in place, as offsets come from its Tell. The
// document changes too: its objects are renumbered and its trailer gets new values.
void SDFLinarDoc::SaveLinearized(Filters::Filter& out_filter, const char* header,
                                 bool use_object_streams) {
    DocImpl& doc = *GetImpl();
    XRefTable& xref = doc.GetXRef();
    SigDictTracker& sigs = doc.GetSigDictTracker();
    sigs.BeginSave();
    if (sigs.GetCount() > 0) {
        Obj* root = doc.GetRoot();
        Obj* form = root->IsDict() ? root->FindObj(e_AcroForm) : nullptr;
        // 3 sets both signature bits, SignaturesExist (1) and AppendOnly (2). This precedes the
        // measuring below, so that the form's size includes it.
        if (form && form->IsDict()) form->PutNumber(e_SigFlags, 3);
    }
    OrderObjects(use_object_streams);
    PLX_VERIFY_AS(mp_linfo, "mp_linfo", "Linearization Failed.");
    LinInfo& info = *mp_linfo;

    Obj* trailer = PrepareTrailer(doc);
    Indirect* main_xref = nullptr;
    Indirect* first_xref = nullptr;
    if (use_object_streams) {
        main_xref = MakeStreamAt(doc, info.xref_stream_slot);
        first_xref = MakeStreamAt(doc, info.xref_stream_slot + 1);
    }
    xref.MergePending();
    const auto size = static_cast<uint32_t>(xref.Size());
    trailer->PutNumber(e_Size, size);
    Indirect* encrypt = nullptr;
    if (Obj* value = trailer->FindObj(e_Encrypt); value && value->IsIndirect())
        encrypt = static_cast<Indirect*>(value);

    // Offsets as if the objects followed each other from 0 in number order: the hint
    // tables measure the main section's objects with them.
    uint64_t running = 0;
    // Objects 1, 2 and 3 of 100, 50 and 80 bytes get the offsets 0, 100 and 150. Members of object
    // streams have no place of their own and are skipped.
    for (uint32_t num = 1; num < size; ++num) {
        Indirect* entry = xref.GetEntry(num);
        if (!entry || entry->GetEntryType() == Indirect::e_compressed) continue;
        entry->SetOffset(running);
        entry->SetEntryType(Indirect::e_in_use);
        // A reader needs the encryption dictionary before it can decrypt anything, so its strings
        // stay plain. Measuring and writing must agree on this, or the sizes would differ.
        PlainStrings plain(doc, entry == encrypt);
        running += WriteObjectCounted(*entry);
    }

    Filters::FilterWriter out(&out_filter);
    // Writes the objects from `first` to `last` in number order, except object-stream
    // members, each at its recorded offset.
    auto write_objects = [&](uint32_t first, uint32_t last) {
        // An empty range, such as 1 to 0 when the linearization dictionary is number 1, writes
        // nothing.
        for (uint32_t num = first; num <= last; ++num) {
            Indirect* entry = xref.GetEntry(num);
            if (!entry || entry->GetEntryType() == Indirect::e_compressed) continue;
            entry->SetOffset(Position(out));
            if (sigs.IsTracked(entry) && sigs.WriteObj(out, *entry)) continue;
            PlainStrings plain(doc, entry == encrypt);
            doc.WriteObject(out, *entry, true);
        }
    };

    const std::string head = header ? header : "";
    out.WriteBuffer(head.data(), head.size());
    static const uint8_t kBinaryMark[8] = {0x0D, 0x25, 0xE2, 0xE3, 0xCF, 0xD3, 0x0D, 0x0A};
    out.WriteBuffer(kBinaryMark, sizeof kBinaryMark);
    const uint64_t lin_pos = Position(out);
    Indirect& lin = *info.lin_dict;
    // This version holds placeholders wider than the final values; with the four line ends after
    // it, it fixes the room for the rewrite.
    doc.WriteObject(out, lin, true);
    WriteText(out, "\r\r\r\r");
    const uint64_t lin_room_end = Position(out);
    out.WriteUChar('\r');
    const uint64_t first_xref_pos = Position(out);

    // The first-page cross-reference section, first version: its room is kept and
    // overwritten once the offsets are known.
    const uint32_t first_num = lin.GetObjNum();
    // With a size of 50 and `first_num` 30, this section covers the 20 numbers 30 to 49 and the
    // main one covers 0 to 29.
    const uint32_t first_count = size - first_num;
    uint64_t first_entries_pos = first_xref_pos;
    if (!use_object_streams) {
        WriteText(out, "xref\r");
        WriteDecimal(out, first_num);
        out.WriteUChar(' ');
        WriteDecimal(out, first_count);
        out.WriteUChar('\r');
        first_entries_pos = Position(out);
        // Each entry takes exactly 20 bytes, as a real one does, so 20 numbers keep 400 bytes.
        for (uint32_t i = 0; i < first_count; ++i) WriteText(out, "0000000000 00000 n\r\n");
        WriteText(out, "trailer\r");
    } else {
        // 20 numbers keep (20 + 100) * 3 = 360 spaces. The trailer written next adds to the room,
        // and the check near the end catches a stream that still does not fit.
        for (uint64_t i = 0; i < (first_count + kStreamSlack) * 3; ++i) out.WriteUChar(' ');
    }
    trailer->Put(Name(e_Prev), new Number(kPrevPlaceholder));
    {
        PlainStrings plain(doc);
        trailer->Write(out);
    }
    WriteText(out, "\rstartxref\r 0\r%%EOF\r");
    const uint64_t first_trailer_end = Position(out);

    const uint32_t page_num = info.first_page->GetObjNum();
    Indirect& hint = *info.hint_stream;
    const uint32_t hint_num = hint.GetObjNum();
    // File order departs from number order here: the hint stream is numbered after the first
    // page's objects but written before them.
    write_objects(first_num + 1, page_num - 1);
    const uint64_t hint_pos = Position(out);
    // The main section's objects still have their provisional offsets at this point, so the hint
    // tables must be built before those objects are written.
    WriteHintStream(hint_pos);
    hint.SetOffset(hint_pos);
    doc.WriteObject(out, hint, true);
    const uint64_t hint_end = Position(out);
    write_objects(page_num, hint_num - 1);
    const uint64_t first_page_end = Position(out);
    write_objects(1, first_num - 1);
    // The dictionary was written outside `write_objects`, so its entry still held the provisional
    // offset.
    lin.SetOffset(lin_pos);

    // The main cross-reference section, for the numbers before the first-page section.
    const uint64_t main_xref_pos = Position(out);
    uint64_t main_entries_pos = main_xref_pos;
    {
        PlainStrings plain(doc);
        if (!use_object_streams) {
            WriteText(out, "xref\r0 ");
            WriteDecimal(out, first_num);
            out.WriteUChar('\r');
            main_entries_pos = Position(out);
            for (uint32_t num = 0; num < first_num; ++num) xref.GetEntry(num)->WriteXRefEntry(out);
        } else {
            doc.WriteXRefStream(out, false, 0, first_num - 1, main_xref_pos, 100, main_xref_pos, 0,
                                *main_xref);
        }
        WriteText(out, "trailer\r<</Size ");
        WriteDecimal(out, first_num);
        Obj* ids = trailer->FindObj(e_ID);
        if (ids && ids->IsArray()) {
            WriteText(out, "\r/ID ");
            ids->Resolve()->Write(out);
        }
        WriteText(out, ">>\rstartxref\r");
        // A reader starts at the end of the file, is sent to the first-page section, and reaches
        // this main section through that trailer's /Prev.
        WriteDecimal(out, first_xref_pos);
        WriteText(out, "\r%%EOF\r");
    }
    out.FlushAll();
    // The rewrites below stay within room already written, so this length remains true.
    const uint64_t file_length = Position(out);

    // The linearization dictionary with its values, over its first version.
    lin.Put(Name(e_L), new Number(static_cast<double>(file_length)));
    Obj* hint_range = lin.PutArray(e_H);
    hint_range->PushBackNumber(static_cast<double>(hint_pos));
    hint_range->PushBackNumber(static_cast<double>(hint_end - hint_pos));
    lin.Put(Name(e_E), new Number(static_cast<double>(first_page_end)));
    // In a plain table this is the line end just before entry 0: entries starting at 5000 give
    // 4999.
    lin.Put(Name(e_T), new Number(static_cast<double>(main_entries_pos - 1)));
    SeekTo(out, lin_pos);
    WriteDecimal(out, first_num);
    WriteText(out, " 0 obj\r<<");
    for (DictIterator it = lin.DictBegin(), end = lin.DictEnd(); it != end; ++it) {
        it.Key()->Write(out);
        out.WriteUChar(' ');
        Obj* value = it.Value();
        if (value->IsArray()) {
            WriteText(out, "[ ");
            for (size_t i = 0; i < value->Size(); ++i) {
                value->GetAt(i)->Write(out);
                out.WriteUChar(' ');
            }
            out.WriteUChar(']');
        } else {
            value->Write(out);
        }
    }
    WriteText(out, ">>\rendobj\r");
    // Real values have fewer digits than the placeholders, and spaces fill what is left up to the
    // old end.
    PLX_VERIFY(Position(out) <= lin_room_end, "The linearization dictionary outgrew its room");
    while (Position(out) < lin_room_end) out.WriteUChar(' ');

    // The first-page section's cross-reference data, over its first version.
    SeekTo(out, first_entries_pos);
    {
        PlainStrings plain(doc);
        if (!use_object_streams) {
            for (uint32_t num = first_num; num < size; ++num) xref.GetEntry(num)->WriteXRefEntry(out);
            WriteText(out, "trailer\r");
            // The real offset takes the placeholder's place; having fewer digits, it makes the
            // trailer shorter.
            trailer->Put(Name(e_Prev), new Number(static_cast<double>(main_xref_pos)));
            trailer->Write(out);
            out.WriteUChar('\r');
        } else {
            doc.WriteXRefStream(out, false, first_num, size - 1, main_xref_pos, 100,
                                first_xref_pos, main_xref_pos, *first_xref);
        }
        WriteText(out, "startxref\r 0\r%%EOF\r");
    }
    out.FlushAll();
    // The next object's offset is already recorded, so the rewrite must not pass this point. A
    // 7-digit /Prev in place of 19 digits leaves 12 bytes, which line ends fill.
    PLX_VERIFY_AS(Position(out) <= first_trailer_end, "pos<=trailer1_offset_end",
                  "XRef Estimate error occurred");
    while (Position(out) < first_trailer_end) out.WriteUChar('\r');
    out.FlushAll();
    SeekTo(out, file_length);

    doc.ClearModifiedFlags();
    doc.SetXRefOffset(first_xref_pos);
    doc.SetUsesXRefStreams(use_object_streams);
    if (sigs.GetCount() > 0) {
        // Byte ranges describe the finished file, so they are filled in after every other part has
        // its final bytes.
        sigs.UpdateByteRanges(out);
        out.FlushAll();
    }
}

} // namespace plx::SDF
