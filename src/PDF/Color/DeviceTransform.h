#pragma once

#include "PDF/Color/ColorManagementModule.h"
#include "PDF/Color/ColorTransform.h"
#include "PDF/Resource.h"

namespace plx::PDF::Color {

// The installed colour-management module's transform for a device conversion (one of
// ColorManagementModule's Get...Transform operations), or null when no module is
// installed or it offers none; the module keeps it. Conversions ask this first and use
// their own formula on null, which is always the case in this system.
inline ColorTransform* GetDeviceTransform(ColorTransform* (ColorManagementModule::*which)()) {
    ColorManagementModule* cmm = Resource::GetColorManagementModule();
    return cmm ? (cmm->*which)() : nullptr;
}

} // namespace plx::PDF::Color
