/*
 * Swaps device colour spaces for a content level's defaults, whether a space is itself a device
 * space or wraps one as base or alternate. Apply works from the stored table, while ReplaceDevice
 * is given one device and its substitute; both leave the wrapped case to ReplaceInner, which asks
 * a callback for the substitute. The table is indexed by the device enumerators themselves, so Set
 * must be given a device type.
 */
#include "PDF/Content/DefaultColorSpaces.h"

#include <memory>

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF {

namespace {

bool IsDevice(ColorSpace::Type type) {
    return type == ColorSpace::e_device_gray || type == ColorSpace::e_device_rgb ||
           type == ColorSpace::e_device_cmyk;
}

// A space of the same object that belongs to its handles alone.
ColorSpace PrivateCopy(const ColorSpace& cs) {
    std::unique_ptr<Color::ColorSpaceImpl> impl =
        Color::ColorSpaceImpl::Create(cs.GetImpl()->GetSDFObj());
    return ColorSpace(impl.release(), false);
}

enum class Slot { e_base, e_alternate, e_none };

Slot SlotOf(ColorSpace::Type type) {
    switch (type) {
    case ColorSpace::e_indexed:
    case ColorSpace::e_pattern:
        return Slot::e_base;
    case ColorSpace::e_separation:
    case ColorSpace::e_device_n:
        return Slot::e_alternate;
    default:
        return Slot::e_none;
    }
}

// `cs` (not empty) with its base or alternate replaced by `space`, when that inner space is
// a device space that `pick` accepts.
template <class Pick> void ReplaceInner(ColorSpace& cs, Pick pick) {
    // Goes one step deep: a Pattern whose base is Indexed keeps it, even if that Indexed space has
    // a device base.
    const Slot slot = SlotOf(cs.GetType());
    if (slot == Slot::e_none) return;
    const ColorSpace inner =
        slot == Slot::e_base ? cs.GetBaseColorSpace() : cs.GetAlternateColorSpace();
    if (!inner || !IsDevice(inner.GetType())) return;
    const ColorSpace* space = pick(inner.GetType());
    if (!space) return;
    // The copy is made once a replacement is certain, and `cs` is reassigned last, so the early
    // returns leave the caller's handle untouched.
    ColorSpace copy = PrivateCopy(cs);
    if (slot == Slot::e_base)
        copy.SetBaseColorSpace(*space);
    else
        copy.SetAlternateColorSpace(*space);
    cs = copy;
}

} // namespace

DefaultColorSpaces::DefaultColorSpaces() {
    Reset();
}

void DefaultColorSpaces::Reset() {
    m_spaces[ColorSpace::e_device_gray] = ColorSpace::CreateDeviceGray();
    m_spaces[ColorSpace::e_device_rgb] = ColorSpace::CreateDeviceRGB();
    m_spaces[ColorSpace::e_device_cmyk] = ColorSpace::CreateDeviceCMYK();
    m_objs[0] = m_objs[1] = m_objs[2] = nullptr;
    m_active = false;
}

void DefaultColorSpaces::Set(ColorSpace::Type device, ColorSpace cs, SDF::Obj* obj) {
    m_spaces[device] = std::move(cs);
    m_objs[device] = obj;
    m_active = true;
}

void DefaultColorSpaces::Apply(ColorSpace& cs) const {
    if (!cs) return;
    const ColorSpace::Type type = cs.GetType();
    if (IsDevice(type)) {
        cs = m_spaces[type];
        return;
    }
    // A device without a recorded object answers null, which spares a private copy that would only
    // swap DeviceRGB for itself after a Reset.
    ReplaceInner(cs, [this](ColorSpace::Type device) -> const ColorSpace* {
        return m_objs[device] ? &m_spaces[device] : nullptr;
    });
}

void DefaultColorSpaces::ReplaceDevice(ColorSpace& cs, const ColorSpace& space,
                                       ColorSpace::Type device) {
    if (!cs) return;
    if (cs.GetType() == device) {
        cs = space;
        return;
    }
    ReplaceInner(cs, [&](ColorSpace::Type inner) -> const ColorSpace* {
        return inner == device ? &space : nullptr;
    });
}

} // namespace plx::PDF
