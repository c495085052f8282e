/*
 * Maps filter names to factory functions and builds handlers from them, through one shared
 * registry that is created on demand.
 */
#include "SDF/Security/SecurityManager.h"

#include <memory>
#include <mutex>

#include "Common/Exception.h"
#include "SDF/Security/DefaultSecurityHandler.h"

namespace plx::SDF {
namespace {

std::mutex g_instance_mutex;
std::unique_ptr<SecurityManager> g_instance;

} // namespace

SecurityManager::SecurityManager() {
    // Runs while Instance holds the mutex, which works because Register does not lock it.
    Register("Standard", "Standard Security", &DefaultSecurityHandler::Create);
}

SecurityManager& SecurityManager::Instance() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    if (!g_instance) g_instance.reset(new SecurityManager());
    return *g_instance;
}

void SecurityManager::Terminate() {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    // References obtained from Instance earlier dangle after this.
    g_instance.reset();
}

void SecurityManager::Register(const std::string& name, const std::string& description,
                               Factory factory) {
    // Needed because emplace keeps an existing entry instead of replacing it.
    m_entries.erase(name);
    m_entries.emplace(name, Entry{description, factory});
}

SecurityHandler* SecurityManager::GetSecurityHandler(const char* name, int32_t key_length_bits,
                                                     int32_t version) const {
    // A std::string cannot be made from null, so a null name is looked up as the empty one.
    const auto it = m_entries.find(name ? name : "");
    if (it == m_entries.end()) PLX_RAISE("Requested security handler was not found.");
    return it->second.factory(name, key_length_bits, version);
}

} // namespace plx::SDF
