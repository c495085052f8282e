#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/UString.h"

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class DocImpl;
class Indirect;
class Obj;

// The caller's progress display of a save: the range is the number of cross-reference
// entries, and StepIt is called once for every entry as the body is written.
class ProgressMonitor {
public:
    virtual ~ProgressMonitor() = default;
    virtual void SetRange(int32_t lower, int32_t upper) = 0;
    virtual void SetStep(int32_t step) = 0;
    virtual void StepIt() = 0;
};

// The low-level document handle: owns its DocImpl, which owns the file's input, the
// cross-reference table and every object. Objects and entries it hands out are borrowed
// for the life of the document.
class SDFDoc {
public:
    // Bits of the save flags.
    enum SaveFlags : uint32_t {
        // Appends an update after the bytes as read. Dropped (a full save runs) when the
        // security changes, when the document was made empty, and with e_linearize.
        e_incremental_update = 1,
        // Objects that cannot be reached from the trailer are freed and not written.
        e_remove_unreferenced = 2,
        // Every string is written in hexadecimal.
        e_hex_strings = 4,
        // No "startxref" line; with a table also no "xref" table (the trailer stays).
        e_no_xref_section = 8,
        // A linearized file (only SDFLinarDoc; a plain SDFDoc writes a full save).
        e_linearize = 16,
        // A full save without object streams and with a classic table; an incremental
        // save keeps the form of the file as read.
        e_no_object_streams = 32,
        // A buffer save that stays incremental returns only the appended update.
        e_update_only = 0x8000,
    };

    // A new empty document.
    SDFDoc();
    // Opens the document in `input` (taken over), reading only its structure; objects load
    // on first use. With `check_root` a catalog without /Pages makes the document repair
    // itself. Raises plx::Common::Exception when the file cannot be read even by repair.
    explicit SDFDoc(std::unique_ptr<Filters::Filter> input, bool check_root = false);
    SDFDoc(const SDFDoc&) = delete;
    SDFDoc& operator=(const SDFDoc&) = delete;
    virtual ~SDFDoc();

    // Saves into `out` (not owned): the bytes of the buffer save, copied, then `out` and
    // every filter below it flushed. Raises what the buffer save raises.
    virtual void Save(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                      const char* header);
    // Saves into a buffer that the document owns: `*out` and `*out_size` stay valid until
    // the next save or the document's end. Afterwards the document reads the saved bytes.
    // Raises plx::Common::Exception with the save's message on failure, after which the
    // document still reads what it read before.
    virtual void Save(const uint8_t** out, size_t* out_size, uint32_t flags,
                      ProgressMonitor* progress, const char* header);
    // Saves to `path`; afterwards the document reads that file. Same failures.
    virtual void Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
                      const char* header);
    // Called by the body writer in a linearized save; nothing here.
    virtual void LinearizeObjects(bool use_object_streams) {}

    DocImpl* GetImpl() const { return mp_impl; }
    // The trailer dictionary, and the entry of object `num` (null when the file does not
    // define it).
    Obj* GetTrailer() const;
    Indirect* GetObj(uint32_t num) const;
    // A new empty dictionary, a new null and a new stream (its bytes encoded through
    // `chain`, taken over, may be null) made indirect in this document.
    Indirect* CreateIndirectDict();
    Indirect* CreateIndirectNull();
    Indirect* CreateIndirectStream(const uint8_t* data, size_t size,
                                   std::unique_ptr<Filters::Filter> chain);
    bool IsModified() const;
    // 16 bytes that no other file identifier is likely to share: the digest of the
    // operating system's random bytes, the time and the document's size.
    void GenerateFileID(uint8_t out[16]) const;

private:
    DocImpl* mp_impl;
};

} // namespace plx::SDF
