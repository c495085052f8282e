/*
 * Compares an element's graphics state with the state on top of m_written and writes operators for
 * what differs. WriteGStateChanges runs the steps in a fixed order: ExtGState entries, transform,
 * rendering intent, colours, line state, text matrix and text state. Each step also stores the new
 * value in the written state, and the next element relies on that, so an operator written without
 * its setter would leave the two out of step. Text that is still waiting has to go out before an
 * operator changes the state it was meant for, which is why WriteTextArray precedes the output.
 */
#include "PDF/Content/ElementWriterImpl.h"

#include "Common/AlmostEqual.h"
#include "Common/Exception.h"
#include "PDF/Content/BlendMode.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// A component of a colour, 0 past the ones it holds.
double Component(const ColorValue& color, int32_t i) {
    // The cast turns a negative index into a huge one, so it also fails the test and gives 0.
    return static_cast<uint32_t>(i) < color.Size() ? color[static_cast<size_t>(i)] : 0;
}

SDF::Obj* SoftMaskObj(const GState& gs) {
    const SoftMask* mask = gs.GetSoftMask();
    return mask ? mask->GetSDFObj() : nullptr;
}

} // namespace

// The ExtGState step comes first because a soft mask can need a matrix of its own. That step may
// write a cm at once and change `transform`, the local copy, to what is left; the gs operator
// follows, and then the remaining transform.
void ElementWriterImpl::WriteGStateChanges(Element& element, Element::Type type, GState& gs,
                                           bool reset_transform) {
    mp_pending_gs = nullptr;
    Common::Matrix2D transform = gs.GetTransform();
    WriteExtGStateChanges(element, gs, transform);
    if (mp_pending_gs) WriteExtGState();

    GStateImpl& w = Written();
    // Compared with the identity and not with the written transform, because cm multiplies onto
    // the current matrix: a transform equal to the previous element's still has to be applied
    // again.
    if (!(transform == Common::Matrix2D())) {
        WriteTextArray();
        w.SetTransform(transform);
        Matrix(transform);
        Op(" cm");
    }
    // Since cm accumulates, a transform left in the element would count twice if the element were
    // written again. The copy above has already been used by now.
    if (reset_transform) {
        if (auto* impl = dynamic_cast<GStateImpl*>(&gs))
            impl->ClearTransform();
        else
            gs.ResetTransform();
    }

    const int32_t intent = gs.GetRenderingIntent();
    if (intent != w.GetRenderingIntent()) {
        WriteTextArray();
        w.SetRenderingIntent(intent);
        static constexpr const char* kIntents[] = {"/AbsoluteColorimetric ri",
                                                   "/RelativeColorimetric ri", "/Saturation ri",
                                                   "/Perceptual ri"};
        // Value 1 and everything outside 0 to 3 give RelativeColorimetric, so the table is not
        // read past its end. The written state keeps the original number, and the same value is
        // not written twice.
        Op(intent == 0 || intent == 2 || intent == 3 ? kIntents[intent] : kIntents[1]);
    }

    WriteColor(gs, true);
    WriteColor(gs, false);
    WriteLineState(gs);

    if ((type == Element::e_text || type == Element::e_text_new_line) && element.HasTextMatrix()) {
        // Tm takes effect at once, so waiting runs have to be shown first or they would move to
        // the new position.
        WriteTextArray();
        Matrix(element.GetTextMatrix());
        Op(" Tm");
    }
    WriteTextState(gs);
}

void ElementWriterImpl::WriteExtGStateChanges(Element& element, GState& gs,
                                              Common::Matrix2D& transform) {
    GStateImpl& w = Written();
    if (gs.GetBlendMode() != w.GetBlendMode()) {
        BeginExtGState();
        w.SetBlendMode(gs.GetBlendMode());
        mp_pending_gs->PutName(SDF::e_BM, BlendModeName(gs.GetBlendMode()));
    }
    SDF::Obj* mask = SoftMaskObj(gs);
    // Masks are compared by object, with null for none, so two states without a mask count as
    // equal.
    if (mask != SoftMaskObj(w)) {
        ApplySoftMaskMatrix(element, gs, transform);
        BeginExtGState();
        w.SetSoftMask(gs.GetSoftMask());
        if (mask)
            mp_pending_gs->Put(SDF::e_SMask, mask->Clone());
        else
            mp_pending_gs->PutName(SDF::e_SMask, SDF::e_None);
    }
    // These three helpers share one pattern: do nothing when equal, otherwise make sure the
    // pending dictionary exists, update the written state and add the entry. If only the fill
    // opacity goes from 1 to 0.5, the dictionary holds just /ca 0.5.
    const auto number = [&](bool differs, SDF::PredefinedName key, double value, auto set) {
        if (!differs) return;
        BeginExtGState();
        set();
        mp_pending_gs->PutNumber(key, value);
    };
    const auto boolean = [&](bool differs, SDF::PredefinedName key, bool value, auto set) {
        if (!differs) return;
        BeginExtGState();
        set();
        mp_pending_gs->PutBool(key, value);
    };
    const auto function = [&](SDF::Obj* e, SDF::Obj* cur, SDF::PredefinedName key, auto set) {
        if (e == cur) return;
        BeginExtGState();
        set();
        // A clone goes into the dictionary, so the element's own object stays out of it. A null
        // function is written as /Default, which sets back a function written earlier.
        if (e)
            mp_pending_gs->Put(key, e->Clone());
        else
            mp_pending_gs->PutName(key, SDF::e_Default);
    };
    number(gs.GetFillOpacity() != w.GetFillOpacity(), SDF::e_ca, gs.GetFillOpacity(),
           [&] { w.SetFillOpacity(gs.GetFillOpacity()); });
    number(gs.GetStrokeOpacity() != w.GetStrokeOpacity(), SDF::e_CA, gs.GetStrokeOpacity(),
           [&] { w.SetStrokeOpacity(gs.GetStrokeOpacity()); });
    boolean(gs.GetAISFlag() != w.GetAISFlag(), SDF::e_AIS, gs.GetAISFlag(),
            [&] { w.SetAISFlag(gs.GetAISFlag()); });
    if (gs.GetStrokeOverprint() != w.GetStrokeOverprint() ||
        gs.GetFillOverprint() != w.GetFillOverprint()) {
        // Both flags are written even if one differs, because OP without op would set the two
        // together.
        BeginExtGState();
        w.SetStrokeOverprint(gs.GetStrokeOverprint());
        w.SetFillOverprint(gs.GetFillOverprint());
        mp_pending_gs->PutBool(SDF::e_OP, gs.GetStrokeOverprint());
        mp_pending_gs->PutBool(SDF::e_op, gs.GetFillOverprint());
    }
    number(gs.GetOverprintMode() != w.GetOverprintMode(), SDF::e_OPM, gs.GetOverprintMode(),
           [&] { w.SetOverprintMode(gs.GetOverprintMode()); });
    boolean(gs.GetAutoStrokeAdjust() != w.GetAutoStrokeAdjust(), SDF::e_SA,
            gs.GetAutoStrokeAdjust(), [&] { w.SetAutoStrokeAdjust(gs.GetAutoStrokeAdjust()); });
    number(gs.GetSmoothnessTolerance() != w.GetSmoothnessTolerance(), SDF::e_SM,
           gs.GetSmoothnessTolerance(),
           [&] { w.SetSmoothnessTolerance(gs.GetSmoothnessTolerance()); });
    function(gs.GetTransferFunct(), w.GetTransferFunct(), SDF::e_TR2,
             [&] { w.SetTransferFunct(gs.GetTransferFunct()); });
    function(gs.GetBlackGenFunct(), w.GetBlackGenFunct(), SDF::e_BG2,
             [&] { w.SetBlackGenFunct(gs.GetBlackGenFunct()); });
    function(gs.GetUCRFunct(), w.GetUCRFunct(), SDF::e_UCR2,
             [&] { w.SetUCRFunct(gs.GetUCRFunct()); });
    function(gs.GetHalftone(), w.GetHalftone(), SDF::e_HT,
             [&] { w.SetHalftone(gs.GetHalftone()); });
    boolean(gs.IsTextKnockout() != w.IsTextKnockout(), SDF::e_TK, gs.IsTextKnockout(),
            [&] { w.SetTextKnockout(gs.IsTextKnockout()); });
}

// The soft mask's group is placed by the CTM at the time gs runs; when the mask was set
// under another matrix, that matrix is established first (and undone by the element's own
// transform afterwards), so that the element still ends up with its own CTM.
void ElementWriterImpl::ApplySoftMaskMatrix(Element& element, GState& gs,
                                            Common::Matrix2D& transform) {
    // A worked case with horizontal shifts: 20 is in force, the element adds 10 (CTM 30), and the
    // mask was set at 25. Then x = 10 - 30 + 25 = 5, which brings the matrix to 25 for gs. What
    // remains is -5 + 10 = 5, and the element ends at 30.
    const Common::Matrix2D s = gs.GetSoftMaskTransform();
    const double values[6] = {s.m_a, s.m_b, s.m_c, s.m_d, s.m_h, s.m_v};
    bool recorded = false;
    // Six values near 0 mean that no matrix was recorded. An identity does count as recorded,
    // since two of its values are 1.
    for (double v : values) recorded = recorded || !Common::AlmostEqual(v, 0);
    if (!recorded) return;
    Common::Matrix2D x = transform;
    x.Concat(element.GetCTM().Inverse());
    x.Concat(s);
    if (!x.IsIdentity()) {
        WriteTextArray();
        Matrix(x);
        Op(" cm");
    }
    transform = x.Inverse() * transform;
}

void ElementWriterImpl::WriteColor(GState& gs, bool stroke) {
    GStateImpl& w = Written();
    const ColorSpace cs = stroke ? gs.GetStrokeColorSpace() : gs.GetFillColorSpace();
    const ColorSpace written = stroke ? w.GetStrokeColorSpace() : w.GetFillColorSpace();
    const ColorValue& color = stroke ? gs.GetStrokeColor() : gs.GetFillColor();
    bool space_changed = false;
    // Spaces are compared by implementation object, so an equal space held by another object is
    // written again.
    if (cs.GetImpl() != written.GetImpl()) {
        WriteTextArray();
        if (stroke)
            w.SetStrokeColorSpace(cs);
        else
            w.SetFillColorSpace(cs);
        const ColorSpace::Type type = cs.GetType();
        static constexpr const char* kDeviceOps[2][3] = {{" g", " rg", " k"}, {" G", " RG", " K"}};
        if (type == ColorSpace::e_device_gray || type == ColorSpace::e_device_rgb ||
            type == ColorSpace::e_device_cmyk) {
            static constexpr int32_t kComponents[] = {1, 3, 4};
            // The device operators set space and colour in one go, so this branch returns without
            // the general colour step. Red in RGB gives "1 0 0 rg". The type serves as index into
            // both tables.
            for (int32_t i = 0; i < kComponents[type]; ++i) {
                if (i) Blank();
                Number(Component(color, i));
            }
            Op(kDeviceOps[stroke][type]);
            if (stroke)
                w.SetStrokeColor(color);
            else
                w.SetFillColor(color);
            return;
        }
        SDF::Obj* obj = cs.GetImpl()->GetSDFObj();
        if (type == ColorSpace::e_pattern && obj && obj->IsName(SDF::e_Pattern)) {
            Op(stroke ? "/Pattern CS" : "/Pattern cs");
        } else {
            m_writer.WriteUChar('/');
            Text(AddColorSpaceResource(obj));
            Op(stroke ? " CS" : " cs");
        }
        // Choosing a space resets the current colour to that space's initial value, so the colour
        // below has to be written even if its numbers equal the written ones.
        space_changed = true;
    }

    const int32_t n = cs.GetComponentNum();
    const ColorValue& written_color = stroke ? w.GetStrokeColor() : w.GetFillColor();
    if (n > 0) {
        bool differs = space_changed;
        for (int32_t i = 0; i < n && !differs; ++i)
            differs = Component(color, i) != Component(written_color, i);
        if (!differs) return;
        WriteTextArray();
        if (stroke)
            w.SetStrokeColor(color);
        else
            w.SetFillColor(color);
        for (int32_t i = 0; i < n; ++i) {
            Number(Component(color, i));
            Blank();
        }
        Op(stroke ? "SCN" : "scn");
        return;
    }

    const PatternColor& pattern = stroke ? gs.GetStrokePattern() : gs.GetFillPattern();
    SDF::Obj* pattern_obj = pattern.GetSDFObj();
    if (!pattern_obj) return;
    const PatternColor& written_pattern = stroke ? w.GetStrokePattern() : w.GetFillPattern();
    if (pattern.GetType() == PatternColor::e_uncolored_tiling_pattern) {
        // An uncoloured pattern without an underlying space has no colour to give; both
        // sides leave the colour unwritten rather than fail the whole content.
        const ColorSpace base = cs.GetBaseColorSpace();
        if (!base) return;
        const int32_t m = base.GetComponentNum();
        // The components of the underlying space come before the pattern name, as in "1 0 0 /PT3
        // scn", because the pattern itself carries no colour.
        WriteTextArray();
        for (int32_t i = 0; i < m; ++i) {
            Number(Component(color, i));
            Blank();
        }
        if (stroke)
            w.SetStrokeColor(pattern, color);
        else
            w.SetFillColor(pattern, color);
    } else {
        // A coloured pattern is fully described by its object, so the same object in an unchanged
        // space needs no output.
        if (!space_changed && written_pattern.GetSDFObj() == pattern_obj) return;
        WriteTextArray();
        if (stroke)
            w.SetStrokeColor(pattern);
        else
            w.SetFillColor(pattern);
    }
    m_writer.WriteUChar('/');
    Text(AddPatternResource(pattern_obj));
    Op(stroke ? " SCN" : " scn");
}

void ElementWriterImpl::WriteLineState(GState& gs) {
    GStateImpl& w = Written();
    Update(gs.GetFlatness(), w.GetFlatness(), " i", [&] { w.SetFlatness(gs.GetFlatness()); });
    Update(gs.GetLineCap(), w.GetLineCap(), " J", [&] { w.SetLineCap(gs.GetLineCap()); });
    Update(gs.GetLineJoin(), w.GetLineJoin(), " j", [&] { w.SetLineJoin(gs.GetLineJoin()); });
    Update(gs.GetLineWidth(), w.GetLineWidth(), " w", [&] { w.SetLineWidth(gs.GetLineWidth()); });
    Update(gs.GetMiterLimit(), w.GetMiterLimit(), " M",
           [&] { w.SetMiterLimit(gs.GetMiterLimit()); });
    // Array and phase are operands of one operator, so a change in either writes both. Dashes 3
    // and 2 with phase 0 give "[3 2 ] 0 d", and an empty array gives "[] 0 d", a solid line.
    gs.GetDashes(m_scratch);
    std::vector<double> written;
    w.GetDashes(written);
    if (m_scratch != written || gs.GetPhase() != w.GetPhase()) {
        WriteTextArray();
        w.SetDashPattern(m_scratch, gs.GetPhase());
        m_writer.WriteUChar('[');
        for (double d : m_scratch) {
            Number(d);
            Blank();
        }
        Text("] ");
        Number(gs.GetPhase());
        Op(" d");
    }
}

void ElementWriterImpl::WriteTextState(GState& gs) {
    GStateImpl& w = Written();
    Update(gs.GetCharSpacing(), w.GetCharSpacing(), " Tc",
           [&] { w.SetCharSpacing(gs.GetCharSpacing()); });
    Update(gs.GetWordSpacing(), w.GetWordSpacing(), " Tw",
           [&] { w.SetWordSpacing(gs.GetWordSpacing()); });
    Update(gs.GetHorizontalScale(), w.GetHorizontalScale(), " Tz",
           [&] { w.SetHorizontalScale(gs.GetHorizontalScale()); });
    // WriteNewTextLine depends on this step: it picks T* by the element's leading, which has to be
    // the written one by then.
    Update(gs.GetLeading(), w.GetLeading(), " TL", [&] { w.SetLeading(gs.GetLeading()); });
    const Font font = gs.GetFont();
    // Tf sets font and size together, so a difference in either writes both. A state without a
    // font leaves the written font in place.
    if (font && (font.GetImpl() != w.FontRef().GetImpl() || gs.GetFontSize() != w.GetFontSize())) {
        WriteTextArray();
        w.SetFont(font, gs.GetFontSize());
        m_writer.WriteUChar('/');
        Text(AddResource("Font", "F", font.GetImpl()->GetSDFObj()));
        Blank();
        Number(gs.GetFontSize());
        Op(" Tf");
    }
    Update(gs.GetTextRenderMode(), w.GetTextRenderMode(), " Tr",
           [&] { w.SetTextRenderMode(gs.GetTextRenderMode()); });
    Update(gs.GetTextRise(), w.GetTextRise(), " Ts", [&] { w.SetTextRise(gs.GetTextRise()); });
}

} // namespace plx::PDF
