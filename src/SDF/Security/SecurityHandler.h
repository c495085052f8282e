#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plx::Filters {
class Filter;
}

namespace plx::SDF {

class DocBase;
class Obj;

// The interface of every security handler (the one named by /Encrypt's /Filter) and of
// every crypt handler that such a handler makes for one /CF entry.
//
// A handler is made unauthorised with the owner flag set; Initialize loads the /Encrypt
// data, and a granted GetPermission(e_doc_open) derives the file key. Only then do the
// string and stream operations mean anything. A handler belongs to one document, is used
// by one thread at a time and takes no lock.
class SecurityHandler {
public:
    // Permission codes. 1 and 2 depend on the password; 3 to 10 are the /P bits.
    enum Permission : int32_t {
        e_full_access = 1, // the owner password was supplied
        e_doc_open = 2,
        e_modify_contents = 3,
        e_print_document = 4,
        e_print_faithful = 5,
        e_copy_content = 6, // copy or extract text and graphics
        e_modify_annotations = 7,
        e_fill_form_fields = 8,
        e_extract_for_accessibility = 9,
        e_assemble_document = 10,
    };

    SecurityHandler(const std::string& filter_name, int32_t version, int32_t key_length);
    SecurityHandler(const SecurityHandler&) = default;
    SecurityHandler& operator=(const SecurityHandler&) = delete;
    virtual ~SecurityHandler();

    virtual void OnAuthorizeFailed() = 0;
    // Whether `permission` is granted with the data the handler holds now.
    virtual bool Authorize(int32_t permission) = 0;
    // Asks for more data to authorise with (a password); false gives up.
    virtual bool RequestAuthorizationData(int32_t permission) = 0;
    virtual bool RunUserCallback(void* data) = 0;
    // Writes the handler's /Encrypt dictionary for saving `doc`; the dictionary (owned by
    // the document) or null when nothing changed.
    virtual Obj* FillEncryptDict(DocBase* doc) = 0;
    // Reads `encrypt_dict` (borrowed for the life of the handler). `parent` is the handler
    // that made a crypt handler; null for the handler of a document.
    virtual void Initialize(DocBase* doc, Obj* encrypt_dict, SecurityHandler* parent) = 0;
    // Authorize; then up to three times: RequestAuthorizationData (false ends), Authorize,
    // OnAuthorizeFailed. Raises only what those raise.
    virtual bool GetPermission(int32_t permission);
    // Filters over `input` (taken over) that encrypt or decrypt the stream data of object
    // (obj_num, gen_num); may return `input` itself.
    virtual std::unique_ptr<Filters::Filter>
    CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                           uint16_t gen_num) = 0;
    virtual std::unique_ptr<Filters::Filter>
    CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                           uint16_t gen_num) = 0;
    // In place; encryption may grow the bytes, decryption shrink them.
    virtual void EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) = 0;
    virtual void DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num, uint16_t gen_num) = 0;
    // A copy owned by the caller.
    virtual SecurityHandler* Clone() const = 0;

    // In bytes.
    virtual int32_t GetKeyLength() const { return m_key_len; }
    // The /V value.
    virtual int32_t GetEncryptionAlgorithmID() const { return m_version; }
    virtual const char* GetFilterName() const { return m_filter_name.c_str(); }
    virtual bool IsModified() const { return m_modified; }
    virtual void SetModified(bool modified) { m_modified = modified; }

    // Records whether the last authorisation found the owner password.
    void SetOwner(bool owner) { m_owner = owner; }

protected:
    bool m_modified = false;
    std::string m_filter_name;
    int32_t m_version;
    int32_t m_key_len;
    bool m_owner = true;
};

} // namespace plx::SDF
