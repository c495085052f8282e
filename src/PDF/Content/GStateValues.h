#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The attribute values of a graphics state, with the defaults of a new state: the values a
// GStateImpl answers, and the own copies a GStateShadow keeps. The dash array, the CTM and
// the bookkeeping differ between the two and stay with them. A plain value: copies share
// handles as their handles do; the object pointers are borrowed from the document.
struct GStateValues {
    Common::Matrix2D m_transform;
    ColorValue m_stroke_color;
    PatternColor m_stroke_pattern{nullptr, -1};
    ColorSpace m_stroke_cs = ColorSpace::CreateDeviceGray();
    ColorValue m_fill_color;
    PatternColor m_fill_pattern{nullptr, -1};
    ColorSpace m_fill_cs = ColorSpace::CreateDeviceGray();
    int32_t m_rendering_intent = GState::e_relative_colorimetric;
    double m_flatness = 1.0;
    int32_t m_line_cap = GState::e_butt_cap;
    int32_t m_line_join = GState::e_miter_join;
    double m_line_width = 1.0;
    double m_miter_limit = 10.0;
    double m_dash_phase = 0;
    int32_t m_text_render_mode = GState::e_fill_text;
    double m_char_spacing = 0;
    double m_word_spacing = 0;
    double m_horizontal_scale = 100.0;
    double m_leading = 0;
    Font m_font;
    double m_font_size = 0;
    double m_text_rise = 0;
    bool m_text_knockout = true;
    int32_t m_blend_mode = 1;
    double m_fill_alpha = 1.0;
    double m_stroke_alpha = 1.0;
    bool m_ais = false;
    SoftMask m_soft_mask;
    bool m_stroke_overprint = false;
    bool m_fill_overprint = false;
    uint8_t m_overprint_mode = 0;
    bool m_auto_stroke_adjust = false;
    double m_smoothness = 0.1;
    SDF::Obj* mp_transfer = nullptr;
    SDF::Obj* mp_black_gen = nullptr;
    SDF::Obj* mp_ucr = nullptr;
    SDF::Obj* mp_halftone = nullptr;
};

} // namespace plx::PDF
