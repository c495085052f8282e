#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/RecursiveSharedMutex.h"
#include "SDF/CacheInvalidator.h"
#include "SDF/IssueRecorder.h"

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class FileStream;
class Indirect;
class Obj;
class SDFDoc;
class SharedResourceCache;
struct DocImplCaches;

// The part of the low-level document that its objects reach: lazy loading of indirect
// objects under the recursive object lock, the cache invalidator that hears of every
// change, the issue record, and the switches that decide how strings are written.
// DocImpl derives from it; the members live here so that they outlive the objects of the
// derived document, which are destroyed first.
class DocBase {
public:
    DocBase();
    DocBase(const DocBase&) = delete;
    DocBase& operator=(const DocBase&) = delete;
    virtual ~DocBase();

    // The document handle that GetDoc of the document's objects answers; may be null.
    virtual SDFDoc* GetSDFDoc() const = 0;
    // Reads the value of `entry` and stores it with Indirect::SetObj. The caller holds the
    // object lock. Raises when the entry cannot be loaded (free, no file, parse error).
    virtual void LoadObj(Indirect& entry) = 0;

    // A copy of a string's bytes, about to be written, is encrypted for the object it
    // belongs to when EncryptsWrittenStrings(); the string is then written in hexadecimal.
    virtual bool EncryptsWrittenStrings() const { return false; }
    virtual void EncryptWrittenString(uint32_t obj_num, uint16_t gen_num,
                                      std::vector<uint8_t>& bytes) {}

    // What streams need of their document. The defaults describe a document with no file,
    // no temporary file and no security; DocImpl answers from its input, its temporary
    // file and its security handlers.
    //
    // A new, independent input over the document's file; null without a file.
    virtual std::unique_ptr<Filters::Filter> CreateInputIterator();
    // An input over the document's temporary file (what was written and flushed), and an
    // output continuing at its end. Both raise "The document has no temporary file".
    virtual std::unique_ptr<Filters::Filter> CreateTempInputFilter();
    virtual std::unique_ptr<Filters::Filter> CreateTempOutputFilter();
    // Makes `value` (adopted; may be null) the value of a new indirect object of this
    // document and returns the entry. Raises "The document cannot add objects".
    virtual Indirect* AddObj(Obj* value);
    // `input` (taken over), the stored bytes of a stream of object (obj_num, gen_num),
    // decrypted by the security handler that reads the file; `input` itself when none is
    // in use.
    virtual std::unique_ptr<Filters::Filter>
    CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                           uint16_t gen_num);
    // `input` (taken over), the stored bytes of a stream, decrypted by the crypt filter
    // that the stream's own /Crypt filter names; `input` itself when none is in use.
    // Raises for a name the document's security handler does not know.
    virtual std::unique_ptr<Filters::Filter>
    CreateNamedDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num, const char* crypt_filter);
    // `input` (taken over) encrypted for writing object (obj_num, gen_num) by the security
    // handler set for saving; `input` itself when none is set.
    virtual std::unique_ptr<Filters::Filter>
    CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                           uint16_t gen_num);
    // The trailer dictionary (borrowed), or null for a document without one. Security
    // handlers read the file identifier from it and write /Encrypt and /ID into it.
    virtual Obj* GetTrailer() { return nullptr; }
    // Whether a security handler is set for the document (the one saving uses).
    virtual bool HasSecurityHandler() const { return false; }
    // Whether streams are AES-encrypted: as stored in the file (`for_saving` false, the
    // handler in use) or as saving will write them (true, the handler set).
    virtual bool UsesAESStreams(bool for_saving) const { return false; }
    // False when the handler read (or, for saving, written) keeps metadata streams in the
    // clear (/EncryptMetadata false).
    virtual bool EncryptsMetadata(bool for_saving) const { return true; }

    // The cache of resources built from this document's objects (fonts, colour spaces,
    // functions, shadings); null when the document keeps none. The document clears it
    // before it deletes its objects.
    virtual SharedResourceCache* GetSharedResourceCache() { return nullptr; }
    // The caches that the layers above keep with this document (glyph boxes of the text
    // engine); null when the document keeps none.
    virtual DocImplCaches* GetCaches() { return nullptr; }

    // Recursive: loading one object may load others on the same thread.
    std::recursive_mutex& GetObjLock() { return m_obj_lock; }
    CacheInvalidator& GetCacheInvalidator() { return m_invalidator; }
    // The reader/writer lock that callers take around whole operations on the document.
    Common::RecursiveSharedMutex& GetDocLock() { return m_doc_lock; }

    // 0: no issue is recorded (the default for documents the library opens).
    int32_t GetIssueLevel() const { return m_issue_level; }
    void SetIssueLevel(int32_t level) { m_issue_level = level; }
    IssueRecorder& GetIssueRecorder() { return m_issues; }

    // The file's header line ("%PDF-1.7") as the parser found it; empty for a new document.
    const std::string& GetHeader() const { return m_header; }
    void SetHeader(std::string header) { m_header = std::move(header); }

    // A number no other document of this process has had: tells a document from a later
    // one that happens to be made at the same address (a cache of objects keyed by the
    // document checks it before trusting its pointers).
    uint64_t GetSerial() const { return m_serial; }

    // Strings are written in hexadecimal (set by saving).
    bool WritesHexStrings() const { return m_hex_strings; }
    void SetHexStrings(bool on) { m_hex_strings = on; }

    // Where a save put the bytes of a stream. Writing a stream only notes its new place; the
    // stream keeps reading its old bytes until the document reads the saved output
    // (ApplyWrittenStreams), so a save that fails half-way leaves every stream readable
    // (DropWrittenStreams forgets the notes).
    struct WrittenStream {
        Indirect* entry;    // the stream's entry, null for a stream outside a table
        FileStream* stream; // applied only while it is still the entry's value
        uint64_t data_offset;
        uint32_t obj_num;
        uint16_t gen_num;
        bool set_length;
        uint64_t length;
    };
    void NoteWrittenStream(const WrittenStream& place) { m_written_streams.push_back(place); }
    void ApplyWrittenStreams();
    void DropWrittenStreams() { m_written_streams.clear(); }

    // A search for the end of a stream's data (its /Length missing or wrong) reads on to
    // the end of the file where no end follows: a file of many such streams would be read
    // once a stream. The searches of a document share four times its file and 64 MiB;
    // whether another may run, in a file of `file_size` bytes, and what one read.
    bool MaySearchStreamEnd(uint64_t file_size) const {
        return m_stream_end_searched < 4 * file_size + (uint64_t{64} << 20);
    }
    void NoteStreamEndSearch(uint64_t bytes) { m_stream_end_searched += bytes; }
    // Where in the file a search found no "endstream" that "endobj" follows: none follows
    // any later place either, so later searches there look for the first "endstream" only.
    uint64_t GetNoStreamEndFrom() const { return m_no_stream_end_from; }
    void NoteNoStreamEndFrom(uint64_t offset) {
        if (offset < m_no_stream_end_from) m_no_stream_end_from = offset;
    }

private:
    int32_t m_issue_level = 0;
    IssueRecorder m_issues;
    CacheInvalidator m_invalidator;
    std::recursive_mutex m_obj_lock;
    Common::RecursiveSharedMutex m_doc_lock;
    bool m_hex_strings = false;
    std::string m_header;
    uint64_t m_serial;
    std::vector<WrittenStream> m_written_streams;
    uint64_t m_stream_end_searched = 0;
    uint64_t m_no_stream_end_from = UINT64_MAX;
};

} // namespace plx::SDF
