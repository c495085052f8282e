#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "Common/SimpleEnumMapperImpl.h"

namespace plx {

// One row of an enumeration's static name list.
struct EnumNameRow {
    int32_t value;
    const char* name;
};

// The holder of one enumeration's name table, filled from a static list (which it borrows)
// by Register. Lookups before Register raise std::logic_error. The process-wide mappers
// (EnumNameMappers.h) are registered on first use and read-only afterwards.
class SimpleEnumMapper {
public:
    explicit SimpleEnumMapper(std::span<const EnumNameRow> rows);
    ~SimpleEnumMapper();

    // Creates the table, registers every row in order and finalises; later calls do nothing.
    void Register();
    // The value of a PDF name; an unknown name gives the list's highest ("Unknown") value.
    int32_t GetType(std::string_view name) const;
    // The PDF name of a value, or "Unknown".
    const char* GetName(int32_t value) const;

private:
    std::span<const EnumNameRow> m_rows;
    std::unique_ptr<SimpleEnumMapperImpl> mp_impl;
};

} // namespace plx
