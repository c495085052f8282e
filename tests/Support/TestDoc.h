#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"
#include "SDF/DocBase.h"
#include "SDF/Indirect.h"
#include "SDF/Obj.h"

namespace plx::test {

// A minimal document for object-model tests: entries made by the test, values given at
// once or produced on first load by a factory, a load counter, and optional string
// encryption for writing.
class TestDoc : public plx::SDF::DocBase {
public:
    using Factory = std::function<plx::SDF::Obj*()>;

    ~TestDoc() override {
        // Values first, then the entries, as a real document does.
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

private:
    char m_handle = 0;
    std::map<uint32_t, std::unique_ptr<plx::SDF::Indirect>> m_entries;
    std::map<uint32_t, Factory> m_factories;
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
