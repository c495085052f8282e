/*
 * Translates between enumeration values and names with two maps, one for each direction, filled by
 * Register. Finalize then swaps the value map for a plain array when the values have no gaps.
 * Lookups by value, and the fallback for unknown names, use whichever of the two is filled.
 */
#include "Common/SimpleEnumMapperImpl.h"

#include <stdexcept>

namespace plx {

namespace {

constexpr const char* kUnknown = "Unknown";

} // namespace

void SimpleEnumMapperImpl::Register(int32_t value, const char* name) {
    m_type2name.emplace(value, name);
    m_name2type.emplace(name, value);
}

void SimpleEnumMapperImpl::Finalize() {
    if (m_type2name.empty()) throw std::logic_error("EnumTypeRegistry not initialized.");
    int32_t expected = 0;
    // The map iterates in ascending order: 0, 1, 2 passes, while 0, 2 stops at 2 against an
    // expected 1 and keeps the map.
    for (const auto& [value, name] : m_type2name) {
        if (value != expected) return;
        ++expected;
    }
    m_direct.reserve(m_type2name.size());
    for (const auto& [value, name] : m_type2name) m_direct.push_back(name);
    m_type2name.clear();
}

int32_t SimpleEnumMapperImpl::GetType(std::string_view name) const {
    if (m_name2type.empty()) throw std::logic_error("EnumTypeRegistry not initialized.");
    if (auto it = m_name2type.find(name); it != m_name2type.end()) return it->second;
    // With values 0 to 4 the array holds five names, so an unknown name gives 4.
    if (!m_direct.empty()) return static_cast<int32_t>(m_direct.size() - 1);
    if (!m_type2name.empty()) return m_type2name.rbegin()->first;
    throw std::logic_error("EnumTypeRegistry bug: have m_name2type but nothing else.");
}

const char* SimpleEnumMapperImpl::GetName(int32_t value) const {
    if (!m_direct.empty()) {
        return value >= 0 && static_cast<size_t>(value) < m_direct.size() ? m_direct[value]
                                                                          : kUnknown;
    }
    if (m_type2name.empty()) throw std::logic_error("EnumTypeRegistry not initialized.");
    const auto it = m_type2name.find(value);
    return it != m_type2name.end() ? it->second : kUnknown;
}

} // namespace plx
