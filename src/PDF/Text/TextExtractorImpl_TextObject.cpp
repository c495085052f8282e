// Text objects: every character of every text run becomes glyphs of word fragments, the
// fragments of one run a TRun for the line assembly.
#include "PDF/Text/TextExtractorImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/AlmostEqual.h"
#include "Common/CharMaps.h"
#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/MappedUnits.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/TRun.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/Rules/WordJudge.h"
#include "PDF/Text/ProcessingFlags.h"

namespace plx::PDF {

namespace {

constexpr double kNoSpacing = 1e300;
constexpr double kNoCover = std::numeric_limits<double>::quiet_NaN();

// What a character counts against the page's budget of glyphs: a record for each of its
// units, and one for a character mapped to none, which costs its walk all the same.
uint32_t KeptRecords(const GlyphFacts& facts) {
    return std::max<uint32_t>(1, facts.unit_count);
}

// Whether the units a code maps to mean a character that is seen: anything but white space,
// a byte-order mark and the private-use or replacement substitutes of an unknown code. The
// zero-width non-joiner and joiner have no ink, but they are seen in the letters beside
// them, which they keep from joining or join: they stay in their word, whose spelling they
// are part of.
bool MeansVisibleText(const GlyphFacts& facts) {
    for (uint32_t i = 0; i < facts.unit_count; ++i) {
        const char16_t unit = facts.units[i];
        if (unit == 0x200C || unit == 0x200D) return true;
        if (unit != 0 && !IsWhiteSpaceCode(unit) && unit != 0x3000 && unit != 0xFEFF &&
            unit != 0xFFFE && unit != 0xFFFF)
            return true;
    }
    return false;
}

// True for a letter of a right-to-left script (not a combining mark).
bool IsRightToLeftLetter(char16_t unit) {
    return IsRightToLeftCode(unit) && !Common::IsCombiningMark(unit);
}

bool IsUpright(const Common::Matrix2D& m) {
    return Common::AlmostEqual(m.m_b, 0) && Common::AlmostEqual(m.m_c, 0) &&
           Common::DefinitelyLessThan(0, m.m_a) && Common::DefinitelyLessThan(0, m.m_d);
}

} // namespace

bool TextExtractorImpl::ProcessTextElement(std::vector<SDF::Obj*>& forms,
                                           const std::atomic<uint8_t>* cancel) {
    while (!IsCancelled(cancel)) {
        Element* element = mp_reader->Next();
        if (!element) return true;
        ++m_element_count;
        if (!m_budget.TakeElement()) return true;
        const Element::Type type = element->GetType();
        if (type == Element::e_text_end) return true;
        // Viewers draw a form painted inside a text object all the same; its text is read
        // and the text object goes on after it.
        if (type == Element::e_form) {
            try {
                if (!ProcessForm(*element, forms, cancel)) return false;
            } catch (const Common::Exception&) {
                // A form that cannot be entered costs itself only, as on the level.
            }
            if (IsCancelled(cancel) || m_budget.IsSpent()) return true;
            continue;
        }
        if (type != Element::e_text) continue;
        try {
            ProcessTextRun(*element);
        } catch (const Common::Exception&) {
            // The text element that fails costs itself only: what it handed on stays, the
            // word in progress goes, and the next elements of the text object are read.
            m_frag.Clear();
        }
        if (IsCancelled(cancel)) return true;
    }
    return true;
}

bool TextExtractorImpl::IsOutsideClip(const Box& b) const {
    // The box widened by the slack on every side, its corners put in order first.
    const bool swap_x = b.x1 > b.x2, swap_y = b.y1 > b.y2;
    const double x1 = (swap_x ? b.x2 : b.x1) - Pages::kClipSlackPoints,
                 x2 = (swap_x ? b.x1 : b.x2) + Pages::kClipSlackPoints;
    const double y1 = (swap_y ? b.y2 : b.y1) - Pages::kClipSlackPoints,
                 y2 = (swap_y ? b.y1 : b.y2) + Pages::kClipSlackPoints;
    const Rect& clip = m_clips.Top();
    return x1 > clip.x2 || clip.x1 > x2 || y1 > clip.y2 || clip.y1 > y2;
}

void TextExtractorImpl::AppendFragment(std::unique_ptr<TRun>& run, bool upright) {
    if (m_frag.IsEmpty()) return;
    if (!run) {
        // Glyph quadrilaterals rebuilt from the font's box go where the others went.
        run = TRun::MakeInStore(
            m_state.font_dict, m_state.run_height, m_state.color[0], m_state.color[1],
            m_state.color[2], m_element_count, m_frag.baseline,
            m_mirror ? m_mirror_matrix * m_state.page_matrix : m_state.page_matrix, m_glyphs,
            m_glyphs.KeepGlyphBase(m_state.glyph_base, m_state.glyph_base_serial));
        run->upright = upright;
        if (!m_mirror && m_state.horizontal) {
            run->pen_start = m_frag.pen_x;
            if (m_frag.flags & GlyphRecord::e_blank_before) run->SetBlankCover(m_frag.blank_cover);
        }
    }
    // Read backwards, every glyph goes to the front of its fragment: gathered in drawing
    // order, the glyphs are turned round once here instead of shifted one by one.
    if (m_mirror) m_glyphs.Reverse(m_frag.first, m_frag.first + m_frag.count);
    run->AddFragment(m_frag);
    m_frag.Clear();
}

double TextExtractorImpl::PenStop(const LastGlyph& last) {
    const Common::Matrix2D& d = m_state.frame.derotated;
    // Written vertically, the pen moves down the column (along the turned frame's line) by
    // the glyph's vertical advance.
    if (!m_state.horizontal)
        return d.m_a * last.x + d.m_c * (last.y + m_state.GetVerticalAdvance(last.code)) + d.m_h;
    const Box advance = GetAdvanceBox(m_state, last.code, last.x, last.y);
    return d.m_a * advance.x2 + d.m_c * last.y + d.m_h;
}

double TextExtractorImpl::PenOrigin(const LastGlyph& last) const {
    const Common::Matrix2D& d = m_state.frame.derotated;
    return d.m_a * last.x + d.m_c * last.y + d.m_h;
}

void TextExtractorImpl::NotePen(TRun& run, const LastGlyph& last) {
    run.SetSpacing(CharSpacingAlongLine());
    // Only the glyph that makes the run's right edge matters to the gap after the run. The
    // pen stop costs a look-up of the glyph's width: it is found once for both.
    // Vertical text is placed by the squares its glyphs advance over: no ink reaches beyond.
    if (!m_state.horizontal) return;
    const bool overhang = !run.IsEmpty() && last.ink_x2 >= run.box.x2;
    const bool pen = !m_mirror && last.IsSet();
    const double stop = overhang || pen ? PenStop(last) : 0.0;
    if (overhang) run.SetOverhang(std::max(0.0, last.ink_x2 - stop));
    if (pen) run.pen_end = stop;
}

bool TextExtractorImpl::IsOverlappingCopy(const LastGlyph& last, double next_x, double baseline) {
    // Only a copy drawn right after the glyph and on its line: vertical text advances along
    // y, and a glyph without advance tells nothing.
    if (!m_state.horizontal || !last.IsSet() ||
        std::abs(baseline - last.baseline) > Words::kSameBaselineHeights * m_state.run_height)
        return false;
    const double origin = PenOrigin(last);
    const double advance = PenStop(last) - origin;
    return advance > 0 && std::abs(next_x - origin) < Copies::kGlyphOffsetShare * advance;
}

void TextExtractorImpl::TakeBlank(std::unique_ptr<TRun>& run, const LastGlyph& last,
                                  bool upright) {
    m_over_blank.valid = false;
    if (m_pending_blank && run) { // two blanks end the run
        NotePen(*run, last);
        // Its glyphs, gathered in drawing order (mirrored mode parts no run here), make its
        // quadrilateral (which the run works out when asked, see TRun::GetQuad).
        AddToRun(std::move(run));
    }
    if (!m_frag.IsEmpty()) {
        m_frag.flags |= GlyphRecord::e_blank_after;
        AppendFragment(run, upright);
        m_frag.flags = GlyphRecord::e_blank_before;
    }
    m_pending_blank = true;
}

bool TextExtractorImpl::IsDrawnOver(const Box& blank, double baseline, const LastGlyph& last) {
    // Vertical text advances along y, where these edges say nothing.
    if (!m_state.horizontal) return false;
    PenMark mark = m_last_mark;
    if (last.IsSet()) {
        // Most blanks start where the glyph's box ends: only the others need its pen stop.
        if (blank.x1 >= last.ink_x2 + CharSpacingAlongLine()) return false;
        mark = {true, m_state.frame.angle_code, last.baseline, last.x1,
                PenStop(last) + CharSpacingAlongLine()};
    }
    // Tight character spacing pulls every blank back under the glyph before it: measured
    // from where the next character belongs, only a blank moved back on its own counts.
    if (!mark.valid || mark.angle_code != m_state.frame.angle_code ||
        !IsDrawnBackOver(blank.x1, blank.x2 - blank.x1, mark.x1, mark.next_x,
                         std::abs(baseline - mark.baseline), m_state.run_height))
        return false;
    // Widths that disagree with where the producer placed its glyphs put blanks under the
    // glyph before them too: the blank waits for the next glyph, which must start where that
    // glyph's text goes on.
    m_over_blank = mark;
    return true;
}

bool TextExtractorImpl::IsDrawnBehind(const Box& blank, double baseline,
                                      const LastGlyph& last) const {
    if (!m_state.horizontal) return false;
    if (last.IsSet())
        return ::plx::PDF::IsDrawnBehind(blank.x2, last.x1, std::abs(baseline - last.baseline),
                                         m_state.run_height);
    const PenMark& mark = m_last_mark;
    return mark.valid && mark.angle_code == m_state.frame.angle_code &&
           ::plx::PDF::IsDrawnBehind(blank.x2, mark.x1, std::abs(baseline - mark.baseline),
                                     m_state.run_height);
}

bool TextExtractorImpl::IsAfterItsLetter(double origin, const Box& placement, double baseline,
                                         const LastGlyph& last) {
    if (!m_state.horizontal || m_mirror) return false;
    const double height = m_state.run_height;
    // The glyph drawn just before: what it is, its box and where its text goes on.
    bool letter = false, after_letter = false;
    Box before;
    double next_x = 0, lift = 0;
    if (last.IsSet()) {
        if (m_frag.IsEmpty()) return false;
        const GlyphRecord& glyph = m_glyphs[m_frag.first + m_frag.count - 1];
        letter = IsRightToLeftLetter(glyph.unit);
        after_letter = glyph.flags & GlyphRecord::e_after_its_letter;
        before = m_frag.last_box;
        next_x = letter ? PenStop(last) + CharSpacingAlongLine() : 0;
        lift = std::abs(baseline - last.baseline);
    } else {
        const PenMark& mark = m_last_mark;
        if (!mark.valid || mark.angle_code != m_state.frame.angle_code) return false;
        const GlyphRecord& glyph = m_glyphs[mark.glyph];
        letter = IsRightToLeftLetter(glyph.unit);
        after_letter = glyph.flags & GlyphRecord::e_after_its_letter;
        before = {mark.x1, 0, mark.next_x, 0};
        next_x = mark.next_x;
        lift = std::abs(baseline - mark.baseline);
    }
    if (after_letter) return lift <= height && StandsOn(placement, before, height);
    return letter && IsDrawnBackOnto(origin, placement, next_x, before, lift, height);
}

double TextExtractorImpl::CharSpacingAlongLine() const {
    // Vertical writing spaces its glyphs along y, which the turned frame takes along its line.
    const Common::Matrix2D& d = m_state.frame.derotated;
    return m_state.char_spacing * (m_state.horizontal ? d.m_a : d.m_c);
}

void TextExtractorImpl::HandOnRun(std::unique_ptr<TRun>& run, bool upright,
                                  const Box& element_box) {
    AppendFragment(run, upright);
    if (!run) return;
    run->SetQuadBox(element_box);
    AddToRun(std::move(run));
}

void TextExtractorImpl::AddToRun(std::unique_ptr<TRun> run) {
    if (m_held_run && ContinuesHeldRun(*run)) {
        m_held_run->TakeIn(*run);
        return;
    }
    HandOnHeldRun();
    // Like its glyphs, the page holds every run kept until it is done.
    m_budget.TakeRun();
    m_held_run = std::move(run);
    m_held_angle = m_state.frame.angle_code;
    m_held_tj_adjustment = m_state.tj_adjustment;
}

bool TextExtractorImpl::ContinuesHeldRun(const TRun& next) const {
    const TRun& held = *m_held_run;
    // Text set upright on the page, whose quads unite as their boxes do; each run's pen is
    // known (neither vertical nor mirrored: pen_start is NaN there).
    if (!held.upright || !next.upright || m_held_angle != m_state.frame.angle_code ||
        !held.DrawnAlike(next) || !held.HasQuadBox() || !next.HasQuadBox() ||
        !SameBits(held.height, next.height) || !SameBits(held.baseline, next.baseline))
        return false;
    // One word carried on: no blank, combining mark or character spacing between the runs or
    // in them for the line to judge, the glyphs in a row in the store, and the new ones
    // reaching further along the line.
    if (held.marks_only || next.marks_only || next.blanks_part_words || held.GetSpacing() != 0 ||
        next.GetSpacing() != 0 ||
        next.first_glyph != held.first_glyph + static_cast<uint32_t>(held.glyph_count) ||
        next.GetGlyph(0).flags != GlyphRecord::e_fragment_start ||
        (held.GetLastGlyph().flags & GlyphRecord::e_blank_after) || next.box.x1 < held.box.x1 ||
        next.box.x2 < held.box.x2)
        return false;
    return CarriesOnWord(next.pen_start - held.pen_end,
                         next.box.x1 - (held.box.x2 - held.GetOverhang()), held.height,
                         held.GetMeanCharWidth(), next.GetMeanCharWidth());
}

void TextExtractorImpl::HandOnHeldRun() {
    if (!m_held_run) return;
    m_layout.AddRunToGroup(std::move(m_held_run), m_held_angle, m_held_tj_adjustment);
}

void TextExtractorImpl::CheckFont() {
    const FontImpl* font = mp_checked_font = m_state.font.GetImpl();
    if (font && !m_faces.count(m_state.font_dict))
        m_faces.emplace(m_state.font_dict, FontFace{m_state.font.GetName(), font->IsSerif()});
    const std::string damage = font ? font->GetDamage() : std::string();
    if (damage.empty()) return;
    const std::string name = m_state.font.GetName();
    const uint32_t number = ContentNote::ObjectNumber(m_state.font_dict);
    NoteReadAround("The font" + (name.empty() ? "" : " " + name) +
                   (number ? " of object " + std::to_string(number) : std::string()) + ": " +
                   damage);
}

const GlyphFacts& TextExtractorImpl::GetGlyphFacts(uint32_t code) {
    if (const GlyphFacts* held = m_recent_glyphs.Find(m_state.font_dict, code)) return *held;
    GlyphFacts& facts = m_new_facts;
    facts.has_outline = GetGlyphBBox(mp_cache, m_state, code, facts.box, *this);
    facts.units = {0xFFFE};
    uint32_t count = 0;
    constexpr auto kRoom = static_cast<int32_t>(GlyphFacts::kMaxUnits);
    const bool known = m_state.font.MapToUnicode(code, facts.units.data(), kRoom, count, true);
    facts.unit_count = std::min(count, GlyphFacts::kMaxUnits);
    // A glyph whose outline cannot be had (a damaged program, a missing glyph procedure, no
    // width to draw it in) still shows the character its code means; in a font that draws
    // nothing every code shows one, known or not.
    facts.means_text = !facts.has_outline && (known || m_state.draws_no_glyphs) &&
                       MeansVisibleText(facts);
    // A combining mark never starts a word: it stands on a letter.
    facts.mark = facts.unit_count != 0 && Common::IsCombiningMark(facts.units[0]);
    PrepareMappedUnits(facts.units.data(), static_cast<int>(facts.unit_count));
    m_recent_glyphs.Add(m_state.font_dict, code, facts);
    return facts;
}

namespace {

// One character of an element, measured and placed (see ElementWalk::Place, which sets every
// member).
struct PlacedGlyph {
    uint32_t code;
    double x, y; // its origin in text space
    uint32_t char_index;
    double base_x, baseline; // its origin in the frame of the text
    const GlyphFacts* facts;
    Box text_box;  // in text space
    Box placement; // in the frame of the text (mirrored in mirrored mode)
    bool visible;
};

} // namespace

// The glyph loop over one text element: what it keeps from glyph to glyph, and its steps.
// It measures and places; where words break is the word judge's to say (see StringGap).
struct TextExtractorImpl::ElementWalk {
    explicit ElementWalk(TextExtractorImpl& engine) : engine(engine) {}

    // Starts the walk of the element whose graphics state is `gs`; false when its text is
    // not kept (invisible text passed over on request).
    bool Begin(GState& gs);
    // Measures and places the character at `it`; false when it lies outside the clip.
    bool Place(const CharIterator& it, PlacedGlyph& g);
    // Takes a blank, or a visible glyph; false when the page's budget ends the walk.
    bool TakeBlankGlyph(const PlacedGlyph& g);
    bool TakeVisibleGlyph(const PlacedGlyph& g);
    // Adds the glyph records of `g`, one a Unicode unit, to the fragment, with `flags`.
    void AddGlyphs(const PlacedGlyph& g, uint8_t flags = 0);
    // Hands the element's last run to the line assembly.
    void End();

    TextExtractorImpl& engine;
    std::unique_ptr<TRun> run;
    // The last visible glyph: the pen stop after it tells how far its ink overhangs.
    LastGlyph last;
    // A blank after a glyph of the element, held back until the next glyph says whether it
    // stands in a gap (see StringGap::OpenBlank).
    bool blank_waits = false;
    bool mirror;
    bool invisible, no_invisible;
    // Copies drawn over each other stay (read backwards, glyphs are gathered in another
    // order).
    bool keep_copies;
    bool upright;
    // The character spacing along the line; vertical text advances along y, where it parts
    // no glyphs along x.
    double spacing;
    // The element's box in text space: blanks before the first visible glyph stand for it, a
    // blank after the last one does not widen it.
    Box element_box;
    bool have_box = false, have_visible = false, blank_pending_in_box = false;
    Box blank_box;
    // The glyph matrix, moved to each character in turn.
    Common::Matrix2D glyph;
    // No box can be placed with an all-zero glyph or page matrix. The glyph matrix is the
    // base moved to the character, so only a base without scale asks again per glyph.
    bool page_zero, zero_base;
};

// The evidence of the gap between the fragment's last glyph and the next glyph, `glyph`, as
// the glyph loop measures it for the word judge.
struct TextExtractorImpl::StringGap : GapEvidence {
    static constexpr GapSite kSite = GapSite::e_in_string;
    TextExtractorImpl& engine;
    const ElementWalk& walk;
    const PlacedGlyph& glyph;
    // A blank held back until this glyph that it does not follow on from, or cover: it
    // stands in a gap. Set by OpenBlank.
    bool held_open = false;

    // The unit `back` places from the end of the fragment (1: its last), none where it
    // holds fewer.
    char16_t FragmentUnit(uint32_t back) const {
        const WordFrag& frag = engine.m_frag;
        return frag.count >= back ? engine.m_glyphs[frag.first + frag.count - back].unit : u'\0';
    }
    // True when the pen's stop after the walk's last glyph tells where `glyph` stands from
    // it: that glyph's box ends the fragment (a character mapped to no unit may stand
    // between).
    bool PenTells() const {
        const LastGlyph& last = walk.last;
        return last.IsSet() && last.ink_x2 == engine.m_frag.last_box.x2;
    }

    bool OpenBlank() {
        const double height = engine.m_state.run_height;
        if (engine.m_over_blank.valid) {
            const PenMark& mark = engine.m_over_blank;
            held_open = !(mark.angle_code == engine.m_state.frame.angle_code &&
                          FollowsOn(std::abs(glyph.placement.x1 - mark.next_x),
                                    std::abs(glyph.baseline - mark.baseline), height));
        } else if (walk.blank_waits) {
            held_open = !CoversBlank(glyph.base_x, engine.m_blank_cover, walk.last.x1,
                                     std::abs(glyph.baseline - walk.last.baseline), height);
        }
        return held_open || engine.m_pending_blank;
    }
    bool NothingBefore() { return engine.m_frag.IsEmpty(); }
    GapDistances Distances() {
        // The gap is at least the character spacing: the ink of a glyph may reach over it
        // (an italic f), the pen does not.
        const Box& before = engine.m_frag.last_box;
        const Box& after = glyph.placement;
        const double height = engine.m_state.run_height;
        return {std::max(after.x1 - before.x2, walk.spacing), height,
                MeanCharWidth(before.x2 - before.x1, 1, height),
                MeanCharWidth(after.x2 - after.x1, 1, height)};
    }
    bool Mirrored() { return walk.mirror; }
    bool MarkFollows() { return glyph.facts->mark; }
    double StringSpacing() { return engine.CharSpacingAlongLine(); }
    double StringPenGap() { return PenTells() ? glyph.base_x - PenStop() : NAN; }
    bool LastGlyphAdvances() { return PenStop() > engine.PenOrigin(walk.last); }
    bool MeetUnspaced() {
        const GlyphFacts& facts = *glyph.facts;
        return facts.unit_count != 0 && IsUnspacedScriptUnit(facts.units[0]) &&
               EndsUnspaced(FragmentUnit(2), FragmentUnit(1));
    }
    bool LettersBothSides() {
        const GlyphFacts& facts = *glyph.facts;
        return facts.unit_count != 0 && AreTrackedAlike(FragmentUnit(1), facts.units[0]);
    }

    // Where the pen stops after the walk's last glyph: a look-up of its width, made once.
    double PenStop() {
        if (std::isnan(pen_stop)) pen_stop = engine.PenStop(walk.last);
        return pen_stop;
    }
    double pen_stop = NAN;
};

inline bool TextExtractorImpl::ElementWalk::Begin(GState& gs) {
    TextState& state = engine.m_state;
    const int32_t mode = gs.GetTextRenderMode();
    invisible = mode == GState::e_invisible_text;
    no_invisible = Given(engine.m_flags, e_no_invisible_text);
    keep_copies = engine.m_mirror || Given(engine.m_flags, e_no_dup_remove);
    if (no_invisible && invisible && state.font_type != Font::e_Type3) return false;
    engine.m_frag.Clear();
    if (engine.m_pending_blank) {
        engine.m_pending_blank = false;
        engine.m_frag.flags |= GlyphRecord::e_blank_before;
    }
    mirror = engine.m_mirror;
    if (mirror) state.tj_adjustment = -state.tj_adjustment;
    const Common::Matrix2D& page = state.page_matrix;
    // In mirrored mode glyphs and runs get their quadrilaterals on the mirrored page, while
    // clipping and the frame of the text stay on the page itself.
    upright = IsUpright(mirror ? engine.m_mirror_matrix * page : page);
    spacing = state.horizontal ? engine.CharSpacingAlongLine() : -kNoSpacing;
    glyph = state.glyph_base;
    page_zero = page.IsZero();
    zero_base = Common::Matrix2D(glyph.m_a, glyph.m_b, glyph.m_c, glyph.m_d, 0, 0).IsZero();
    return true;
}

[[gnu::always_inline]] inline bool TextExtractorImpl::ElementWalk::Place(const CharIterator& it,
                                                                         PlacedGlyph& g) {
    const TextState& state = engine.m_state;
    g.code = it.m_code;
    g.x = state.flip_x * it.m_x;
    g.y = state.flip_y * it.m_y;
    g.char_index = engine.m_char_count;
    engine.m_char_count += it.m_cur_len;
    glyph.m_h = g.x;
    glyph.m_v = g.y;
    g.base_x = g.x;
    g.baseline = g.y;
    state.frame.derotated.Mult(g.base_x, g.baseline);

    const GlyphFacts& facts = engine.GetGlyphFacts(g.code);
    g.facts = &facts;
    const bool has_outline = facts.has_outline;
    g.visible = has_outline;
    Box advance_box;
    bool have_advance = false;
    if (!has_outline && invisible && !no_invisible) {
        // Invisible text set in a font without outlines (a recognised scan): the advance
        // boxes stand for the glyphs, which are visible when the font has shown no glyph
        // with an outline.
        advance_box = g.text_box = engine.GetAdvanceBox(state, g.code, g.x, g.y);
        have_advance = true;
        g.visible = !engine.mp_cache || FontHasOnlyBlanks(*engine.mp_cache, state.font_dict);
    } else if (!has_outline && facts.means_text) {
        advance_box = g.text_box = engine.GetAdvanceBox(state, g.code, g.x, g.y);
        have_advance = true;
        g.visible = true;
    } else {
        g.text_box = TransformedBBox(facts.box, glyph);
    }
    const Common::Matrix2D& page = state.page_matrix;
    const Box page_box = TransformedBBox(g.text_box, page);
    // Text that is not turned is placed in the page's own frame. Vertical writing (always
    // turned) sets its glyphs square on square down the column, their ink filling the
    // squares in part (a small kana, a dash): each is placed by its square.
    if (!state.frame.turned) {
        g.placement = page_box;
    } else if (state.horizontal) {
        g.placement = TransformedBBox(g.text_box, state.frame.derotated);
    } else {
        if (!have_advance) advance_box = engine.GetAdvanceBox(state, g.code, g.x, g.y);
        have_advance = true;
        g.placement = TransformedBBox(advance_box, state.frame.derotated);
    }
    if (mirror) {
        g.placement = {engine.m_mirror_width - g.placement.x2, g.placement.y1,
                       engine.m_mirror_width - g.placement.x1, g.placement.y2};
    }
    if (has_outline) return !engine.IsOutsideClip(page_box);
    if (!have_advance) advance_box = engine.GetAdvanceBox(state, g.code, g.x, g.y);
    return !engine.IsOutsideClip(QuadBBox(MappedCorners(advance_box, page)));
}

[[gnu::always_inline]] inline void TextExtractorImpl::ElementWalk::AddGlyphs(const PlacedGlyph& g,
                                                                             uint8_t flags) {
    const GlyphFacts& facts = *g.facts;
    if (facts.unit_count != 0 && (page_zero || (zero_base && glyph.IsZero())))
        PLX_RAISE("Glyph mtx uninitialized. Quad/bbox computation is impossible");
    GlyphRecord record;
    record.text_box = g.text_box;
    record.char_index = g.char_index;
    record.flags = flags;
    for (uint32_t i = 0; i < facts.unit_count; ++i) {
        record.unit = facts.units[i];
        engine.m_frag.AddGlyph(record, g.y, g.placement, g.baseline, facts.mark);
    }
}

inline bool TextExtractorImpl::ElementWalk::TakeBlankGlyph(const PlacedGlyph& g) {
    if (mirror) {
        // Read backwards, a blank stands between the runs it parts as a run of its own: the
        // fragment so far goes on as a run, then the blank's units as another, both placed on
        // the element's box so far.
        Box so_far = have_box ? element_box : g.text_box;
        if (blank_pending_in_box) GrowBox(so_far, blank_box);
        engine.HandOnRun(run, upright, so_far);
        if (!engine.m_budget.TakeGlyphs(KeptRecords(*g.facts))) return false;
        AddGlyphs(g);
        engine.HandOnRun(run, upright, so_far);
    } else {
        // A blank drawn after the letters around its place stands in a gap passed already:
        // the next glyph's gap is judged without it.
        if (engine.IsDrawnBehind(g.placement, g.baseline, last)) return true;
        // A blank held back meets another blank: both stand in a gap.
        if (engine.m_over_blank.valid) engine.TakeBlank(run, last, upright);
        if (blank_waits) {
            engine.TakeBlank(run, last, upright);
            blank_waits = false;
        }
        // Only the blank read last may be covered.
        engine.m_blank_cover = kNoCover;
        // A blank drawn back over the glyph before it waits for the next glyph to follow on
        // (see StringGap::OpenBlank).
        if (engine.IsDrawnOver(g.placement, g.baseline, last)) return true;
        // So does a blank that the next glyph may cover, drawn where the blank starts: in the
        // element the next glyph settles it, after it the line (TRun::blank_cover).
        const TextState& state = engine.m_state;
        engine.m_blank_cover =
            state.horizontal ? BlankCoverLimit(g.base_x + engine.CharSpacingAlongLine(),
                                               g.placement.x2 - g.placement.x1, state.run_height)
                             : kNoCover;
        if (state.horizontal && last.IsSet())
            blank_waits = true;
        else
            engine.TakeBlank(run, last, upright);
    }
    have_box = true;
    if (!have_visible) {
        element_box = g.text_box;
    } else {
        if (blank_pending_in_box) GrowBox(element_box, blank_box);
        blank_box = g.text_box;
        blank_pending_in_box = true;
    }
    return true;
}

[[gnu::always_inline]] inline bool
TextExtractorImpl::ElementWalk::TakeVisibleGlyph(const PlacedGlyph& g) {
    const GlyphFacts& facts = *g.facts;
    WordFrag& frag = engine.m_frag;
    // Where words break before the glyph is the word judge's to say; a blank held back that
    // parts them ends the fragment now.
    StringGap gap{{}, engine, *this, g};
    WordVerdict verdict{false, WordRule::e_string_start};
    if (engine.m_pending_blank || engine.m_over_blank.valid || blank_waits || !frag.IsEmpty())
        verdict = JudgeWordGap(gap);
    if (gap.held_open)
        engine.TakeBlank(run, last, upright);
    else if (blank_waits)
        engine.m_blank_cover = kNoCover; // covered by this glyph
    engine.m_over_blank.valid = false;
    blank_waits = false;
    // The same code of the element's font as the glyph just before it: the same glyph.
    if (g.code == last.code && !keep_copies && !engine.m_pending_blank && !frag.IsEmpty() &&
        facts.unit_count == 1 && engine.IsOverlappingCopy(last, g.base_x, g.baseline)) {
        // The copy widens the glyph it is drawn over; the next copy is measured from it.
        GlyphRecord& kept = engine.m_glyphs[frag.first + frag.count - 1];
        kept.text_box.x1 = std::min(kept.text_box.x1, g.text_box.x1);
        kept.text_box.x2 = std::max(kept.text_box.x2, g.text_box.x2);
        GrowBox(frag.box, g.placement);
        frag.last_box = g.placement;
        last = {g.code, g.x, g.y, g.placement.x2, g.placement.x1, g.baseline};
        GrowBox(element_box, g.text_box);
        return true;
    }
    if (engine.m_pending_blank) {
        frag.flags |= GlyphRecord::e_blank_before;
        engine.m_pending_blank = false;
        if (run) run->blanks_part_words = true;
    } else if (verdict.word) {
        frag.flags |= GlyphRecord::e_blank_after;
        engine.AppendFragment(run, upright);
        frag.flags = GlyphRecord::e_blank_before;
        if (verdict.rule == WordRule::e_spacing_alone) frag.flags |= GlyphRecord::e_spacing_start;
    }
    if (frag.IsEmpty()) {
        frag.pen_x = g.base_x;
        frag.blank_cover = engine.m_blank_cover;
    }
    // The cover belongs to the blank just before this glyph: a later fragment (parted by a
    // gap, or after a blank whose cover is not known) must not be judged by it.
    engine.m_blank_cover = kNoCover;
    // The page holds every glyph kept until it is done: past its budget, the page ends.
    if (!engine.m_budget.TakeGlyphs(KeptRecords(facts))) return false;
    // A mark drawn after the right-to-left letter it stands on is noted: the line's reading
    // order keeps it after that letter.
    const bool after_letter =
        facts.mark && engine.IsAfterItsLetter(g.base_x, g.placement, g.baseline, last);
    AddGlyphs(g, after_letter ? GlyphRecord::e_after_its_letter : 0);
    last = {g.code, g.x, g.y, g.placement.x2, g.placement.x1, g.baseline};
    if (blank_pending_in_box) {
        GrowBox(element_box, blank_box);
        blank_pending_in_box = false;
    }
    if (!have_visible) {
        element_box = g.text_box;
        have_visible = have_box = true;
    } else {
        GrowBox(element_box, g.text_box);
    }
    return true;
}

inline void TextExtractorImpl::ElementWalk::End() {
    if (blank_waits) engine.TakeBlank(run, last, upright);
    engine.AppendFragment(run, upright);
    if (!run) {
        // The element ended in blanks after its last run: the pen has moved past its glyphs.
        if (last.IsSet()) engine.m_last_mark.valid = false;
        return;
    }
    // The run's quadrilateral is the element's box on the page.
    run->upright = upright;
    if (mirror) {
        engine.HandOnRun(run, upright, element_box);
        return;
    }
    run->SetQuadBox(element_box);
    engine.NotePen(*run, last);
    // The run holds the element's last visible glyph; where its last glyph makes the run's
    // right edge, the overhang just found tells where the pen stopped.
    engine.m_last_mark = {true,
                          engine.m_state.frame.angle_code,
                          last.baseline,
                          last.x1,
                          last.ink_x2 - run->GetOverhang() + engine.CharSpacingAlongLine(),
                          run->first_glyph + static_cast<uint32_t>(run->glyph_count) - 1};
    engine.AddToRun(std::move(run));
}

void TextExtractorImpl::ProcessTextRun(Element& text) {
    CharIterator it = text.GetCharIterator();
    const CharIterator end = text.GetCharIteratorEnd();
    if (it == end) return;
    GState& gs = *text.GetGState();
    const bool usable = m_state.Setup(text, gs);
    if (!m_state.color_failure.empty()) [[unlikely]] {
        NoteReadAround("The fill colour of the text in " + m_state.color_failure_space +
                       " cannot be worked out (" + m_state.color_failure +
                       "); the text keeps the colour before it");
        m_state.color_failure.clear();
        m_state.color_failure_space.clear();
    }
    if (!usable) {
        if (m_state.frame.overflowed) [[unlikely]]
            NoteReadAround("A text matrix overflows; what is drawn with it is not read");
        return;
    }
    // The font's metrics are set up now, its program loaded: what was found damaged is known.
    if (m_state.font.GetImpl() != mp_checked_font) CheckFont();
    // Written vertically, a string of two glyphs or more runs down its column. A lone glyph
    // shows no direction (producers also set a vertical font glyph by glyph along a line):
    // it is placed as the page shows it.
    if (!m_state.horizontal) {
        CharIterator second = it;
        if (++second != end) m_state.frame.TurnForColumns();
    }
    ElementWalk walk(*this);
    if (!walk.Begin(gs)) {
        for (; it != end; ++it) m_char_count += it.m_cur_len;
        return;
    }
    for (; it != end; ++it) {
        PlacedGlyph glyph;
        if (!walk.Place(it, glyph)) continue;
        if (!(glyph.visible ? walk.TakeVisibleGlyph(glyph) : walk.TakeBlankGlyph(glyph))) break;
    }
    walk.End();
}

} // namespace plx::PDF
