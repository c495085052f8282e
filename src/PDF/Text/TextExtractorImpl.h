#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <memory_resource>
#include <vector>

#include "PDF/Content/ContentNote.h"
#include "PDF/Content/PageBudget.h"
#include "PDF/Rect.h"
#include "PDF/Text/ClipStack.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/GlyphBoxes.h"
#include "PDF/Text/GlyphStore.h"
#include "PDF/Text/LayoutBuilder.h"
#include "PDF/Text/PageStorage.h"
#include "PDF/Text/RecentGlyphs.h"
#include "PDF/Text/TextState.h"
#include "PDF/Text/WordFrag.h"

namespace plx::SDF {
class Obj;
struct DocImplCaches;
} // namespace plx::SDF

namespace plx::PDF {

class Element;
struct CharIterator;
class FontImpl;
class ElementReader;

// The text engine for one page at a time: walks the page's content with a content reader,
// descends into forms, keeps the rectangle that limits visible text, turns every character
// of every text object into glyphs of word fragments and runs, and hands the runs to the
// line assembly (LayoutBuilder), which gives the page's flows.
//
// With e_remove_hidden_text it also follows clipping paths and saved states, and records the
// images that may hide text drawn before them (see GetEmitContext).
//
// One engine may serve many pages, one after another, keeping its storage; between pages it
// holds nothing of the document.
class TextExtractorImpl final : private Type3GlyphMeasurer {
public:
    // Forms nested deeper than this are passed over (the content reader refuses a little
    // deeper still), so that a long chain of distinct forms ends the descent, not the page.
    static constexpr int kMaxFormDepth = 48;
    // Glyph procedures that show text in Type 3 fonts of their own nest; beyond this depth a
    // glyph counts as blank.
    static constexpr size_t kMaxType3Depth = 16;
    // Notes of damaged parts read in another way kept for a page; each is kept once.
    static constexpr size_t kMaxReadAroundNotes = 32;

    TextExtractorImpl();
    ~TextExtractorImpl();
    TextExtractorImpl(const TextExtractorImpl&) = delete;
    TextExtractorImpl& operator=(const TextExtractorImpl&) = delete;

    // The flows of the page `page` (a page dictionary) within its crop box and `clip`, when
    // given, with the processing flags complemented. Their glyphs live in the engine's page
    // storage: the flows must be released before the next ProcessPage and before the engine.
    // Raises when the content reader cannot begin on the page. An element that fails costs
    // itself only; a content that cannot be read on ends where it fails, keeping what was
    // collected (noted in GetNotes). A page that spends its budget (SetPageLimits) ends there
    // too, keeping what was collected, noted as cut short. Empty when the clip misses the page.
    //
    // `cancel`, when given, is looked at before and after every element, form and text
    // objects included: once it holds a non-zero value (set by another thread, or by code the
    // walk calls) the walk stops there and the flows hold what was collected. It must outlive
    // the call.
    FlowChain ProcessPage(SDF::Obj* page, const Rect* clip, uint32_t inverted_flags,
                          const std::atomic<uint8_t>* cancel = nullptr);
    // The fonts read with stand-ins, the contents cut short, the damaged parts read in
    // another way and a spent budget on the last page, in words; valid until the next
    // ProcessPage.
    const std::vector<ContentNote>& GetNotes() const { return m_notes; }
    // What the flows need while they are written: valid until the next ProcessPage and while
    // the page's document is open.
    const EmitContext& GetEmitContext() const { return m_context; }
    // Writes `flows`, the last page's, into `out` with GetEmitContext(), making at most the
    // page's limit of tests of hidden text against images; reaching it is noted (GetNotes).
    void WriteFlows(FlowChain& flows, TextResultBuilder& out);
    // The budget of the last page: spent when the page was cut short.
    const PageBudget& GetPageBudget() const { return m_budget; }
    // The limits of the next pages; tests make them small.
    void SetPageLimits(const PageBudget::Limits& limits) { m_limits = limits; }

    // Mirrored mode, for text set in the visual order of a right-to-left script: the page is
    // read as its mirror image about the vertical line x = W / 2, W the width of its crop
    // box, so that glyphs drawn left to right are read right to left. Boxes and
    // quadrilaterals of the result are then in the mirrored space; the inverse matrix takes
    // them back to the page. Set before ProcessPage; off by default.
    void SetMirror(bool on) { m_mirror = on; }
    bool IsMirrored() const { return m_mirror; }
    // The page to the mirrored space, and back: set by ProcessPage in mirrored mode.
    const Common::Matrix2D& GetMirrorMatrix() const { return m_mirror_matrix; }
    const Common::Matrix2D& GetInverseMirrorMatrix() const { return m_inverse_mirror; }

private:
    // US Letter, in points: the size of a page whose media box has no area.
    static constexpr double kLetterWidth = 612;
    static constexpr double kLetterHeight = 792;

    // The rectangle of `page` whose text counts (the crop box within the media box); a
    // damaged box is read around and noted.
    Rect PageArea(SDF::Obj* page);
    static bool IsCancelled(const std::atomic<uint8_t>* cancel) {
        return cancel && cancel->load(std::memory_order_relaxed) != 0;
    }
    // The page walk: the elements of the reader's current level until it ends, `cancel`
    // (none, or the flag of ProcessPage) is set or the page's budget is spent.
    void ProcessElements(std::vector<SDF::Obj*>& forms, const std::atomic<uint8_t>* cancel);
    // False when the walk of the current level must end (a form that draws itself).
    bool ProcessElement(Element& element, std::vector<SDF::Obj*>& forms,
                        const std::atomic<uint8_t>* cancel);
    // False when the walk of the current level must end (a form that draws itself).
    bool ProcessForm(Element& form, std::vector<SDF::Obj*>& forms,
                     const std::atomic<uint8_t>* cancel);
    void ProcessImageElement(Element& image);

    // Text objects: the elements up to the text object's end, the level's end or a set
    // `cancel`; a form drawn inside the text object is entered as ProcessForm enters it.
    // False when the walk of the current level must end (a form that draws itself).
    bool ProcessTextElement(std::vector<SDF::Obj*>& forms, const std::atomic<uint8_t>* cancel);
    // The glyph loop: every character of a text element becomes glyphs of word fragments,
    // the fragments a run for the line assembly. It measures; the word judge decides where
    // words break (see StringGap).
    void ProcessTextRun(Element& text);
    // The glyph loop over one element, and the evidence of the gap before a glyph for the
    // word judge.
    struct ElementWalk;
    struct StringGap;
    // The facts of `code` in the state's font, from the recent glyphs or else measured and
    // mapped (and then remembered); valid until the next call.
    const GlyphFacts& GetGlyphFacts(uint32_t code);
    bool IsOutsideClip(const Box& page_box) const;
    void AppendFragment(std::unique_ptr<TRun>& run, bool upright);
    // Hands `run` on to the line assembly, or holds it back while the next run may carry on
    // its last word (ContinuesHeldRun): letters drawn one by one then make one run, as if
    // drawn by one string, and a page of them keeps a run a word rather than a letter.
    void AddToRun(std::unique_ptr<TRun> run);
    bool ContinuesHeldRun(const TRun& next) const;
    // Hands the run held back on; before anything that the runs read so far must be in the
    // line assembly for (an image that may hide them, the end of the page).
    void HandOnHeldRun();
    // Appends the current fragment to `run` and hands the run, when there is one, to the
    // line assembly with its quadrilateral from `element_box` (text space) mapped through
    // its page matrix.
    void HandOnRun(std::unique_ptr<TRun>& run, bool upright, const Box& element_box);
    // The last visible glyph of a text element: its code, origin in text space, the right
    // edge of its box, its left edge and its baseline in the frame of the text.
    struct LastGlyph {
        static constexpr double kNone = -1e300;
        uint32_t code = 0;
        double x = 0, y = 0;
        double ink_x2 = kNone;
        double x1 = 0, baseline = 0;
        bool IsSet() const { return ink_x2 != kNone; }
    };
    // Where the last visible glyph of the page stands on its line, in the frame of its text:
    // its left edge, and where its text's next character starts (the pen stop after the
    // glyph moved by the character spacing); and its record in the page's glyphs, read only
    // when a combining mark follows (see IsAfterItsLetter).
    struct PenMark {
        bool valid = false;
        uint8_t angle_code = 0;
        double baseline = 0, x1 = 0, next_x = 0;
        uint32_t glyph = 0;
    };
    // Where the pen stops after `last`, along the line in the frame of the text.
    double PenStop(const LastGlyph& last);
    // Where the pen stands at `last`'s origin, along the line in the frame of the text.
    double PenOrigin(const LastGlyph& last) const;
    // The character spacing of the current text along its line, in the frame of the text.
    double CharSpacingAlongLine() const;
    // Sets the run's character spacing, where the pen stopped after its last glyph, `last`,
    // and the run's overhang from that glyph.
    void NotePen(TRun& run, const LastGlyph& last);
    // True when a glyph whose origin is `next_x` along the line, on `baseline`, is drawn over
    // `last` as a copy of it: its origin moved by less than half the advance of `last`.
    bool IsOverlappingCopy(const LastGlyph& last, double next_x, double baseline);
    // Keeps a note of a damaged part read in another way, unless the page has it already or
    // has kMaxReadAroundNotes of them.
    void NoteReadAround(std::string text);
    // Takes the font of the text state as the font last checked: notes what was found
    // damaged in it and keeps its face for the styles.
    void CheckFont();
    // True when the blank `blank` (its box in the frame of the text, on `baseline`) is drawn
    // back over the visible glyph before it: `last` when this text element has shown one,
    // else the page's last mark. Such a blank is held back (m_over_blank) until the next glyph
    // or blank tells whether it parts words.
    bool IsDrawnOver(const Box& blank, double baseline, const LastGlyph& last);
    // True when the blank `blank` (as for IsDrawnOver) ends where that glyph starts, or
    // before: drawn after the letters around its place, it stands in a gap already passed
    // and says nothing of the gap after that glyph (see IsDrawnBehind in WordGap.h).
    bool IsDrawnBehind(const Box& blank, double baseline, const LastGlyph& last) const;
    // True when a combining mark at `origin` along the line, placed at `placement`, is drawn
    // after the right-to-left letter it stands on: the glyph just before it, `last` in this
    // text element (the fragment's last unit) or else the page's last mark, the pen moved
    // back onto it (see IsDrawnBackOnto in WordGap.h); or a mark so drawn just before it,
    // which it stands on.
    bool IsAfterItsLetter(double origin, const Box& placement, double baseline,
                          const LastGlyph& last);
    // A blank parts words: it ends the current fragment (and, after another blank, the
    // run, `run`, whose last glyph is `last`) and marks the next fragment.
    void TakeBlank(std::unique_ptr<TRun>& run, const LastGlyph& last, bool upright);
    // The advance box of a character, measuring the glyph procedure of a Type 3 glyph whose
    // font does not give its advance.
    Box GetAdvanceBox(const TextState& state, uint32_t code, double x, double y);

    // Type 3 glyph procedures.
    bool MeasureType3Glyph(SDF::Obj* font_dict, SDF::Obj* procedure, Box& box) override;
    void WalkType3Glyph(ElementReader& reader, ClipStack& clips, Box& result, bool& painted,
                        std::vector<SDF::Obj*>& forms);
    bool MeasureType3Text(Element& text, Box& box);

    SDF::Obj* mp_page = nullptr;
    std::unique_ptr<ElementReader> mp_reader;
    // The memory of the page's glyphs: taken in order and given back all at once when the
    // next page starts, so that the glyph loop never waits on the heap. Declared before
    // everything that holds runs.
    PageStorage m_page_storage;
    GlyphStore m_glyphs{&m_page_storage};
    WordFrag m_frag{m_glyphs};
    // The innermost level limits visible text.
    ClipStack m_clips;
    TextState m_state;
    LayoutBuilder m_layout;
    // The run held back by AddToRun (null for none), with the angle of its text and the TJ
    // adjustment before it.
    std::unique_ptr<TRun> m_held_run;
    uint8_t m_held_angle = 0;
    double m_held_tj_adjustment = 0;
    uint32_t m_flags = ~0u;
    uint64_t m_element_count = 0;
    uint32_t m_char_count = 0;
    bool m_pending_blank = false;
    PenMark m_last_mark;
    // A blank drawn over the glyph before it, held back until the next glyph: the mark of
    // that glyph while valid.
    PenMark m_over_blank;
    // BlankCoverLimit of the blank waiting for the next glyph: NaN for none (taken up by a
    // glyph, drawn over the glyph before it, or in vertical text).
    double m_blank_cover = std::numeric_limits<double>::quiet_NaN();
    bool m_mirror = false;
    double m_mirror_width = 0;
    Common::Matrix2D m_mirror_matrix, m_inverse_mirror;
    SDF::DocImplCaches* mp_cache = nullptr;
    RecentGlyphs m_recent_glyphs;
    // The facts of the last code that the recent glyphs did not hold.
    GlyphFacts m_new_facts;
    std::vector<ImageCover> m_images;
    uint64_t m_cover_tests_left = 0;
    std::vector<ContentNote> m_notes;
    // The font checked last on the page (CheckFont).
    const FontImpl* mp_checked_font = nullptr;
    FontFaces m_faces;
    EmitContext m_context;
    // Glyph procedures being measured, innermost last.
    std::vector<SDF::Obj*> m_type3_procedures;
    PageBudget::Limits m_limits;
    PageBudget m_budget;
};

} // namespace plx::PDF
