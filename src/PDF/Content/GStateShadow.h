#pragma once

#include <cstdint>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/Overlay.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"

namespace plx::PDF {

// A graphics state that lies over another one (its source): it answers with the source's
// values until a value is set on the shadow, and from then on with its own copy; the
// source is never changed. Attach forgets every own value. The shadow does not own its
// source and must not outlive it; it has no change list.
//
// The transformation starts from the source's: the first change of the transform or the
// CTM on a shadow copies the source's matrices, so that nothing of an earlier attachment
// carries over.
class GStateShadow final : public GState {
public:
    GStateShadow() = default;
    ~GStateShadow() override;

    // Lies over `source` (with `source_ctm`, its full transformation matrix; the identity
    // when null) and clears every own value.
    void Attach(GState* source, const Common::Matrix2D* source_ctm = nullptr);
    // The own CTM, when one was set (HasOwnCTM).
    bool HasOwnCTM() const { return m_own.ctm.IsSet(); }
    const Common::Matrix2D& GetCTM() const { return m_own.ctm.Get(); }

    const Common::Matrix2D& GetTransform() override;
    ColorSpace GetStrokeColorSpace() const override;
    ColorSpace GetFillColorSpace() const override;
    const ColorValue& GetStrokeColor() const override;
    const PatternColor& GetStrokePattern() const override;
    const ColorValue& GetFillColor() const override;
    const PatternColor& GetFillPattern() const override;
    double GetFlatness() const override;
    int32_t GetLineCap() const override;
    int32_t GetLineJoin() const override;
    double GetLineWidth() const override;
    double GetMiterLimit() const override;
    void GetDashes(std::vector<double>& dashes) const override;
    double GetPhase() const override;
    double GetCharSpacing() const override;
    double GetWordSpacing() const override;
    double GetHorizontalScale() const override;
    double GetLeading() const override;
    Font GetFont() const override;
    double GetFontSize() const override;
    int32_t GetTextRenderMode() const override;
    double GetTextRise() const override;
    bool IsTextKnockout() const override;
    int32_t GetRenderingIntent() const override;
    int32_t GetBlendMode() const override;
    double GetFillOpacity() const override;
    double GetStrokeOpacity() const override;
    bool GetAISFlag() const override;
    const SoftMask* GetSoftMask() const override;
    Common::Matrix2D& GetSoftMaskTransform() override;
    bool GetStrokeOverprint() const override;
    bool GetFillOverprint() const override;
    int32_t GetOverprintMode() const override;
    bool GetAutoStrokeAdjust() const override;
    double GetSmoothnessTolerance() const override;
    SDF::Obj* GetTransferFunct() const override;
    SDF::Obj* GetBlackGenFunct() const override;
    SDF::Obj* GetUCRFunct() const override;
    SDF::Obj* GetHalftone() const override;

    using GState::Concat;
    using GState::SetTransform;
    void SetTransform(double a, double b, double c, double d, double h, double v) override;
    void ResetTransform() override;
    void SetCTM(const Common::Matrix2D& ctm) override;
    void Concat(double a, double b, double c, double d, double h, double v) override;
    void SetStrokeColorSpace(ColorSpace cs) override;
    void SetFillColorSpace(ColorSpace cs) override;
    void SetStrokeColor(const PatternColor& pattern, const ColorValue& color) override;
    void SetStrokeColor(const PatternColor& pattern) override;
    void SetStrokeColor(const ColorValue& color) override;
    void SetFillColor(const PatternColor& pattern, const ColorValue& color) override;
    void SetFillColor(const PatternColor& pattern) override;
    void SetFillColor(const ColorValue& color) override;
    void SetFlatness(double v) override;
    void SetLineCap(int32_t v) override;
    void SetLineJoin(int32_t v) override;
    void SetLineWidth(double v) override;
    void SetMiterLimit(double v) override;
    void SetDashPattern(const std::vector<double>& dashes, double phase) override;
    void SetCharSpacing(double v) override;
    void SetWordSpacing(double v) override;
    void SetHorizontalScale(double v) override;
    void SetLeading(double v) override;
    void SetFont(Font font, double size) override;
    void SetTextRenderMode(int32_t v) override;
    void SetTextRise(double v) override;
    void SetTextKnockout(bool v) override;
    void SetRenderingIntent(int32_t v) override;
    void SetBlendMode(int32_t v) override;
    void SetFillOpacity(double v) override;
    void SetStrokeOpacity(double v) override;
    void SetAISFlag(bool v) override;
    void SetSoftMask(const SoftMask* mask) override;
    void SetStrokeOverprint(bool v) override;
    void SetFillOverprint(bool v) override;
    void SetOverprintMode(int32_t v) override;
    void SetAutoStrokeAdjust(bool v) override;
    void SetSmoothnessTolerance(double v) override;
    void SetBlackGenFunct(SDF::Obj* v) override;
    void SetUCRFunct(SDF::Obj* v) override;
    void SetTransferFunct(SDF::Obj* v) override;
    void SetHalftone(SDF::Obj* v) override;

private:
    // The own copies, each answered once set; Attach forgets them all. The font and its
    // size, and the dash array and its phase, are set together.
    struct Own {
        Overlay<Common::Matrix2D> transform, ctm;
        Overlay<ColorSpace> stroke_cs, fill_cs;
        Overlay<ColorValue> stroke_color, fill_color;
        Overlay<PatternColor> stroke_pattern, fill_pattern;
        Overlay<double> flatness, line_width, miter_limit, dash_phase;
        Overlay<int32_t> line_cap, line_join, render_mode, intent, blend_mode;
        Overlay<std::vector<double>> dashes;
        Overlay<double> char_spacing, word_spacing, horizontal_scale, leading;
        Overlay<Font> font;
        Overlay<double> font_size, text_rise, fill_alpha, stroke_alpha, smoothness;
        Overlay<bool> knockout, ais, stroke_overprint, fill_overprint, auto_stroke_adjust;
        Overlay<SoftMask> soft_mask;
        Overlay<uint8_t> overprint_mode;
        Overlay<SDF::Obj*> transfer, black_gen, ucr, halftone;
    };
    // Makes the own transform and CTM start from the source's before their first change.
    void OwnMatrices();

    GState* mp_source = nullptr;
    Common::Matrix2D m_source_ctm;
    Own m_own;
};

} // namespace plx::PDF
