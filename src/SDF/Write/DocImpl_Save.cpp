/*
 * Runs a save from the caller's flags to a document that reads from what was just written. Save
 * and SaveToBuffer wrap all failures in one exception; beneath them the flags are reduced to what
 * the document permits, a snapshot is taken, the body and signatures are written, and ReOpen
 * replaces the input. If writing fails, the snapshot brings back the modified flags and
 * cross-reference state, so that a later save still knows what changed. PrepareSave and its
 * helpers bring the catalog and trailer into the form to be written, and WriteBody calls them
 * before any object goes out.
 */
#include "SDF/DocImpl.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "Common/Crypto/MD5.h"
#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "Filters/FilterWriter.h"
#include "Filters/IsSameFile.h"
#include "Filters/MappedFile.h"
#include "Filters/MemoryFilter.h"
#include "Filters/StdFile.h"
#include "Platform/RandomBytes.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Read/ObjParser.h"
#include "SDF/Objects/ObjVisitor.h"
#include "SDF/SDFDoc.h"
#include "SDF/Write/PageTreeLoops.h"
#include "SDF/Write/SaveLock.h"
#include "SDF/Security/SecurityHandler.h"
#include "SDF/Objects/Str.h"

namespace plx::SDF {

namespace {

// What a save into memory reserves before it writes: the buffer grows from there, and starts
// at the input's length when that is larger.
constexpr size_t kMemorySaveReserve = 65536;
constexpr const char* kSaveFailed = "An error occurred while trying to save the file.\n\tThe file "
                                    "might be locked, corrupt, or unavailable.\nDetailed error:\n\t";
constexpr const char* kUnknownFailure = "An unknown exception encountered during the file save.";
// The catalog key under which the library keeps the fonts it created until they are
// converted for writing, and the font keys of their working data.
constexpr const char* kPrivateKey = "__quillo_private";
constexpr const char* kGlyphWidthsKey = "__plxGlyphWidths";
constexpr const char* kScalingKey = "__plxScaling";

// Shared by all documents of the process, hence atomic; null means that no hook is set and the
// step is skipped.
std::atomic<DocImpl::ImageCompressionHook> g_image_hook{nullptr};
std::atomic<DocImpl::FontConversionHook> g_font_hook{nullptr};

// Runs `save` and turns every failure into the save's own exception.
template <typename Fn> void WrapFailures(Fn&& save) {
    // The handlers only build the message. Raising after the try block keeps the new exception
    // from being caught and wrapped again by these same handlers.
    std::string message;
    try {
        save();
        return;
    } catch (const Common::Exception& e) {
        message = std::string(kSaveFailed) + e.GetMessage();
    } catch (const std::exception& e) {
        message = std::string(kSaveFailed) + e.what();
    } catch (...) {
        message = kUnknownFailure;
    }
    ::plx::Common::RaiseAt("false", __LINE__, __FILE__, "plx::SDF::DocImpl::Save", "%s",
                           message.c_str());
}

// Copies everything `from` delivers into `out` and flushes it.
void CopyAll(Filters::Filter& from, Filters::Filter& out) {
    // Starts at the position `from` has, which is why callers pass a fresh iterator over the
    // input.
    Filters::FilterReader reader(&from);
    Filters::FilterWriter writer(&out);
    writer.WriteFilter(reader);
    writer.FlushAll();
}

uint64_t InputLength(Filters::Filter& input) {
    // Measured on a separate iterator, because seeking to the end would otherwise move the input
    // itself.
    std::unique_ptr<Filters::Filter> view = input.CreateInputIterator();
    view->Seek(0, Filters::Filter::e_end);
    return static_cast<uint64_t>(view->Tell());
}

} // namespace

void DocImpl::SetImageCompressionHook(ImageCompressionHook hook) {
    g_image_hook.store(hook);
}

void DocImpl::SetFontConversionHook(FontConversionHook hook) {
    g_font_hook.store(hook);
}

bool DocImpl::EncryptsWrittenStrings() const {
    // Both are needed: a handler to encrypt with, and the flag, which is lowered while the
    // encryption dictionary, trailer and object stream members are written.
    return m_encrypt_output && m_sec_hdlr != nullptr;
}

void DocImpl::EncryptWrittenString(uint32_t obj_num, uint16_t gen_num,
                                   std::vector<uint8_t>& bytes) {
    if (m_sec_hdlr) m_sec_hdlr->EncryptString(bytes, obj_num, gen_num);
}

void DocImpl::AcceptOnObj(Indirect& entry, ObjVisitor& visitor) {
    if (Obj* value = entry.GetObj()) value->Accept(visitor);
}

// Drops the incremental bit when an update cannot be made and leaves the other bits alone; it also
// stores the choice of hexadecimal strings. Both save paths call it first, since everything after
// it depends on the resulting flags.
uint32_t DocImpl::ApplyIncrementalVeto(uint32_t flags) {
    SetHexStrings((flags & SDFDoc::e_hex_strings) != 0);
    // A handler in use with none set now means that encryption was removed, which counts as a
    // change. Bytes kept from the old file would stay encrypted in the old way, so such a document
    // must be written in full.
    const bool security_changes =
        m_sec_hdlr ? m_sec_hdlr->IsModified() : m_sec_hdlr_in_use != nullptr;
    // A repaired file has no cross-reference chain that an update could continue.
    if (security_changes || m_created_empty || !m_input || m_repaired ||
        (flags & SDFDoc::e_linearize))
        flags &= ~uint32_t(SDFDoc::e_incremental_update);
    return flags;
}

DocImpl::SaveSnapshot DocImpl::TakeSnapshot() {
    // Remembers what a save overwrites: WriteXRef clears the modified flags and replaces the
    // offset and kind of the last cross-reference. Entries are kept by number, so no pointer has
    // to stay valid during the save.
    SaveSnapshot snap;
    m_xref.MergePending();
    for (size_t i = 0; i < m_xref.Size(); ++i)
        if (Indirect* entry = m_xref.GetEntry(i); entry && entry->IsModified())
            snap.modified.push_back(static_cast<uint32_t>(i));
    snap.xref_offset = m_xref_offset;
    snap.xref_streams = m_xref_streams;
    return snap;
}

void DocImpl::RestoreSnapshot(const SaveSnapshot& snap) {
    DropWrittenStreams();
    m_xref.MergePending();
    // Flags are only set again, not cleared: an object that became modified during the failed save
    // stays so. The size check skips numbers the table no longer has.
    for (uint32_t num : snap.modified)
        if (num < m_xref.Size())
            if (Indirect* entry = m_xref.GetEntry(num)) entry->SetModified(true);
    m_xref_offset = snap.xref_offset;
    m_xref_streams = snap.xref_streams;
}

void DocImpl::WriteBodyAndSignatures(
    Filters::Filter& out, uint32_t flags, ProgressMonitor* progress, const char* header,
    const std::function<std::unique_ptr<Filters::Filter>()>& readback) {
    // The order is fixed by how PDF signatures work. The byte ranges can be filled in only once
    // the whole body is out, the digest covers the ranges, and the signature value goes last into
    // its reserved place.
    WriteBody(out, flags, progress, header);
    if (m_sig_tracker.GetCount() == 0) return;
    Filters::FilterWriter writer(&out);
    m_sig_tracker.UpdateByteRanges(writer);
    // Called at this point and not earlier, so that the reader is made over an output that already
    // holds the body.
    std::unique_ptr<Filters::Filter> reader = readback();
    m_sig_tracker.WriteSigValues(*reader, writer);
}

void DocImpl::Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
                   const char* header) {
    WrapFailures([&] { SaveToPath(path, flags, progress, header); });
}

void DocImpl::SaveToBuffer(const uint8_t** out, size_t* out_size, uint32_t flags,
                           ProgressMonitor* progress, const char* header) {
    WrapFailures([&] { SaveIntoBuffer(out, out_size, flags, progress, header); });
}

void DocImpl::SaveToPath(const UString& path, uint32_t flags, ProgressMonitor* progress,
                         const char* header) {
    flags = ApplyIncrementalVeto(flags);
    const bool incremental = (flags & SDFDoc::e_incremental_update) != 0;
    const bool same_file = m_input && !m_file_name.IsEmpty() && !path.IsEmpty() &&
                           Filters::IsSameFile(m_file_name, path);
    // An update of the file the document reads is appended to it; every other save is
    // written beside its destination and takes its place when complete, so that the
    // destination never holds a part of a file.
    const bool in_place = incremental && same_file;
    SaveLock lock(path, in_place);
    // Taken before the first byte is written, while the modified flags are still those of the
    // caller.
    const SaveSnapshot snap = TakeSnapshot();
    // The input's length serves twice: as the position where the update starts and as the length
    // passed to Rollback. For a file of 1000 bytes, writing starts at 1000 and a failure rolls
    // back with 1000.
    const uint64_t kept = in_place ? InputLength(*m_input) : 0;
    Filters::StdFile& out = lock.GetOutput();
    try {
        if (in_place) {
            out.Seek(static_cast<int64_t>(kept), Filters::Filter::e_begin);
        } else if (incremental) {
            // An update saved under another name needs the original bytes first, because its
            // offsets and /Prev refer to them.
            std::unique_ptr<Filters::Filter> view = m_input->CreateInputIterator();
            CopyAll(*view, out);
        }
        WriteBodyAndSignatures(out, flags, progress, header, [&] { return lock.CreateReader(); });
        lock.Commit();
        // Follows Commit, as the document has to read the finished file at its final path. It is
        // inside the try block so that a failure to open it also restores the snapshot.
        ReOpen(std::make_unique<Filters::MappedFile>(lock.GetPath()));
    } catch (...) {
        lock.Rollback(kept);
        RestoreSnapshot(snap);
        throw;
    }
    // From here on the save stands: an exception no longer rolls anything back.
    ApplySecurityHandler();
    SetFileName(lock.GetPath());
    if (!incremental) MarkWrittenInFull();
}

// On success `*out` points into a buffer that the document keeps as its new input. The caller
// doesn't own it, and it lasts only until ReOpen puts another input in its place.
void DocImpl::SaveIntoBuffer(const uint8_t** out, size_t* out_size, uint32_t flags,
                             ProgressMonitor* progress, const char* header) {
    flags = ApplyIncrementalVeto(flags);
    const bool incremental = (flags & SDFDoc::e_incremental_update) != 0;
    const SaveSnapshot snap = TakeSnapshot();
    size_t capacity = kMemorySaveReserve;
    uint64_t input_length = 0;
    if (m_input) {
        input_length = InputLength(*m_input);
        if (input_length > capacity) capacity = static_cast<size_t>(input_length);
    }
    auto buffer = std::make_unique<Filters::MemoryFilter>(capacity, false);
    uint64_t kept = 0;
    try {
        if (incremental) {
            std::unique_ptr<Filters::Filter> view = m_input->CreateInputIterator();
            CopyAll(*view, *buffer);
            // Where the update begins in the buffer, used at the end for e_update_only.
            kept = static_cast<uint64_t>(buffer->Tell());
        }
        Filters::MemoryFilter* mem = buffer.get();
        WriteBodyAndSignatures(*buffer, flags, progress, header, [mem] {
            // Created on demand, after the body is written: the buffer may move as it grows, so
            // its address and length must be read then.
            return std::make_unique<Filters::ExtBufInputFilter>(
                mem->GetBuffer(), static_cast<size_t>(mem->Count()));
        });
        Filters::FilterWriter(buffer.get()).FlushAll();
    } catch (...) {
        RestoreSnapshot(snap);
        throw;
    }
    const uint64_t count = buffer->Count();
    // ReOpen accepts only an input filter, so the buffer has to change its direction first.
    buffer->SwitchToInput();
    // The address is taken before `buffer` is moved away; the move transfers the filter object and
    // leaves its bytes where they are.
    const uint8_t* bytes = buffer->GetBuffer();
    ReOpen(std::move(buffer));
    ApplySecurityHandler();
    if (!incremental) MarkWrittenInFull();
    *out = bytes;
    *out_size = static_cast<size_t>(count);
    // With 1000 bytes kept and 1200 in all, the caller gets the address plus 1000 and a size of
    // 200. The document itself still reads the whole buffer.
    if (incremental && (flags & SDFDoc::e_update_only)) {
        *out += kept;
        *out_size -= static_cast<size_t>(kept);
    }
}

void DocImpl::MarkWrittenInFull() {
    // A full save leaves a new cross-reference and a header at the start. Clearing these lets the
    // next save be incremental again and makes its offsets count from 0.
    m_repaired = false;
    m_header_offset = 0;
}

// Replaces the input and takes ownership of it; null detaches the document from any input.
void DocImpl::ReOpen(std::unique_ptr<Filters::Filter> input) {
    PLX_VERIFY_AS(!input || (input->CanSeek() && input->IsInputFilter()),
                  "(stream.get() == NULL || (stream->CanSeek() && stream->IsInputFilter()))",
                  "The filter can't read or seek.");
    // Nothing built from the old input may outlive it.
    m_shared_resources.Clear();
    m_caches.font_programs.reset();
    m_obj_stm_cache.Clear();
    // The old parser goes before the old input is released below. The new one is given the raw
    // pointer, which stays valid because moving the unique_ptr does not move the filter.
    m_obj_parser.reset();
    if (input) m_obj_parser = std::make_unique<ObjParser>(*this, input.get());
    m_input = std::move(input);
    m_header_index.reset();
    if (m_input) ApplyWrittenStreams();
}

void DocImpl::CopyOriginal(Filters::Filter& out) {
    PLX_VERIFY(m_input, "Document is not attached to a file");
    std::unique_ptr<Filters::Filter> view = m_input->CreateInputIterator();
    CopyAll(*view, out);
}

void DocImpl::FinalizeFontData() {
    if (ImageCompressionHook hook = g_image_hook.load()) hook(*this);
    Obj* trailer = GetTrailer();
    Obj* root = trailer ? trailer->FindObj(e_Root) : nullptr;
    if (!root || !root->IsDict()) return;
    Obj* priv = root->FindObj(Name(kPrivateKey));
    if (!priv) return;
    // A catalog held directly has no entry of its own, so the flag to preserve is that of the
    // object containing it.
    Indirect* root_entry = root->IsIndirect() ? static_cast<Indirect*>(root) : root->GetOwner();
    const bool was_modified = root_entry && root_entry->IsModified();
    Obj* fonts = priv->IsDict() ? priv->FindObj(e_Font) : nullptr;
    if (fonts && fonts->IsDict()) {
        for (DictIterator it = fonts->DictBegin(), end = fonts->DictEnd(); it != end; ++it) {
            Obj* font = it.Value();
            if (!font || !font->IsDict()) continue;
            // These keys hold working data that must not reach the file, so they go before the
            // hook converts the fonts.
            font->Erase(Name(kGlyphWidthsKey));
            font->Erase(Name(kScalingKey));
        }
        if (FontConversionHook hook = g_font_hook.load()) hook(*this, *fonts);
    }
    root->Erase(Name(kPrivateKey));
    // Removing the private key is no change by the user: a catalog that was unmodified before is
    // set back, so that an update doesn't write it for this alone.
    if (root_entry && !was_modified) root_entry->SetModified(false);
}

void DocImpl::GenerateFileID(uint8_t out[16]) {
    // What is digested: the table's size, the time (seconds and nanoseconds) and bytes of
    // the operating system's random source. Nothing predictable stands alone, and no
    // process-wide generator is touched.
    uint8_t block[256] = {};
    const uint32_t entries = static_cast<uint32_t>(GetXRefSize());
    std::memcpy(block, &entries, 4);
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // The block holds the size in bytes 0 to 3, the time in 4 to 11 and 256 - 12 = 244 random
    // bytes after them. If the random source fails, the save fails.
    std::memcpy(block + 4, &nanos, 8);
    PLX_VERIFY(Platform::GetRandomBytes(block + 12, sizeof block - 12),
               "Unable to generate random bytes");
    Crypto::MD5(block, sizeof block, out);
}

void DocImpl::CutPageTreeLoops() {
    Obj* trailer = GetTrailer();
    Obj* root = trailer ? trailer->FindObj(e_Root) : nullptr;
    if (root && root->IsDict()) BreakPageTreeLoops(root->FindObj(e_Pages));
}

Indirect* DocImpl::PrepareSave(ProgressMonitor* progress) {
    FinalizeFontData();
    Obj* trailer = GetTrailer();
    PLX_VERIFY(trailer, "The document has no trailer");
    // A file encrypted without /ID had its key derived from an empty identifier: a new /ID
    // would make readers derive another key for strings and streams still encrypted with
    // the old one. While that encryption is kept, the file goes on without /ID.
    const bool keeps_encryption = m_sec_hdlr && !m_sec_hdlr->IsModified();
    if (!trailer->FindObj(e_ID) && !keeps_encryption) {
        uint8_t id[16];
        GenerateFileID(id);
        Obj* ids = trailer->PutArray(e_ID);
        // A new file identifier has two equal halves. An existing /ID is left as it is.
        ids->PushBack(new Str(id, sizeof id));
        ids->PushBack(new Str(id, sizeof id));
    }
    if (Obj* root = trailer->FindObj(e_Root); root && root->IsDict()) {
        if (Obj* prefs = root->FindObj(e_ViewerPreferences); prefs && prefs->IsDict())
            if (prefs->FindObj(e_Rights)) prefs->Erase(e_Rights);
        // /UR3 holds a usage rights signature over the file's former bytes, which doesn't match a
        // file written anew.
        if (Obj* perms = root->FindObj(e_Perms); perms && perms->IsDict())
            if (perms->FindObj(e_UR3)) perms->Erase(e_UR3);
    }
    Indirect* encrypt_entry = nullptr;
    if (m_sec_hdlr) {
        Obj* encrypt = m_sec_hdlr->FillEncryptDict(this);
        // WriteBody needs the entry whose strings must stay readable without a key: the
        // dictionary's own, or that of the object holding it. It stays null when there is no
        // encryption dictionary.
        if (encrypt)
            encrypt_entry =
                encrypt->IsIndirect() ? static_cast<Indirect*>(encrypt) : encrypt->GetOwner();
    } else if (trailer->FindObj(e_Encrypt)) {
        // With no handler the objects are written unencrypted, and a leftover /Encrypt would make
        // readers try to decrypt them.
        trailer->Erase(e_Encrypt);
    }
    if (progress) {
        // WriteBody steps once per table entry, hence the table's size as the range.
        progress->SetRange(0, static_cast<int32_t>(GetXRefSize()));
        progress->SetStep(1);
    }
    return encrypt_entry;
}

} // namespace plx::SDF
