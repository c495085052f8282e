#include "PDF/Content/GStateShadow.h"

namespace plx::PDF {

GStateShadow::~GStateShadow() = default;

void GStateShadow::Attach(GState* source, const Common::Matrix2D* source_ctm) {
    mp_source = source;
    m_source_ctm = source_ctm ? *source_ctm : Common::Matrix2D();
    if (m_own.dashes) m_dashes.clear();
    m_own = Own();
}

void GStateShadow::OwnMatrices() {
    if (!m_own.transform) m_transform = mp_source->GetTransform();
    if (!m_own.ctm) m_ctm = m_source_ctm;
    m_own.transform = m_own.ctm = true;
}

const Common::Matrix2D& GStateShadow::GetTransform() {
    return m_own.transform ? m_transform : mp_source->GetTransform();
}

void GStateShadow::SetTransform(double a, double b, double c, double d, double h, double v) {
    OwnMatrices();
    m_ctm.Concat(m_transform.Inverse());
    m_transform.Set(a, b, c, d, h, v);
    m_ctm.Concat(m_transform);
}

void GStateShadow::ResetTransform() {
    m_transform = Common::Matrix2D();
    m_own.transform = false;
}

void GStateShadow::SetCTM(const Common::Matrix2D& ctm) {
    m_own.transform = m_own.ctm = true;
    m_transform = Common::Matrix2D();
    m_ctm = ctm;
}

void GStateShadow::Concat(double a, double b, double c, double d, double h, double v) {
    OwnMatrices();
    m_ctm.Concat(a, b, c, d, h, v);
    m_transform.Concat(a, b, c, d, h, v);
}

ColorSpace GStateShadow::GetStrokeColorSpace() const {
    return m_own.stroke_cs ? m_stroke_cs : mp_source->GetStrokeColorSpace();
}

ColorSpace GStateShadow::GetFillColorSpace() const {
    return m_own.fill_cs ? m_fill_cs : mp_source->GetFillColorSpace();
}

void GStateShadow::SetStrokeColorSpace(ColorSpace cs) {
    m_own.stroke_cs = true;
    m_stroke_cs = cs;
}

void GStateShadow::SetFillColorSpace(ColorSpace cs) {
    m_own.fill_cs = true;
    m_fill_cs = cs;
}

const ColorValue& GStateShadow::GetStrokeColor() const {
    return m_own.stroke_color ? m_stroke_color : mp_source->GetStrokeColor();
}

const ColorValue& GStateShadow::GetFillColor() const {
    return m_own.fill_color ? m_fill_color : mp_source->GetFillColor();
}

const PatternColor& GStateShadow::GetStrokePattern() const {
    return m_own.stroke_pattern ? m_stroke_pattern : mp_source->GetStrokePattern();
}

const PatternColor& GStateShadow::GetFillPattern() const {
    return m_own.fill_pattern ? m_fill_pattern : mp_source->GetFillPattern();
}

void GStateShadow::SetStrokeColor(const PatternColor& pattern, const ColorValue& color) {
    SetStrokeColor(pattern);
    SetStrokeColor(color);
}

void GStateShadow::SetStrokeColor(const PatternColor& pattern) {
    m_own.stroke_pattern = true;
    m_stroke_pattern = pattern;
}

void GStateShadow::SetStrokeColor(const ColorValue& color) {
    m_own.stroke_color = true;
    m_stroke_color = color;
}

void GStateShadow::SetFillColor(const PatternColor& pattern, const ColorValue& color) {
    SetFillColor(pattern);
    SetFillColor(color);
}

void GStateShadow::SetFillColor(const PatternColor& pattern) {
    m_own.fill_pattern = true;
    m_fill_pattern = pattern;
}

void GStateShadow::SetFillColor(const ColorValue& color) {
    m_own.fill_color = true;
    m_fill_color = color;
}

void GStateShadow::GetDashes(std::vector<double>& dashes) const {
    if (m_own.dashes)
        dashes = m_dashes;
    else
        mp_source->GetDashes(dashes);
}

double GStateShadow::GetPhase() const {
    return m_own.dashes ? m_dash_phase : mp_source->GetPhase();
}

void GStateShadow::SetDashPattern(const std::vector<double>& dashes, double phase) {
    m_own.dashes = true;
    m_dashes = dashes;
    m_dash_phase = phase;
}

Font GStateShadow::GetFont() const {
    return m_own.font ? m_font : mp_source->GetFont();
}

double GStateShadow::GetFontSize() const {
    return m_own.font ? m_font_size : mp_source->GetFontSize();
}

void GStateShadow::SetFont(Font font, double size) {
    m_own.font = true;
    m_font = font;
    m_font_size = size;
}

const SoftMask* GStateShadow::GetSoftMask() const {
    if (!m_own.soft_mask) return mp_source->GetSoftMask();
    return m_soft_mask.IsValid() ? &m_soft_mask : nullptr;
}

Common::Matrix2D& GStateShadow::GetSoftMaskTransform() {
    return mp_source->GetSoftMaskTransform();
}

void GStateShadow::SetSoftMask(const SoftMask* mask) {
    m_own.soft_mask = true;
    m_soft_mask = mask ? SoftMask(mask->GetSDFObj()) : SoftMask();
}

double GStateShadow::GetFlatness() const {
    return m_own.flatness ? m_flatness : mp_source->GetFlatness();
}

void GStateShadow::SetFlatness(double v) {
    m_own.flatness = true;
    m_flatness = v;
}

int32_t GStateShadow::GetLineCap() const {
    return m_own.line_cap ? m_line_cap : mp_source->GetLineCap();
}

void GStateShadow::SetLineCap(int32_t v) {
    m_own.line_cap = true;
    m_line_cap = v;
}

int32_t GStateShadow::GetLineJoin() const {
    return m_own.line_join ? m_line_join : mp_source->GetLineJoin();
}

void GStateShadow::SetLineJoin(int32_t v) {
    m_own.line_join = true;
    m_line_join = v;
}

double GStateShadow::GetLineWidth() const {
    return m_own.line_width ? m_line_width : mp_source->GetLineWidth();
}

void GStateShadow::SetLineWidth(double v) {
    m_own.line_width = true;
    m_line_width = v;
}

double GStateShadow::GetMiterLimit() const {
    return m_own.miter_limit ? m_miter_limit : mp_source->GetMiterLimit();
}

void GStateShadow::SetMiterLimit(double v) {
    m_own.miter_limit = true;
    m_miter_limit = v;
}

double GStateShadow::GetCharSpacing() const {
    return m_own.char_spacing ? m_char_spacing : mp_source->GetCharSpacing();
}

void GStateShadow::SetCharSpacing(double v) {
    m_own.char_spacing = true;
    m_char_spacing = v;
}

double GStateShadow::GetWordSpacing() const {
    return m_own.word_spacing ? m_word_spacing : mp_source->GetWordSpacing();
}

void GStateShadow::SetWordSpacing(double v) {
    m_own.word_spacing = true;
    m_word_spacing = v;
}

double GStateShadow::GetHorizontalScale() const {
    return m_own.horizontal_scale ? m_horizontal_scale : mp_source->GetHorizontalScale();
}

void GStateShadow::SetHorizontalScale(double v) {
    m_own.horizontal_scale = true;
    m_horizontal_scale = v;
}

double GStateShadow::GetLeading() const {
    return m_own.leading ? m_leading : mp_source->GetLeading();
}

void GStateShadow::SetLeading(double v) {
    m_own.leading = true;
    m_leading = v;
}

int32_t GStateShadow::GetTextRenderMode() const {
    return m_own.render_mode ? m_text_render_mode : mp_source->GetTextRenderMode();
}

void GStateShadow::SetTextRenderMode(int32_t v) {
    m_own.render_mode = true;
    m_text_render_mode = v;
}

double GStateShadow::GetTextRise() const {
    return m_own.text_rise ? m_text_rise : mp_source->GetTextRise();
}

void GStateShadow::SetTextRise(double v) {
    m_own.text_rise = true;
    m_text_rise = v;
}

bool GStateShadow::IsTextKnockout() const {
    return m_own.knockout ? m_text_knockout : mp_source->IsTextKnockout();
}

void GStateShadow::SetTextKnockout(bool v) {
    m_own.knockout = true;
    m_text_knockout = v;
}

int32_t GStateShadow::GetRenderingIntent() const {
    return m_own.intent ? m_rendering_intent : mp_source->GetRenderingIntent();
}

void GStateShadow::SetRenderingIntent(int32_t v) {
    m_own.intent = true;
    m_rendering_intent = v;
}

int32_t GStateShadow::GetBlendMode() const {
    return m_own.blend_mode ? m_blend_mode : mp_source->GetBlendMode();
}

void GStateShadow::SetBlendMode(int32_t v) {
    m_own.blend_mode = true;
    m_blend_mode = v;
}

double GStateShadow::GetFillOpacity() const {
    return m_own.fill_alpha ? m_fill_alpha : mp_source->GetFillOpacity();
}

void GStateShadow::SetFillOpacity(double v) {
    m_own.fill_alpha = true;
    m_fill_alpha = v;
}

double GStateShadow::GetStrokeOpacity() const {
    return m_own.stroke_alpha ? m_stroke_alpha : mp_source->GetStrokeOpacity();
}

void GStateShadow::SetStrokeOpacity(double v) {
    m_own.stroke_alpha = true;
    m_stroke_alpha = v;
}

bool GStateShadow::GetAISFlag() const {
    return m_own.ais ? m_ais : mp_source->GetAISFlag();
}

void GStateShadow::SetAISFlag(bool v) {
    m_own.ais = true;
    m_ais = v;
}

bool GStateShadow::GetStrokeOverprint() const {
    return m_own.stroke_overprint ? m_stroke_overprint : mp_source->GetStrokeOverprint();
}

void GStateShadow::SetStrokeOverprint(bool v) {
    m_own.stroke_overprint = true;
    m_stroke_overprint = v;
}

bool GStateShadow::GetFillOverprint() const {
    return m_own.fill_overprint ? m_fill_overprint : mp_source->GetFillOverprint();
}

void GStateShadow::SetFillOverprint(bool v) {
    m_own.fill_overprint = true;
    m_fill_overprint = v;
}

int32_t GStateShadow::GetOverprintMode() const {
    return m_own.overprint_mode ? m_overprint_mode : mp_source->GetOverprintMode();
}

void GStateShadow::SetOverprintMode(int32_t v) {
    m_own.overprint_mode = true;
    m_overprint_mode = static_cast<uint8_t>(v);
}

bool GStateShadow::GetAutoStrokeAdjust() const {
    return m_own.auto_stroke_adjust ? m_auto_stroke_adjust : mp_source->GetAutoStrokeAdjust();
}

void GStateShadow::SetAutoStrokeAdjust(bool v) {
    m_own.auto_stroke_adjust = true;
    m_auto_stroke_adjust = v;
}

double GStateShadow::GetSmoothnessTolerance() const {
    return m_own.smoothness ? m_smoothness : mp_source->GetSmoothnessTolerance();
}

void GStateShadow::SetSmoothnessTolerance(double v) {
    m_own.smoothness = true;
    m_smoothness = v;
}

SDF::Obj* GStateShadow::GetTransferFunct() const {
    return m_own.transfer ? mp_transfer : mp_source->GetTransferFunct();
}

void GStateShadow::SetTransferFunct(SDF::Obj* v) {
    m_own.transfer = true;
    mp_transfer = v;
}

SDF::Obj* GStateShadow::GetBlackGenFunct() const {
    return m_own.black_gen ? mp_black_gen : mp_source->GetBlackGenFunct();
}

void GStateShadow::SetBlackGenFunct(SDF::Obj* v) {
    m_own.black_gen = true;
    mp_black_gen = v;
}

SDF::Obj* GStateShadow::GetUCRFunct() const {
    return m_own.ucr ? mp_ucr : mp_source->GetUCRFunct();
}

void GStateShadow::SetUCRFunct(SDF::Obj* v) {
    m_own.ucr = true;
    mp_ucr = v;
}

SDF::Obj* GStateShadow::GetHalftone() const {
    return m_own.halftone ? mp_halftone : mp_source->GetHalftone();
}

void GStateShadow::SetHalftone(SDF::Obj* v) {
    m_own.halftone = true;
    mp_halftone = v;
}

} // namespace plx::PDF
