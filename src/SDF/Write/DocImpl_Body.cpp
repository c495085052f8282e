/*
 * Writes a document's objects to an output, either as a full file or as an update that continues
 * bytes already there. WriteBody copies the input as read when nothing changed; otherwise it
 * prepares the save, groups objects into object streams, marks what is referenced and walks the
 * table by number. Each written object's offset is stored in its entry as it goes out, and the
 * cross-reference section comes last because it is built from those entries. Grouping and marking
 * use the same mark on each entry, so one has to finish before the other starts.
 */
#include "SDF/DocImpl.h"

#include <algorithm>
#include <string>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/MarkReferencedVst.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Read/ObjParser.h"
#include "SDF/SDFDoc.h"
#include "SDF/Security/SecurityHandler.h"

namespace plx::SDF {

namespace {

void WriteDecimal(Filters::FilterWriter& writer, uint64_t value) {
    const std::string text = std::to_string(value);
    writer.WriteBuffer(text.data(), text.size());
}

// The output's position after the writer's pending bytes.
uint64_t Position(Filters::FilterWriter& writer) {
    writer.ReturnWindow();
    return static_cast<uint64_t>(writer.GetFilter()->Tell());
}

// Keeps the handler set for saving aside while it lives, so that what is written meanwhile
// is not encrypted (the /Encrypt dictionary itself, the trailer, the cross-reference
// stream).
class HandlerAside {
public:
    // With `active` false the guard changes nothing, so the loop in WriteBody can create one per
    // object and let it act on the encryption dictionary's entry alone.
    explicit HandlerAside(bool& encrypt_output, bool active = true)
        : m_flag(encrypt_output), m_saved(encrypt_output) {
        if (active) m_flag = false;
    }
    // Restoring in the destructor puts the flag back on an exception or a `continue` too.
    ~HandlerAside() { m_flag = m_saved; }
    HandlerAside(const HandlerAside&) = delete;
    HandlerAside& operator=(const HandlerAside&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace

void DocImpl::WriteObject(Filters::FilterWriter& writer, Indirect& entry, bool load) {
    WriteDecimal(writer, entry.GetObjNum());
    writer.WriteUChar(' ');
    WriteDecimal(writer, entry.GetGenNum());
    writer.WriteBuffer(" obj\r", 5);
    // An entry without a value is still written, as "null", so that something stands between obj
    // and endobj.
    Obj* value = load ? entry.GetObj() : entry.Resolve(false);
    if (value)
        value->Write(writer);
    else
        writer.WriteBuffer("null", 4);
    writer.WriteBuffer("\rendobj\r", 8);
}

void DocImpl::MarkReferencedObjects() {
    ClearMarks();
    MarkReferencedVst visitor(*this);
    if (Indirect* head = m_xref.GetEntry(0)) {
        // Entry 0 is free but carries the trailer: it is queued as any reference would be.
        head->SetMark(true);
        Obj* trailer = head->Resolve(false);
        if (trailer) trailer->Accept(visitor);
    }
    // Each Drain may reach objects that queue further ones, so it is repeated until it reports
    // nothing left. Marking this way keeps deep documents from being walked in one recursion from
    // the trailer.
    while (visitor.Drain()) {
    }
}

void DocImpl::WriteBody(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                        const char* header) {
    // A loop cut marks the tree changed: a file that loops is not copied as read.
    CutPageTreeLoops();
    // Pending signatures need their placeholders written: the copy has none.
    if (!IsModified() && m_input && m_sig_tracker.GetCount() == 0 &&
        (flags == 0 || flags == m_save_flags)) {
        // The bytes are copied only if the flags ask for nothing new: they are 0 or equal to
        // m_save_flags. A different set of flags means a different layout, so even an unmodified
        // document is then written anew.
        CopyOriginal(out);
        return;
    }
    Indirect* encrypt_entry = PrepareSave(progress);
    m_sig_tracker.BeginSave();
    // Clears m_writing_body on every way out of the function, exceptions included.
    struct WritingBody {
        bool& flag;
        ~WritingBody() { flag = false; }
    } writing{m_writing_body};
    m_writing_body = true;

    const bool linearize = (flags & SDFDoc::e_linearize) != 0;
    // Linearizing overrides both the incremental and the remove flag, because it lays out the
    // whole file itself.
    const bool incremental = (flags & SDFDoc::e_incremental_update) && !linearize;
    // An update keeps the kind of cross-reference the file had last, stream or table, whatever
    // e_no_object_streams says. No object streams are built for it; the value only reaches
    // WriteXRef.
    const bool compress = incremental ? m_xref_streams : !(flags & SDFDoc::e_no_object_streams);
    const bool remove = (flags & SDFDoc::e_remove_unreferenced) && !linearize;
    // When unreferenced objects are to be removed, unchanged entries cannot be skipped early: the
    // loop must still see them to free the unmarked ones.
    const bool skip_unchanged = incremental && !remove;

    m_obj_stm_set.clear();
    if (linearize) {
        if (mp_owner) mp_owner->LinearizeObjects(compress);
    }
    else if (compress && !incremental)
        BuildObjectStreams(m_obj_stm_set);
    // The set as flags indexed by object number, so that the loop below tests membership without a
    // search.
    std::vector<bool> in_set(GetXRefSize(), false);
    for (uint32_t num : m_obj_stm_set)
        if (num < in_set.size()) in_set[num] = true;

    Filters::FilterWriter writer(&out);
    if (!incremental) {
        const std::string text = header ? header : "";
        writer.WriteBuffer(text.data(), text.size());
        static const uint8_t kBinaryMark[8] = {0x0D, 0x25, 0xE2, 0xE3, 0xCF, 0xD3, 0x0D, 0x0A};
        writer.WriteBuffer(kBinaryMark, sizeof kBinaryMark);
    } else {
        writer.WriteUChar('\n');
    }
    // Must follow BuildObjectStreams, which uses the same marks for its own purpose and clears
    // them.
    if (remove) MarkReferencedObjects();

    m_xref.MergePending();
    Indirect* head = m_xref.GetEntry(0);
    PLX_VERIFY(head, "Corrupt PDF");
    head->SetEntryType(Indirect::e_free);
    // A modified entry 0 means the trailer changed, so an update gets a cross-reference section
    // even if no object is written.
    bool written = head->IsModified();
    if (m_sig_tracker.GetCount() > 0) {
        // Bits 1 and 2 of /SigFlags say that signatures exist and that the file should only be
        // appended to: 1 + 2 = 3. It is set before the loop so that the form is written with it.
        Obj* root = GetTrailer() ? GetTrailer()->FindObj(e_Root) : nullptr;
        Obj* form = root && root->IsDict() ? root->FindObj(e_AcroForm) : nullptr;
        if (form && form->IsDict()) form->PutNumber(e_SigFlags, 3);
    }

    uint32_t max_second = 0;
    const size_t size = m_xref.Size();
    for (size_t num = 0; num < size; ++num) {
        if (progress) progress->StepIt();
        Indirect* entry = m_xref.GetEntry(num);
        if (!entry) {
            // A gap in the numbering becomes a free entry. WriteXRef relies on this in a full
            // save, where it writes a table line for every number without testing for null.
            entry = m_xref.Insert(num, std::make_unique<Indirect>(this, nullptr, 0,
                                                                  static_cast<uint32_t>(num), 0,
                                                                  Indirect::e_free, !incremental));
            continue;
        }
        if (entry->IsFree()) continue;
        const bool tracked_sig = m_sig_tracker.IsTracked(entry);
        if (skip_unchanged && !entry->IsModified() && !tracked_sig) continue;
        const bool member = num < in_set.size() && in_set[num];

        bool obj_stm = false;
        bool old_obj_stm = false;
        bool xref_stm = false;
        if (entry->IsStream()) {
            Obj* type = entry->FindObj(e_Type);
            if (type && type->IsName(e_ObjStm)) {
                obj_stm = true;
                // An object stream outside the set comes from the input, not from this save's
                // grouping. Its members are loaded now, before the container's value may be
                // replaced below.
                if (!member) {
                    old_obj_stm = true;
                    if (m_obj_parser) m_obj_parser->LoadCompressedObjects(*entry, false);
                }
            } else if (type && type->IsName(e_XRef)) {
                xref_stm = true;
            }
        }
        if (!incremental && (old_obj_stm || xref_stm)) {
            // A full save replaces the input's object streams and cross-reference streams with
            // null: their offsets and numbers describe the old layout.
            entry->SetObj(new Null(), true);
            entry->SetEntryType(Indirect::e_in_use);
            entry->SetModified(true);
        }
        if (remove && !entry->IsMarked() && !member) {
            // In an update an old object stream stays even when unmarked, since unchanged members
            // are still read from it.
            if (!(old_obj_stm && incremental)) FreeObj(entry);
            continue;
        }
        if (tracked_sig) {
            if (!written) {
                writer.WriteUChar('\n');
                written = true;
            }
            // When WriteObj returns true the tracker has dealt with the object; otherwise it goes
            // on as an ordinary one.
            if (m_sig_tracker.WriteObj(writer, *entry)) continue;
        }
        if (incremental && !entry->IsModified()) continue;
        if (!written) {
            if (incremental) writer.WriteUChar('\n');
            written = true;
        }
        HandlerAside aside(m_encrypt_output, entry == encrypt_entry);
        // Taken before members are skipped: a member's second number is its index in its stream,
        // and the cross-reference stream's last field must be wide enough for it.
        max_second = std::max(max_second, entry->GetSecondNum());
        // Members are already inside their object stream; only the stream itself is written here.
        if (member && !obj_stm) continue;
        // The object now stands on its own in the file, so its record must give an offset and no
        // longer a containing stream.
        if (entry->GetEntryType() == Indirect::e_compressed) entry->SetEntryType(Indirect::e_in_use);
        entry->SetOffset(Position(writer));
        WriteObject(writer, *entry, true);
    }

    {
        HandlerAside aside(m_encrypt_output);
        // An update that wrote nothing and left entry 0 unmodified ends without a cross-reference
        // section, so the file's earlier one stays in force.
        if (!incremental || written) {
            WriteXRef(writer, (flags & SDFDoc::e_no_xref_section) != 0, incremental, compress,
                      max_second);
            writer.WriteBuffer("%%EOF\n", 6);
        }
        writer.FlushAll();
    }
}

} // namespace plx::SDF
