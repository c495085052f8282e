#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/ChunkedArray.h"
#include "PDF/Text/RunPool.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// One glyph of a run: one UTF-16 unit of a character (a character mapped to several units
// gives several records with the same box). A page keeps one record for every glyph until
// it is written (millions on the largest pages), so the record holds only what cannot be
// worked out again: the glyph's quadrilateral on the page is its box mapped by the run's
// page matrix (TRun::GetPageQuad), its quadrilateral in text space the box's corners. The
// word fragments of a run are ranges of its records, marked in the records themselves.
// The character's origin along y, which stays the same along a line, is kept by the store
// where it changes (GlyphStore::YWalk), not in every record.
struct GlyphRecord {
    enum Flags : uint8_t {
        e_fragment_start = 1,    // the first glyph of a word fragment
        e_word_start = 2,        // on a fragment's first glyph: a word starts here (decided when
                                 // the layout is written)
        e_blank_before = 4,      // on a fragment's first glyph
        e_blank_after = 8,       // on a fragment's last glyph
        e_spacing_start = 16,    // on a fragment's first glyph: only the character spacing of
                                 // tracked text parts it from the fragment before; the line
                                 // decides when it is written whether that spacing is a word
                                 // space (see EmitContext::line_spacing)
        e_after_its_letter = 32, // a combining mark drawn after the right-to-left letter it
                                 // stands on, the pen moved back onto that letter: in page
                                 // order it follows its letter (see LineReadingOrder::Order)
    };

    Box text_box;            // the glyph's box in text space
    uint32_t char_index = 0; // the page's character counter before this character
    char16_t unit = 0;
    uint8_t flags = 0;
};

// Facts of a run that most runs lack, each then its value here (see TRun::GetOverhang):
// the store keeps them only for the runs that have them.
struct RunExtras {
    double overhang = 0;
    double spacing = 0;
    double blank_cover = std::numeric_limits<double>::quiet_NaN();
};

// What a run's glyphs were drawn with: the font dictionary (borrowed from the document; null
// for none), the fill colour and the positions of its glyph and page matrices in the store.
// The runs of a page mostly share it with the run before them: the store keeps it once for
// such a row (GlyphStore::KeepRunSettings), a run only its position.
struct RunSettings {
    SDF::Obj* font = nullptr;
    uint32_t glyph_base = 0;
    uint32_t page_matrix = 0;
    uint8_t color[3] = {0, 0, 0};

    bool operator==(const RunSettings&) const = default;
};

// The glyph records of one page in the order they were made, in chunks of a fixed size: the
// store grows without moving a record and leaves room unused only in its last chunk, so that
// a page's glyphs take their own size and no more (a vector that doubles holds up to twice
// that, and three times while it moves). Runs refer to their glyphs by position; the runs
// made by the engine live in the store's memory too (GetRunPool).
class GlyphStore {
public:
    // 4,096 records (160 KB) a chunk.
    static constexpr uint32_t kChunkShift = 12;
    static constexpr uint32_t kChunkSize = uint32_t(1) << kChunkShift;

    // Chunks come from `memory` (the engine's page storage, which takes them back all at
    // once; by default the heap).
    explicit GlyphStore(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : mp_memory(memory), m_runs(memory) {}
    ~GlyphStore() { Clear(); }
    GlyphStore(const GlyphStore&) = delete;
    GlyphStore& operator=(const GlyphStore&) = delete;

    uint32_t size() const { return m_size; }
    GlyphRecord& operator[](uint32_t i) { return m_chunks[i >> kChunkShift][i & kIndexMask]; }
    const GlyphRecord& operator[](uint32_t i) const {
        return m_chunks[i >> kChunkShift][i & kIndexMask];
    }
    // Appends `glyph`, whose character has its origin at `y` along y in text space (the
    // glyph matrix is the run's glyph base moved to it).
    void push_back(const GlyphRecord& glyph, double y) {
        // A chunk's first record, the store's first among them, takes the slow path.
        if ((m_size & kIndexMask) == 0) [[unlikely]]
            StartChunk(y);
        else if (std::bit_cast<uint64_t>(y) != m_last_y) [[unlikely]]
            AddYChange(y);
        new (&(*this)[m_size]) GlyphRecord(glyph);
        ++m_size;
    }
    // Turns the records from `first` up to `end`, which must be the last ones, round.
    void Reverse(uint32_t first, uint32_t end);
    // Forgets every record and matrix and hands the chunks back to the memory they came
    // from, the runs' too: every run made in the store must be gone.
    void Clear();
    // The memory of the runs made in the store (TRun::MakeInStore).
    RunPool& GetRunPool() { return m_runs; }

private:
    // From record `from` on, up to the next change, the characters' origin is at `y`.
    struct YChange {
        uint32_t from;
        double y;
    };

public:
    // The origins along y of records read in order from `first` on: the caller asks for
    // ascending positions, which costs a comparison each where y does not change.
    class YWalk {
    public:
        YWalk(const GlyphStore& store, uint32_t first);
        double At(uint32_t i) {
            while (mp_next != mp_end && mp_next->from <= i) [[unlikely]] m_y = (mp_next++)->y;
            return m_y;
        }

    private:
        const YChange* mp_next;
        const YChange* mp_end;
        double m_y = 0;
    };

    // The glyph matrices of the page's runs (TRun::glyph_base), by position: runs in a row
    // mostly share one, which is then kept once. Returns the position of `base`, which is
    // the one kept last when `serial` (TextState::glyph_base_serial) has not changed.
    uint32_t KeepGlyphBase(const Common::Matrix2D& base, uint64_t serial) {
        if (serial != m_base_serial || m_glyph_bases.empty()) [[unlikely]] {
            m_base_serial = serial;
            if (m_glyph_bases.empty() || !SameBits(m_glyph_bases.back(), base))
                m_glyph_bases.push_back(base);
        }
        return static_cast<uint32_t>(m_glyph_bases.size() - 1);
    }
    const Common::Matrix2D& GetGlyphBase(uint32_t i) const { return m_glyph_bases[i]; }
    // The text-to-page matrices of the page's runs (TRun::GetPageMatrix), by position: the
    // runs of a page mostly share one, which is then kept once. Returns the position of `m`.
    uint32_t KeepPageMatrix(const Common::Matrix2D& m) {
        if (m_page_matrices.empty() || !SameBits(m_page_matrices.back(), m)) [[unlikely]]
            AddPageMatrix(m);
        return static_cast<uint32_t>(m_page_matrices.size() - 1);
    }
    const Common::Matrix2D& GetPageMatrix(uint32_t i) const { return m_page_matrices[i]; }
    // The settings of the page's runs (TRun::GetFont, GetColor), by position: returns the
    // position of `settings`, which is the one kept last when the run before had the same.
    uint32_t KeepRunSettings(const RunSettings& settings) {
        if (m_run_settings.empty() || !(m_run_settings.back() == settings)) [[unlikely]]
            m_run_settings.push_back(settings);
        return static_cast<uint32_t>(m_run_settings.size() - 1);
    }
    const RunSettings& GetRunSettings(uint32_t i) const { return m_run_settings[i]; }
    // Forgets the settings at `at`, and their page matrix, where they are the last kept and no
    // run kept since them uses them: the run whose they were has been taken into the run
    // with the settings at `kept`.
    void ForgetLastRunSettings(uint32_t at, uint32_t kept);

    // The text-space boxes of runs' quads (TRun::SetQuadBox), and the rarer facts of runs
    // (RunExtras), by position counted from 1.
    uint32_t KeepQuadBox(const Box& box) { return m_quad_boxes.push_back(box) + 1; }
    const Box& GetQuadBox(uint32_t at) const { return m_quad_boxes[at - 1]; }
    Box& GetQuadBox(uint32_t at) { return m_quad_boxes[at - 1]; }
    uint32_t AddRunExtras() { return m_run_extras.push_back(RunExtras{}) + 1; }
    RunExtras& GetRunExtras(uint32_t at) { return m_run_extras[at - 1]; }
    const RunExtras& GetRunExtras(uint32_t at) const { return m_run_extras[at - 1]; }

private:
    static constexpr uint32_t kIndexMask = kChunkSize - 1;
    static constexpr size_t kChunkBytes = sizeof(GlyphRecord) * kChunkSize;

    // Readies room for record m_size, the first of a chunk, whose origin is `y`.
    void StartChunk(double y);
    // Record m_size's origin is `y`. Out of line: the glyph loop stays lean.
    void AddYChange(double y);
    // Out of line, like AddYChange: runs are made by the thousand.
    void AddPageMatrix(const Common::Matrix2D& m);
    // The position in m_y_changes of the first change after record `i`.
    size_t ChangeAfter(uint32_t i) const;

    std::pmr::memory_resource* mp_memory;
    RunPool m_runs;
    std::vector<Common::Matrix2D> m_glyph_bases;
    std::vector<Common::Matrix2D> m_page_matrices;
    std::vector<RunSettings> m_run_settings;
    ChunkedArray<Box, 10> m_quad_boxes;
    ChunkedArray<RunExtras, 8> m_run_extras;
    uint64_t m_base_serial = 0;
    std::vector<GlyphRecord*> m_chunks;
    // In ascending order of `from`, the first one from 0 once a record is kept.
    std::vector<YChange> m_y_changes;
    // The bits of the last origin kept, valid once a record is.
    uint64_t m_last_y = 0;
    uint32_t m_size = 0;
};

} // namespace plx::PDF
