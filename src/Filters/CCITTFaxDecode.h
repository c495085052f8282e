#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/BufFilter.h"
#include "Filters/FilterReader.h"

namespace plx::Filters {

// Decoder of bi-level images coded with the fax codes of ITU-T T.4 (one- and
// two-dimensional) and T.6. Each refill delivers one row: Columns pixels packed eight to a
// byte, most significant bit first; the filter's buffer is that row. Damaged rows are
// completed with white, counted, and the decoder resynchronises on the next end-of-line
// code; once more rows are damaged than DamagedRowsBeforeError allows, the data ends.
//
// Owns its attached filter and reads it through an inner FilterReader. Raises "Bad stream"
// for a vertical code that would move backwards, and for Columns above kMaxColumns.
class CCITTFaxDecode : public BufFilter {
public:
    // Widest row accepted; the row buffer and both change lists are sized from Columns.
    static constexpr uint32_t kMaxColumns = uint32_t(1) << 20;
    // Most bytes delivered by repeating the last row when the data ends before Rows rows.
    static constexpr uint64_t kMaxRepeatedBytes = uint64_t(1) << 24;

    // k < 0: pure two-dimensional (T.6); 0: one-dimensional; > 0: mixed, each row tagged.
    // rows 0 means unknown (the data then has to end with an end-of-block pattern).
    CCITTFaxDecode(std::unique_ptr<Filter> attached, int32_t k, bool end_of_line,
                   bool encoded_byte_align, uint32_t columns, uint32_t rows, bool end_of_block,
                   bool black_is_1, int32_t damaged_rows_before_error);

    const char* GetName() const override { return "CCITTFaxDecode"; }
    void AttachFilter(std::unique_ptr<Filter> filter) override;
    void Flush() override;

protected:
    size_t Process() override;

private:
    // Bits of the input, most significant first.
    void FillBits(int n);
    uint32_t PeekBits(int n);
    void DropBits(int n);
    bool InputExhausted() const { return m_input_ended && m_bit_count == 0; }

    void SkipEOL();
    void SkipToEOL();
    bool DecodeRun(bool black, int64_t& run);
    bool AddChange(int64_t pos);
    uint32_t RefAt(size_t i) const { return i < m_ref_len ? m_ref[i] : m_columns; }
    bool DecodeRow1D();
    bool DecodeRow2D();
    void DamagedRow();
    void CompleteRow(bool damaged);
    void PaintRow();
    size_t EndOfData();

    FilterReader m_reader;
    const int32_t m_k;
    const bool m_end_of_line;
    const bool m_encoded_byte_align;
    const uint32_t m_columns;
    const uint32_t m_rows;
    const bool m_end_of_block;
    const bool m_black_is_1;
    const int32_t m_damaged_rows_before_error;
    const size_t m_row_bytes;

    uint64_t m_bits = 0;
    int m_bit_count = 0;
    bool m_input_ended = false;

    // Changing elements (positions where the colour changes, the first one white to black)
    // of the row being decoded and of the reference row, the row delivered last.
    std::vector<uint32_t> m_cur;
    std::vector<uint32_t> m_ref;
    size_t m_cur_len = 0;
    size_t m_ref_len = 0;
    size_t m_max_changes;

    uint32_t m_rows_done = 0;
    uint32_t m_damaged_rows = 0;
    uint64_t m_repeated_bytes = 0;
    bool m_end = false;  // the data has ended: damaged rows or an end-of-block pattern
    bool m_done = false; // Process has answered 0 and will keep doing so
};

} // namespace plx::Filters
