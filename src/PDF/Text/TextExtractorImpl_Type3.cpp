// Type 3 glyphs: what a glyph procedure paints gives the glyph's box, and, where the font
// gives no width or metrics, its advance.
#include "PDF/Text/TextExtractorImpl.h"

#include <algorithm>

#include "Common/AlmostEqual.h"
#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/ElementReader.h"
#include "PDF/Content/GState.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Name.h"

namespace plx::PDF {

namespace {

// The clip of a glyph procedure before it clips anything.
constexpr double kUnbounded = 1e7;

bool HasNoArea(const Rect& r) {
    return Common::AlmostEqual(r.x2 - r.x1, 0) || Common::AlmostEqual(r.y2 - r.y1, 0);
}

// Elements whose box tells what a glyph procedure paints or clips. A path that only clips
// narrows the clip by its own box.
bool HasPaintBox(Element& e) {
    switch (e.GetType()) {
    case Element::e_path:
        return e.IsStroked() || e.IsFilled() || e.IsClippingPath();
    case Element::e_image:
    case Element::e_inline_image:
    case Element::e_shading:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TextExtractorImpl::MeasureType3Glyph(SDF::Obj* font_dict, SDF::Obj* procedure, Box& box) {
    if (std::find(m_type3_procedures.begin(), m_type3_procedures.end(), procedure) !=
            m_type3_procedures.end() ||
        m_type3_procedures.size() >= kMaxType3Depth)
        return false; // a glyph that draws itself, or nesting beyond reason
    m_type3_procedures.push_back(procedure);
    // Taken off again however the walk ends.
    struct Pop {
        std::vector<SDF::Obj*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{m_type3_procedures};
    ClipStack clips(Rect(-kUnbounded, -kUnbounded, kUnbounded, kUnbounded));
    Box result;
    bool painted = false;
    ElementReader reader;
    try {
        reader.Begin(procedure, font_dict ? font_dict->FindObj(SDF::e_Resources) : nullptr);
    } catch (const Common::Exception&) {
        return false; // a procedure that cannot be read paints nothing
    }
    std::vector<SDF::Obj*> forms;
    WalkType3Glyph(reader, clips, result, painted, forms);
    reader.End();
    // A measure cut short by the page's budget must not be kept for the glyph: the text
    // object ends here, and the page walk after it.
    PLX_VERIFY_AS(!m_budget.IsSpent(), "page budget", "The page asks for %s",
                  m_budget.GetReason().c_str());
    box = result;
    return painted;
}

void TextExtractorImpl::WalkType3Glyph(ElementReader& reader, ClipStack& clips, Box& result,
                                       bool& painted, std::vector<SDF::Obj*>& forms) {
    while (Element* e = reader.Next()) {
        if (!m_budget.TakeElement()) return;
        const Element::Type type = e->GetType();
        if (type == Element::e_form) {
            SDF::Obj* xobject = e->GetXObject();
            if (std::find(forms.begin(), forms.end(), xobject) != forms.end()) return;
            if (forms.size() >= static_cast<size_t>(kMaxFormDepth)) continue;
            if (!m_budget.TakeFormEntry()) return;
            clips.Save();
            Rect form_box;
            if (e->GetBBox(form_box)) clips.Intersect(form_box);
            forms.push_back(xobject);
            reader.FormBegin();
            WalkType3Glyph(reader, clips, result, painted, forms);
            reader.End();
            forms.pop_back();
            clips.Restore();
            if (m_budget.IsSpent()) return;
            continue;
        }
        if (type == Element::e_group_begin) {
            clips.Save();
            continue;
        }
        if (type == Element::e_group_end) {
            clips.Restore();
            continue;
        }
        if (!e->IsOCVisible() || HasNoArea(clips.Top())) continue;
        Rect box;
        bool found = false;
        if (type == Element::e_text) {
            Box text_box;
            found = MeasureType3Text(*e, text_box);
            box = Rect(text_box.x1, text_box.y1, text_box.x2, text_box.y2);
        } else if (HasPaintBox(*e)) {
            found = e->GetBBox(box);
            box.Normalize();
            if (!found && type == Element::e_shading) {
                box = clips.Top();
                found = true;
            }
        }
        if (!found) continue;
        Rect inside;
        if (!inside.IntersectRect(box, clips.Top())) continue;
        if (IsPaintingElement(*e)) {
            const Box b{inside.x1, inside.y1, inside.x2, inside.y2};
            if (!painted)
                result = b;
            else
                GrowBox(result, b);
            painted = true;
        }
        if (IsClippingElement(*e)) clips.SetTop(inside);
    }
}

// Text inside a glyph procedure: the union of its glyphs' boxes in the procedure's space.
bool TextExtractorImpl::MeasureType3Text(Element& text, Box& box) {
    GState& gs = *text.GetGState();
    TextState state;
    if (!state.Setup(text, gs)) return false;
    if (gs.GetTextRenderMode() == GState::e_invisible_text && state.font_type != Font::e_Type3)
        return false;
    bool found = false;
    for (CharIterator it = text.GetCharIterator(), end = text.GetCharIteratorEnd(); it != end;
         ++it) {
        Box glyph_box;
        if (!GetGlyphBBox(mp_cache, state, it.m_code, glyph_box, *this)) continue;
        Common::Matrix2D glyph = state.glyph_base;
        glyph.m_h = state.flip_x * it.m_x;
        glyph.m_v = state.flip_y * it.m_y;
        Common::Quad ignored;
        TransformBox(glyph_box, state.page_matrix * glyph, ignored);
        if (!found)
            box = glyph_box;
        else
            GrowBox(box, glyph_box);
        found = true;
    }
    return found;
}

Box TextExtractorImpl::GetAdvanceBox(const TextState& state, uint32_t code, double x, double y) {
    if (!state.NeedsType3Procedure(code)) return state.GetAdvanceBox(code, x, y);
    // The glyph's width or the font's metrics are missing: what its procedure paints stands
    // in, measured once per font and code.
    Box painted;
    bool found = false;
    if (!mp_cache || !FindType3Advance(*mp_cache, state.font_dict, code, painted, found)) {
        SDF::Obj* procedure = state.font.GetType3GlyphStream(code);
        found = procedure && MeasureType3Glyph(state.font_dict, procedure, painted);
        if (mp_cache) AddType3Advance(*mp_cache, state.font_dict, code, painted, found);
    }
    // A font matrix that flattens the glyph: a box without extent at the pen, so that the
    // glyph is still tested against the clip where it stands.
    if (state.type3_sx == 0 || state.type3_sy == 0) return Box{x, y, x, y};
    const double width = state.font.GetWidth(code);
    // Nothing painted: the glyph's width along the baseline, so that glyphs set one after
    // the other still touch (none without a width either).
    if (!found || (painted.x2 - painted.x1 == 0 && painted.y2 - painted.y1 == 0))
        return Box{x, y, x + state.hscale * state.font_size * state.type3_sx * width, y};
    const double x2 = x + state.hscale * state.font_size * state.type3_sx *
                              (width == 0 ? painted.x2 - painted.x1 : width);
    if (state.ascent != 0 || state.descent != 0)
        return {x, y + state.descent, x2, y + state.ascent};
    // No metrics: the painted box, brought to text space, gives the extent about the baseline.
    Box in_text = painted;
    Common::Quad ignored;
    TransformBox(in_text, state.glyph_base, ignored);
    return {x, y + in_text.y1, x2, y + in_text.y2};
}

} // namespace plx::PDF
