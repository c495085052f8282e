#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace plx::SDF {
class Name;
}

namespace plx::PDF::Color {

// The process-wide table of the four predefined colour spaces, in this order: DeviceGray,
// DeviceRGB, DeviceCMYK, Pattern. Every entry is built over a name object of its space
// (pointing into the predefined name table), which the table owns and which stays valid
// until Destroy.
//
// The entries carry their names only: the device colour-space kinds add each space's
// implementation, built over the entry's name, and the borrowed handle that the device
// colour-space constructors hand out.
//
// The table is created by the start-up of the built-in resources or on the first request,
// and destroyed by their shut-down.
class PredefinedColorSpaces {
public:
    enum Space : size_t { e_device_gray, e_device_rgb, e_device_cmyk, e_pattern, e_count };

    PredefinedColorSpaces();
    // Destroys the entries in reverse order: Pattern first.
    ~PredefinedColorSpaces();
    PredefinedColorSpaces(const PredefinedColorSpaces&) = delete;
    PredefinedColorSpaces& operator=(const PredefinedColorSpaces&) = delete;

    // The name object of an entry; owned by the table.
    const SDF::Name& GetName(Space space) const { return *m_names[space]; }

    // The table, created first when it is missing. Valid until Destroy.
    static PredefinedColorSpaces& Get();
    // Creates the table when it is missing.
    static void CreateIfMissing();
    // Destroys the table; nothing when it is missing.
    static void Destroy();

private:
    std::array<std::unique_ptr<SDF::Name>, e_count> m_names;
};

} // namespace plx::PDF::Color
