#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace plx::SDF {

class SecurityHandler;

// The process-wide registry of security handlers by /Filter name. "Standard" is
// registered on creation. Created on first use under a mutex of its own; Terminate
// deletes it and the next Instance makes a fresh one. Registration and lookup take no
// lock: they happen on the thread that uses the library.
class SecurityManager {
public:
    // Makes a new handler (owned by the caller) from the name, the key length in bits and
    // the algorithm version.
    using Factory = SecurityHandler* (*)(const char* name, int32_t key_length_bits,
                                         int32_t version);
    struct Entry {
        std::string description;
        Factory factory;
    };

    static SecurityManager& Instance();
    // Deletes the registry (library shut-down).
    static void Terminate();

    // Replaces any entry of the same name.
    void Register(const std::string& name, const std::string& description, Factory factory);
    // A new handler from the entry of exactly `name`. Raises "Requested security handler
    // was not found.".
    SecurityHandler* GetSecurityHandler(const char* name, int32_t key_length_bits,
                                        int32_t version) const;

private:
    SecurityManager();

    std::map<std::string, Entry> m_entries;
};

} // namespace plx::SDF
