/*
 * Answers graphics state queries from own copies laid over a source state. A getter asks its
 * Overlay member, which gives the own value once one is set and otherwise calls the same getter on
 * mp_source, so Attach must come before values are read through. Plain setters just fill the
 * overlay. SetTransform and Concat build on existing matrices instead, so they call OwnMatrices
 * first. Simple one-value attributes come from the macro table near the end.
 */
#include "PDF/Content/GStateShadow.h"

namespace plx::PDF {

GStateShadow::~GStateShadow() = default;

void GStateShadow::Attach(GState* source, const Common::Matrix2D* source_ctm) {
    mp_source = source;
    // The CTM is copied here, so later changes to the caller's matrix are not seen, whereas the
    // transform is read from the source when first needed.
    m_source_ctm = source_ctm ? *source_ctm : Common::Matrix2D();
    m_own = Own();
}

void GStateShadow::OwnMatrices() {
    // A matrix that is already own is kept; copying it again would throw away the result of an
    // earlier Concat.
    if (!m_own.transform.IsSet()) m_own.transform.Set(mp_source->GetTransform());
    if (!m_own.ctm.IsSet()) m_own.ctm.Set(m_source_ctm);
}

const Common::Matrix2D& GStateShadow::GetTransform() {
    return m_own.transform.Or(mp_source, &GState::GetTransform);
}

void GStateShadow::SetTransform(double a, double b, double c, double d, double h, double v) {
    OwnMatrices();
    Common::Matrix2D& ctm = m_own.ctm.Get();
    Common::Matrix2D& transform = m_own.transform.Get();
    // The inverse must be applied while transform still holds the old value. With a source CTM
    // scaling by 6 and a transform scaling by 2, setting a scale of 3 takes the own CTM from 6 to
    // 3 to 9.
    ctm.Concat(transform.Inverse());
    transform.Set(a, b, c, d, h, v);
    ctm.Concat(transform);
}

void GStateShadow::ResetTransform() {
    m_own.transform = Overlay<Common::Matrix2D>();
}

void GStateShadow::SetCTM(const Common::Matrix2D& ctm) {
    // An own identity keeps the source's transform out of later changes. After setting a CTM that
    // scales by 4, SetTransform with a scale of 3 gives 12; with a source transform of 2 copied in
    // by OwnMatrices it would give 6.
    m_own.transform.Set(Common::Matrix2D());
    m_own.ctm.Set(ctm);
}

void GStateShadow::Concat(double a, double b, double c, double d, double h, double v) {
    OwnMatrices();
    m_own.ctm.Get().Concat(a, b, c, d, h, v);
    m_own.transform.Get().Concat(a, b, c, d, h, v);
}

void GStateShadow::GetDashes(std::vector<double>& dashes) const {
    // An own empty array counts as set, so it hides the source's dashes.
    if (m_own.dashes.IsSet())
        dashes = m_own.dashes.Get();
    else
        mp_source->GetDashes(dashes);
}

void GStateShadow::SetDashPattern(const std::vector<double>& dashes, double phase) {
    m_own.dashes.Set(dashes);
    // Set along with the array, so that an own array is not answered with the source's phase.
    m_own.dash_phase.Set(phase);
}

void GStateShadow::SetFont(Font font, double size) {
    m_own.font.Set(std::move(font));
    m_own.font_size.Set(size);
}

const SoftMask* GStateShadow::GetSoftMask() const {
    if (!m_own.soft_mask.IsSet()) return mp_source->GetSoftMask();
    // An own mask that is not valid gives null and does not fall back to the source's mask.
    return m_own.soft_mask.Get().IsValid() ? &m_own.soft_mask.Get() : nullptr;
}

Common::Matrix2D& GStateShadow::GetSoftMaskTransform() {
    return mp_source->GetSoftMaskTransform();
}

void GStateShadow::SetSoftMask(const SoftMask* mask) {
    // A null mask is stored as an empty SoftMask, which marks the overlay as set and so turns the
    // source's mask off for this shadow.
    m_own.soft_mask.Set(mask ? SoftMask(mask->GetSDFObj()) : SoftMask());
}

void GStateShadow::SetStrokeColor(const PatternColor& pattern, const ColorValue& color) {
    // Each call picks the one-argument overload defined in the table below; calling just one of
    // them leaves the other value as it was, own or the source's.
    SetStrokeColor(pattern);
    SetStrokeColor(color);
}

void GStateShadow::SetFillColor(const PatternColor& pattern, const ColorValue& color) {
    SetFillColor(pattern);
    SetFillColor(color);
}

void GStateShadow::SetOverprintMode(int32_t v) {
    m_own.overprint_mode.Set(static_cast<uint8_t>(v));
}

// Written out, like the size and phase getters, because the setter takes two values and does not
// fit a table row.
Font GStateShadow::GetFont() const {
    return m_own.font.Or(mp_source, &GState::GetFont);
}

double GStateShadow::GetFontSize() const {
    return m_own.font_size.Or(mp_source, &GState::GetFontSize);
}

double GStateShadow::GetPhase() const {
    return m_own.dash_phase.Or(mp_source, &GState::GetPhase);
}

// The values answered and stored as they are, one row each: the getter, the setter and the
// own copy they share.
#define PLX_SHADOWED(...) PLX_OVERLAID(GStateShadow, GState, __VA_ARGS__)

// The type in a row is the getter's return type and must match the header. It also tells apart the
// rows that name SetStrokeColor or SetFillColor twice, one for the colour and one for the pattern.
PLX_SHADOWED(ColorSpace, GetStrokeColorSpace, SetStrokeColorSpace, stroke_cs)
PLX_SHADOWED(ColorSpace, GetFillColorSpace, SetFillColorSpace, fill_cs)
PLX_SHADOWED(const ColorValue&, GetStrokeColor, SetStrokeColor, stroke_color)
PLX_SHADOWED(const ColorValue&, GetFillColor, SetFillColor, fill_color)
PLX_SHADOWED(const PatternColor&, GetStrokePattern, SetStrokeColor, stroke_pattern)
PLX_SHADOWED(const PatternColor&, GetFillPattern, SetFillColor, fill_pattern)
PLX_SHADOWED(double, GetFlatness, SetFlatness, flatness)
PLX_SHADOWED(int32_t, GetLineCap, SetLineCap, line_cap)
PLX_SHADOWED(int32_t, GetLineJoin, SetLineJoin, line_join)
PLX_SHADOWED(double, GetLineWidth, SetLineWidth, line_width)
PLX_SHADOWED(double, GetMiterLimit, SetMiterLimit, miter_limit)
PLX_SHADOWED(double, GetCharSpacing, SetCharSpacing, char_spacing)
PLX_SHADOWED(double, GetWordSpacing, SetWordSpacing, word_spacing)
PLX_SHADOWED(double, GetHorizontalScale, SetHorizontalScale, horizontal_scale)
PLX_SHADOWED(double, GetLeading, SetLeading, leading)
PLX_SHADOWED(int32_t, GetTextRenderMode, SetTextRenderMode, render_mode)
PLX_SHADOWED(double, GetTextRise, SetTextRise, text_rise)
PLX_SHADOWED(bool, IsTextKnockout, SetTextKnockout, knockout)
PLX_SHADOWED(int32_t, GetRenderingIntent, SetRenderingIntent, intent)
PLX_SHADOWED(int32_t, GetBlendMode, SetBlendMode, blend_mode)
PLX_SHADOWED(double, GetFillOpacity, SetFillOpacity, fill_alpha)
PLX_SHADOWED(double, GetStrokeOpacity, SetStrokeOpacity, stroke_alpha)
PLX_SHADOWED(bool, GetAISFlag, SetAISFlag, ais)
PLX_SHADOWED(bool, GetStrokeOverprint, SetStrokeOverprint, stroke_overprint)
PLX_SHADOWED(bool, GetFillOverprint, SetFillOverprint, fill_overprint)
PLX_SHADOWED(bool, GetAutoStrokeAdjust, SetAutoStrokeAdjust, auto_stroke_adjust)
PLX_SHADOWED(double, GetSmoothnessTolerance, SetSmoothnessTolerance, smoothness)
PLX_SHADOWED(SDF::Obj*, GetTransferFunct, SetTransferFunct, transfer)
PLX_SHADOWED(SDF::Obj*, GetBlackGenFunct, SetBlackGenFunct, black_gen)
PLX_SHADOWED(SDF::Obj*, GetUCRFunct, SetUCRFunct, ucr)
PLX_SHADOWED(SDF::Obj*, GetHalftone, SetHalftone, halftone)

#undef PLX_SHADOWED

int32_t GStateShadow::GetOverprintMode() const {
    // Kept out of the table because the own copy is a uint8_t while the interface uses int32_t.
    return m_own.overprint_mode.Or(mp_source, &GState::GetOverprintMode);
}

} // namespace plx::PDF
