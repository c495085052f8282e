#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "PDF/ColorSpace.h"

namespace plx::SDF {
class Name;
}

namespace plx::PDF::Color {

class ColorSpaceImpl;

// The process-wide table of the four predefined colour spaces, in this order: DeviceGray,
// DeviceRGB, DeviceCMYK, Pattern. Every entry is a space built over a name object of its
// own name (pointing into the predefined name table); the table owns both, and they stay
// valid until Destroy. The spaces are shared by every document and handed out as borrowed
// handles, which neither link nor delete; such handles must not outlive Destroy.
//
// The table is created by the start-up of the built-in resources or on the first request,
// and destroyed by their shut-down.
class PredefinedColorSpaces {
public:
    enum Space : size_t { e_device_gray, e_device_rgb, e_device_cmyk, e_pattern, e_count };

    PredefinedColorSpaces();
    // Destroys the entries in reverse order: Pattern first, each space before its name.
    ~PredefinedColorSpaces();
    PredefinedColorSpaces(const PredefinedColorSpaces&) = delete;
    PredefinedColorSpaces& operator=(const PredefinedColorSpaces&) = delete;

    // The name object of an entry; owned by the table.
    const SDF::Name& GetName(Space space) const { return *m_names[space]; }
    // A borrowed handle to an entry's space.
    ColorSpace GetColorSpace(Space space) const;

    // The table, created first when it is missing. Valid until Destroy.
    static PredefinedColorSpaces& Get();
    // Creates the table when it is missing.
    static void CreateIfMissing();
    // Destroys the table; nothing when it is missing.
    static void Destroy();

private:
    std::array<std::unique_ptr<SDF::Name>, e_count> m_names;
    std::array<std::unique_ptr<ColorSpaceImpl>, e_count> m_spaces;
};

} // namespace plx::PDF::Color
