#include "Filters/CCITTFaxDecode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Common/Exception.h"
#include "Filters/CCITTCodes.h"

namespace plx::Filters {

namespace {

constexpr int kEOLZeros = 11;
// T.6 ends with two end-of-line codes, T.4 with six; more are not looked for.
constexpr int kMaxEOLs = 7;

uint32_t Mask(int n) {
    return (uint32_t(1) << n) - 1;
}

} // namespace

CCITTFaxDecode::CCITTFaxDecode(std::unique_ptr<Filter> attached, int32_t k, bool end_of_line,
                               bool encoded_byte_align, uint32_t columns, uint32_t rows,
                               bool end_of_block, bool black_is_1,
                               int32_t damaged_rows_before_error)
    : BufFilter(std::move(attached), (size_t(std::min(columns, kMaxColumns)) + 7) / 8, true),
      m_reader(GetAttachedFilter()), m_k(k), m_end_of_line(end_of_line),
      m_encoded_byte_align(encoded_byte_align), m_columns(columns), m_rows(rows),
      m_end_of_block(rows == 0 || end_of_block), m_black_is_1(black_is_1),
      m_damaged_rows_before_error(end_of_line && k >= 0 ? damaged_rows_before_error : 0),
      m_row_bytes((size_t(columns) + 7) / 8) {
    PLX_VERIFY_AS(columns <= kMaxColumns, "m_Columns<=kMaxColumns", "Bad stream");
    // A valid row has at most Columns + 1 changes; two more make room for completing a
    // damaged row, and nothing is ever written past that.
    m_max_changes = size_t(columns) + 2;
    m_cur.resize(m_max_changes + 2);
    m_ref.resize(m_max_changes + 2);
    m_ref[0] = m_columns; // an all-white reference row
    m_ref_len = 1;
    m_done = columns == 0;
}

void CCITTFaxDecode::AttachFilter(std::unique_ptr<Filter> filter) {
    m_reader.SetFilter(filter.get());
    BufFilter::AttachFilter(std::move(filter));
}

void CCITTFaxDecode::Flush() {
    m_reader.Flush();
}

void CCITTFaxDecode::FillBits(int n) {
    while (m_bit_count < n && !m_input_ended) {
        const int c = m_reader.Get();
        if (c < 0) {
            m_input_ended = true;
            break;
        }
        m_bits = m_bits << 8 | uint32_t(c);
        m_bit_count += 8;
    }
}

// Bits missing at the end of the input read as zeros.
uint32_t CCITTFaxDecode::PeekBits(int n) {
    FillBits(n);
    if (m_bit_count >= n) return uint32_t(m_bits >> (m_bit_count - n)) & Mask(n);
    return uint32_t(m_bits << (n - m_bit_count)) & Mask(n);
}

void CCITTFaxDecode::DropBits(int n) {
    m_bit_count = std::max(0, m_bit_count - n);
}

// Consumes an end-of-line code: any number of zero bits, then a one. At the end of the
// input the missing bits count as the rest of the code.
void CCITTFaxDecode::SkipEOL() {
    for (;;) {
        FillBits(8);
        if (m_bit_count == 0) return;
        const uint32_t held = uint32_t(m_bits) & Mask(m_bit_count);
        if (held == 0) {
            m_bit_count = 0;
            continue;
        }
        m_bit_count = std::bit_width(held) - 1;
        return;
    }
}

// After a damaged row: moves on to the next end-of-line code and leaves it for the next row
// start to consume.
void CCITTFaxDecode::SkipToEOL() {
    while (PeekBits(kEOLZeros) != 0) DropBits(1);
}

bool CCITTFaxDecode::DecodeRun(bool black, int64_t& run) {
    const CCITTCode* table = black ? kCCITTBlackCodes.data() : kCCITTWhiteCodes.data();
    const int width = black ? kCCITTBlackBits : kCCITTWhiteBits;
    run = 0;
    for (;;) {
        const CCITTCode code = table[PeekBits(width)];
        if (code.kind != CCITTCode::e_terminating && code.kind != CCITTCode::e_makeup)
            return false; // end-of-line inside the row, or no code at all
        DropBits(code.bits);
        run += code.param;
        if (code.kind == CCITTCode::e_terminating) return true;
        // Make-up codes repeat until a terminating code; every one of them takes input, so
        // the loop ends with the data at the latest (zeros match no code).
    }
}

bool CCITTFaxDecode::AddChange(int64_t pos) {
    if (m_cur_len >= m_max_changes) return false; // zero-length runs beyond any valid row
    // Positions past the row only need to stay past it; they are dropped when the row is
    // completed.
    m_cur[m_cur_len++] = uint32_t(std::min<int64_t>(pos, int64_t(m_columns) + 1));
    return true;
}

bool CCITTFaxDecode::DecodeRow1D() {
    int64_t a0 = 0;
    bool black = false;
    while (a0 < m_columns) {
        int64_t run;
        if (!DecodeRun(black, run)) return false;
        a0 += run;
        if (!AddChange(a0)) return false;
        black = !black;
    }
    return true;
}

bool CCITTFaxDecode::DecodeRow2D() {
    int64_t a0 = 0;
    size_t b = 0; // index of b1 among the reference row's changes
    bool first = true;
    bool last_was_pass = false;
    while (a0 < m_columns) {
        // b1 is the first change right of a0 whose colour is the opposite of a0's; at the
        // row start a0 stands before the first pixel, so a change at 0 qualifies.
        if (!first)
            while (RefAt(b) <= a0 && RefAt(b) < m_columns) b += 2;
        first = false;
        const CCITTCode code = kCCITTModeCodes[PeekBits(kCCITTModeBits)];
        last_was_pass = false;
        switch (code.kind) {
        case CCITTCode::e_pass:
            DropBits(code.bits);
            a0 = RefAt(b + 1);
            b += 2;
            last_was_pass = true;
            break;
        case CCITTCode::e_horizontal: {
            DropBits(code.bits);
            const bool black = (m_cur_len & 1) != 0;
            int64_t r1, r2;
            if (!DecodeRun(black, r1) || !AddChange(a0 + r1) || !DecodeRun(!black, r2) ||
                !AddChange(a0 + r1 + r2))
                return false;
            a0 += r1 + r2;
            break;
        }
        case CCITTCode::e_vertical: {
            DropBits(code.bits);
            const int64_t b1 = RefAt(b);
            const int n = code.param;
            if (n == 0)
                PLX_VERIFY_AS(b1 - a0 >= 0, "int(b1 - a0)>=0", "Bad stream");
            else if (n > 0)
                PLX_VERIFY_AS(b1 - a0 + n >= 0, "int(b1 - a0 + tab_entry->Param)>=0", "Bad stream");
            else
                PLX_VERIFY_AS(b1 - a0 + n >= 0, "int(b1 - a0 - tab_entry->Param)>=0", "Bad stream");
            a0 = b1 + n;
            if (!AddChange(a0)) return false;
            if (n >= 0)
                ++b;
            else if (b > 0)
                --b; // the change before b1 may lie right of the new a0
            else
                ++b;
            break;
        }
        case CCITTCode::e_eol:
            AddChange(m_columns);
            return false;
        default:
            return false;
        }
    }
    // Only damaged data passes the row's end with a pass code.
    return !last_was_pass;
}

void CCITTFaxDecode::DamagedRow() {
    if (int64_t(m_damaged_rows) >= m_damaged_rows_before_error) m_end = true;
    ++m_damaged_rows;
    if (m_k >= 0 && !InputExhausted()) SkipToEOL();
}

void CCITTFaxDecode::CompleteRow(bool damaged) {
    const uint32_t reached = m_cur_len ? m_cur[m_cur_len - 1] : 0;
    if (reached == m_columns && !damaged) return;
    DamagedRow();
    while (m_cur_len > 0 && m_cur[m_cur_len - 1] > m_columns) --m_cur_len;
    const uint32_t last = m_cur_len ? m_cur[m_cur_len - 1] : 0;
    PLX_VERIFY_AS(last <= m_columns, "int(m_Columns - a0)>=0", "Bad stream");
    if (last < m_columns) {
        // Fill the rest of the row with white: after an odd number of changes the colour
        // is black, so a zero-length black run comes first.
        if (m_cur_len & 1) m_cur[m_cur_len++] = last;
        m_cur[m_cur_len++] = m_columns;
    }
}

void CCITTFaxDecode::PaintRow() {
    uint8_t* row = mp_buf_begin;
    const uint8_t white = m_black_is_1 ? 0x00 : 0xFF;
    std::memset(row, white, m_row_bytes);
    for (size_t i = 0; i + 1 < m_cur_len; i += 2) {
        const uint32_t from = std::min(m_cur[i], m_columns);
        const uint32_t to = std::min(m_cur[i + 1], m_columns);
        if (from >= to) continue;
        // Black pixels [from, to): partial first and last bytes by mask, whole bytes between.
        const size_t first = from / 8, last = (to - 1) / 8;
        const uint8_t head = uint8_t(0xFF >> (from % 8));
        const uint8_t tail = uint8_t(0xFF << (7 - (to - 1) % 8));
        if (first == last) {
            row[first] ^= head & tail;
        } else {
            row[first] ^= head;
            std::memset(row + first + 1, white ^ 0xFF, last - first - 1);
            row[last] ^= tail;
        }
    }
}

size_t CCITTFaxDecode::EndOfData() {
    m_done = true;
    return 0;
}

size_t CCITTFaxDecode::Process() {
    if (m_done) return 0;
    if (m_end) {
        // Deliver the last row again up to Rows, within a bound so that a few bytes of
        // data cannot claim gigabytes of output.
        if (m_rows > 0 && m_rows_done > 0 && m_rows_done < m_rows &&
            m_repeated_bytes + m_row_bytes <= kMaxRepeatedBytes) {
            ++m_rows_done;
            m_repeated_bytes += m_row_bytes;
            return m_row_bytes;
        }
        return EndOfData();
    }
    if (m_rows > 0 && m_rows_done >= m_rows) return EndOfData();

    // With nothing left to read, the missing bits make an end-of-line code and then, unless
    // an end-of-block pattern is expected, one damaged row of white; every later row could
    // only be the same, so the data ends there.
    const bool input_gone = InputExhausted();
    bool eol = false;
    if (PeekBits(kEOLZeros) == 0) {
        eol = true;
        SkipEOL();
    }
    bool two_d = m_k < 0;
    if (m_k > 0) {
        two_d = PeekBits(1) == 0;
        DropBits(1);
    }
    if (m_end_of_block && eol) {
        int eols = 1;
        while (eols < kMaxEOLs && PeekBits(kEOLZeros) == 0) {
            SkipEOL();
            if (m_k > 0) DropBits(1);
            ++eols;
        }
        if (InputExhausted() || eols >= 2) {
            m_end = true;
            return EndOfData();
        }
    }
    // Mixed coding must start with a one-dimensional row.
    if (m_k > 0 && m_rows_done == 0 && two_d) return EndOfData();

    m_cur_len = 0;
    const bool ok = two_d ? DecodeRow2D() : DecodeRow1D();
    CompleteRow(!ok);
    if (input_gone) m_end = true;
    ++m_rows_done;
    PaintRow();
    std::swap(m_cur, m_ref);
    m_ref_len = m_cur_len;

    if (m_encoded_byte_align && !m_end_of_line) DropBits(m_bit_count % 8);
    return m_row_bytes;
}

} // namespace plx::Filters
