/*
 * Builds one enumeration's lookup table from its borrowed rows on request and forwards lookups to
 * it, refusing them until Register has succeeded.
 */
#include "Common/SimpleEnumMapper.h"

#include <stdexcept>

namespace plx {

SimpleEnumMapper::SimpleEnumMapper(std::span<const EnumNameRow> rows) : m_rows(rows) {}

SimpleEnumMapper::~SimpleEnumMapper() = default;

void SimpleEnumMapper::Register() {
    if (mp_impl) return;
    // Filled aside and stored last: when an empty row list makes Finalize throw, mp_impl stays
    // null and lookups keep reporting the missing initialization.
    auto impl = std::make_unique<SimpleEnumMapperImpl>();
    for (const EnumNameRow& row : m_rows) impl->Register(row.value, row.name);
    impl->Finalize();
    mp_impl = std::move(impl);
}

int32_t SimpleEnumMapper::GetType(std::string_view name) const {
    if (!mp_impl) throw std::logic_error("SimpleEnumMapper::GetType called before initialization.");
    return mp_impl->GetType(name);
}

const char* SimpleEnumMapper::GetName(int32_t value) const {
    if (!mp_impl) throw std::logic_error("SimpleEnumMapper::GetName called before initialization.");
    return mp_impl->GetName(value);
}

} // namespace plx
