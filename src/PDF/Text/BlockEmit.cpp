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

bool BlankBetween(const TRun& a, const TRun& b) {
    return (b.prev == &a && (a.GetLastGlyph().flags & GlyphRecord::e_blank_after)) ||
           (b.GetGlyph(0).flags & GlyphRecord::e_blank_before);
}

// The gap from where the pen stops after run `a` to run `b`.
double GapBetween(const TRun& a, const TRun& b) {
    return b.box.x1 - (a.box.x2 - a.overhang);
}

// True when the first word fragment of `run` holds two characters or more.
bool FirstFragmentHasLetters(const TRun& run) {
    const uint32_t first = run.GetGlyph(0).char_index;
    for (uint32_t k = 1; k < static_cast<uint32_t>(run.glyph_count); ++k) {
        const GlyphRecord& g = run.GetGlyph(k);
        if (g.flags & GlyphRecord::e_fragment_start) return false;
        if (g.char_index != first) return true;
    }
    return false;
}

// True when the last word fragment of `run` holds two characters or more.
bool LastFragmentHasLetters(const TRun& run) {
    const GlyphRecord& last = run.GetLastGlyph();
    if (last.flags & GlyphRecord::e_fragment_start) return false;
    for (uint32_t k = static_cast<uint32_t>(run.glyph_count) - 1; k-- > 0;) {
        const GlyphRecord& g = run.GetGlyph(k);
        if (g.char_index != last.char_index) return true;
        if (g.flags & GlyphRecord::e_fragment_start) return false;
    }
    return false;
}

// True when `run` is one word fragment.
bool IsOneFragment(const TRun& run) {
    for (uint32_t k = 1; k < static_cast<uint32_t>(run.glyph_count); ++k)
        if (run.GetGlyph(k).flags & GlyphRecord::e_fragment_start) return false;
    return true;
}

// A lone glyph keeps no spacing between letters of its own.
constexpr double kNoneShown = -1;

// The spacing that the letters of a fragment of `run` keep: the run's tracking when the
// fragment holds two characters or more (`has_letters`), else kNoneShown.
double ShownTracking(const TRun& run, bool has_letters) {
    return has_letters ? Tracking(run.spacing, run.height) : kNoneShown;
}

// The tracking that the letters on both sides of the gap between runs `a` and `b` keep, the
// smaller where both show one, else 0. A lone glyph shows none of its own: `carried`, the
// tracking that joined it to the run before (kNoneShown for none), stands for it in `a`, and
// in `b` the tracking of the run `c` after it, when it goes on to `c` by that tracking.
double TrackingAcross(const TRun& a, const TRun& b, const TRun* c, double carried) {
    double before = ShownTracking(a, LastFragmentHasLetters(a));
    if (before == kNoneShown) before = carried;
    double after = ShownTracking(b, FirstFragmentHasLetters(b));
    if (after == kNoneShown && c && !c->IsEmpty() && IsOneFragment(b) && !BlankBetween(b, *c)) {
        const double next = ShownTracking(*c, FirstFragmentHasLetters(*c));
        const double gap = GapBetween(b, *c);
        if (IsTrackedLetterGap(gap, next, c->height) &&
            ClassifyGap(gap, c->height, b.GetMeanCharWidth(), c->GetMeanCharWidth()) !=
                GapKind::e_word_space)
            after = next;
    }
    if (before == kNoneShown) return after == kNoneShown ? 0.0 : after;
    if (after == kNoneShown) return before;
    return std::min(before, after);
}

// The tracking that joined the lone glyph of `run` to the run before it.
struct Carried {
    const TRun* run = nullptr;
    double tracking = 0;
};

// What the gap from run `a` to run `b` of one line reads as (see ClassifyGap). A blank
// between them is a word space; in mirrored mode, where blanks are runs of their own, only
// a blank and a gap of three quarters of a character are.
GapKind GapBetweenRuns(const TRun& a, const TRun& b, bool mirror) {
    if (BlankBetween(a, b)) return GapKind::e_word_space;
    if (mirror) {
        // In mirrored mode blanks are runs of their own, and part the words beside them.
        if (IsWhiteSpaceCode(a.GetLastGlyph().unit) || IsWhiteSpaceCode(b.GetGlyph(0).unit) ||
            IsMirroredWordGap(b.box.x1 - a.box.x2, b.height, a.GetMeanCharWidth(),
                              b.GetMeanCharWidth()))
            return GapKind::e_word_space;
        return GapKind::e_letters;
    }
    return ClassifyGap(GapBetween(a, b), b.height, a.GetMeanCharWidth(), b.GetMeanCharWidth());
}

// True when the narrow word space between runs `runs[i]` and `runs[i + 1]` is the tracking
// of letters placed on their own, or in runs of their own size: they go on one word.
// `carried` tells the tracking that joined a lone glyph to the run before it, and is set so
// when this gap joins a lone glyph.
bool GoesOnByTracking(const TLine::Runs& runs, size_t i, Carried& carried) {
    const TRun& a = *runs[i];
    const TRun& b = *runs[i + 1];
    const TRun* c = i + 2 < runs.size() ? runs[i + 2].get() : nullptr;
    const double tracking =
        TrackingAcross(a, b, c, carried.run == &a ? carried.tracking : kNoneShown);
    if (!IsTrackedLetterGap(GapBetween(a, b), tracking, b.height)) return false;
    if (IsOneFragment(b)) carried = {&b, tracking};
    return true;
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
    Carried carried;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < runs.size()) {
            TRun& a = *runs[i];
            TRun& b = *runs[i + 1];
            if (!a.IsEmpty() && !b.IsEmpty()) {
                const GapKind kind = GapBetweenRuns(a, b, context.mirror);
                if (kind == GapKind::e_word_space ||
                    (kind == GapKind::e_narrow_space && !GoesOnByTracking(runs, i, carried)))
                    b.GetGlyph(0).flags |= GlyphRecord::e_word_start;
            }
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
