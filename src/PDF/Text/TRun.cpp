/*
 * Builds a run over consecutive glyph records in a shared GlyphStore, and joins runs into lines
 * and paragraphs. The run itself keeps only the first glyph's index and a count, so AddFragment
 * and TakeIn depend on glyphs arriving in store order without gaps. Boxes are held in the run's
 * text space and on the page, and the two must grow together. IsJoinable and Join take over both
 * blocks when they return one, and neither when they return null.
 */
#include "PDF/Text/TRun.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "PDF/Text/Rules/LineJudge.h"
#include "PDF/Text/Rules/ParagraphJudge.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/WordGap.h"

namespace plx::PDF {

namespace {

// A matrix that scales and moves without turning or slanting: boxes mapped by it, and their
// unions, are the corners of boxes.
bool IsScaleOnly(const Common::Matrix2D& m) {
    return m.m_b == 0 && m.m_c == 0;
}

} // namespace

std::unique_ptr<TRun> TRun::MakeInStore(SDF::Obj* font_dict, double run_height, uint8_t red,
                                        uint8_t green, uint8_t blue, uint64_t index, double base,
                                        const Common::Matrix2D& page_matrix, GlyphStore& glyphs,
                                        uint32_t glyph_base) {
    std::unique_ptr<TRun> run(new (glyphs) TRun(font_dict, run_height, red, green, blue, index,
                                                base, page_matrix, glyphs, glyph_base));
    // Tells operator delete to give the block back to the store's pool rather than to the heap.
    run->m_in_store = true;
    return run;
}

// A destroying delete runs in place of the destructor call, so it makes that call itself. The
// store is read first, because the run's members are gone afterwards.
void TRun::operator delete(TRun* run, std::destroying_delete_t) {
    GlyphStore* store = run->m_in_store ? run->mp_glyphs : nullptr;
    run->~TRun();
    if (store)
        store->GetRunPool().Give(run);
    else
        ::operator delete(run);
}

TRun::TRun(SDF::Obj* font_dict, double run_height, uint8_t red, uint8_t green, uint8_t blue,
           uint64_t index, double base, const Common::Matrix2D& page_matrix, GlyphStore& glyphs,
           uint32_t glyph_base)
    : Block(e_run),
      m_settings_at(glyphs.KeepRunSettings(
          {font_dict, glyph_base, glyphs.KeepPageMatrix(page_matrix), {red, green, blue}})),
      element_index(static_cast<uint32_t>(std::min<uint64_t>(index, UINT32_MAX))), baseline(base),
      mp_glyphs(&glyphs) {
    height = run_height;
}

RunExtras& TRun::TakeExtras() {
    // Index 0 stands for no extras yet, so a run takes a place in the store only when it first
    // needs one.
    if (m_extras_at == 0) m_extras_at = mp_glyphs->AddRunExtras();
    return mp_glyphs->GetRunExtras(m_extras_at);
}

void TRun::AddFragment(const WordFrag& frag) {
    if (IsEmpty()) {
        box = frag.box;
        first_glyph = frag.first;
        marks_only = frag.marks_only;
    } else {
        GrowBox(box, frag.box);
        marks_only = marks_only && frag.marks_only;
    }
    constexpr uint8_t kAtStart =
        GlyphRecord::e_blank_before | GlyphRecord::e_word_start | GlyphRecord::e_spacing_start;
    GlyphStore& store = *mp_glyphs;
    // The flags about what comes before go to the fragment's first glyph, the blank after it to
    // its last. A fragment must hold at least one glyph, or the second line would mark the glyph
    // before it.
    store[frag.first].flags |= GlyphRecord::e_fragment_start | (frag.flags & kAtStart);
    store[frag.first + frag.count - 1].flags |= frag.flags & GlyphRecord::e_blank_after;
    glyph_count += static_cast<int32_t>(frag.count);
    baseline = frag.baseline;
}

// True when both runs share font, glyph base, colour and an unturned page matrix, compared bit for
// bit. Only m_h may differ, a move along the line, which TakeIn makes up for.
bool TRun::DrawnAlike(const TRun& other) const {
    if (m_settings_at == other.m_settings_at) return IsScaleOnly(GetPageMatrix());
    const RunSettings &a = GetSettings(), &b = other.GetSettings();
    const Common::Matrix2D &p = GetPageMatrix(), &q = other.GetPageMatrix();
    return a.font == b.font && a.glyph_base == b.glyph_base &&
           std::equal(a.color, a.color + 3, b.color) && IsScaleOnly(p) && IsScaleOnly(q) &&
           SameBits(p.m_a, q.m_a) && SameBits(p.m_d, q.m_d) && SameBits(p.m_v, q.m_v);
}

void TRun::TakeIn(const TRun& next) {
    Box next_box = next.GetQuadTextBox();
    if (next.m_settings_at != m_settings_at) {
        // Drawn with a text matrix of its own, moved along the line from this run's: its
        // glyphs' boxes move into this run's text space, and what the store kept for it
        // alone goes.
        const Common::Matrix2D &p = GetPageMatrix(), &q = next.GetPageMatrix();
        // With m_a = 2 and m_h = 100 here and 110 in `next`, the shift is 5: a glyph at x = 3
        // there lies at 2 * 3 + 110 = 116 on the page, and at 8 here it still does, 2 * 8 + 100.
        const double shift = (q.m_h - p.m_h) / p.m_a;
        for (uint32_t k = 0; k < static_cast<uint32_t>(next.glyph_count); ++k) {
            Box& glyph = (*mp_glyphs)[next.first_glyph + k].text_box;
            glyph.x1 += shift;
            glyph.x2 += shift;
        }
        // This copy was taken before the loop moved the glyphs, so it needs the same shift.
        next_box.x1 += shift;
        next_box.x2 += shift;
        mp_glyphs->ForgetLastRunSettings(next.m_settings_at, m_settings_at);
    }
    Box quad_box = GetQuadTextBox();
    GrowBox(quad_box, next_box);
    GrowBox(box, next.box);
    // The glyphs carry on the word that this run's last glyph ends.
    (*mp_glyphs)[next.first_glyph].flags &= ~GlyphRecord::e_fragment_start;
    // Holds only if the glyphs of `next` directly follow this run's in the store, since
    // first_glyph stays as it is.
    glyph_count += next.glyph_count;
    pen_end = next.pen_end;
    SetOverhang(next.GetOverhang());
    if (m_quad_from == e_kept_box) {
        // A long run grows its kept box rather than keep another.
        mp_glyphs->GetQuadBox(m_quad_box_at) = quad_box;
        return;
    }
    SetQuadBox(quad_box);
}

// Starts from glyph 0, so the run must not be empty.
Box TRun::GetGlyphBoxUnion() const {
    Box united = GetGlyph(0).text_box;
    const auto count = static_cast<uint32_t>(glyph_count);
    for (uint32_t k = 1; k < count; ++k) GrowBox(united, GetGlyph(k).text_box);
    return united;
}

// Unites in two steps, glyphs into fragments and fragments into the run. With fragment starts at
// glyphs 0 and 3 of five, glyphs 0 to 2 are closed at k = 3, and 3 and 4 after the loop. An empty
// run gives a zero quad.
Common::Quad TRun::GetGlyphQuadUnion() const {
    Common::Quad run_quad{}, frag_quad{};
    bool have_fragment = false;
    const auto close_fragment = [&] {
        if (have_fragment)
            Common::UnionQuads(run_quad.data(), frag_quad.data(), 1);
        else
            run_quad = frag_quad;
        have_fragment = true;
    };
    const auto count = static_cast<uint32_t>(glyph_count);
    for (uint32_t k = 0; k < count; ++k) {
        const GlyphRecord& glyph = GetGlyph(k);
        const Common::Quad glyph_quad = GetPageQuad(glyph);
        if (glyph.flags & GlyphRecord::e_fragment_start) {
            if (k != 0) close_fragment();
            frag_quad = glyph_quad;
        } else {
            Common::UnionQuads(frag_quad.data(), glyph_quad.data(), 1);
        }
    }
    if (count != 0) close_fragment();
    return run_quad;
}

Block* TRun::IsJoinable(Block* other) {
    // A line judges the run by its own ends and may take it in; a paragraph answers null.
    if (other->GetKind() != e_run) return other->IsJoinable(this);
    auto* run = static_cast<TRun*>(other);
    if (!JudgeSameLine(LineEvidence::OfPlaced(*this, *run)).same) return nullptr;
    auto line = std::make_unique<TLine>();
    line->AddRun(std::unique_ptr<TRun>(this));
    line->AddRun(std::unique_ptr<TRun>(run));
    return line.release();
}

Block* TRun::Join(Block* other) {
    if (other->GetKind() == e_para ||
        !JudgeNextLine(NextLineEvidence::OfPlaced(*this, *other)).next)
        return nullptr;
    // This run becomes the upper line and `other` the one below, the order in which AddLine
    // measures the step.
    auto para = std::make_unique<TPara>();
    para->AddLine(WrapInLine(std::unique_ptr<TRun>(this)));
    para->AddLine(AsLine(other));
    return para.release();
}

} // namespace plx::PDF
