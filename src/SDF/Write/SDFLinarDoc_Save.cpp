/*
 * Writes a document in linearized form to memory or to a file; a save without the linearize flag
 * goes to the base class. Both overloads run WriteLinearized, which prepares the document, writes
 * its objects and fills in signature values from a read-back of the output, and then reopen the
 * document over the new bytes. A failure on the way is raised anew, after the linearization data
 * is freed. The functions at the end measure objects in bytes.
 */
#include "SDF/SDFLinarDoc.h"

#include <exception>
#include <functional>
#include <string>

#include "Common/Exception.h"
#include "Filters/CountFilter.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/Filter.h"
#include "Filters/FilterWriter.h"
#include "Filters/MappedFile.h"
#include "Filters/MemoryFilter.h"
#include "Filters/StdFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Write/SaveLock.h"

namespace plx::SDF {

namespace {

// What a linearized save into memory reserves before it writes; the buffer grows from there.
constexpr size_t kMemorySaveReserve = 65536;

// Runs one linearized save: every failure becomes the save's own exception, raised after
// `cleanup` ran in every case.
template <typename Fn, typename Cleanup> void RunLinearizedSave(Fn&& save, Cleanup&& cleanup) {
    std::string message;
    try {
        save();
    } catch (...) {
        message = lindetail::LinearizationFailure();
    }
    // Outside the handler, so it runs once on either path, and before the raise, which would
    // otherwise skip it.
    cleanup();
    if (!message.empty())
        Common::RaiseAt("!exception_during_lin", __LINE__, __FILE__,
                        "plx::SDF::SDFLinarDoc::Save", "%s", message.c_str());
}

} // namespace

void SDFLinarDoc::WriteLinearized(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                                  const char* header, const ReadBack& readback) {
    DocImpl& doc = *GetImpl();
    doc.CutPageTreeLoops();
    doc.PrepareSave(progress);
    doc.SetHexStrings((flags & e_hex_strings) != 0);
    try {
        SaveLinearized(out, header, !(flags & e_no_object_streams));
        Filters::FilterWriter writer(&out);
        // The signature pass reads the output back, so everything must have left the writer first.
        writer.FlushAll();
        if (doc.GetSigDictTracker().GetCount() > 0) {
            // Asked for only now: the memory save's reader takes the buffer's address and length
            // when it is created, and both can change while the buffer grows.
            std::unique_ptr<Filters::Filter> reader = readback();
            doc.GetSigDictTracker().WriteSigValues(*reader, writer);
            writer.FlushAll();
        }
    } catch (...) {
        // The streams stay where the document reads them now.
        doc.DropWrittenStreams();
        throw;
    }
}

void SDFLinarDoc::Save(const uint8_t** out, size_t* out_size, uint32_t flags,
                       ProgressMonitor* progress, const char* header) {
    if (!(flags & e_linearize)) {
        SDFDoc::Save(out, out_size, flags, progress, header);
        return;
    }
    DocImpl& doc = *GetImpl();
    RunLinearizedSave(
        [&] {
            auto buffer = std::make_unique<Filters::MemoryFilter>(kMemorySaveReserve, false);
            Filters::MemoryFilter* mem = buffer.get();
            WriteLinearized(*buffer, flags, progress, header, [mem] {
                return std::make_unique<Filters::ExtBufInputFilter>(
                    mem->GetBuffer(), static_cast<size_t>(mem->Count()));
            });
            const uint64_t count = buffer->Count();
            buffer->SwitchToInput();
            // The caller gets a pointer into the buffer that is handed to the document next, not a
            // copy. Both results are set last, so a failed save leaves them untouched.
            const uint8_t* bytes = buffer->GetBuffer();
            doc.ReOpen(std::move(buffer));
            doc.ApplySecurityHandler();
            doc.MarkWrittenInFull();
            *out = bytes;
            *out_size = static_cast<size_t>(count);
        },
        [&] { FreeLinearizationData(); });
}

void SDFLinarDoc::Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
                       const char* header) {
    if (!(flags & e_linearize)) {
        SDFDoc::Save(path, flags, progress, header);
        return;
    }
    DocImpl& doc = *GetImpl();
    // Held before any work: a destination that cannot be written fails at once. The file is
    // written beside it and takes its place when complete.
    SaveLock lock(path, false);
    RunLinearizedSave(
        [&] {
            WriteLinearized(lock.GetOutput(), flags, progress, header,
                            [&] { return lock.CreateReader(); });
            try {
                lock.Commit();
                doc.ReOpen(std::make_unique<Filters::MappedFile>(lock.GetPath()));
            } catch (...) {
                // The document keeps reading its streams where it did.
                doc.DropWrittenStreams();
                throw;
            }
            doc.ApplySecurityHandler();
            doc.SetFileName(lock.GetPath());
            doc.MarkWrittenInFull();
        },
        [&] { FreeLinearizationData(); });
}

// Size of the object in bytes, without any output: for a FileStream the encoded length plus the
// length of the frame, for all else what a counting filter receives. Object 12 of generation 0 has
// a 17-byte frame, so 100 encoded bytes give 117.
uint64_t SDFLinarDoc::WriteObjectCounted(Indirect& entry) {
    try {
        Filters::CountFilter counter;
        Filters::FilterWriter writer(&counter);
        auto* stream = entry.IsStream() ? dynamic_cast<FileStream*>(entry.GetObj()) : nullptr;
        if (!stream) {
            GetImpl()->WriteObject(writer, entry, false);
            writer.Flush();
            return counter.Count();
        }
        const std::string frame = std::to_string(entry.GetObjNum()) + " " +
                                  std::to_string(entry.GetGenNum()) + " obj\r\rendobj\r";
        return frame.size() + stream->CountEncodedLength();
    } catch (const Common::Exception&) {
        // Zero stands for an object that could not be measured; GetObjRangeLength then adds
        // nothing for it.
        return 0;
    }
}

namespace lindetail {

// Bytes from the start of object `first` to the end of the last of `count` objects, which must lie
// in the file in number order with their offsets set. With first 10 and count 3, offsets 5000 for
// object 10 and 5900 for object 13 give 900.
uint64_t GetObjRangeLength(SDFLinarDoc& doc, uint32_t first, uint32_t count) {
    if (count == 0) return 0;
    DocImpl& impl = *doc.GetImpl();
    const uint32_t next = first + count;
    Indirect* first_entry = impl.GetObj(first);
    PLX_VERIFY(first_entry, "Object %u is not in the table", first);
    Indirect* next_entry = next < impl.GetXRefSize() ? impl.GetObj(next) : nullptr;
    // A compressed object lies inside an object stream and has no file position of its own, so it
    // cannot mark the end; the last object's offset plus its counted size does.
    if (next_entry && next_entry->GetEntryType() != Indirect::e_compressed)
        return next_entry->GetOffset() - first_entry->GetOffset();
    Indirect* last = impl.GetObj(next - 1);
    PLX_VERIFY(last, "Object %u is not in the table", next - 1);
    return last->GetOffset() - first_entry->GetOffset() + doc.WriteObjectCounted(*last);
}

} // namespace lindetail

} // namespace plx::SDF
