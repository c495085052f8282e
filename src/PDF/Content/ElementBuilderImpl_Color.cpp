/*
 * Applies the colour operators of a content stream to the current graphics state, State(), and
 * keeps the stack of saved states. A colour space comes as an operand object, as a ready handle
 * from the resources, or is implied by a device colour. On each of these routes m_defaults gets
 * the chance to put a default space in place of a device one, and SetPattern does the same for a
 * shading. Component values pass through the shared buffer m_color, which the next colour
 * overwrites. The colour setters return true and produce no element, whereas saving and restoring
 * a state do so through Ready.
 */
#include "PDF/Content/ElementBuilderImpl.h"

#include <cstring>
#include <memory>

#include "PDF/Color/PredefinedColorSpaces.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Shading.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// A NaN fails both comparisons and comes back unchanged.
double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The predefined space of a device or Pattern name, or an empty handle.
ColorSpace PredefinedSpace(const SDF::Obj& obj) {
    // SetColorSpaceObj takes the empty handle as the sign to build the space from the object
    // itself, so arrays and unknown names both end up there.
    if (!obj.IsName()) return ColorSpace();
    using Table = Color::PredefinedColorSpaces;
    const char* name = obj.GetName();
    if (std::strcmp(name, "DeviceRGB") == 0) return Table::Get().GetColorSpace(Table::e_device_rgb);
    if (std::strcmp(name, "DeviceGray") == 0)
        return Table::Get().GetColorSpace(Table::e_device_gray);
    if (std::strcmp(name, "DeviceCMYK") == 0)
        return Table::Get().GetColorSpace(Table::e_device_cmyk);
    if (std::strcmp(name, "Pattern") == 0) return Table::Get().GetColorSpace(Table::e_pattern);
    return ColorSpace();
}

} // namespace

// Once the stack holds kMaxSavedStates entries, further saves are only counted, which bounds
// memory yet keeps saves and restores paired. With the stack full, two more saves bring
// m_unsaved_q to 2, the next two restores bring it back to 0 without popping, and the third
// restore pops.
bool ElementBuilderImpl::SaveState() {
    if (m_gstates.Size() >= kMaxSavedStates)
        ++m_unsaved_q;
    else
        m_gstates.Push(State());
    return Ready(e_group_begin);
}

bool ElementBuilderImpl::RestoreState() {
    // The counted saves are the innermost ones, so they have to be used up before a real state is
    // popped.
    if (m_unsaved_q != 0) {
        --m_unsaved_q;
        return Ready(e_group_end);
    }
    // The bottom state stays in place: a restore without a matching save is ignored and gives no
    // element.
    if (m_gstates.Size() < 2) return true;
    m_gstates.Pop();
    return Ready(e_group_end);
}

bool ElementBuilderImpl::ConcatCTM(double a, double b, double c, double d, double e, double f) {
    // BeginTextRun and StartTextArray start from this adjustment. It is dropped here, as it is
    // when a new text matrix is set.
    m_carried_adjustment = 0;
    State().Concat(a, b, c, d, e, f);
    return true;
}

void ElementBuilderImpl::ApplyDefaultColorSpace(ColorSpace& cs) const {
    m_defaults.Apply(cs);
}

// Colours set later find the default through m_defaults. The fill and stroke spaces already in the
// current state were chosen earlier and would not be looked up again, so they are handled here.
// Saved states further down the stack are not touched.
void ElementBuilderImpl::SetDefaultColorSpace(ColorSpace::Type device, ColorSpace cs,
                                              SDF::Obj* obj) {
    // cs is still needed by the two replacements below, so it is not moved into this call.
    m_defaults.Set(device, cs, obj);
    GStateImpl& state = State();
    DefaultColorSpaces::ReplaceDevice(state.FillColorSpace(), cs, device);
    DefaultColorSpaces::ReplaceDevice(state.StrokeColorSpace(), cs, device);
}

void ElementBuilderImpl::SetDefaultRGBColorSpace(ColorSpace cs, SDF::Obj* obj) {
    SetDefaultColorSpace(ColorSpace::e_device_rgb, std::move(cs), obj);
}

void ElementBuilderImpl::SetDefaultCMYKColorSpace(ColorSpace cs, SDF::Obj* obj) {
    SetDefaultColorSpace(ColorSpace::e_device_cmyk, std::move(cs), obj);
}

void ElementBuilderImpl::SetDefaultGrayColorSpace(ColorSpace cs, SDF::Obj* obj) {
    SetDefaultColorSpace(ColorSpace::e_device_gray, std::move(cs), obj);
}

// Takes ownership of the operand. If it names a predefined space, the object is no longer needed
// and is freed on return. Otherwise its ownership passes to a holder stored in the state beside
// the space.
bool ElementBuilderImpl::SetColorSpaceObj(bool stroke, SDF::OwnedObj cs_obj) {
    GStateImpl& state = State();
    ColorSpace cs = PredefinedSpace(*cs_obj);
    GStateImpl::ObjHolder holder;
    if (!cs) {
        // The space refers to the operand, which the states using it keep alive.
        holder = GStateImpl::ObjHolder(cs_obj.release(), SDF::OperandDeleter());
        cs = ColorSpace(holder.get());
    }
    // The default is applied before the space is moved into the state, since cs may not be used
    // after that.
    if (m_defaults.IsActive()) m_defaults.Apply(cs);
    if (stroke) {
        state.SetStrokeColorSpaceImpl(std::move(cs), true);
        // The holder is empty for a predefined space, where there is no operand to keep alive.
        if (holder) state.SetStrokeColorSpaceHolder(std::move(holder));
    } else {
        state.SetFillColorSpaceImpl(std::move(cs), true);
        if (holder) state.SetFillColorSpaceHolder(std::move(holder));
    }
    return true;
}

bool ElementBuilderImpl::SetStrokeColorSpaceObj(SDF::OwnedObj cs_obj) {
    return SetColorSpaceObj(true, std::move(cs_obj));
}

bool ElementBuilderImpl::SetFillColorSpaceObj(SDF::OwnedObj cs_obj) {
    return SetColorSpaceObj(false, std::move(cs_obj));
}

// The handle arrives ready made, so unlike in SetColorSpaceObj there is no operand to own and no
// holder to set.
bool ElementBuilderImpl::SetColorSpaceRes(bool stroke, ColorSpace cs) {
    if (m_defaults.IsActive()) m_defaults.Apply(cs);
    if (stroke)
        State().SetStrokeColorSpace(std::move(cs));
    else
        State().SetFillColorSpace(std::move(cs));
    return true;
}

bool ElementBuilderImpl::SetStrokeColorSpaceRes(ColorSpace cs) {
    return SetColorSpaceRes(true, std::move(cs));
}

bool ElementBuilderImpl::SetFillColorSpaceRes(ColorSpace cs) {
    return SetColorSpaceRes(false, std::move(cs));
}

// Sets space and colour together, as the gray, RGB and CMYK operators do. n must not exceed 4, the
// size of the local array; the callers pass 1, 3 or 4.
bool ElementBuilderImpl::SetDeviceColor(bool stroke, ColorSpace::Type device, const double* values,
                                        uint32_t n) {
    GStateImpl& state = State();
    const ColorSpace& cs = m_defaults.Get(device);
    // The colour as a state keeps it: the (one to four) components clamped, the other
    // slots 0.
    double color[4] = {0, 0, 0, 0};
    // For example, RGB values 1.5, -0.2 and 0.5 become {1, 0, 0.5, 0}.
    for (uint32_t i = 0; i < n; ++i) color[i] = Clamp01(values[i]);
    // Typesetters set the colour in force again and again: that changes nothing but the
    // list of attributes set.
    const ColorSpace& cs_now = stroke ? state.StrokeColorSpace() : state.FillColorSpace();
    const ColorValue& now = stroke ? state.GetStrokeColor() : state.GetFillColor();
    // All four slots are compared, unused ones included, so the shortcut relies on the state
    // holding 0 in them. The comparison is by bytes: -0.0 differs from 0.0, which costs no more
    // than the full path below.
    if (cs_now.GetImpl() == cs.GetImpl() && now.IsInline() &&
        std::memcmp(now.Data(), color, sizeof color) == 0) {
        // The operator sets both a space and a colour, so both are listed even though neither
        // value changes.
        state.ListChange(stroke ? GState::e_stroke_cs : GState::e_fill_cs);
        state.ListChange(stroke ? GState::e_stroke_color : GState::e_fill_color);
        return true;
    }
    FillColorBuffer(color, n);
    if (stroke) {
        state.SetStrokeColorSpaceImpl(cs, false);
        state.SetStrokeColor(m_color);
    } else {
        state.SetFillColorSpaceImpl(cs, false);
        state.SetFillColor(m_color);
    }
    return true;
}

bool ElementBuilderImpl::SetStrokeGray(double g) {
    return SetDeviceColor(true, ColorSpace::e_device_gray, &g, 1);
}

bool ElementBuilderImpl::SetFillGray(double g) {
    return SetDeviceColor(false, ColorSpace::e_device_gray, &g, 1);
}

bool ElementBuilderImpl::SetStrokeRGB(double r, double g, double b) {
    const double v[3] = {r, g, b};
    return SetDeviceColor(true, ColorSpace::e_device_rgb, v, 3);
}

bool ElementBuilderImpl::SetFillRGB(double r, double g, double b) {
    const double v[3] = {r, g, b};
    return SetDeviceColor(false, ColorSpace::e_device_rgb, v, 3);
}

bool ElementBuilderImpl::SetStrokeCMYK(double c, double m, double y, double k) {
    const double v[4] = {c, m, y, k};
    return SetDeviceColor(true, ColorSpace::e_device_cmyk, v, 4);
}

bool ElementBuilderImpl::SetFillCMYK(double c, double m, double y, double k) {
    const double v[4] = {c, m, y, k};
    return SetDeviceColor(false, ColorSpace::e_device_cmyk, v, 4);
}

// The buffer is reused, so slots beyond n may hold parts of an earlier colour and are set to 0.
// The loop runs to the size the buffer reports rather than to n, which covers a buffer that holds
// more slots than were asked for.
void ElementBuilderImpl::FillColorBuffer(const double* values, uint32_t n) {
    m_color.Resize(n);
    double* color = m_color.Data();
    const uint32_t size = m_color.Size();
    for (uint32_t i = 0; i < size; ++i) color[i] = i >= n ? 0 : values[i];
}

// The values are not clamped, unlike device colours, because the valid range depends on the colour
// space: Lab components, for instance, go well beyond 0 to 1. The current space is left as it is.
bool ElementBuilderImpl::SetStrokeComponents(const double* values, uint32_t n) {
    FillColorBuffer(values, n);
    State().SetStrokeColor(m_color);
    return true;
}

bool ElementBuilderImpl::SetFillComponents(const double* values, uint32_t n) {
    FillColorBuffer(values, n);
    State().SetFillColor(m_color);
    return true;
}

bool ElementBuilderImpl::SetStrokeColor(const ColorValue& color) {
    State().SetStrokeColor(color);
    return true;
}

bool ElementBuilderImpl::SetFillColor(const ColorValue& color) {
    State().SetFillColor(color);
    return true;
}

// With defaults active, a shading pattern gets its base space replaced before the state sees it,
// because the shading brings its own space instead of using the one in the state. Other pattern
// types go through unchanged, together with the colour passed along.
bool ElementBuilderImpl::SetPattern(bool stroke, SDF::Obj* pattern, const ColorValue& color,
                                    int32_t level) {
    PatternColor pattern_color(pattern, level);
    if (m_defaults.IsActive() && pattern_color.GetType() == PatternColor::e_shading) {
        ColorSpace cs = pattern_color.GetShading().GetBaseColorSpace();
        // A shading without a base space is left as it is.
        if (cs) {
            m_defaults.Apply(cs);
            pattern_color.SetShadingColorSpace(cs);
        }
    }
    if (stroke)
        State().SetStrokeColor(pattern_color, color);
    else
        State().SetFillColor(pattern_color, color);
    return true;
}

bool ElementBuilderImpl::SetStrokePattern(SDF::Obj* pattern, const ColorValue& color,
                                          int32_t level) {
    return SetPattern(true, pattern, color, level);
}

bool ElementBuilderImpl::SetFillPattern(SDF::Obj* pattern, const ColorValue& color, int32_t level) {
    return SetPattern(false, pattern, color, level);
}

// Paints in white. As this goes through SetDeviceColor, it also switches the stroke space to RGB,
// or to the default set for it.
bool ElementBuilderImpl::SetStrokeOpenPattern() {
    return SetStrokeRGB(1, 1, 1);
}

bool ElementBuilderImpl::SetFillOpenPattern() {
    return SetFillRGB(1, 1, 1);
}

} // namespace plx::PDF
