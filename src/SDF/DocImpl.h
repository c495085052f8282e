#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

#include "Common/UString.h"
#include "SDF/CacheEntryMap.h"
#include "SDF/DocAttachment.h"
#include "SDF/DocImplCaches.h"
#include "SDF/DocBase.h"
#include "SDF/Write/JBIG2Queue.h"
#include "SDF/Read/ObjHeaderIndex.h"
#include "SDF/Read/ObjStmCache.h"
#include "SDF/SharedResourceCache.h"
#include "SDF/Security/SigDictTracker.h"
#include "SDF/TempFile.h"
#include "SDF/Read/XRefTable.h"

namespace plx::Filters {
class Filter;
class FilterWriter;
}

namespace plx::SDF {

class Obj;
class ObjParser;
class ObjVisitor;
class ProgressMonitor;
class SecurityHandler;
class SDFDoc;
class StdSecurityHandler;

// The low-level document behind every SDFDoc: it owns the input filter of an opened file,
// the cross-reference table with every object, the object parser and the temporary file.
//
// Opening reads only the header, the cross-reference sections and the trailers; objects
// are parsed on first use (LoadObj, through the Indirect that stands for them). When the
// cross-reference data cannot be read the table is rebuilt by scanning the whole file, and
// the document is marked repaired; the constructor raises only when even that fails.
//
// Ownership: the table owns every entry and every loaded value; pointers to entries and
// values handed out are borrowed for the life of the document (a value until it is
// replaced or freed). The owner SDFDoc deletes the document.
class DocImpl final : public DocBase {
public:
    // A new empty document: a trailer with /Info and an information dictionary.
    explicit DocImpl(SDFDoc* owner);
    // Opens the document in `input` (taken over; copied into memory when it cannot seek).
    // With `check_root` the catalog must have /Pages, else the table is rebuilt. Raises
    // "The filter must be of the input type" for an output, and what the rebuild raises
    // when the file cannot be read at all.
    DocImpl(SDFDoc* owner, std::unique_ptr<Filters::Filter> input, bool check_root,
            int32_t issue_level);
    ~DocImpl() override;

    SDFDoc* GetSDFDoc() const override { return mp_owner; }
    // Parses the value of `entry` from the file. The caller holds the object lock. Raises
    // "Attempt to load a free object" and "Document is not attached to a file".
    void LoadObj(Indirect& entry) override;
    std::unique_ptr<Filters::Filter> CreateInputIterator() override;
    // Where each object's header stands in the file, read once when first asked (an object
    // not where the table says, a repair that left objects undefined); null without a file.
    const ObjHeaderIndex* GetHeaderIndex();
    std::unique_ptr<Filters::Filter> CreateTempInputFilter() override;
    std::unique_ptr<Filters::Filter> CreateTempOutputFilter() override;
    // Makes `value` (adopted; may be null) the value of an entry, reusing the head of the
    // free list when it can; an object of this document is returned unchanged. Raises
    // "The object belongs to a different document".
    Indirect* AddObj(Obj* value) override;
    // Copies `obj` with everything it references into this document (which may be its own)
    // and returns the new object that holds the copy; see ImportObjClonerSet. Raises
    // "A NULL pointer can't be imported".
    Indirect* ImportObj(Obj* obj);

    // The trailer: entry 0's value (null when the table is empty).
    Obj* GetTrailer() override;
    // The trailer's /Root; raises "Doc root not found".
    Obj* GetRoot();
    // The entry of `num`, or null when the file does not define that number. Raises
    // "Corrupt PDF" when the table is empty.
    Indirect* GetObj(uint32_t num);
    // Deletes the entry's value and puts the entry at the head of the free list.
    void FreeObj(Indirect* entry);
    // Gives object `a` the value of `b` and the other way round. Raises "Swap operation
    // failed." unless both are in use.
    void Swap(uint32_t a, uint32_t b);
    // Exchanges the entries of `a` and `b` (each renumbered to its new place).
    void SwapEntries(uint32_t a, uint32_t b);
    void ClearMarks();
    // True when an entry is modified, the security handler set for saving is modified, or
    // security was removed (no handler set, one still decrypting).
    bool IsModified();

    // Renaming a document that had a name calls the rename hook (old name, new name), so
    // that the recently-used cache above this layer finds under the new name what it kept
    // for the old one. The library's start-up installs the hook and its shut-down removes
    // it (null: no hook); the hook must not raise.
    using RenameHook = void (*)(const UString& old_name, const UString& new_name);
    static void SetRenameHook(RenameHook hook);
    static RenameHook GetRenameHook();
    void SetFileName(const UString& name);
    const UString& GetFileName() const { return m_file_name; }

    // Security. The document is unencrypted when the trailer has no /Encrypt entry;
    // GetDocSecHdlrInfo then answers false. An /Encrypt entry that is not a dictionary with
    // a /Filter name raises "Encrypt must be a dict." (or the missing-key error), so that
    // an unreadable one never passes for an unencrypted document. /Length (in bits) is
    // optional where the cipher fixes the key: without it, /V 4 takes its crypt filter's
    // length (128 for AESV2) and /V 5 takes 256; other versions take 40. The Init functions
    // answer false instead of raising when the document cannot be opened with what they
    // were given; on success the handler is set and a clone of it decrypts what is read.
    bool GetDocSecHdlrInfo(Obj** encrypt_dict, const char** filter, int* v, int* length);
    // Tries the handler registered for /Filter without a password (the empty user
    // password). Raises "Requested security handler was not found." for an unknown name.
    bool InitSecurityHandler(void* custom_data = nullptr, bool standard_only = true);
    // Tries the library's placeholder password (DefaultSecurityHandler).
    bool InitStdSecurityHandler();
    // Raises "Not a standard security handler. The custom filter needs to be registered."
    // when /Encrypt names another handler.
    bool InitStdSecurityHandler(const UString& password);
    // The handler set for the document (saving writes /Encrypt from it) and the one that
    // decrypts what is read; null for an unencrypted document. Borrowed.
    SecurityHandler* GetSecurityHandler() const { return m_sec_hdlr.get(); }
    SecurityHandler* GetSecurityHandlerInUse() const { return m_sec_hdlr_in_use.get(); }
    // After saving: what was written is read with the handler set (a fresh clone of it), or
    // without one when none is set; neither counts as modified any more.
    void ApplySecurityHandler();

    std::unique_ptr<Filters::Filter> CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    std::unique_ptr<Filters::Filter>
    CreateNamedDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num, const char* crypt_filter) override;
    std::unique_ptr<Filters::Filter> CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input,
                                                            uint32_t obj_num,
                                                            uint16_t gen_num) override;
    bool HasSecurityHandler() const override { return m_sec_hdlr != nullptr; }
    bool UsesAESStreams(bool for_saving) const override;
    bool EncryptsMetadata(bool for_saving) const override;
    // Cleared by the destructor before any object is deleted.
    SharedResourceCache* GetSharedResourceCache() override { return &m_shared_resources; }
    DocImplCaches* GetCaches() override { return &m_caches; }
    // The table of background tasks, null until one is set; the destructor cancels and
    // waits for its tasks before anything else of the document goes.
    CacheEntryMap* GetTaskTable() const { return mp_tasks.get(); }
    void SetTaskTable(std::unique_ptr<CacheEntryMap> table) { mp_tasks = std::move(table); }

    // What opening found.
    bool IsRepaired() const { return m_repaired; }
    bool UsesXRefStreams() const { return m_xref_streams; }
    void SetUsesXRefStreams(bool on) { m_xref_streams = on; }
    uint64_t GetXRefOffset() const { return m_xref_offset; }
    void SetXRefOffset(uint64_t offset) { m_xref_offset = offset; }
    // Where the file's header starts; the offsets written in the file count from there.
    // Offsets kept in memory are positions in the file.
    void SetHeaderOffset(uint64_t offset) { m_header_offset = offset; }
    // The document now reads a file that a save wrote whole: sound, its header at byte 0.
    void MarkWrittenInFull();
    uint32_t GetFirstObjNum() const { return m_first_obj_num; }
    void SetFirstObjNum(uint32_t num) { m_first_obj_num = num; }

    // Rewrites the bytes of a string of object (obj_num, gen_num) read from the file, when a
    // security handler decrypts the document.
    void DecryptString(uint32_t obj_num, uint16_t gen_num, std::vector<uint8_t>& bytes);

    XRefTable& GetXRef() { return m_xref; }
    ObjParser* GetObjParser() { return m_obj_parser.get(); }
    // The object streams read so far; used under the object lock.
    ObjStmCache& GetObjStmCache() { return m_obj_stm_cache; }

    // Object streams whose objects are being loaded: an object stream that needs itself to
    // be read (its /Length or /N inside it) is refused instead of recursing.
    bool BeginObjStmLoad(uint32_t stm_num);
    void EndObjStmLoad(uint32_t stm_num);
    // Object streams a repair found but could not read (their data encrypted), read again
    // once a security handler is in use.
    std::vector<uint32_t>& GetUnreadObjStms() { return m_unread_obj_stms; }

    // What the page layer makes on first request and keeps with the document, each set once
    // under GetLayerMutex(): the default font and page template entries (owned by the table,
    // null until made) and the page-number cache (owned here, deleted before the objects).
    std::mutex& GetLayerMutex() { return m_layer_mutex; }
    Indirect* GetDefaultFont() const { return mp_default_font; }
    void SetDefaultFont(Indirect* entry) { mp_default_font = entry; }
    Indirect* GetPageTemplate() const { return mp_page_template; }
    void SetPageTemplate(Indirect* entry) { mp_page_template = entry; }
    DocAttachment* GetPageCache() const { return mp_page_cache.get(); }
    void SetPageCache(std::unique_ptr<DocAttachment> cache) { mp_page_cache = std::move(cache); }

    // Images to compress as JBIG2 at the next save (JBIG2BatchCompress).
    JBIG2Queue& GetJBIG2Queue() { return m_jbig2_queue; }

    // Saving (the flags are SDFDoc::SaveFlags). Every save first sets the hexadecimal-
    // strings switch from the flags and drops e_incremental_update when the security
    // changes, the document was made empty, or with e_linearize. Afterwards the document
    // reads what was written, its entries holding their new places. A failure raises
    // "An error occurred while trying to save the file. ..." with the cause; the document
    // then still reads its previous input, and an update appended to an existing file is
    // cut off again.
    void Save(const UString& path, uint32_t flags, ProgressMonitor* progress,
              const char* header);
    // Into a buffer of the document's (valid until the next save or the document's end).
    // With e_update_only a save that stays incremental returns only the appended update.
    void SaveToBuffer(const uint8_t** out, size_t* out_size, uint32_t flags,
                      ProgressMonitor* progress, const char* header);
    // Makes `input` (an input that can seek; null detaches) the document's input, with a
    // new object parser; the shared resources are dropped and the places of the streams
    // written by the last save take effect. Raises "The filter can't read or seek.".
    void ReOpen(std::unique_ptr<Filters::Filter> input);
    // The pre-save fix-ups: the hooked image and font steps, /ID, /Rights and /UR3, and
    // /Encrypt from the handler set. Returns the entry of the /Encrypt dictionary to write,
    // or null.
    Indirect* PrepareSave(ProgressMonitor* progress);
    // Cuts the page tree's loops (BreakPageTreeLoops), before anything of a save is written:
    // a file whose tree leads back into itself is refused by readers that walk it whole.
    void CutPageTreeLoops();
    void FinalizeFontData();
    // A new file identifier (SDFDoc::GenerateFileID).
    void GenerateFileID(uint8_t out[16]);
    // Header, objects, cross-reference section and "%%EOF" into `out`; a document with
    // nothing to save (unmodified, flags 0 or those of the last save) is copied as read.
    void WriteBody(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                   const char* header);
    // "n g obj", CR, the object ("null" when there is none), CR, "endobj", CR.
    void WriteObject(Filters::FilterWriter& writer, Indirect& entry, bool load);
    void CopyOriginal(Filters::Filter& out);
    // The cross-reference section: a table and the trailer, or a stream; then
    // "startxref" unless `omit_table`. Clears every modified flag.
    void WriteXRef(Filters::FilterWriter& writer, bool omit_table, bool incremental,
                   bool use_stream, uint32_t max_second);
    // Writes the cross-reference stream `stm` for the entries first..last at `position`.
    void WriteXRefStream(Filters::FilterWriter& writer, bool incremental, uint32_t first,
                         uint32_t last, uint64_t max_offset, uint32_t max_second,
                         uint64_t position, uint64_t forced_prev, Indirect& stm);
    void ClearModifiedFlags();
    // Packs the small objects reached from the catalog and the pages into new object
    // streams of at most 100 objects; their numbers and the streams' go into `set`.
    void BuildObjectStreams(std::vector<uint32_t>& set);
    // A new object stream holding the objects of `entries` (each becomes compressed in
    // it), moved to `target` when not 0; null for no entries.
    Indirect* CreateObjectStream(Indirect* const* entries, size_t count, uint32_t target);
    // Marks every entry reachable from the trailer; references to free numbers become
    // references to new null objects.
    void MarkReferencedObjects();
    size_t GetXRefSize() { m_xref.MergePending(); return m_xref.Size(); }
    // Loads the entry's object when needed and lets `visitor` visit it.
    void AcceptOnObj(Indirect& entry, ObjVisitor& visitor);
    SigDictTracker& GetSigDictTracker() { return m_sig_tracker; }

    // Strings are encrypted for the handler set, unless it is held aside (the /Encrypt
    // dictionary, the trailer and object streams' contents are written plain).
    bool EncryptsWrittenStrings() const override;
    void EncryptWrittenString(uint32_t obj_num, uint16_t gen_num,
                              std::vector<uint8_t>& bytes) override;
    void SetStringEncryption(bool on) { m_encrypt_output = on; }
    bool GetStringEncryption() const { return m_encrypt_output; }

    // Steps of the pre-save fix-up that live above this layer, installed by the library's
    // start-up (null: the step is skipped). The image step compresses the images queued
    // for JBIG2 and must not raise. The font step gets the library's private /Font
    // dictionary of the catalog (names of created fonts -> font dictionaries) and converts
    // each font for writing; what it raises stops the save.
    using ImageCompressionHook = void (*)(DocImpl& doc);
    using FontConversionHook = void (*)(DocImpl& doc, Obj& fonts);
    static void SetImageCompressionHook(ImageCompressionHook hook);
    static void SetFontConversionHook(FontConversionHook hook);

private:
    // The standard handler that reads the file, or (for_saving) the one a save writes with;
    // null for any other handler.
    const StdSecurityHandler* StdHandler(bool for_saving) const;
    void Open(bool check_root);
    void Repair();
    void MakeEmpty();
    // The save steps behind Save and SaveToBuffer, without the wrapping of failures.
    void SaveToPath(const UString& path, uint32_t flags, ProgressMonitor* progress,
                    const char* header);
    void SaveIntoBuffer(const uint8_t** out, size_t* out_size, uint32_t flags,
                        ProgressMonitor* progress, const char* header);
    uint32_t ApplyIncrementalVeto(uint32_t flags);
    // What a failed save puts back, so that the document goes on as before it: the
    // modified flags, the place of the last cross-reference section and its form (and the
    // streams' noted new places are forgotten).
    struct SaveSnapshot {
        std::vector<uint32_t> modified;
        uint64_t xref_offset = 0;
        bool xref_streams = false;
    };
    SaveSnapshot TakeSnapshot();
    void RestoreSnapshot(const SaveSnapshot& snap);
    // Writes the body into `out`, then the signature values when signatures are pending
    // (reading the output back through `readback`).
    void WriteBodyAndSignatures(Filters::Filter& out, uint32_t flags, ProgressMonitor* progress,
                                const char* header,
                                const std::function<std::unique_ptr<Filters::Filter>()>& readback);
    // What the Init functions start from. False when the document is unencrypted; with
    // `require_standard`, raises unless /Filter is /Standard.
    struct SecHdlrInfo {
        Obj* encrypt_dict = nullptr;
        const char* filter = nullptr;
        int v = 0;
        int length = 0;
    };
    bool GetSecHdlrInfo(SecHdlrInfo& info, bool require_standard);
    bool InitStdSecurityHandlerInternal(std::unique_ptr<SecurityHandler> handler,
                                        Obj* encrypt_dict);
    // Reads the object streams a repair could not read, once.
    void ReadUnreadObjStms();
    // Points `entry`, which could not be read where the table says, at the last header of
    // its number in the file; false when there is no other place to look.
    bool RelocateObj(Indirect& entry);

    SDFDoc* mp_owner;
    bool m_xref_streams = false;
    bool m_encrypt_output = true;
    UString m_file_name;
    UString m_saved_file_name;
    bool m_repaired = false;
    // Where the header starts in the file as read: the file's offsets count from there.
    uint64_t m_header_offset = 0;
    XRefTable m_xref;
    uint64_t m_xref_offset = 0;
    TempFile m_temp_file;
    bool m_use_temp_file = true;
    std::unique_ptr<Filters::Filter> m_input;
    std::unique_ptr<ObjParser> m_obj_parser;
    // Made by the first GetHeaderIndex; it reads m_input.
    std::unique_ptr<ObjHeaderIndex> m_header_index;
    // Destroyed before the parser and the table: they borrow the /Encrypt dictionary.
    std::unique_ptr<SecurityHandler> m_sec_hdlr_in_use;
    std::unique_ptr<SecurityHandler> m_sec_hdlr;
    uint32_t m_encrypt_obj_num = 0;
    uint32_t m_first_obj_num = 0;
    std::vector<uint32_t> m_loading_obj_stms;
    std::vector<uint32_t> m_unread_obj_stms;
    ObjStmCache m_obj_stm_cache;
    SharedResourceCache m_shared_resources;
    DocImplCaches m_caches;
    std::unique_ptr<CacheEntryMap> mp_tasks;
    std::mutex m_layer_mutex;
    Indirect* mp_default_font = nullptr;
    Indirect* mp_page_template = nullptr;
    std::unique_ptr<DocAttachment> mp_page_cache;
    JBIG2Queue m_jbig2_queue;

    // Saving.
    bool m_created_empty = false;
    uint32_t m_save_flags = 0;
    std::vector<uint32_t> m_obj_stm_set;
    bool m_writing_body = false;
    SigDictTracker m_sig_tracker;
    // The buffer of the last buffer save, which the document then reads.
};

} // namespace plx::SDF
