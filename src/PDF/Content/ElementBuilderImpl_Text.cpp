/*
 * Turns the text operators into text elements and keeps track of the text position. Line start and
 * pen are offsets relative to m_text_matrix; moving to a new line starts from the former, showing
 * text advances the latter. A run takes its bytes either from a string object or from the flat
 * array m_tj, and UpdateTextMetrics then measures it. An array gives one element for each string:
 * StartTextArray produces the first, and NextTextArrayRun is called again for the rest. Without a
 * font in the state no run is produced.
 */
#include "PDF/Content/ElementBuilderImpl.h"

#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Str.h"

namespace plx::PDF {

bool ElementBuilderImpl::BeginText() {
    m_in_text = true;
    m_text_matrix = Common::Matrix2D();
    m_line_x = m_line_y = 0;
    m_cur_x = m_cur_y = 0;
    m_new_line_x = m_new_line_y = 0;
    // Discards whatever is left of an array that was not shown to its end.
    m_tj_count = m_tj_index = 0;
    return Ready(e_text_begin);
}

bool ElementBuilderImpl::EndText() {
    m_in_text = false;
    return Ready(e_text_end);
}

bool ElementBuilderImpl::SetTextFont(const Font& font, double size) {
    State().SetFont(font, size);
    return true;
}

bool ElementBuilderImpl::SetTextAndLineMatrix(double a, double b, double c, double d, double e,
                                              double f) {
    m_text_matrix.Set(a, b, c, d, e, f);
    // Both positions are relative to the matrix, so they begin again at zero with the new one.
    m_cur_x = m_cur_y = 0;
    m_line_x = m_line_y = 0;
    m_carried_adjustment = 0;
    m_has_text_matrix = true;
    return true;
}

// The offset counts from the start of the line, not from the pen, so the width of text already
// shown plays no part. Two moves by (10, -12) put the line at (20, -24), while m_new_line holds
// only the last step.
bool ElementBuilderImpl::MoveTextPosition(double tx, double ty) {
    m_new_line_x = tx;
    m_new_line_y = ty;
    m_line_x += tx;
    m_line_y += ty;
    m_cur_x = m_line_x;
    m_cur_y = m_line_y;
    return Ready(e_text_new_line);
}

bool ElementBuilderImpl::MoveTextPositionSetLeading(double tx, double ty) {
    // Leading is the distance downwards: a ty of -12 stores 12, and NextLine then moves by (0,
    // -12) again.
    State().SetLeading(-ty);
    return MoveTextPosition(tx, ty);
}

bool ElementBuilderImpl::NextLine() {
    return MoveTextPosition(0, -State().GetLeading());
}

bool ElementBuilderImpl::BeginTextRun(SDF::Obj* str) {
    m_tj_count = m_tj_index = 0;
    if (!State().FontRef()) return false;
    SetObjectRun(str);
    m_pos_adjustment = m_carried_adjustment;
    // The start is taken before the metrics are computed, because these move the pen to the end of
    // the run.
    m_start_x = m_cur_x;
    m_start_y = m_cur_y;
    Ready(e_text);
    UpdateTextMetrics();
    return false;
}

bool ElementBuilderImpl::ShowText(SDF::OwnedObj str) {
    mp_text_obj = std::move(str);
    return BeginTextRun(mp_text_obj.get());
}

bool ElementBuilderImpl::ShowTextArray(SDF::OwnedObj array) {
    if (!array->IsArray()) array->IllegalFunctionException("GetAt");
    // Only the strings and numbers of the array show or move anything.
    m_tj.Clear();
    for (size_t i = 0; i < array->Size(); ++i) {
        const SDF::Obj* entry = array->GetAt(i);
        if (entry->IsString())
            m_tj.AddString(entry->GetBuffer(), entry->Size());
        else if (entry->IsNumber())
            m_tj.AddNumber(entry->GetNumber());
    }
    return StartTextArray();
}

bool ElementBuilderImpl::ShowTextArray(SDF::FlatArray& array) {
    // Swapping avoids a copy; the caller's array is left with the former contents of m_tj.
    m_tj.Swap(array);
    return StartTextArray();
}

bool ElementBuilderImpl::StartTextArray() {
    m_tj_index = 0;
    m_tj_count = m_tj.Size();
    m_pos_adjustment = m_carried_adjustment;
    // The result is inverted because an operator returns false when it has produced an element,
    // while NextTextArrayRun returns true for a run.
    return !NextTextArrayRun();
}

// Moves through the entries up to the next string, adding up the numbers on the way. For [(A) -50
// (B)] the first call shows A, the second adds -50 to the adjustment and shows B, and the third
// finds nothing left and returns false.
bool ElementBuilderImpl::NextTextArrayRun() {
    if (!State().FontRef()) {
        m_tj_count = m_tj_index = 0;
        return false;
    }
    while (m_tj_index < m_tj_count) {
        const SDF::FlatArray::Entry& entry = m_tj[m_tj_index++];
        if (entry.is_string) {
            m_start_x = m_cur_x;
            m_start_y = m_cur_y;
            Ready(e_text);
            // The bytes stay in m_tj, so the array must not change while this run is current.
            // These fields must be set before the metrics, which read the run through this object.
            mp_flat_bytes = m_tj.Bytes(entry);
            m_flat_size = entry.length;
            m_flat_run = true;
            UpdateTextMetrics();
            return true;
        }
        State().ListChange(GState::e_text_pos_offset);
        m_pos_adjustment += entry.number;
    }
    m_tj_count = m_tj_index = 0;
    SetObjectRun(nullptr);
    return false;
}

bool ElementBuilderImpl::NextLineShowText(SDF::OwnedObj str) {
    // The string shows only once the line has moved on, after the operator is done: one of
    // another type is refused now, which drops the operator as it drops a Tj's.
    if (!str->IsString()) str->IllegalFunctionException("GetBuffer");
    mp_text_obj = std::move(str);
    SetObjectRun(mp_text_obj.get());
    m_tj_count = m_tj_index = 0;
    // The operator yields the new-line element first; this flag marks the string as still to be
    // shown.
    m_pending_show = true;
    m_pos_adjustment = 0;
    return NextLine();
}

bool ElementBuilderImpl::NextLineShowTextSpaced(SDF::OwnedObj str, double aw, double ac) {
    // The type is checked before the spacings are set, so that a refused operator leaves the state
    // unchanged. The check in NextLineShowText would come too late for that.
    if (!str->IsString()) str->IllegalFunctionException("GetBuffer");
    State().SetWordSpacing(aw);
    State().SetCharSpacing(ac);
    return NextLineShowText(std::move(str));
}

const uint8_t* ElementBuilderImpl::GetTextData() const {
    // The flat run is asked first, as its bytes belong to no string object. With neither source
    // the result is null, and GetTextDataSize gives 0.
    if (m_flat_run) return mp_flat_bytes;
    return mp_cur_string ? mp_cur_string->GetBuffer() : nullptr;
}

uint32_t ElementBuilderImpl::GetTextDataSize() const {
    if (m_flat_run) return static_cast<uint32_t>(m_flat_size);
    return mp_cur_string ? static_cast<uint32_t>(mp_cur_string->Size()) : 0;
}

void ElementBuilderImpl::SetTextData(const uint8_t* data, uint32_t size) {
    // The new bytes are copied before anything they may point into is let go.
    SDF::OwnedObj text(new SDF::Str(data, size));
    mp_text_obj = std::move(text);
    SetObjectRun(mp_text_obj.get());
}

CharIterator ElementBuilderImpl::GetCharIterator() const {
    return MakeCharIterator(m_points, m_code_lengths, GetTextData(), GetTextDataSize());
}

// Replaces only the matrix; unlike SetTextAndLineMatrix it keeps the line start, the pen and the
// carried adjustment.
void ElementBuilderImpl::SetTextMatrix(double a, double b, double c, double d, double h, double v) {
    m_text_matrix.Set(a, b, c, d, h, v);
    m_has_text_matrix = true;
}

void ElementBuilderImpl::GetNewTextLineOffset(double& x, double& y) const {
    x = m_new_line_x;
    y = m_new_line_y;
}

void ElementBuilderImpl::SetNewTextLineOffset(double x, double y) {
    m_new_line_x = x;
    m_new_line_y = y;
}

void ElementBuilderImpl::GetTextEndPoint(double& x, double& y) const {
    x = m_cur_x;
    y = m_cur_y;
}

void ElementBuilderImpl::GetTextStartPoint(double& x, double& y) const {
    x = m_start_x;
    y = m_start_y;
}

// Uses m_points, the list that also holds path coordinates, so text and path cannot keep their
// points at the same time. If the run had to be cut short, m_bound_met records which limit was
// reached.
void ElementBuilderImpl::UpdateTextMetrics() {
    bool cut = false;
    m_text_length = CalcTextRunMetrics(*this, State().FontRef(), m_points, m_code_lengths, m_cur_x,
                                       m_cur_y, m_start_x, m_start_y, cut);
    if (cut) [[unlikely]]
        m_bound_met = e_bound_run_codes;
}

} // namespace plx::PDF
