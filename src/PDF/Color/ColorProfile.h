#pragma once

#include <cstdint>

namespace plx::PDF::Color {

// An ICC profile opened by a colour-management module (ColorManagementModule::OpenProfile
// or CreateLabProfile). Owned by whoever asked for it; the spaces that open one keep it
// for their lifetime.
class ColorProfile {
public:
    virtual ~ColorProfile() = default;
    virtual bool IsValid() const = 0;
    virtual int32_t GetChannelCount() const = 0;
    // Checks the profile and stores the number of problems found in `problem_count`.
    virtual void Validate(int32_t& problem_count) const = 0;
    // The profile's device class and colour space as codes; usable below 4, and a space
    // code of 3 means the profile takes Lab input.
    virtual int32_t GetClassCode() const = 0;
    virtual int32_t GetSpaceCode() const = 0;
};

} // namespace plx::PDF::Color
