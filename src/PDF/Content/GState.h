#pragma once

#include <cstdint>
#include <vector>

#include "Common/Matrix2D.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;
class ColorValue;
class Font;
class PatternColor;
class SoftMask;

// The graphics state as every part of the library reads and writes it: one getter and one
// setter per attribute. GStateImpl is the state the content reader keeps; GStateShadow lies
// over another state and keeps what is set on it to itself.
//
// Every attribute has an id (Attribute); setting an attribute of a GStateImpl enters its id
// in the state's change list, which the content reader exposes (ElementReaderImpl::
// IsChanged). Id 17 (font size) is set with the font and never listed on its own; id 21
// has no value and is listed by the content element when a number of a TJ array moves the
// text.
//
// Handles answered (colour spaces, font) are copies that share the resource; references
// answered are valid until the attribute is set again or the state is recycled.
class GState {
public:
    enum Attribute : int32_t {
        e_transform = 0,
        e_rendering_intent = 1,
        e_stroke_cs = 2,
        e_stroke_color = 3,
        e_fill_cs = 4,
        e_fill_color = 5,
        e_line_width = 6,
        e_line_cap = 7,
        e_line_join = 8,
        e_flatness = 9,
        e_miter_limit = 10,
        e_dash_pattern = 11,
        e_char_spacing = 12,
        e_word_spacing = 13,
        e_horizontal_scale = 14,
        e_leading = 15,
        e_font = 16,
        e_font_size = 17,
        e_text_render_mode = 18,
        e_text_rise = 19,
        e_text_knockout = 20,
        e_text_pos_offset = 21,
        e_blend_mode = 22,
        e_fill_opacity = 23,
        e_stroke_opacity = 24,
        e_ais_flag = 25,
        e_soft_mask = 26,
        e_smoothness = 27,
        e_auto_stroke_adjust = 28,
        e_stroke_overprint = 29,
        e_fill_overprint = 30,
        e_overprint_mode = 31,
        e_transfer_funct = 32,
        e_black_gen_funct = 33,
        e_ucr_funct = 34,
        e_halftone = 35,
        e_null = 36, // the end of the change list
    };
    enum LineCap : int32_t { e_butt_cap = 0, e_round_cap = 1, e_square_cap = 2 };
    enum LineJoin : int32_t { e_miter_join = 0, e_round_join = 1, e_bevel_join = 2 };
    enum TextRenderingMode : int32_t {
        e_fill_text = 0,
        e_stroke_text = 1,
        e_fill_stroke_text = 2,
        e_invisible_text = 3,
        e_fill_clip_text = 4,
        e_stroke_clip_text = 5,
        e_fill_stroke_clip_text = 6,
        e_clip_text = 7,
    };
    enum RenderingIntent : int32_t {
        e_absolute_colorimetric = 0,
        e_relative_colorimetric = 1,
        e_saturation = 2,
        e_perceptual = 3,
    };

    GState() = default;
    virtual ~GState();

    // The matrices concatenated since the attribute was last reset (not the CTM).
    virtual const Common::Matrix2D& GetTransform() = 0;
    virtual ColorSpace GetStrokeColorSpace() const = 0;
    virtual ColorSpace GetFillColorSpace() const = 0;
    virtual const ColorValue& GetStrokeColor() const = 0;
    virtual const PatternColor& GetStrokePattern() const = 0;
    virtual const ColorValue& GetFillColor() const = 0;
    virtual const PatternColor& GetFillPattern() const = 0;
    virtual double GetFlatness() const = 0;
    virtual int32_t GetLineCap() const = 0;
    virtual int32_t GetLineJoin() const = 0;
    virtual double GetLineWidth() const = 0;
    virtual double GetMiterLimit() const = 0;
    // Replaces `dashes` with a copy of the dash array (empty when none was set).
    virtual void GetDashes(std::vector<double>& dashes) const = 0;
    virtual double GetPhase() const = 0;
    virtual double GetCharSpacing() const = 0;
    virtual double GetWordSpacing() const = 0;
    // Percent.
    virtual double GetHorizontalScale() const = 0;
    virtual double GetLeading() const = 0;
    virtual Font GetFont() const = 0;
    virtual double GetFontSize() const = 0;
    virtual int32_t GetTextRenderMode() const = 0;
    virtual double GetTextRise() const = 0;
    virtual bool IsTextKnockout() const = 0;
    virtual int32_t GetRenderingIntent() const = 0;
    virtual int32_t GetBlendMode() const = 0;
    virtual double GetFillOpacity() const = 0;
    virtual double GetStrokeOpacity() const = 0;
    virtual bool GetAISFlag() const = 0;
    // The soft mask in effect, or null.
    virtual const SoftMask* GetSoftMask() const = 0;
    // Where the soft mask's group is placed: the CTM at the time /SMask was applied.
    virtual Common::Matrix2D& GetSoftMaskTransform() = 0;
    virtual bool GetStrokeOverprint() const = 0;
    virtual bool GetFillOverprint() const = 0;
    virtual int32_t GetOverprintMode() const = 0;
    virtual bool GetAutoStrokeAdjust() const = 0;
    virtual double GetSmoothnessTolerance() const = 0;
    // Device-dependent functions: objects of the document (borrowed), or null.
    virtual SDF::Obj* GetTransferFunct() const = 0;
    virtual SDF::Obj* GetBlackGenFunct() const = 0;
    virtual SDF::Obj* GetUCRFunct() const = 0;
    virtual SDF::Obj* GetHalftone() const = 0;

    // Calls the six-number form.
    virtual void SetTransform(const Common::Matrix2D& mtx);
    // Replaces the transform attribute, keeping the CTM the old transform's base followed by
    // the new transform.
    virtual void SetTransform(double a, double b, double c, double d, double h, double v) = 0;
    virtual void ResetTransform() = 0;
    virtual void SetCTM(const Common::Matrix2D& ctm) = 0;
    // As the cm operator: the matrix applies first, then the CTM (and the transform).
    virtual void Concat(double a, double b, double c, double d, double h, double v) = 0;
    // Calls the six-number form.
    virtual void Concat(const Common::Matrix2D& mtx);
    // Setting a colour space resets the colour to the space's initial colour.
    virtual void SetStrokeColorSpace(ColorSpace cs) = 0;
    virtual void SetFillColorSpace(ColorSpace cs) = 0;
    virtual void SetStrokeColor(const PatternColor& pattern, const ColorValue& color) = 0;
    virtual void SetStrokeColor(const PatternColor& pattern) = 0;
    virtual void SetStrokeColor(const ColorValue& color) = 0;
    virtual void SetFillColor(const PatternColor& pattern, const ColorValue& color) = 0;
    virtual void SetFillColor(const PatternColor& pattern) = 0;
    virtual void SetFillColor(const ColorValue& color) = 0;
    virtual void SetFlatness(double flatness) = 0;
    virtual void SetLineCap(int32_t cap) = 0;
    virtual void SetLineJoin(int32_t join) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetMiterLimit(double limit) = 0;
    virtual void SetDashPattern(const std::vector<double>& dashes, double phase) = 0;
    virtual void SetCharSpacing(double spacing) = 0;
    virtual void SetWordSpacing(double spacing) = 0;
    virtual void SetHorizontalScale(double scale) = 0;
    virtual void SetLeading(double leading) = 0;
    virtual void SetFont(Font font, double size) = 0;
    virtual void SetTextRenderMode(int32_t mode) = 0;
    virtual void SetTextRise(double rise) = 0;
    virtual void SetTextKnockout(bool knockout) = 0;
    virtual void SetRenderingIntent(int32_t intent) = 0;
    virtual void SetBlendMode(int32_t mode) = 0;
    virtual void SetFillOpacity(double alpha) = 0;
    virtual void SetStrokeOpacity(double alpha) = 0;
    virtual void SetAISFlag(bool alpha_is_shape) = 0;
    // Null removes the soft mask.
    virtual void SetSoftMask(const SoftMask* mask) = 0;
    virtual void SetStrokeOverprint(bool op) = 0;
    virtual void SetFillOverprint(bool op) = 0;
    virtual void SetOverprintMode(int32_t mode) = 0;
    virtual void SetAutoStrokeAdjust(bool adjust) = 0;
    virtual void SetSmoothnessTolerance(double tolerance) = 0;
    virtual void SetBlackGenFunct(SDF::Obj* funct) = 0;
    virtual void SetUCRFunct(SDF::Obj* funct) = 0;
    virtual void SetTransferFunct(SDF::Obj* funct) = 0;
    virtual void SetHalftone(SDF::Obj* halftone) = 0;

protected:
    // The interface holds no data; implementations copy their own.
    GState(const GState&) = default;
    GState& operator=(const GState&) = default;
};

} // namespace plx::PDF
