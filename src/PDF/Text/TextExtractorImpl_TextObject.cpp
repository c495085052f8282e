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
#include "PDF/Text/ProcessingFlags.h"

namespace plx::PDF {

namespace {

constexpr double kNoSpacing = 1e300;
constexpr double kNoCover = std::numeric_limits<double>::quiet_NaN();

// What the gap between two neighbouring glyphs of one text element reads as (see
// ClassifyGap): set apart like words (character spacing that makes the word spaces of a
// string, or places table cells), they belong to different words. The gap is at least the
// character spacing (`spacing`, in the boxes' frame): the ink of a glyph may reach over it
// (an italic f), the pen does not.
GapKind SpacedGap(const Box& before, const Box& after, double height, double spacing) {
    return ClassifyGap(std::max(after.x1 - before.x2, spacing), height,
                       MeanCharWidth(before.x2 - before.x1, 1, height),
                       MeanCharWidth(after.x2 - after.x1, 1, height));
}

// What a character counts against the page's budget of glyphs: a record for each of its
// units, and one for a character mapped to none, which costs its walk all the same.
uint32_t KeptRecords(const GlyphFacts& facts) {
    return std::max<uint32_t>(1, facts.unit_count);
}

// Whether the units a code maps to mean a character that is seen: anything but white space,
// a byte-order mark and the private-use or replacement substitutes of an unknown code.
bool MeansVisibleText(const GlyphFacts& facts) {
    for (uint32_t i = 0; i < facts.unit_count; ++i) {
        const char16_t unit = facts.units[i];
        if (unit != 0 && !IsWhiteSpaceCode(unit) && unit != 0x3000 && unit != 0xFEFF &&
            unit != 0xFFFE && unit != 0xFFFF)
            return true;
    }
    return false;
}

bool IsUpright(const Common::Matrix2D& m) {
    return Common::AlmostEqual(m.m_b, 0) && Common::AlmostEqual(m.m_c, 0) &&
           Common::DefinitelyLessThan(0, m.m_a) && Common::DefinitelyLessThan(0, m.m_d);
}

} // namespace

void TextExtractorImpl::ProcessTextElement(const std::atomic<uint8_t>* cancel) {
    while (!IsCancelled(cancel)) {
        Element* element = mp_reader->Next();
        if (!element) return;
        ++m_element_count;
        if (!m_budget.TakeElement()) return;
        const Element::Type type = element->GetType();
        if (type == Element::e_text_end) return;
        if (type != Element::e_text) continue;
        try {
            ProcessTextRun(*element);
        } catch (const Common::Exception&) {
            // The text element that fails costs itself only: what it handed on stays, the
            // word in progress goes, and the next elements of the text object are read.
            m_frag.Clear();
        }
        if (IsCancelled(cancel)) return;
    }
}

bool TextExtractorImpl::IsOutsideClip(const Box& b) const {
    // The box widened by the slack on every side, its corners put in order first.
    const bool swap_x = b.x1 > b.x2, swap_y = b.y1 > b.y2;
    const double x1 = (swap_x ? b.x2 : b.x1) - Pages::kClipSlackPoints,
                 x2 = (swap_x ? b.x1 : b.x2) + Pages::kClipSlackPoints;
    const double y1 = (swap_y ? b.y2 : b.y1) - Pages::kClipSlackPoints,
                 y2 = (swap_y ? b.y1 : b.y2) + Pages::kClipSlackPoints;
    const Rect& clip = m_clips.back();
    return x1 > clip.x2 || clip.x1 > x2 || y1 > clip.y2 || clip.y1 > y2;
}

void TextExtractorImpl::AppendFragment(std::unique_ptr<TRun>& run, bool upright) {
    if (m_frag.IsEmpty()) return;
    if (!run) {
        // Glyph quadrilaterals rebuilt from the font's box go where the others went.
        run = std::make_unique<TRun>(
            m_state.font_dict, m_state.run_height, m_state.color[0], m_state.color[1],
            m_state.color[2], m_element_count, m_frag.baseline,
            m_mirror ? m_mirror_matrix * m_state.page_matrix : m_state.page_matrix, m_glyphs);
        run->glyph_base = m_glyphs.KeepGlyphBase(m_state.glyph_base, m_state.glyph_base_serial);
        run->upright = upright;
        if (!m_mirror && m_state.horizontal) {
            run->pen_start = m_frag.pen_x;
            if (m_frag.flags & GlyphRecord::e_blank_before) run->blank_cover = m_frag.blank_cover;
        }
    }
    // Read backwards, every glyph goes to the front of its fragment: gathered in drawing
    // order, the glyphs are turned round once here instead of shifted one by one.
    if (m_mirror) m_glyphs.Reverse(m_frag.first, m_frag.first + m_frag.count);
    run->AddFragment(m_frag);
    m_frag.Clear();
}

double TextExtractorImpl::PenStop(const LastGlyph& last) {
    const Box advance = GetAdvanceBox(m_state, last.code, last.x, last.y);
    const Common::Matrix2D& d = m_state.frame.derotated;
    return d.m_a * advance.x2 + d.m_c * last.y + d.m_h;
}

bool TextExtractorImpl::PenMovesApart(const LastGlyph& last, double next_x, const Box& before,
                                      const Box& after) {
    // Only tracked text is judged by the pen, and only from the glyph that ends `before` (a
    // character mapped to no unit may stand between). Vertical text advances along y; a
    // glyph without advance tells nothing of the pen.
    if (!m_state.horizontal || !last.IsSet() || last.ink_x2 != before.x2 ||
        Tracking(CharSpacingAlongLine(), m_state.run_height) == 0)
        return true;
    const double stop = PenStop(last);
    const double origin = m_state.frame.derotated.m_a * last.x +
                          m_state.frame.derotated.m_c * last.y + m_state.frame.derotated.m_h;
    const double pen_gap = next_x - stop;
    if (!(stop > origin) || !std::isfinite(pen_gap)) return true;
    const double height = m_state.run_height;
    return IsWordGap(pen_gap, height, MeanCharWidth(before.x2 - before.x1, 1, height),
                     MeanCharWidth(after.x2 - after.x1, 1, height), CharSpacingAlongLine());
}

void TextExtractorImpl::NotePen(TRun& run, const LastGlyph& last) {
    // Only the glyph that makes the run's right edge matters to the gap after the run. The
    // pen stop costs a look-up of the glyph's width: it is found once for both.
    const bool overhang = !run.IsEmpty() && last.ink_x2 >= run.box.x2;
    const bool pen = m_state.horizontal && !m_mirror && last.IsSet();
    const double stop = overhang || pen ? PenStop(last) : 0.0;
    if (overhang) run.overhang = std::max(0.0, last.ink_x2 - stop);
    if (!m_state.horizontal) return;
    run.spacing = CharSpacingAlongLine();
    if (pen) run.pen_end = stop;
}

bool TextExtractorImpl::IsOverlappingCopy(const LastGlyph& last, double next_x, double baseline) {
    // Only a copy drawn right after the glyph and on its line: vertical text advances along
    // y, and a glyph without advance tells nothing.
    if (!m_state.horizontal || !last.IsSet() ||
        std::abs(baseline - last.baseline) > Words::kSameBaselineHeights * m_state.run_height)
        return false;
    const Common::Matrix2D& d = m_state.frame.derotated;
    const double origin = d.m_a * last.x + d.m_c * last.y + d.m_h;
    const double advance = PenStop(last) - origin;
    return advance > 0 && std::abs(next_x - origin) < Copies::kGlyphOffsetShare * advance;
}

bool TextExtractorImpl::IsSpacingAlone(const LastGlyph& last, double next_x, const Box& before) {
    // Only the glyph that ends `before` tells where the pen stopped (a character mapped to no
    // unit may stand between).
    const double height = m_state.run_height;
    const double spacing = CharSpacingAlongLine();
    if (!m_state.horizontal || !last.IsSet() || last.ink_x2 != before.x2 ||
        !IsLineTracking(spacing, height))
        return false;
    return std::abs(next_x - PenStop(last) - spacing) <= Words::kTrackingSlackHeights * height;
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

bool TextExtractorImpl::FollowsOn(const Box& glyph, double baseline) const {
    const PenMark& mark = m_over_blank;
    const double slack = Words::kOverSlackHeights * m_state.run_height;
    return mark.angle_code == m_state.frame.angle_code &&
           std::abs(baseline - mark.baseline) <= Words::kSameBaselineHeights * m_state.run_height &&
           std::abs(glyph.x1 - mark.next_x) <= slack;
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
    const double height = m_state.run_height;
    if (!mark.valid || mark.angle_code != m_state.frame.angle_code ||
        std::abs(baseline - mark.baseline) > Words::kSameBaselineHeights * height ||
        blank.x1 < mark.x1 ||
        mark.next_x - blank.x1 <= std::max(Words::kOverBlankShare * (blank.x2 - blank.x1),
                                           Words::kOverSlackHeights * height))
        return false;
    // Widths that disagree with where the producer placed its glyphs put blanks under the
    // glyph before them too: the blank waits for the next glyph, which must start where that
    // glyph's text goes on.
    m_over_blank = mark;
    return true;
}

double TextExtractorImpl::BlankCover(const Box& blank, double blank_x) const {
    // The text's height may be far from its size (a Type 3 font's matrix): the blank's own
    // width bounds how far the next glyph may stand from it and still cover it.
    const double height = m_state.run_height;
    const double slack = std::min(Words::kCoverSlackHeights * height,
                                  Words::kOverBlankShare * (blank.x2 - blank.x1));
    return blank_x + CharSpacingAlongLine() + slack + Words::kCoverRoundingHeights * height;
}

bool TextExtractorImpl::IsBlankCovered(double next_x, double baseline,
                                       const LastGlyph& last) const {
    return next_x <= m_blank_cover && next_x >= last.x1 &&
           std::abs(baseline - last.baseline) <= Words::kSameBaselineHeights * m_state.run_height;
}

double TextExtractorImpl::CharSpacingAlongLine() const {
    return m_state.char_spacing * m_state.frame.derotated.m_a;
}

void TextExtractorImpl::HandOnRun(std::unique_ptr<TRun>& run, bool upright,
                                  const Box& element_box) {
    AppendFragment(run, upright);
    if (!run) return;
    run->SetQuadBox(element_box);
    AddToRun(std::move(run));
}

void TextExtractorImpl::AddToRun(std::unique_ptr<TRun> run) {
    // Like its glyphs, the page holds every run kept until it is done.
    m_budget.TakeRun();
    m_layout.AddRunToGroup(std::move(run), m_state.frame.angle_code, m_state.tj_adjustment);
}

void TextExtractorImpl::NoteFontDamage() {
    const FontImpl* font = mp_checked_font = m_state.font.GetImpl();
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
    // width to draw it in) still shows the character its code means.
    facts.means_text = !facts.has_outline && known && MeansVisibleText(facts);
    // A combining mark never starts a word: it stands on a letter.
    facts.mark = facts.unit_count != 0 && Common::IsCombiningMark(facts.units[0]);
    PrepareMappedUnits(facts.units.data(), static_cast<int>(facts.unit_count));
    m_recent_glyphs.Add(m_state.font_dict, code, facts);
    return facts;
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
    if (!usable) return;
    // The font's metrics are set up now, its program loaded: what was found damaged is known.
    if (m_state.font.GetImpl() != mp_checked_font) NoteFontDamage();
    const int32_t mode = gs.GetTextRenderMode();
    const bool invisible = mode == GState::e_invisible_text;
    const bool no_invisible = Given(m_flags, e_no_invisible_text);
    // Read backwards, glyphs are gathered in another order.
    const bool keep_copies = m_mirror || Given(m_flags, e_no_dup_remove);
    if (no_invisible && invisible && m_state.font_type != Font::e_Type3) {
        for (; it != end; ++it) m_char_count += it.m_cur_len;
        return;
    }

    std::unique_ptr<TRun> run;
    m_frag.Clear();
    if (m_pending_blank) {
        m_pending_blank = false;
        m_frag.flags |= GlyphRecord::e_blank_before;
    }
    const bool mirror = m_mirror;
    if (mirror) m_state.tj_adjustment = -m_state.tj_adjustment;
    const Common::Matrix2D& page = m_state.page_matrix;
    // In mirrored mode glyphs and runs get their quadrilaterals on the mirrored page, while
    // clipping and the frame of the text stay on the page itself.
    const Common::Matrix2D quad_matrix = mirror ? m_mirror_matrix * page : page;
    const Common::Matrix2D& derotated = m_state.frame.derotated;
    const bool turned = m_state.frame.turned;
    const bool upright = IsUpright(quad_matrix);
    // Vertical text advances along y: its character spacing parts no glyphs along x.
    const double spacing = m_state.horizontal ? CharSpacingAlongLine() : -kNoSpacing;
    // The last visible glyph: the pen stop after it tells how far its ink overhangs.
    LastGlyph last;
    // A blank after a glyph of the element, held back until the next glyph says whether it
    // stands in a gap (see IsBlankCovered).
    bool blank_waits = false;
    // The unit `back` places from the end of the fragment (1: its last), none where it holds
    // fewer.
    const auto fragment_unit = [this](uint32_t back) {
        return m_frag.count >= back ? m_glyphs[m_frag.first + m_frag.count - back].unit : u'\0';
    };
    // True when the fragment ends and a character mapped to `facts` starts with characters
    // of the scripts without word spaces, which only a gap as wide as a word space parts
    // (see IsUnspacedScriptUnit, EndsUnspaced).
    const auto meet_unspaced = [&](const GlyphFacts& facts) {
        if (facts.unit_count == 0 || !IsUnspacedScriptUnit(facts.units[0])) return false;
        return EndsUnspaced(fragment_unit(2), fragment_unit(1));
    };

    // The element's box in text space: blanks before the first visible glyph stand for it,
    // a blank after the last one does not widen it.
    Box element_box;
    bool have_box = false, have_visible = false, blank_pending_in_box = false;
    Box blank_box;
    Common::Matrix2D glyph = m_state.glyph_base;
    // No box can be placed with an all-zero glyph or page matrix. The glyph matrix is the
    // base moved to the character, so only a base without scale asks again per glyph.
    const bool page_zero = page.IsZero();
    const bool zero_base =
        Common::Matrix2D(glyph.m_a, glyph.m_b, glyph.m_c, glyph.m_d, 0, 0).IsZero();
    for (; it != end; ++it) {
        const uint32_t code = it.m_code;
        const double x = m_state.flip_x * it.m_x, y = m_state.flip_y * it.m_y;
        const uint32_t char_index = m_char_count;
        m_char_count += it.m_cur_len;
        glyph.m_h = x;
        glyph.m_v = y;
        double base_x = x, baseline = y;
        derotated.Mult(base_x, baseline);

        const GlyphFacts& facts = GetGlyphFacts(code);
        Box text_box = facts.box;
        const bool has_outline = facts.has_outline;
        bool visible = has_outline;
        Box advance_box;
        bool have_advance = false;
        if (!has_outline && invisible && !no_invisible) {
            // Invisible text set in a font without outlines (a recognised scan): the advance
            // boxes stand for the glyphs, which are visible when the font has shown no glyph
            // with an outline.
            advance_box = text_box = GetAdvanceBox(m_state, code, x, y);
            have_advance = true;
            visible = !mp_cache || FontHasOnlyBlanks(*mp_cache, m_state.font_dict);
        } else if (!has_outline && facts.means_text) {
            advance_box = text_box = GetAdvanceBox(m_state, code, x, y);
            have_advance = true;
            visible = true;
        } else {
            text_box = TransformedBBox(text_box, glyph);
        }
        const Box page_box = TransformedBBox(text_box, page);
        // Text that is not turned is placed in the page's own frame.
        Box placement = turned ? TransformedBBox(text_box, derotated) : page_box;
        if (mirror) {
            placement = {m_mirror_width - placement.x2, placement.y1, m_mirror_width - placement.x1,
                         placement.y2};
        }

        Box clip_box;
        if (has_outline) {
            clip_box = page_box;
        } else {
            if (!have_advance) advance_box = GetAdvanceBox(m_state, code, x, y);
            clip_box = QuadBBox(MappedCorners(advance_box, page));
        }
        if (IsOutsideClip(clip_box)) continue;

        // The glyphs of the character, one a Unicode unit.
        const auto add_glyphs = [&] {
            if (facts.unit_count != 0 && (page_zero || (zero_base && glyph.IsZero())))
                PLX_RAISE("Glyph mtx uninitialized. Quad/bbox computation is impossible");
            GlyphRecord g;
            g.text_box = text_box;
            g.char_index = char_index;
            for (uint32_t i = 0; i < facts.unit_count; ++i) {
                g.unit = facts.units[i];
                m_frag.AddGlyph(g, y, placement, baseline, facts.mark);
            }
        };
        if (!visible) {
            if (mirror) {
                // Read backwards, a blank stands between the runs it parts as a run of its
                // own: the fragment so far goes on as a run, then the blank's units as
                // another, both placed on the element's box so far.
                Box so_far = have_box ? element_box : text_box;
                if (blank_pending_in_box) GrowBox(so_far, blank_box);
                HandOnRun(run, upright, so_far);
                if (!m_budget.TakeGlyphs(KeptRecords(facts))) break;
                add_glyphs();
                HandOnRun(run, upright, so_far);
            } else {
                // A blank drawn over the glyph before it (a producer that sets a ligature
                // and then the space its layout kept under it) opens no space on the page
                // when the next glyph follows on where that glyph ends: the next glyph
                // settles it.
                if (m_over_blank.valid) TakeBlank(run, last, upright);
                if (blank_waits) {
                    TakeBlank(run, last, upright);
                    blank_waits = false;
                }
                // Only the blank read last may be covered: one drawn over parts words
                // unless the next glyph follows on.
                m_blank_cover = kNoCover;
                if (IsDrawnOver(placement, baseline, last)) continue;
                // So does a blank that the next glyph covers, drawn where the blank starts
                // (a space moved back under the next letter, a zero-width non-joiner): in the
                // element the next glyph settles it, after it the line (TRun::blank_cover).
                m_blank_cover = m_state.horizontal ? BlankCover(placement, base_x) : kNoCover;
                if (m_state.horizontal && last.IsSet())
                    blank_waits = true;
                else
                    TakeBlank(run, last, upright);
            }
            have_box = true;
            if (!have_visible) {
                element_box = text_box;
            } else {
                if (blank_pending_in_box) GrowBox(element_box, blank_box);
                blank_box = text_box;
                blank_pending_in_box = true;
            }
            continue;
        }
        if (m_over_blank.valid && !FollowsOn(placement, baseline)) TakeBlank(run, last, upright);
        m_over_blank.valid = false;
        if (blank_waits) {
            if (IsBlankCovered(base_x, baseline, last))
                m_blank_cover = kNoCover;
            else
                TakeBlank(run, last, upright);
            blank_waits = false;
        }
        // The same code of the element's font as the glyph just before it: the same glyph.
        if (code == last.code && !keep_copies && !m_pending_blank && !m_frag.IsEmpty() &&
            facts.unit_count == 1 && IsOverlappingCopy(last, base_x, baseline)) {
            // The copy widens the glyph it is drawn over; the next copy is measured from it.
            GlyphRecord& kept = m_glyphs[m_frag.first + m_frag.count - 1];
            kept.text_box.x1 = std::min(kept.text_box.x1, text_box.x1);
            kept.text_box.x2 = std::max(kept.text_box.x2, text_box.x2);
            GrowBox(m_frag.box, placement);
            m_frag.last_box = placement;
            last = {code, x, y, placement.x2, placement.x1, baseline};
            GrowBox(element_box, text_box);
            continue;
        }
        if (m_pending_blank) {
            m_frag.flags |= GlyphRecord::e_blank_before;
            m_pending_blank = false;
        } else if (const GapKind kind =
                       mirror || m_frag.IsEmpty() || facts.mark
                           ? GapKind::e_letters
                           : SpacedGap(m_frag.last_box, placement, m_state.run_height, spacing);
                   kind != GapKind::e_letters &&
                   PenMovesApart(last, base_x, m_frag.last_box, placement) &&
                   (kind == GapKind::e_word_space || !meet_unspaced(facts))) {
            // Only letters on both sides: digits so spaced stand in the columns of a table.
            const bool by_spacing = facts.unit_count != 0 && IsLetterUnit(facts.units[0]) &&
                                    IsLetterUnit(fragment_unit(1)) &&
                                    IsSpacingAlone(last, base_x, m_frag.last_box);
            m_frag.flags |= GlyphRecord::e_blank_after;
            AppendFragment(run, upright);
            m_frag.flags = GlyphRecord::e_blank_before;
            if (by_spacing) m_frag.flags |= GlyphRecord::e_spacing_start;
        }
        if (m_frag.IsEmpty()) {
            m_frag.pen_x = base_x;
            m_frag.blank_cover = m_blank_cover;
        }
        // The cover belongs to the blank just before this glyph: a later fragment (parted by
        // a gap, or after a blank whose cover is not known) must not be judged by it.
        m_blank_cover = kNoCover;
        // The page holds every glyph kept until it is done: past its budget, the page ends.
        if (!m_budget.TakeGlyphs(KeptRecords(facts))) break;
        add_glyphs();
        last = {code, x, y, placement.x2, placement.x1, baseline};
        if (blank_pending_in_box) {
            GrowBox(element_box, blank_box);
            blank_pending_in_box = false;
        }
        if (!have_visible) {
            element_box = text_box;
            have_visible = have_box = true;
        } else {
            GrowBox(element_box, text_box);
        }
    }
    if (blank_waits) TakeBlank(run, last, upright);
    AppendFragment(run, upright);
    if (!run) {
        // The element ended in blanks after its last run: the pen has moved past its glyphs.
        if (last.IsSet()) m_last_mark.valid = false;
        return;
    }
    // The run's quadrilateral is the element's box on the page.
    run->upright = upright;
    if (mirror) {
        HandOnRun(run, upright, element_box);
        return;
    }
    run->SetQuadBox(element_box);
    NotePen(*run, last);
    // The run holds the element's last visible glyph; where its last glyph makes the run's
    // right edge, the overhang just found tells where the pen stopped.
    m_last_mark = {true, m_state.frame.angle_code, last.baseline, last.x1,
                   last.ink_x2 - run->overhang + CharSpacingAlongLine()};
    AddToRun(std::move(run));
}

} // namespace plx::PDF
