/*
 * Turns a field's value into positioned text runs. Field::LayoutText fetches the value, masks or
 * reverses it, picks a font from the default appearance, and then takes one of four routes: list
 * box, comb cells, a single line or wrapped lines. The routes share one ElementBuilder whose
 * graphics state carries font, size and leading, so a size must be set there before anything is
 * measured. Automatic sizes (a size of 0) are found by measuring trial sizes. LayoutLines serves
 * both for counting lines without a writer and for writing them, which keeps the trial and the
 * final layout in step. The caller is expected to have opened the text object.
 */
#include "PDF/Field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Common/Exception.h"
#include "Common/Matrix2D.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// Automatic sizes: shrink steps of one line, bisection rounds of several lines.
constexpr int kMaxShrinkSteps = 200;
// Halving reaches the 0.1 limit long before this cap: a range of 17 needs 8 rounds.
constexpr int kMaxSizeRounds = 100;

bool IsLineEnd(char16_t unit) {
    return unit == 13 || unit == 10;
}

// No size is passed: the length depends on the state the builder holds at the time of the call.
double RunLength(ElementBuilder& builder, const UString& text, size_t from, size_t count,
                 const Font& font) {
    return builder
        .CreateTextRun(text.SubStr(static_cast<int32_t>(from), static_cast<int32_t>(count)), font)
        ->GetTextLength();
}

// Where each unit of the word text[from, from + count) begins, measured in one run:
// starts[i] for unit i and starts[count] where the word ends. False when the font's codes do
// not follow the units one for one (a composite font with a CMap of other code lengths).
bool MeasureUnits(ElementBuilder& builder, const UString& text, size_t from, size_t count,
                  const Font& font, std::vector<double>& starts) {
    Element* run = builder.CreateTextRun(
        text.SubStr(static_cast<int32_t>(from), static_cast<int32_t>(count)), font);
    starts.clear();
    // Vertical writing runs towards smaller y, so the sign is turned to make the starts grow along
    // the word in both modes.
    const bool horizontal = font.IsHorizontalMode();
    for (CharIterator it = run->GetCharIterator(); !(it == run->GetCharIteratorEnd()); ++it)
        starts.push_back(horizontal ? it.m_x : -it.m_y);
    if (starts.size() != count) return false;
    // The run's length counts from its first unit, hence the offset by starts[0]; an empty word
    // has no first unit.
    starts.push_back(starts.empty() ? run->GetTextLength() : starts[0] + run->GetTextLength());
    return true;
}

// The longest prefix of text[from, from + count) that fits `width`, below `count` (the
// whole is known not to fit), found by measuring prefixes; 0 when not one unit fits.
size_t FittingPrefix(ElementBuilder& builder, const UString& text, size_t from, size_t count,
                     const Font& font, double width) {
    // Needs count >= 1, or hi would wrap around. Rounding mid up guarantees progress when lo = mid
    // is taken. With count 5 and 3 units fitting, mid goes 2 (fits), 3 (fits), 4 (too long), and 3
    // is returned.
    size_t lo = 0, hi = count - 1; // lo fits trivially; the answer lies in [lo, hi]
    while (lo < hi) {
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (RunLength(builder, text, from, mid, font) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The automatic size of one line: from `start`, shrunk by steps of 0.95 while it is above
// 4 and the run is longer than `room`, at most kMaxShrinkSteps times. The run's length grows
// with the size, so the first step at which it fits is found by bisection over the steps,
// measuring the run a few times rather than once per step. Leaves the run at that size.
double ShrinkToFit(Element& run, const Font& font, double start, double room) {
    // The table holds each size the shrinking could pass through. From 17 it takes 29 steps: step
    // 28 is about 4.04, still above 4, and step 29 is about 3.84, where it ends. The result can
    // therefore lie slightly below 4.
    std::array<double, kMaxShrinkSteps + 1> sizes;
    sizes[0] = start;
    int last = 0; // the step at which the shrinking ends whatever the length
    while (last < kMaxShrinkSteps && sizes[last] > 4.0) {
        sizes[last + 1] = sizes[last] * 0.95;
        ++last;
    }
    GState& gs = *run.GetGState();
    int measured = -1;
    // Probing has a side effect: the run is left at the probed size, and measured records which
    // step that was.
    const auto fits = [&](int step) {
        gs.SetFont(font, sizes[step]);
        run.UpdateTextMetrics();
        measured = step;
        return !(run.GetTextLength() > room);
    };
    int chosen = 0;
    if (!fits(0) && last > 0) {
        // The end step is accepted without being measured, since the shrinking stops there even if
        // the text is still too long.
        int lo = 0, hi = last; // lo is too long; hi fits, or is where the steps end
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (fits(mid))
                hi = mid;
            else
                lo = mid;
        }
        chosen = hi;
    }
    // The last probe may have been a neighbouring step, so the run is put back to the chosen size
    // before the caller reads its length.
    if (measured != chosen) fits(chosen);
    return sizes[chosen];
}

// The run of an /Opt string entry: its bytes in a simple font, its text as Unicode in a
// composite one.
Element* OptRun(ElementBuilder& builder, const SDF::Obj& entry, const Font& font) {
    if (font.IsSimple())
        return builder.CreateTextRun(entry.GetBuffer(), static_cast<uint32_t>(entry.Size()));
    const UString text = entry.GetAsPDFText();
    return builder.CreateUnicodeTextRun(text.CStr(), static_cast<uint32_t>(text.GetLength()));
}

} // namespace

// Accepts exactly 90, 180 or 270. A missing MK or R and other numbers, such as 45, 360 or -90,
// count as no rotation, so callers need to handle just four cases.
double Field::GetMKRotation(const SDF::Obj* dict) {
    const SDF::Obj* mk = dict->FindObj(SDF::e_MK);
    if (!mk || !mk->IsDict()) return 0;
    const SDF::Obj* r = mk->FindObj(SDF::e_R);
    if (!r) return 0;
    const double rotation = r->GetNumber();
    return rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
}

// True when at least half of the units fall in the listed right-to-left ranges. Blanks and digits
// count against it: 3 such letters among 6 units are enough, 3 among 7 are not. Empty text gives
// true, which is harmless here because reversing it changes nothing.
bool Field::IsRightToLeft(const UString& text) {
    size_t rtl = 0;
    for (char16_t u : text.GetBody())
        if ((u >= 0x0590 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
            (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            ++rtl;
    return rtl >= text.GetLength() - rtl;
}

// Fetches the text to show, from V or else from DV. False means a value of an unsupported kind, on
// which LayoutText writes nothing; a missing value or an array gives true with empty text.
bool Field::GetValueText(UString& text) const {
    text = UString();
    SDF::Obj* node = mp_dict;
    SDF::Obj* value = acroforms::FindInheritableAttribute(node, SDF::e_V);
    if (!value) {
        // The first search may have moved node up the field tree, so the search for DV starts
        // again at this field.
        node = mp_dict;
        value = acroforms::FindInheritableAttribute(node, SDF::e_DV);
    }
    if (!value || value->IsArray()) return true;
    if (value->IsString()) {
        // Strings and streams share one limit, kMaxValueBytes; what lies beyond it is dropped
        // before the conversion to text.
        if (value->Size() <= kMaxValueBytes)
            text = value->GetAsPDFText();
        else
            text = UString(reinterpret_cast<const char*>(value->GetBuffer()),
                           static_cast<int32_t>(kMaxValueBytes), UString::e_pdftext);
        // An empty value selects nothing, though the export value of a plain option is
        // empty too.
        if (text.IsEmpty() || (GetFlags() & e_multiselect)) return true;
        // V stores the export value while the user should see the display text. The first option
        // whose export value matches wins; with no match the value itself is shown.
        for (const UString& display : GetOptDisplayTexts()) {
            if (GetOptExportValue(display) == text) {
                text = display;
                break;
            }
        }
        return true;
    }
    if (!value->IsStream()) return false;
    std::unique_ptr<Filters::Filter> data = value->GetDecodedStream();
    Filters::FilterReader reader(data.get());
    std::vector<uint8_t> bytes;
    uint8_t piece[1024];
    while (bytes.size() < kMaxValueBytes) {
        // The request is capped by the room left, so bytes never grows past kMaxValueBytes even
        // when the last piece is partial.
        const size_t n = reader.Read(piece, std::min(sizeof piece, kMaxValueBytes - bytes.size()));
        if (n == 0) break;
        bytes.insert(bytes.end(), piece, piece + n);
    }
    text = UString(reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                   UString::e_pdftext);
    return true;
}

// Lays out the field's value inside a box of the size of rect_in, whose lower left corner is the
// origin. border_width is the inset on each side. The size, leading and alignment come from the
// default appearance and Q, and each route ends by writing its runs to the writer.
void Field::LayoutText(const Rect& rect_in, double border_width, ElementWriterImpl& writer) {
    UString text;
    if (!GetValueText(text)) return;
    const uint32_t flags = GetFlags();
    if (flags & e_password) {
        // Masking comes before the font is chosen, so both the font and the written runs see only
        // the asterisks.
        UString masked;
        masked.Reserve(text.GetLength());
        for (size_t i = 0; i < text.GetLength(); ++i) masked.PushBack(u'*');
        text = std::move(masked);
    }
    if (IsRightToLeft(text)) {
        // Runs are set from left to right, so predominantly right-to-left text is handed over in
        // reverse order.
        std::u16string units(text.CStr(), text.GetLength());
        std::reverse(units.begin(), units.end());
        text = UString(units.c_str(), units.size());
    }

    ElementBuilder builder;
    ParseDefaultAppearance();
    GStateImpl& da = mp_builder->State();
    SDF::SDFDoc* doc = GetDoc();
    PLX_VERIFY(doc, "%s", "The field belongs to no document");
    const Font da_font = da.GetFont();
    Font font;
    // An embedded font is used as it is. Otherwise a font is created in this document, by name or
    // in the likeness of the DA font, and given the text it has to show.
    if (!da_font)
        font = Font::CreateByName(*doc, "Arial Unicode MS", &text);
    else if (da_font.IsEmbedded())
        font = da_font;
    else
        font = Font::CreateLike(*doc, da_font, &text);
    da.SetFont(font, da.GetFontSize());
    // Copies the DA state, with the font just chosen, into the builder. It has to precede the
    // first text run, which takes its size and colours from there.
    builder.GetElement().Reset(&da);

    Rect rect = rect_in;
    rect.Normalize();
    double width = std::abs(rect.x2 - rect.x1);
    double height = std::abs(rect.y2 - rect.y1);
    const double rotation = GetMKRotation(mp_dict);
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    const double inner_width = width - 2 * border_width;
    const double inner_height = height - 2 * border_width;

    builder.CreateTextBegin();
    Element& run = *builder.CreateTextRun(text, font);
    GState& gs = *run.GetGState();

    const bool multiline = flags & e_multiline;
    // The comb flag is ignored for multi-line and password fields.
    const bool comb = (flags & e_comb) && !(flags & (e_multiline | e_password));
    SDF::Obj* node = mp_dict;
    const SDF::Obj* q_obj = acroforms::FindInheritableAttribute(node, SDF::e_Q);
    const int32_t q_value = q_obj && q_obj->IsNumber() ? SDF::ToInt32(q_obj->GetNumber()) : 0;
    const int32_t q = q_value == 1 || q_value == 2 ? q_value : 0;
    // ResetTextAppearance sets this mark on an appearance that has a frame but no text; it goes
    // away now that text is laid out.
    mp_dict->Erase(SDF::e__quillo_default_AP);
    double size = gs.GetFontSize();

    if (GetType() == e_choice && !(flags & e_combo)) {
        LayoutListBox(Rect(0, 0, width, height), border_width, builder, run, font, writer);
        return;
    }

    if (!multiline) {
        const bool automatic = size == 0;
        // In a box 100 wide and 20 high the trial starts at 17 and shrinks until the text is at
        // most 95 long.
        if (automatic) size = ShrinkToFit(run, font, height * 0.85, width * 0.95);
        Common::Matrix2D m;
        double d = 0;
        // A font taller than the box is raised by its descent, given as a fraction of the em.
        if (size > height) {
            const uint16_t upem = font.GetUnitsPerEm();
            if (upem != 0) d = std::abs(font.GetDescent() / upem);
        }
        const double a = automatic ? height * 0.85 : inner_height;
        // The two terms with a cancel to height - size, so the choice of a does not move the line.
        // For height 20 and size 12 this gives 4, and the 1.5 added below makes the baseline 5.5.
        m.m_v = ((a - size) + (height - a)) * 0.5 + d * size;
        const double length = run.GetTextLength();
        // Centred text ignores the border; left and right aligned text keep border_width clear on
        // their side.
        m.m_h = q == 1   ? (width - length) * 0.5
                : q == 2 ? (width - length) - border_width
                         : border_width;
        m.m_v += 1.5;
        run.SetTextMatrix(m);
        if (comb)
            LayoutComb(text, run.GetTextMatrix(), font, q, Rect(0, 0, width, height), builder,
                       writer);
        else
            writer.WriteElement(run);
        return;
    }

    double leading = gs.GetLeading();
    double wrap = inner_width;
    if (size == 0) {
        // Bisects for the size whose lines fill 85% of the height. With height 100 the target is
        // 85, the first size 42.5 and the leading 51; if the text needs 2 lines, 85 - 102 is
        // negative and the upper bound drops to 42.5. Changing the size also changes the wrapping,
        // so the lines are counted anew each round.
        const double target = height * 0.85;
        double lo = 0, hi = target;
        for (int round = 0; round < kMaxSizeRounds && hi - lo > 0.1; ++round) {
            size = (hi + lo) * 0.5;
            leading = size * 1.2;
            gs.SetLeading(leading);
            gs.SetFont(font, size);
            run.UpdateTextMetrics();
            Common::Matrix2D dry;
            // Past this many lines the text is too high at this size, however many follow.
            const double enough = std::floor((target + 1.0) / leading) + 1;
            const int32_t n = LayoutLines(text, font, width, q, dry, leading, builder, nullptr,
                                          SDF::ToInt32(enough));
            const double r = target - n * leading;
            if (std::abs(r) < 1.0) break;
            if (r > 0)
                lo = size;
            else
                hi = size;
        }
        // Automatic sizes are held between 4 and 12, with the leading recomputed as 1.2 times the
        // size; 4.8 is that product for 4.
        if (size < 4.0) {
            size = 4.0;
            leading = 4.8;
            gs.SetFont(font, size);
            run.UpdateTextMetrics();
        } else if (size > 12.0) {
            size = 12.0;
            leading = 12.0 * 1.2;
            gs.SetFont(font, size);
            run.UpdateTextMetrics();
        }
        // The trials wrapped at the full width, so the final layout must do the same or its line
        // count could differ.
        wrap = width;
    } else if (leading == 0) {
        leading = size * 1.2;
    }

    Common::Matrix2D m = run.GetTextMatrix();
    // Places the first baseline. For height 100 and size 12, lh is 14.4, top 85.6 and the baseline
    // 84.1 after ypad.
    double lh = size * 1.2;
    if (lh > height) lh = height * 0.8;
    const double top = height - lh;
    const double xpad = q == 0 ? 2 : 0;
    const double ypad = top > 3.0 ? 1.5 : 0;
    m.m_h += border_width + xpad;
    m.m_v += top - ypad;
    // LayoutLines moves the matrix it is given, so the count runs on a copy. Stopping at 2 lines
    // is enough to tell one line from several. With several, the shift puts the first baseline at
    // height - 0.8 * size: 84.1 + 6.3 = 90.4 in the example above.
    Common::Matrix2D dry = m;
    if (LayoutLines(text, font, wrap, q, dry, leading, builder, nullptr, 2) > 1)
        m.m_v += (ypad + lh) - size * 0.8;
    LayoutLines(text, font, wrap, q, m, leading, builder, &writer);
}

// Writes the option rows that fit, with a coloured bar behind each selected one. The box must
// start at the origin, since x2 and y2 are taken as its width and height. The text object must be
// open on entry and is open again on return.
void Field::LayoutListBox(const Rect& box, double border_width, ElementBuilder& builder,
                          Element& run, const Font& font, ElementWriterImpl& writer) const {
    const double width = box.x2, height = box.y2;
    const double inner_width = width - 2 * border_width;
    const double inner_height = height - 2 * border_width;
    GState& gs = *run.GetGState();
    const SDF::Obj* opt = GetOptArray();
    double size = gs.GetFontSize();
    double leading;
    if (size == 0) {
        size = 12;
        leading = 14.4;
        gs.SetFont(font, size);
        gs.SetLeading(leading);
        run.UpdateTextMetrics();
        double largest = 0;
        for (size_t i = 0, n = opt ? opt->Size() : 0; i < n; ++i) {
            const SDF::Obj* entry = opt->GetAt(i);
            if (entry->IsString())
                largest = std::max(largest, OptRun(builder, *entry, font)->GetTextLength());
        }
        if (largest > inner_width) {
            // Scales 12 down by the overflow, to a whole number: 90 wide against 120 gives 9. A
            // very narrow box can give 0, which the check below turns into an early return.
            size = std::trunc(inner_width / largest * 12);
            leading = size * 1.2;
        }
    } else {
        leading = size * 1.2;
    }
    // A box too small for any row (or a size that is no size) shows nothing; the row count
    // below divides by the leading.
    if (!(size > 0) || !(leading > 0) || !std::isfinite(inner_height / leading)) return;
    gs.SetFont(font, size);
    gs.SetLeading(leading);

    // Measures a sample at the final size: yb is the lower edge of its box relative to the
    // baseline, used below to place the bars.
    Element& probe = *builder.CreateTextRun(UString("he"), font);
    Rect probe_box;
    const double yb = probe.GetBBox(probe_box) ? probe_box.y1 : 0;
    Common::Matrix2D m = probe.GetTextMatrix();
    const double lh = std::min(size * 1.2, height);
    m.m_h += border_width + 2;
    m.m_v += (height - lh) - 1.5;
    if (!opt) return;

    const std::vector<int32_t> selection = GetSelectedIndices();
    const int64_t count = static_cast<int64_t>(opt->Size());
    const double rows = inner_height / leading;
    // Past count + 2 rows every test below answers as at count + 2, and below none as at
    // none (a border wider than the box); kept in that range, the row arithmetic cannot
    // overflow.
    int64_t visible = std::clamp<int64_t>(SDF::ToInt64(std::floor(rows) + 0.1), 0, count + 2);
    int64_t first_row, last_row;
    // Chooses the rows to show. Without a selection they start at the top; otherwise the first
    // selected row leads, unless too few entries follow it, in which case the end of the list is
    // shown. With 10 entries and 4.2 rows, a selection at 3 shows rows 3 to 6, while one at 8
    // drops visible to 3 and shows 7 to 9.
    if (selection.empty()) {
        first_row = 0;
        last_row = std::min(count, visible) - 1;
    } else {
        const int64_t first = selection.front();
        if (visible > count - first) {
            const double frac = rows - std::trunc(rows + 0.001);
            // A remainder of at least 0.85 keeps the nearly whole row and shifts the rows down by
            // the missing part; with 4.9 rows that is 0.1 of the leading.
            if (frac < 0.85)
                --visible;
            else
                m.m_v += (frac - 1) * leading;
            first_row = std::max<int64_t>(count - visible, 0);
            last_row = count - 1;
        } else {
            first_row = std::max<int64_t>(first, 0);
            last_row = std::min(first + visible, count) - 1;
        }
    }

    size_t next_selected = 0;
    for (int64_t i = first_row; i <= last_row; ++i) {
        // The selection is walked once alongside the rows, so its indices must be in ascending
        // order.
        if (next_selected < selection.size() && i == selection[next_selected]) {
            ++next_selected;
            // PDF does not allow a path inside a text object, so the text is closed before the bar
            // is painted and opened again afterwards.
            writer.WriteElement(*builder.CreateTextEnd());
            Element& highlight =
                *builder.CreateRect(border_width, m.m_v + yb, inner_width, leading);
            highlight.SetPathFill(true);
            highlight.SetPathStroke(false);
            highlight.SetPathClip(false);
            GState& hs = *highlight.GetGState();
            hs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
            ColorValue blue;
            blue[0] = 0.6;
            blue[1] = 0.75;
            blue[2] = 0.85;
            hs.SetFillColor(blue);
            writer.WriteElement(highlight);
            Element& begin = *builder.CreateTextBegin();
            // Sets the fill back to all-zero components, so that the row's text is not painted in
            // the bar's colour.
            begin.GetGState()->SetFillColor(ColorValue());
            writer.WriteElement(begin);
        }
        const SDF::Obj* entry = opt->GetAt(static_cast<size_t>(i));
        Element* row = nullptr;
        if (entry->IsString()) {
            row = OptRun(builder, *entry, font);
        } else if (entry->IsArray() && entry->Size() >= 2 && entry->GetAt(1)->IsString()) {
            row = builder.CreateTextRun(entry->GetAt(1)->GetAsPDFText(), font);
        }
        // An entry of another shape is passed over before m moves, so it leaves no gap between the
        // rows.
        if (!row) continue;
        row->SetTextMatrix(m);
        m.m_v -= leading;
        writer.WriteElement(*row);
    }
}

// Breaks text into lines no wider than width where it can, and returns their number. mtx moves
// down by leading after each line but the last. Without a writer it only counts and gives up at
// max_lines; with one, max_lines has no effect.
int32_t Field::LayoutLines(const UString& text, const Font& font, double width, int32_t q,
                           Common::Matrix2D& mtx, double leading, ElementBuilder& builder,
                           ElementWriterImpl* writer, int32_t max_lines) {
    const char16_t* units = text.CStr();
    const size_t len = text.GetLength();
    int32_t n = 0;
    double line_width = 0;
    size_t start = 0;
    size_t p = 0;
    std::vector<double> starts;
    const auto emit = [&](size_t from, size_t to) {
        if (!writer) return;
        Element* run = builder.CreateTextRun(
            text.SubStr(static_cast<int32_t>(from), static_cast<int32_t>(to - from)), font);
        WriteAlignedLine(*run, width, q, mtx, writer);
    };
    while (p < len) {
        if (!writer && n >= max_lines) return n;
        if (IsLineEnd(units[p])) {
            // An empty line writes nothing but still counts and moves down.
            if (line_width > 0) emit(start, p);
            ++n;
            mtx.m_v -= leading;
            ++p;
            line_width = 0;
            start = p;
            continue;
        }
        // A word takes its trailing blanks along, so they count towards its width.
        size_t end = p;
        while (end < len && !IsLineEnd(units[end]) && units[end] != u' ') ++end;
        while (end < len && units[end] == u' ') ++end;
        const double w = RunLength(builder, text, p, end - p, font);
        if (line_width + w <= width) {
            line_width += w;
            p = end;
        } else if (line_width > 0) {
            // The word opens the next line: with width 100, 70 already used and a word of 40, the
            // 70 are written and line_width becomes 40.
            emit(start, p);
            mtx.m_v -= leading;
            ++n;
            start = p;
            line_width = w;
            p = end;
        } else {
            // A word too wide for a line of its own is cut where it stops fitting, as often
            // as it takes; its units are measured once for all the cuts.
            const size_t count = end - p;
            const bool per_unit = MeasureUnits(builder, text, p, count, font, starts);
            size_t cut = 0;
            for (;;) {
                size_t fit = 0;
                if (per_unit) {
                    // At least one unit is held back for the rest. With starts 0, 10, 20, 30, 40,
                    // 50 and width 25, the first cut takes 2 units, the second takes 2 more, and
                    // the last unit, 10 wide, ends the loop.
                    while (cut + fit + 1 < count && starts[cut + fit + 1] - starts[cut] <= width)
                        ++fit;
                } else {
                    fit = FittingPrefix(builder, text, p + cut, count - cut, font, width);
                }
                // Not even one unit fits, so cutting would never advance; the layout ends here
                // with the lines so far.
                if (fit == 0) return n;
                emit(p + cut, p + cut + fit);
                mtx.m_v -= leading;
                ++n;
                cut += fit;
                const double rest = per_unit ? starts[count] - starts[cut]
                                             : RunLength(builder, text, p + cut, count - cut, font);
                if (rest <= width) break;
            }
            // The rest is not written yet: the outer loop reads it again as the first word of a
            // new line, so that following words can join it.
            line_width = 0;
            p += cut;
            start = p;
        }
    }
    if (line_width > 0) {
        emit(start, p);
        return n + 1;
    }
    return n;
}

// Shifts a copy of mtx, leaving the caller's left edge intact for the next line. In a width of 100
// a run of 60 moves by 20 when centred and by 40 when right aligned.
void Field::WriteAlignedLine(Element& run, double width, int32_t q, const Common::Matrix2D& mtx,
                             ElementWriterImpl* writer) {
    if (!writer) return;
    Common::Matrix2D m = mtx;
    const double length = run.GetTextLength();
    if (q == 1)
        m.m_h += (width - length) * 0.5;
    else if (q == 2)
        m.m_h += width - length;
    run.SetTextMatrix(m);
    writer->WriteElement(run);
}

// Sets one unit per cell, MaxLen cells across the box; without a positive MaxLen nothing is
// written. Only the vertical position of mtx survives, as m_h is computed afresh for each cell.
void Field::LayoutComb(const UString& text, const Common::Matrix2D& mtx, const Font& font,
                       int32_t q, const Rect& box, ElementBuilder& builder,
                       ElementWriterImpl& writer) const {
    SDF::Obj* node = mp_dict;
    const SDF::Obj* max_len = acroforms::FindInheritableAttribute(node, SDF::e_MaxLen);
    const int32_t cells = max_len && max_len->IsNumber() ? SDF::ToInt32(max_len->GetNumber()) : -1;
    if (cells <= 0) return;
    const double cell = std::abs(box.x2 - box.x1) / cells;
    const size_t n = std::min<size_t>(text.GetLength(), static_cast<size_t>(cells));
    // With q other than 0 the empty cells come first. For 5 cells of 20 and 3 units, start is 40,
    // and a glyph 8 wide in the first used cell lands at 40 + 6 = 46.
    const double start = q != 0 ? (cells - static_cast<double>(n)) * cell : 0;
    for (size_t i = 0; i < n; ++i) {
        Element& run = *builder.CreateTextRun(text.SubStr(static_cast<int32_t>(i), 1), font);
        Rect glyph;
        const double glyph_width = run.GetBBox(glyph) ? std::abs(glyph.x2 - glyph.x1) : 0;
        Common::Matrix2D m = mtx;
        m.m_h = static_cast<double>(i) * cell + start + (cell - glyph_width) * 0.5;
        run.SetTextMatrix(m);
        writer.WriteElement(run);
    }
}

} // namespace plx::PDF
