#pragma once

#include <cstdint>
#include <memory>

#include "PDF/Font/IntervalTable.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

// The glyph metrics of a CID font dictionary: the default width /DW, the widths /W, the
// default vertical metrics /DW2 and the vertical metrics /W2, in 1000-unit glyph space.
// Numbers are truncated toward zero to integers. A range of CIDs is one entry however many
// CIDs it spans ("0 4294967295 500" included), and the first entry made for a CID wins.
// Built once by the constructor and read-only afterwards: lookups take no lock.
class CIDMetrics {
public:
    // The vertical metrics of a CID: its vertical advance and its position vector.
    struct Vertical {
        int32_t w1y;
        int32_t vx;
        int32_t vy;
    };

    // Reads /DW, /W, /DW2 and /W2 of `font_dict`. /DW2 counts only as an array of two
    // numbers. A /W or /W2 group cut short raises the object layer's index error, an
    // element of the wrong kind its kind error.
    explicit CIDMetrics(const SDF::Obj& font_dict);

    // The /W width of a CID, or /DW (1000 by default).
    int32_t GetWidth(uint32_t cid) const;
    // The /W width of a CID; false when /W has none.
    bool FindWidth(uint32_t cid, int32_t& width) const;
    // Whether /W2 has metrics for a CID.
    bool HasVertical(uint32_t cid) const { return m_vertical && m_vertical->Find(cid); }
    // The largest /W width, at least 0; /DW does not count.
    int32_t GetMaxWidth() const;
    int32_t GetDefaultWidth() const { return m_default_width; }
    // The /W2 metrics of a CID; without an entry, vx is half the CID's width (truncated
    // toward zero) and vy and w1y are /DW2's (880 and -1000 by default).
    Vertical GetVertical(uint32_t cid) const;

private:
    using Widths = IntervalTable<int32_t>;
    using VerticalMetrics = IntervalTable<Vertical>;

    static std::shared_ptr<const Widths> ReadWidths(const SDF::Obj& w);
    static std::shared_ptr<const VerticalMetrics> ReadVertical(const SDF::Obj& w2);
    const Widths::Interval* FindWidthEntry(uint32_t cid) const {
        return m_widths ? m_widths->Find(cid) : nullptr;
    }

    int32_t m_default_width = 1000;
    int32_t m_default_vy = 880;
    int32_t m_default_w1y = -1000;
    // Null without /W or /W2. Tables read from an array that other fonts share are shared
    // with them (SharedReadings).
    std::shared_ptr<const Widths> m_widths;
    std::shared_ptr<const VerticalMetrics> m_vertical;
};

} // namespace plx::PDF::Fnt
