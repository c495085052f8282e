#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "Common/Matrix2D.h"
#include "PDF/Text/Block.h"
#include "PDF/Text/WordFrag.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The word fragments of one text element, with what they share: the font, the colour, the
// height of the text and the two matrices of the element; or of elements drawn one after the
// other in all of these, each carrying on the last word of the one before (TakeIn). Its
// glyphs are a range of the page's glyph store, the fragments ranges within it.
class TRun final : public Block {
public:
    // `font` is the font dictionary (borrowed from the document; null for none);
    // `page_matrix` maps the element's text space to the page (in mirrored mode, to the
    // mirrored page); `glyph_base` is the position of the element's glyph matrix in `glyphs`
    // (GlyphStore::KeepGlyphBase). The glyphs, the matrices and what the run shares with
    // others are kept in `glyphs` (the engine's, for the page), which must outlive the run.
    TRun(SDF::Obj* font, double height, uint8_t red, uint8_t green, uint8_t blue,
         uint64_t element_index, double baseline, const Common::Matrix2D& page_matrix,
         GlyphStore& glyphs, uint32_t glyph_base = 0);

    // A run made in the memory of `glyphs` (its run pool), as the engine makes its runs: a
    // page makes up to a million, which then cost their own size and no call to the heap.
    // The run must be gone before the store is cleared.
    static std::unique_ptr<TRun> MakeInStore(SDF::Obj* font, double height, uint8_t red,
                                             uint8_t green, uint8_t blue, uint64_t element_index,
                                             double baseline, const Common::Matrix2D& page_matrix,
                                             GlyphStore& glyphs, uint32_t glyph_base = 0);
    // A run made with `new` lives on the heap; one made in a store goes back to its pool.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(TRun* run, std::destroying_delete_t);
    // Only for a constructor that throws.
    static void operator delete(void* memory) { ::operator delete(memory); }

    // Appends `frag`, whose glyphs must follow the run's own in the store, marking its first
    // and last glyph: the first fragment gives the run its box, later ones grow it.
    void AddFragment(const WordFrag& frag);
    // The run's corners p0..p3 on the page (in mirrored mode, on the mirrored page), worked
    // out when asked, which is once or twice in a run's life: a page holds thousands of runs,
    // and 64 bytes more in each cost more in memory touched than the few multiplications.
    // They are the corners of the box given to SetQuadBox, or else the union of the glyphs'
    // (GetGlyphQuadUnion).
    Common::Quad GetQuad() const {
        if (HasQuadBox()) return MappedCorners(GetQuadTextBox(), GetPageMatrix());
        // A lone glyph's quad is the union of one.
        return glyph_count == 1 ? GetPageQuad(GetGlyph(0)) : GetGlyphQuadUnion();
    }
    // Makes the run's quad the corners of `text_box`, a box in text space (most runs take
    // their text element's box, so that no glyph loop unites quads). Most such boxes are the
    // union of the run's own glyphs' boxes, which a short run unites again when asked
    // rather than keep (a page of a million words each drawn on its own would keep 32 MB of
    // them): only another box, or that of a longer run, is kept, in the store.
    void SetQuadBox(const Box& text_box) {
        // GetQuad unites the glyphs' boxes as this test does, to the same bits.
        if (!IsEmpty() && glyph_count <= kUnitedGlyphs && SameBits(text_box, GetGlyphBoxUnion())) {
            m_quad_from = e_glyph_boxes;
        } else {
            m_quad_from = e_kept_box;
            m_quad_box_at = mp_glyphs->KeepQuadBox(text_box);
        }
    }
    // Takes in `next`, a run drawn right after this one whose glyphs follow its own in the
    // store and carry on its last word (TextExtractorImpl::ContinuesHeldRun): its glyphs
    // join that word, and the run then reaches as far as `next` does. Both runs must have
    // their quads from boxes (SetQuadBox) and be drawn alike (DrawnAlike); `next` is left to
    // be deleted.
    void TakeIn(const TRun& next);
    // True when the run's quad is the corners of a box (SetQuadBox).
    bool HasQuadBox() const { return m_quad_from != e_glyph_quads; }
    // True when `other` was drawn with the same font, colour and glyph matrix, and a page
    // matrix that only scales, the same, and moves to the same height: text placed letter
    // by letter with text matrices of its own is told by where its pen goes on.
    bool DrawnAlike(const TRun& other) const;
    // The union of the glyphs' quadrilaterals on the page: each fragment's in turn, then the
    // fragments' (UnionQuads of rotated text depends on that order), glyphs in the order of
    // the store.
    Common::Quad GetGlyphQuadUnion() const;
    bool IsEmpty() const { return glyph_count == 0; }
    // True when `other` is the run handed to the line assembly just before this one. (By
    // place, not by address: a run deleted on the way leaves its address to a later one.)
    bool DrawnRightAfter(const TRun& other) const { return order == other.order + 1; }
    // The run's glyph `k`, counted from 0 (below glyph_count).
    GlyphRecord& GetGlyph(uint32_t k) { return (*mp_glyphs)[first_glyph + k]; }
    const GlyphRecord& GetGlyph(uint32_t k) const { return (*mp_glyphs)[first_glyph + k]; }
    const GlyphRecord& GetLastGlyph() const {
        return GetGlyph(static_cast<uint32_t>(glyph_count) - 1);
    }
    // The element's glyph matrix without the character's position (font size, horizontal
    // scale and the font's own matrix).
    const Common::Matrix2D& GetGlyphBase() const {
        return mp_glyphs->GetGlyphBase(GetSettings().glyph_base);
    }
    const GlyphStore& GetGlyphStore() const { return *mp_glyphs; }
    // The element's text-to-page matrix (in mirrored mode, to the mirrored page).
    const Common::Matrix2D& GetPageMatrix() const {
        return mp_glyphs->GetPageMatrix(GetSettings().page_matrix);
    }
    // The font dictionary (borrowed from the document; null for none).
    SDF::Obj* GetFont() const { return GetSettings().font; }
    // The fill colour, red, green and blue.
    const uint8_t* GetColor() const { return GetSettings().color; }
    // The larger of 0.3 of the height and the width per glyph. Inline: the line assembly asks
    // for it twice a run.
    double GetMeanCharWidth() const {
        return MeanCharWidth(std::fabs(box.x2 - box.x1), glyph_count, height);
    }
    // The corners of one of the run's glyphs on the page (in mirrored mode, on the mirrored
    // page), p0 the start of its baseline.
    Common::Quad GetPageQuad(const GlyphRecord& glyph) const {
        return MappedCorners(glyph.text_box, GetPageMatrix());
    }

    double GetLowerLimit() const override { return box.y1 - Lines::kLowerReachHeights * height; }
    double GetParaLowerLimit() const override {
        return box.y1 - Paragraphs::kLowerReachHeights * height;
    }
    Block* IsJoinable(Block* other) override;
    Block* Join(Block* other) override;
    void Emit(TextResultBuilder& out, const EmitContext& context) override;

    // The small members first, in the word that the end of the block begins: these flags
    // share one byte with the run's own below, and the position of its settings the rest.
    //
    // Every glyph of the run is a combining mark: drawn on its own over or under a letter of
    // another run, with offsets of its own.
    bool marks_only : 1 = false;
    // A blank of the run's text element parts two of its fragments: the run sets its words
    // apart with blanks.
    bool blanks_part_words : 1 = false;
    // A drop cap set into its first line (see JudgeSameLine): it counts along the line only,
    // standing on the line's baseline, the line keeping the height and the band across of
    // its own text.
    bool drop_cap : 1 = false;

private:
    static void* operator new(size_t size, GlyphStore& glyphs) {
        return glyphs.GetRunPool().Take(size);
    }
    static void operator delete(void* memory, GlyphStore& glyphs) {
        glyphs.GetRunPool().Give(memory);
    }

    const RunSettings& GetSettings() const { return mp_glyphs->GetRunSettings(m_settings_at); }
    // The box in text space whose corners make the quad (see SetQuadBox).
    Box GetQuadTextBox() const {
        return m_quad_from == e_kept_box ? mp_glyphs->GetQuadBox(m_quad_box_at)
                                         : GetGlyphBoxUnion();
    }
    // The union of the glyphs' boxes in text space, grown glyph by glyph in the order of the
    // store as the engine grows its element's box (a run must have glyphs).
    Box GetGlyphBoxUnion() const;

    // The most glyphs whose boxes the run unites again for its quad rather than keep their
    // union: a longer run's kept box costs a few bytes a glyph, and each union a loop over
    // them all, once to see it is the box given and again when asked.
    static constexpr int32_t kUnitedGlyphs = 8;
    // Where GetQuad takes the run's quad from.
    enum QuadFrom : uint8_t {
        e_glyph_quads, // the union of the glyphs' quads: the run was given no box
        e_glyph_boxes, // the corners of the union of the glyphs' boxes (GetGlyphBoxUnion)
        e_kept_box,    // the corners of the box kept at m_quad_box_at
    };
    QuadFrom m_quad_from : 2 = e_glyph_quads;
    // The run lives in its store's run pool (MakeInStore).
    bool m_in_store : 1 = false;
    // The run's font, colour and matrices, kept in the store: runs in a row mostly share
    // them (GlyphStore::KeepRunSettings).
    uint32_t m_settings_at;

public:
    // The run's glyphs: glyph_count records of the store from first_glyph.
    uint32_t first_glyph = 0;
    int32_t glyph_count = 0;
    // The run's place among the runs of its page handed to the line assembly, counted from
    // 2 (see DrawnRightAfter): 0 for a run never handed on, and no run comes right after
    // one. Then the page's element counter when its element was read (past 2^32 elements,
    // which no page's budget lets through, the last count).
    uint32_t order = 0;
    uint32_t element_index;
    double baseline;
    // Where the pen stood at the run's first glyph and where it stopped after its last one,
    // along the line in the frame of the text (without the character spacing); kNoPen for
    // vertical text, in mirrored mode, and when unknown. A gap between runs drawn one after
    // the other is measured from them where the line's letters are tracked.
    static constexpr double kNoPen = std::numeric_limits<double>::quiet_NaN();
    double pen_start = kNoPen, pen_end = kNoPen;

    // Facts that most runs lack (each then its value of RunExtras), kept in the store for
    // the runs that have them: a page holds up to a million runs.
    //
    // How far the ink of the run's last glyph reaches beyond where the pen stops after it
    // (an italic f), when that glyph makes the run's right edge; 0 otherwise. Word spaces
    // after the run are measured from the pen.
    double GetOverhang() const { return GetExtras().overhang; }
    void SetOverhang(double overhang) { SetExtra(&RunExtras::overhang, overhang); }
    // The character spacing of the run's text along its line (none for vertical text): word
    // spaces after and before the run are judged against it where it tracks the letters.
    double GetSpacing() const { return GetExtras().spacing; }
    void SetSpacing(double spacing) { SetExtra(&RunExtras::spacing, spacing); }
    // Where a blank just before the run's first glyph ends on the line: a first glyph whose
    // origin (pen_start) is no farther covers the blank, which then parts no words; kNoPen
    // for none and where pen_start is.
    double GetBlankCover() const { return GetExtras().blank_cover; }
    void SetBlankCover(double cover) { SetExtra(&RunExtras::blank_cover, cover); }

private:
    const RunExtras& GetExtras() const {
        static constexpr RunExtras kNone{};
        return m_extras_at == 0 ? kNone : mp_glyphs->GetRunExtras(m_extras_at);
    }
    // The run's extras, made for it on first use. Out of line: few runs come here.
    RunExtras& TakeExtras();
    // Sets one of the facts of RunExtras, keeping it in the store only where it is not the
    // default (to the bit: a spacing of -0 is kept).
    void SetExtra(double RunExtras::*fact, double value) {
        if (m_extras_at != 0 || !SameBits(value, RunExtras{}.*fact)) TakeExtras().*fact = value;
    }

    // The run's box in text space whose corners make the quad, in the store (see
    // SetQuadBox), and its facts of RunExtras there (0 for none).
    uint32_t m_quad_box_at = 0;
    uint32_t m_extras_at = 0;
    GlyphStore* mp_glyphs;
};

} // namespace plx::PDF
