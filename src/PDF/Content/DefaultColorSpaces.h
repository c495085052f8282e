#pragma once

#include "PDF/ColorSpace.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The default colour spaces of a content level (/DefaultGray, /DefaultRGB, /DefaultCMYK of
// its /ColorSpace resources), which stand for the device spaces in the level's graphics
// state. Without a default, the device space stands for itself.
//
// A default never changes a shared space: a cached Indexed, Pattern, Separation or DeviceN
// space whose base or alternate must be replaced is rebuilt as a private space of the
// level (owned by its handles, not by the document's cache), so that one page's defaults
// cannot leak into another page that uses the same space.
class DefaultColorSpaces {
public:
    DefaultColorSpaces();

    // The device spaces, no objects, none in force.
    void Reset();
    // True when some default was set since the last Reset.
    bool IsActive() const { return m_active; }

    // Makes `cs`, built from `obj`, the default for `device` (DeviceGray, DeviceRGB or
    // DeviceCMYK).
    void Set(ColorSpace::Type device, ColorSpace cs, SDF::Obj* obj);
    // The space that stands for `device`, and the object it came from (null: the device).
    const ColorSpace& Get(ColorSpace::Type device) const { return m_spaces[device]; }
    SDF::Obj* GetObj(ColorSpace::Type device) const { return m_objs[device]; }

    // Replaces a device space in `cs` by its default, and the device base of an Indexed or
    // Pattern space and the device alternate of a Separation or DeviceN space by the
    // default set for it. Other spaces are left alone.
    void Apply(ColorSpace& cs) const;
    // Replaces only the device space `device` in `cs` (itself, or as base or alternate) by
    // `space`. An empty `cs` is left alone.
    static void ReplaceDevice(ColorSpace& cs, const ColorSpace& space, ColorSpace::Type device);

private:
    ColorSpace m_spaces[3];
    SDF::Obj* m_objs[3] = {nullptr, nullptr, nullptr};
    bool m_active = false;
};

} // namespace plx::PDF
