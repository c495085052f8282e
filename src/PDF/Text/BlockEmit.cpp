// How the blocks of a page write themselves into the result: paragraphs open a line record
// per line, lines decide where words break between their runs, runs write their glyphs.
#include <algorithm>

#include "Common/AlmostEqual.h"
#include "PDF/Font.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/Text/WordGap.h"
#include "PDF/Text/ProcessingFlags.h"

namespace plx::PDF {

namespace {

bool Encloses(const ImageCover& cover, const Box& b) {
    return cover.x1 <= b.x1 && b.x2 <= cover.x2 && cover.y1 <= b.y1 && b.y2 <= cover.y2;
}

// The first opaque image drawn after the run that covers all of it, as a position in the
// covers; the end when there is none.
size_t FindCoveringImage(const std::vector<ImageCover>& covers, const TRun& run) {
    for (size_t i = 0; i < covers.size(); ++i) {
        const ImageCover& c = covers[i];
        if (c.element_index > run.element_index && !c.see_through && Encloses(c, run.box))
            return i;
    }
    return covers.size();
}

bool IsHiddenUnder(const std::vector<ImageCover>& covers, size_t first, const Box& b) {
    for (size_t i = first; i < covers.size(); ++i)
        if (Encloses(covers[i], b)) return true;
    return false;
}

bool StartsWord(const TRun& a, const TRun& b, bool mirror) {
    const GlyphRecord& a_last = a.GetLastGlyph();
    const GlyphRecord& b_first = b.GetGlyph(0);
    if (b.prev == &a && (a_last.flags & GlyphRecord::e_blank_after)) return true;
    if (b_first.flags & GlyphRecord::e_blank_before) return true;
    if (mirror) {
        // In mirrored mode blanks are runs of their own, and part the words beside them.
        if (IsWhiteSpaceCode(a_last.unit) || IsWhiteSpaceCode(b_first.unit)) return true;
        return IsMirroredWordGap(b.box.x1 - a.box.x2, b.height, a.GetMeanCharWidth(),
                                 b.GetMeanCharWidth());
    }
    return IsWordGap(b.box.x1 - (a.box.x2 - a.overhang), b.height, a.GetMeanCharWidth(), b.GetMeanCharWidth());
}

// Hands every glyph of the run to `emit` in order, closing a word between its fragments.
template <class EmitGlyph>
void EmitGlyphs(const TRun& run, TextResultBuilder& out, EmitGlyph emit) {
    const auto count = static_cast<uint32_t>(run.glyph_count);
    for (uint32_t k = 0; k < count; ++k) {
        const GlyphRecord& g = run.GetGlyph(k);
        if (k != 0 && (g.flags & GlyphRecord::e_fragment_start)) out.EndWord(false);
        emit(g);
    }
}

} // namespace

void TRun::Emit(TextResultBuilder& out, const EmitContext& context) {
    if (IsEmpty()) return;
    if (GetGlyph(0).flags & GlyphRecord::e_word_start) out.EndWord(false);

    static const std::vector<ImageCover> kNoImages;
    const std::vector<ImageCover>& covers = context.images ? *context.images : kNoImages;
    size_t covering = covers.size();
    if (Given(out.GetFlags(), e_remove_hidden_text))
        covering = FindCoveringImage(covers, *this);

    if (!out.KeepsLayout() && covering == covers.size()) {
        // Only the text is kept: no glyph needs its box.
        static const Box kNoBox;
        static const Common::Quad kNoQuad{};
        EmitGlyphs(*this, out, [&](const GlyphRecord& g) {
            out.AddChar(g.unit, g.char_index, kNoBox, kNoQuad, g.reserved);
        });
        return;
    }
    out.SetStyle(font, height, color);

    // All glyphs of a font get the vertical extent of the font's box, mapped once per run
    // through the glyph base; each glyph then only moves it to its origin.
    Box font_box;
    bool use_font_box = context.caches && GetFontBox(*context.caches, font, font_box) &&
                        !Common::AlmostEqual(font_box.y2 - font_box.y1, 0);
    if (use_font_box) {
        Common::Quad ignored;
        TransformBox(font_box, glyph_base, ignored);
    }

    EmitGlyphs(*this, out, [&](const GlyphRecord& g) {
        Box box;
        Common::Quad page_quad;
        if (covering < covers.size() || !use_font_box) {
            page_quad = GetPageQuad(g);
            box = QuadBBox(page_quad);
            if (covering < covers.size() && IsHiddenUnder(covers, covering, box)) return;
        }
        if (!use_font_box) {
            out.AddChar(g.unit, g.char_index, box, page_quad, g.reserved);
            return;
        }
        const double bottom = font_box.y1 + g.y, top = font_box.y2 + g.y;
        const double xs[4] = {g.text_box.x1, g.text_box.x2, g.text_box.x2, g.text_box.x1};
        const double ys[4] = {bottom, bottom, top, top};
        const Common::Matrix2D& m = page_matrix;
        Common::Quad quad;
        for (int k = 0; k < 4; ++k) {
            quad[2 * k] = MapX(m, xs[k], ys[k]);
            quad[2 * k + 1] = MapY(m, xs[k], ys[k]);
        }
        out.AddChar(g.unit, g.char_index, QuadBBox(quad), quad, g.reserved);
    });
}

void TLine::Emit(TextResultBuilder& out, const EmitContext& context) {
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < runs.size()) {
            TRun& a = *runs[i];
            TRun& b = *runs[i + 1];
            if (!a.IsEmpty() && !b.IsEmpty() && StartsWord(a, b, context.mirror))
                b.GetGlyph(0).flags |= GlyphRecord::e_word_start;
        }
        runs[i]->Emit(out, context);
    }
}

void TPara::Emit(TextResultBuilder& out, const EmitContext& context) {
    out.BeginParagraph();
    for (auto& line : lines) {
        if (line->runs.empty()) continue;
        out.BeginLine(QuadBBox(line->quad), line->quad, line->runs.front()->upright);
        line->Emit(out, context);
        out.EndLine();
    }
    out.EndParagraph();
}

} // namespace plx::PDF
