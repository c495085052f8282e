#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Filters/AESEncryptFilter.h"
#include "Filters/CryptoFilter.h"
#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SharedResourceCache.h"
#include "SDF/TempFile.h"

namespace plx::test {

// A minimal document for object-model tests: entries made by the test, values given at
// once or produced on first load by a factory, a load counter, and optional string
// encryption for writing. For streams: a file held in memory (SetFile), a temporary file,
// objects added with AddObj, and stand-ins for security (RC4 with a fixed key for reading,
// AES-128 with a fixed key for saving).
class TestDoc : public plx::SDF::DocBase {
public:
    using Factory = std::function<plx::SDF::Obj*()>;

    ~TestDoc() override {
        // Resources first, then values, then the entries, as a real document does.
        m_cache.Clear();
        for (auto& [num, entry] : m_entries) {
            delete entry->Resolve(false);
            entry->SetObj(nullptr, false);
        }
        m_entries.clear();
    }

    plx::SDF::SDFDoc* GetSDFDoc() const override {
        // Only compared, never used: the handle's identity is this document's.
        return reinterpret_cast<plx::SDF::SDFDoc*>(const_cast<char*>(&m_handle));
    }

    void LoadObj(plx::SDF::Indirect& entry) override {
        PLX_VERIFY_AS(!entry.IsFree(), "obj.IsFree() == false", "Attempt to load a free object");
        auto it = m_factories.find(entry.GetObjNum());
        PLX_VERIFY(it != m_factories.end(), "No such test object");
        ++m_loads;
        entry.SetObj(it->second(), true);
    }

    bool EncryptsWrittenStrings() const override { return m_encrypt; }
    void EncryptWrittenString(uint32_t num, uint16_t gen, std::vector<uint8_t>& bytes) override {
        for (auto& b : bytes) b ^= 0xFF;
    }

    // The document's file.
    void SetFile(const std::string& bytes) {
        m_file = std::make_unique<plx::Filters::MemoryFilter>(bytes.size(), true);
        std::copy(bytes.begin(), bytes.end(), m_file->GetBuffer());
    }
    std::unique_ptr<plx::Filters::Filter> CreateInputIterator() override {
        return m_file ? m_file->CreateInputIterator() : nullptr;
    }
    std::unique_ptr<plx::Filters::Filter> CreateTempInputFilter() override {
        return m_temp.CreateInputFilter();
    }
    std::unique_ptr<plx::Filters::Filter> CreateTempOutputFilter() override {
        return m_temp.CreateOutputFilter();
    }
    plx::SDF::Indirect* AddObj(plx::SDF::Obj* value) override {
        const uint32_t num = m_entries.empty() ? 1 : m_entries.rbegin()->first + 1;
        auto* entry = Add(num, nullptr);
        if (value) entry->SetObj(value, true);
        entry->SetModified();
        return entry;
    }
    std::unique_ptr<plx::Filters::Filter>
    CreateDecryptionFilter(std::unique_ptr<plx::Filters::Filter> input, uint32_t,
                           uint16_t) override {
        if (!m_rc4_streams) return input;
        return std::make_unique<plx::Filters::CryptoFilter>(std::move(input), kKey, 5);
    }
    // Every named crypt filter is the one stand-in cipher.
    std::unique_ptr<plx::Filters::Filter>
    CreateNamedDecryptionFilter(std::unique_ptr<plx::Filters::Filter> input, uint32_t num,
                                uint16_t gen, const char*) override {
        return CreateDecryptionFilter(std::move(input), num, gen);
    }
    std::unique_ptr<plx::Filters::Filter>
    CreateEncryptionFilter(std::unique_ptr<plx::Filters::Filter> input, uint32_t,
                           uint16_t) override {
        if (!m_aes_saving) return input;
        return std::make_unique<plx::Filters::AESEncryptFilter>(std::move(input), kKey, 16);
    }
    plx::SDF::SharedResourceCache* GetSharedResourceCache() override { return &m_cache; }
    bool HasSecurityHandler() const override { return m_aes_saving || m_handler_set; }
    bool UsesAESStreams(bool for_saving) const override { return for_saving && m_aes_saving; }

    // The key of both stand-ins (RC4 uses the first 5 bytes).
    static constexpr uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    // An in-use entry holding `value` (adopted), or loading from `factory` on first use.
    plx::SDF::Indirect* Add(uint32_t num, plx::SDF::Obj* value, uint32_t gen = 0) {
        auto entry = std::make_unique<plx::SDF::Indirect>(this, value, 0, num, gen,
                                                          plx::SDF::Indirect::e_in_use, false);
        auto* raw = entry.get();
        m_entries[num] = std::move(entry);
        return raw;
    }
    plx::SDF::Indirect* AddLazy(uint32_t num, Factory factory) {
        m_factories[num] = std::move(factory);
        return Add(num, nullptr);
    }
    plx::SDF::Indirect* AddFree(uint32_t num) {
        auto entry = std::make_unique<plx::SDF::Indirect>(this, nullptr, 0, num, 0,
                                                          plx::SDF::Indirect::e_free, false);
        auto* raw = entry.get();
        m_entries[num] = std::move(entry);
        return raw;
    }
    // Deletes an entry whose value the test has taken care of.
    void Remove(uint32_t num) {
        auto& entry = m_entries.at(num);
        delete entry->Resolve(false);
        entry->SetObj(nullptr, false);
        m_entries.erase(num);
    }

    int m_loads = 0;
    bool m_encrypt = false;
    bool m_rc4_streams = false; // stored stream bytes are RC4-encrypted
    bool m_aes_saving = false;  // saving encrypts streams with AES
    bool m_handler_set = false; // a security handler is set, encrypting nothing

private:
    char m_handle = 0;
    std::map<uint32_t, std::unique_ptr<plx::SDF::Indirect>> m_entries;
    std::map<uint32_t, Factory> m_factories;
    std::unique_ptr<plx::Filters::MemoryFilter> m_file;
    plx::SDF::TempFile m_temp;
    plx::SDF::SharedResourceCache m_cache;
};

// The PDF syntax an object writes.
inline std::string WriteToString(plx::SDF::Obj& obj) {
    plx::Filters::MemoryFilter sink(64, false);
    plx::Filters::FilterWriter writer(&sink);
    obj.Write(writer);
    writer.Flush();
    return std::string(reinterpret_cast<const char*>(sink.GetBuffer()), sink.Count());
}

} // namespace plx::test
