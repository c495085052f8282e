#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

// A two-way table between the values of one enumeration and their PDF names. Filled by
// Register and Finalize, read-only afterwards. Names are borrowed static texts in the
// value direction and owned copies in the name direction. Failures are std::logic_error.
class SimpleEnumMapperImpl {
public:
    SimpleEnumMapperImpl() = default;

    // Adds the pair in each direction where the value, or the name, is not there yet: the
    // first registration wins. `name` must outlive the table.
    void Register(int32_t value, const char* name);
    // Switches to a direct table when the values are exactly 0, 1, 2, ...
    void Finalize();

    // The value of a name; an unknown name gives the highest value (the "Unknown" row).
    int32_t GetType(std::string_view name) const;
    // The name of a value, or "Unknown".
    const char* GetName(int32_t value) const;

    bool HasDirectTable() const { return !m_direct.empty(); }

private:
    std::map<int32_t, const char*> m_type2name;
    std::map<std::string, int32_t, std::less<>> m_name2type;
    std::vector<const char*> m_direct;
};

} // namespace plx
