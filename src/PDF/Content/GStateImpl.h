#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/GStateValues.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The graphics state that the content reader keeps, one per level of q nesting (see
// GStateStack). Besides the attribute values it holds the full CTM and the change list:
// the ids of the attributes set since the list was last cleared, each once, newest first.
//
// A state is copied member by member (the change list included); copies share the dash
// array and the colour-space objects taken from the content stream, and share colour
// spaces and fonts as their handles do. Used by one thread at a time.
class GStateImpl final : public GState, private GStateValues {
public:
    // The colour-space object a cs/CS operator took off the content stream, kept alive while
    // a state refers to the space built from it.
    using ObjHolder = std::shared_ptr<SDF::Obj>;

    // The defaults: identity CTM and transform, DeviceGray colour spaces with black, line
    // width 1, miter limit 10, horizontal scale 100, knockout on, blend mode Normal, alphas
    // 1, rendering intent RelativeColorimetric, smoothness 0.1, an empty change list.
    GStateImpl();
    GStateImpl(const GStateImpl& other) = default;
    GStateImpl& operator=(const GStateImpl& other) = default;
    ~GStateImpl() override;
    void CopyFrom(const GStateImpl& other) { *this = other; }

    // The full transformation matrix (never listed as changed).
    const Common::Matrix2D& GetCTM() const { return m_ctm; }
    // Sets the transform attribute to the identity without listing it: the content element
    // does so for every element, so that the attribute holds the cm operators since.
    void ClearTransform() { m_transform = Common::Matrix2D(); }

    // Lets go of what a state shares (colour spaces, their objects, font, dash array)
    // before it waits on the free list; every other member keeps its value.
    void Clear();

    // Colour spaces without the interface's reset of the colour when `init` is false (the
    // device-colour operators set the colour themselves).
    void SetStrokeColorSpaceImpl(ColorSpace cs, bool init);
    void SetFillColorSpaceImpl(ColorSpace cs, bool init);
    // Keeps `obj` alive for the stroke (fill) space built from it; replaces the previous one.
    void SetStrokeColorSpaceHolder(ObjHolder obj) { mp_stroke_cs_obj = std::move(obj); }
    void SetFillColorSpaceHolder(ObjHolder obj) { mp_fill_cs_obj = std::move(obj); }
    // The stored handles, changed in place (no listing, no colour reset) when a content
    // level's default colour spaces replace the device spaces.
    ColorSpace& StrokeColorSpace() { return m_stroke_cs; }
    ColorSpace& FillColorSpace() { return m_fill_cs; }

    // The change list.
    bool IsListed(int32_t id) const { return id >= 0 && id < e_null && m_links[id] != kUnlisted; }
    // The newest listed id, e_null when the list is empty; NextChange(id) the next older,
    // e_null again after the end.
    int32_t FirstChange() const { return m_head; }
    int32_t NextChange(int32_t id) const {
        return id >= 0 && id < e_null ? int32_t(m_links[id]) : int32_t(e_null);
    }
    void ListChange(int32_t id) {
        if (m_links[id] == kUnlisted) {
            m_links[id] = m_head;
            m_head = static_cast<uint8_t>(id);
        }
    }
    // Empties the list; the transform attribute reads as the identity from then on.
    void ClearChangeList();

    // GState
    const Common::Matrix2D& GetTransform() override;
    ColorSpace GetStrokeColorSpace() const override { return m_stroke_cs; }
    ColorSpace GetFillColorSpace() const override { return m_fill_cs; }
    const ColorValue& GetStrokeColor() const override { return m_stroke_color; }
    const PatternColor& GetStrokePattern() const override { return m_stroke_pattern; }
    const ColorValue& GetFillColor() const override { return m_fill_color; }
    const PatternColor& GetFillPattern() const override { return m_fill_pattern; }
    double GetFlatness() const override { return m_flatness; }
    int32_t GetLineCap() const override { return m_line_cap; }
    int32_t GetLineJoin() const override { return m_line_join; }
    double GetLineWidth() const override { return m_line_width; }
    double GetMiterLimit() const override { return m_miter_limit; }
    void GetDashes(std::vector<double>& dashes) const override;
    double GetPhase() const override { return m_dash_phase; }
    double GetCharSpacing() const override { return m_char_spacing; }
    double GetWordSpacing() const override { return m_word_spacing; }
    double GetHorizontalScale() const override { return m_horizontal_scale; }
    double GetLeading() const override { return m_leading; }
    Font GetFont() const override { return m_font; }
    // The font without a handle copy; valid while the state holds it.
    const Font& FontRef() const { return m_font; }
    double GetFontSize() const override { return m_font_size; }
    int32_t GetTextRenderMode() const override { return m_text_render_mode; }
    double GetTextRise() const override { return m_text_rise; }
    bool IsTextKnockout() const override { return m_text_knockout; }
    int32_t GetRenderingIntent() const override { return m_rendering_intent; }
    int32_t GetBlendMode() const override { return m_blend_mode; }
    double GetFillOpacity() const override { return m_fill_alpha; }
    double GetStrokeOpacity() const override { return m_stroke_alpha; }
    bool GetAISFlag() const override { return m_ais; }
    const SoftMask* GetSoftMask() const override;
    Common::Matrix2D& GetSoftMaskTransform() override { return m_smask_transform; }
    bool GetStrokeOverprint() const override { return m_stroke_overprint; }
    bool GetFillOverprint() const override { return m_fill_overprint; }
    int32_t GetOverprintMode() const override { return m_overprint_mode; }
    bool GetAutoStrokeAdjust() const override { return m_auto_stroke_adjust; }
    double GetSmoothnessTolerance() const override { return m_smoothness; }
    SDF::Obj* GetTransferFunct() const override { return mp_transfer; }
    SDF::Obj* GetBlackGenFunct() const override { return mp_black_gen; }
    SDF::Obj* GetUCRFunct() const override { return mp_ucr; }
    SDF::Obj* GetHalftone() const override { return mp_halftone; }

    using GState::Concat;
    using GState::SetTransform;
    void SetTransform(double a, double b, double c, double d, double h, double v) override;
    void ResetTransform() override;
    void SetCTM(const Common::Matrix2D& ctm) override { m_ctm = ctm; }
    void Concat(double a, double b, double c, double d, double h, double v) override;
    void SetStrokeColorSpace(ColorSpace cs) override;
    void SetFillColorSpace(ColorSpace cs) override;
    void SetStrokeColor(const PatternColor& pattern, const ColorValue& color) override;
    void SetStrokeColor(const PatternColor& pattern) override;
    void SetStrokeColor(const ColorValue& color) override;
    void SetFillColor(const PatternColor& pattern, const ColorValue& color) override;
    void SetFillColor(const PatternColor& pattern) override;
    void SetFillColor(const ColorValue& color) override;
    void SetFlatness(double flatness) override { Set(e_flatness, m_flatness, flatness); }
    void SetLineCap(int32_t cap) override { Set(e_line_cap, m_line_cap, cap); }
    void SetLineJoin(int32_t join) override { Set(e_line_join, m_line_join, join); }
    void SetLineWidth(double width) override { Set(e_line_width, m_line_width, width); }
    void SetMiterLimit(double limit) override { Set(e_miter_limit, m_miter_limit, limit); }
    void SetDashPattern(const std::vector<double>& dashes, double phase) override;
    void SetCharSpacing(double v) override { Set(e_char_spacing, m_char_spacing, v); }
    void SetWordSpacing(double v) override { Set(e_word_spacing, m_word_spacing, v); }
    void SetHorizontalScale(double v) override { Set(e_horizontal_scale, m_horizontal_scale, v); }
    void SetLeading(double v) override { Set(e_leading, m_leading, v); }
    void SetFont(Font font, double size) override;
    void SetTextRenderMode(int32_t v) override { Set(e_text_render_mode, m_text_render_mode, v); }
    void SetTextRise(double v) override { Set(e_text_rise, m_text_rise, v); }
    void SetTextKnockout(bool v) override { Set(e_text_knockout, m_text_knockout, v); }
    void SetRenderingIntent(int32_t v) override { Set(e_rendering_intent, m_rendering_intent, v); }
    void SetBlendMode(int32_t v) override { Set(e_blend_mode, m_blend_mode, v); }
    void SetFillOpacity(double v) override { Set(e_fill_opacity, m_fill_alpha, v); }
    void SetStrokeOpacity(double v) override { Set(e_stroke_opacity, m_stroke_alpha, v); }
    void SetAISFlag(bool v) override { Set(e_ais_flag, m_ais, v); }
    void SetSoftMask(const SoftMask* mask) override;
    void SetStrokeOverprint(bool v) override { Set(e_stroke_overprint, m_stroke_overprint, v); }
    void SetFillOverprint(bool v) override { Set(e_fill_overprint, m_fill_overprint, v); }
    void SetOverprintMode(int32_t v) override {
        Set(e_overprint_mode, m_overprint_mode, static_cast<uint8_t>(v));
    }
    void SetAutoStrokeAdjust(bool v) override {
        Set(e_auto_stroke_adjust, m_auto_stroke_adjust, v);
    }
    void SetSmoothnessTolerance(double v) override { Set(e_smoothness, m_smoothness, v); }
    void SetBlackGenFunct(SDF::Obj* v) override { Set(e_black_gen_funct, mp_black_gen, v); }
    void SetUCRFunct(SDF::Obj* v) override { Set(e_ucr_funct, mp_ucr, v); }
    void SetTransferFunct(SDF::Obj* v) override { Set(e_transfer_funct, mp_transfer, v); }
    void SetHalftone(SDF::Obj* v) override { Set(e_halftone, mp_halftone, v); }

private:
    static constexpr uint8_t kUnlisted = 37; // '%': not in the list
    template <class T, class V> void Set(Attribute id, T& member, V value) {
        ListChange(id);
        member = value;
    }

    Common::Matrix2D m_ctm;
    Common::Matrix2D m_smask_transform{0, 0, 0, 0, 0, 0};
    ObjHolder mp_stroke_cs_obj;
    ObjHolder mp_fill_cs_obj;
    std::shared_ptr<const std::vector<double>> mp_dashes;
    uint8_t m_links[e_null];
    uint8_t m_head = e_null;
};

} // namespace plx::PDF
