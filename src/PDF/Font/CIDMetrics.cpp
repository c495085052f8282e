/*
 * Reads the metric entries of a CID font dictionary once, in the constructor, and answers lookups
 * from the result. The two arrays share one group layout, which ReadGroups walks, handing each
 * interval to a callback that picks the one or three values stored with it. A table is filled,
 * finished and from then on held as const. The tables depend on their array alone, which lets
 * fonts that share the array share the table.
 */
#include "PDF/Font/CIDMetrics.h"

#include <algorithm>

#include "PDF/Font/SharedReadings.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

int32_t IntAt(const SDF::Obj& array, size_t index) {
    return SDF::ToInt32(array.GetAt(index)->GetNumber());
}

uint32_t CIDAt(const SDF::Obj& array, size_t index) {
    return SDF::ToUInt32(array.GetAt(index)->GetNumber());
}

// Calls `add(first, last, index of the group's first value)` for every "first last v..."
// group and `add(cid, cid, k)` for each of the `per_cid` values at k of a "c [v...]" group.
template <class Add> void ReadGroups(const SDF::Obj& array, size_t per_cid, Add add) {
    // For example, [10 [500 600] 20 29 700] with one value per CID gives (10, 10) and (11, 11)
    // from the inner array at 0 and 1, then (20, 29) with its value at index 4 of the outer array.
    const size_t size = array.Size();
    for (size_t i = 0; i < size;) {
        const uint32_t first = CIDAt(array, i);
        const SDF::Obj* next = array.GetAt(i + 1);
        if (next->IsNumber()) {
            add(array, first, SDF::ToUInt32(next->GetNumber()), i + 2);
            i += 2 + per_cid;
            continue;
        }
        const size_t values = next->Size();
        // Kept in 64 bits so that stepping past the last 32-bit CID ends the loop instead of
        // wrapping round to CID 0.
        uint64_t cid = first;
        // Values that do not fill a whole entry are ignored: with three per CID, seven values
        // serve two CIDs.
        for (size_t k = 0; k + per_cid <= values && cid <= UINT32_MAX; k += per_cid, ++cid) {
            add(*next, static_cast<uint32_t>(cid), static_cast<uint32_t>(cid), k);
        }
        i += 2;
    }
}

} // namespace

CIDMetrics::CIDMetrics(const SDF::Obj& font_dict) {
    if (const SDF::Obj* dw = font_dict.FindObj(SDF::Name(SDF::e_DW))) {
        m_default_width = SDF::ToInt32(dw->GetNumber());
    }
    if (const SDF::Obj* w = font_dict.FindObj(SDF::Name(SDF::e_W))) {
        m_widths = SharedReadings::Get<Widths>(*w, SharedReadings::e_widths,
                                               [w] { return ReadWidths(*w); });
    }
    const SDF::Obj* dw2 = font_dict.FindObj(SDF::Name(SDF::e_DW2));
    // An array of another size leaves both defaults in place; the position comes first, the
    // advance second.
    if (dw2 && dw2->IsArray() && dw2->Size() == 2) {
        m_default_vy = IntAt(*dw2, 0);
        m_default_w1y = IntAt(*dw2, 1);
    }
    if (const SDF::Obj* w2 = font_dict.FindObj(SDF::Name(SDF::e_W2))) {
        m_vertical = SharedReadings::Get<VerticalMetrics>(*w2, SharedReadings::e_vertical_metrics,
                                                          [w2] { return ReadVertical(*w2); });
    }
}

std::shared_ptr<const CIDMetrics::Widths> CIDMetrics::ReadWidths(const SDF::Obj& w) {
    auto widths = std::make_shared<Widths>();
    ReadGroups(w, 1, [&](const SDF::Obj& values, uint32_t first, uint32_t last, size_t at) {
        widths->Add(first, last, IntAt(values, at));
    });
    widths->Finish();
    return widths;
}

std::shared_ptr<const CIDMetrics::VerticalMetrics> CIDMetrics::ReadVertical(const SDF::Obj& w2) {
    auto vertical = std::make_shared<VerticalMetrics>();
    ReadGroups(w2, 3, [&](const SDF::Obj& values, uint32_t first, uint32_t last, size_t at) {
        vertical->Add(first, last,
                      {IntAt(values, at), IntAt(values, at + 1), IntAt(values, at + 2)});
    });
    vertical->Finish();
    return vertical;
}

int32_t CIDMetrics::GetWidth(uint32_t cid) const {
    const auto* hit = FindWidthEntry(cid);
    return hit ? hit->value : m_default_width;
}

bool CIDMetrics::FindWidth(uint32_t cid, int32_t& width) const {
    const auto* hit = FindWidthEntry(cid);
    if (hit) width = hit->value;
    return hit != nullptr;
}

int32_t CIDMetrics::GetMaxWidth() const {
    int32_t widest = 0;
    if (!m_widths) return widest;
    for (const auto& interval : m_widths->GetIntervals()) widest = std::max(widest, interval.value);
    return widest;
}

CIDMetrics::Vertical CIDMetrics::GetVertical(uint32_t cid) const {
    if (const auto* hit = m_vertical ? m_vertical->Find(cid) : nullptr) return hit->value;
    // With neither widths nor a default in the dictionary, the width is 1000 and vx is 500; a
    // width of 555 gives 277.
    return {m_default_w1y, static_cast<int32_t>(GetWidth(cid) * 0.5), m_default_vy};
}

} // namespace plx::PDF::Fnt
