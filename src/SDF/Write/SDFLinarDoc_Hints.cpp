/*
 * Builds the hint stream of a linearized file, the tables that let a reader find a page's objects
 * before the whole file has arrived. It measures object ranges, works out the least value and bit
 * width of each column, and writes headers followed by packed entries into one memory buffer. The
 * page and shared object tables come first, then thumbnails, outlines and destinations where the
 * document has them. Each table's start is noted as it is reached, and the buffer and those
 * offsets go into the hint stream object at the end. Numbers and offsets must be settled
 * beforehand, since the locations are computed from them.
 */
#include "SDF/SDFLinarDoc.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "Common/Exception.h"
#include "Filters/BitStreamFltWriter.h"
#include "Filters/FlateEncode.h"
#include "Filters/MemoryFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"

namespace plx::SDF {

using lindetail::GetObjRangeLength;
using lindetail::LinInfo;

namespace {

// The least of `values` and the bits their differences from it need (0 when all are
// equal, or for no values).
struct Spread {
    uint64_t least = 0;
    uint32_t width = 0;
};

// For 120, 135 and 128 the least is 120 and the largest difference 15, so the width is 4 and the
// entries are written as 0, 15 and 8.
Spread SpreadOf(const std::vector<uint64_t>& values) {
    if (values.empty()) return {};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {*lo, static_cast<uint32_t>(std::bit_width(*hi - *lo))};
}

// 5 needs 3 bits; 0 needs none, and Put then writes nothing for that column.
uint32_t BitsFor(uint64_t value) {
    return static_cast<uint32_t>(std::bit_width(value));
}

// The hint tables' bit writer: values are cut to 32 bits as the tables store them, and
// Pad completes the current byte.
class HintWriter {
public:
    explicit HintWriter(Filters::Filter* out) : m_bits(out) {}
    void Put(uint64_t value, uint32_t width) {
        // A width of 0 writes nothing (all values equal the least).
        if (width != 0) m_bits.PutBits(static_cast<uint32_t>(value), width);
    }
    void Pad() { m_bits.Flush(); }

private:
    Filters::BitStreamFltWriter m_bits;
};

// The identifiers of a page's shared references, own set first, each part in number order;
// references without an identifier (objects of no shared group) are left out.
std::vector<uint32_t> PageReferences(const LinInfo& info, const lindetail::PageRecord& record) {
    std::vector<uint32_t> refs;
    for (const std::set<Indirect*>* part : {&record.own, static_cast<const std::set<Indirect*>*>(record.common)}) {
        if (!part) continue;
        std::vector<Indirect*> objs(part->begin(), part->end());
        // The sets are ordered by pointer, which can differ from run to run; sorting by object
        // number makes the output depend on the document alone.
        std::sort(objs.begin(), objs.end(), [](const Indirect* a, const Indirect* b) {
            return a->GetObjNum() < b->GetObjNum();
        });
        for (Indirect* obj : objs)
            if (auto it = info.ids.find(obj); it != info.ids.end()) refs.push_back(it->second);
    }
    return refs;
}

} // namespace

void SDFLinarDoc::WriteHintStream(uint64_t position) {
    PLX_VERIFY(mp_linfo, "Linearization Failed.");
    LinInfo& info = *mp_linfo;
    DocImpl& doc = *GetImpl();
    Filters::MemoryFilter data(4096, false);
    HintWriter out(&data);
    const size_t npages = info.pages.size();
    const uint32_t first_page_num = info.first_page->GetObjNum();

    // Page offset hint table.
    std::vector<uint64_t> counts(info.counts.begin(), info.counts.end());
    std::vector<uint64_t> lengths;
    for (const LinInfo::PageRange& range : info.pages) {
        const uint32_t first = range.page->GetObjNum();
        // The range runs from the page object to its last object inclusive: page 20 with last
        // object 24 is measured as 5 objects.
        lengths.push_back(
            GetObjRangeLength(*this, first, range.last->GetObjNum() - first + 1));
    }
    // The first page lists no shared references: its objects are its own section.
    std::vector<std::vector<uint32_t>> refs(info.records.size());
    for (size_t i = 1; i < info.records.size(); ++i) refs[i] = PageReferences(info, info.records[i]);
    // Starting from the first page's object count can make the column wider than the reference
    // lists need, but never too narrow.
    uint64_t most_refs = info.counts.front();
    for (const auto& page_refs : refs) most_refs = std::max<uint64_t>(most_refs, page_refs.size());
    const Spread objects = SpreadOf(counts);
    const Spread length = SpreadOf(lengths);
    const uint32_t w_refs = BitsFor(most_refs);
    // Sized by the total number of groups in the shared object table: 10 first-page objects and 6
    // shared ones give 16, hence 5 bits.
    const uint32_t w_ids = BitsFor(info.counts.front() + info.shared.size());

    // The header's fields have a fixed order and size, and the widths given here must be the ones
    // used for the entries below, or a reader loses its place in the bits.
    out.Put(objects.least, 32);
    out.Put(position, 32);
    out.Put(objects.width, 16);
    out.Put(length.least, 32);
    out.Put(length.width, 16);
    out.Put(0, 32);
    out.Put(0, 16);
    out.Put(0, 32);
    // The pages' entries for this column are zeros of the same width, written last in the table.
    out.Put(length.width, 16);
    out.Put(w_refs, 16);
    out.Put(w_ids, 16);
    // Declares 4 bits for the numerator that follows each shared reference, and 8 as the common
    // denominator; the numerators are all written as 0.
    out.Put(4, 16);
    out.Put(8, 16);
    // Entries go out column by column, one value for all pages and then padding: three counts of 3
    // bits take 9 bits and are filled up to 16.
    for (uint64_t count : counts) out.Put(count - objects.least, objects.width);
    out.Pad();
    for (uint64_t len : lengths) out.Put(len - length.least, length.width);
    out.Pad();
    for (const auto& page_refs : refs) out.Put(page_refs.size(), w_refs);
    out.Pad();
    for (const auto& page_refs : refs)
        for (uint32_t id : page_refs) out.Put(id, w_ids);
    out.Pad();
    for (const auto& page_refs : refs)
        for (size_t i = 0; i < page_refs.size(); ++i) out.Put(0, 4);
    out.Pad();
    for (size_t i = 0; i < npages; ++i) out.Put(0, length.width);
    out.Pad();
    const uint64_t shared_offset = data.Count();

    // Shared object hint table: the first page's objects, then the shared objects, each a
    // group of one object. Locations are those of the file without the hint stream.
    const uint64_t first_page_end =
        position + (info.hint_stream->GetOffset() - info.first_page->GetOffset());
    const uint32_t first_shared = info.shared.empty() ? 1 : info.shared.front()->GetObjNum();
    // Object 1 opens the main part, so offsets within that part are measured from it.
    const uint64_t main_start = doc.GetObj(1)->GetOffset();
    // With the first page ending at 50000, the main part starting at 52000 and the first shared
    // object at 52300, the location is 50300.
    const uint64_t first_shared_loc =
        info.shared.empty() ? 0
                            : first_page_end + (info.shared.front()->GetOffset() - main_start);
    std::vector<uint64_t> group_lengths;
    for (uint32_t i = 0; i < info.counts.front(); ++i)
        group_lengths.push_back(GetObjRangeLength(*this, first_page_num + i, 1));
    uint64_t shared_bytes = 0;
    for (Indirect* obj : info.shared) {
        group_lengths.push_back(GetObjRangeLength(*this, obj->GetObjNum(), 1));
        shared_bytes += group_lengths.back();
    }
    const Spread group = SpreadOf(group_lengths);
    out.Put(first_shared, 32);
    out.Put(first_shared_loc, 32);
    out.Put(info.counts.front(), 32);
    out.Put(group_lengths.size(), 32);
    // A width of 0 for the objects per group, as each group holds one; no entries for it follow.
    out.Put(0, 16);
    out.Put(group.least, 32);
    out.Put(group.width, 16);
    for (uint64_t len : group_lengths) out.Put(len - group.least, group.width);
    out.Pad();
    // One zero bit per group says that no signature is stored for it.
    for (size_t i = 0; i < group_lengths.size(); ++i) out.Put(0, 1);
    out.Pad();
    const uint64_t shared_end = info.shared.empty() ? first_page_end : first_shared_loc + shared_bytes;
    // Where a later section of the main part begins: after the shared objects.
    const auto after_shared = static_cast<uint32_t>(first_shared + info.shared.size());
    // Adds the objects between the shared ones and `first`: with shared objects 1 to 20 and
    // `first` 30, the length of objects 21 to 29. When `first` is 21 the location is the shared
    // end itself.
    auto main_location = [&](uint32_t first) {
        return shared_end +
               (first > after_shared ? GetObjRangeLength(*this, after_shared, first - after_shared)
                                     : 0);
    };

    uint64_t thumb_offset = 0;
    if (info.has_thumbs) {
        thumb_offset = data.Count();
        std::vector<uint64_t> gaps, objs, lens;
        uint64_t gap = 0, longest_gap = 0;
        uint32_t num = info.first_thumb;
        for (uint32_t count : info.thumb_counts) {
            // Pages without a thumbnail only lengthen the gap noted for the next page that has
            // one. Counts 0, 0, 2, 1, 0 give gaps 2 and 0; the trailing page gets no entry, though
            // its run still counts towards the longest gap.
            if (count == 0) {
                longest_gap = std::max(longest_gap, ++gap);
                continue;
            }
            gaps.push_back(gap);
            gap = 0;
            objs.push_back(count);
            lens.push_back(GetObjRangeLength(*this, num, count));
            // Thumbnail objects are taken to be numbered consecutively in page order, so the next
            // page's range starts here.
            num += count;
        }
        const Spread tobj = SpreadOf(objs);
        const Spread tlen = SpreadOf(lens);
        const uint32_t w_gap = BitsFor(longest_gap);
        out.Put(info.first_thumb, 32);
        out.Put(main_location(info.first_thumb), 32);
        out.Put(objs.size(), 32);
        out.Put(w_gap, 16);
        out.Put(tlen.least, 32);
        out.Put(tlen.width, 16);
        out.Put(tobj.least, 32);
        out.Put(tobj.width, 16);
        for (int i = 0; i < 4; ++i) out.Put(0, 32);
        for (uint64_t g : gaps) out.Put(g, w_gap);
        for (uint64_t o : objs) out.Put(o - tobj.least, tobj.width);
        for (uint64_t l : lens) out.Put(l - tlen.least, tlen.width);
        out.Pad();
    }

    // A section of consecutive objects: first number, location, count and length.
    auto put_section = [&](uint32_t first, uint32_t count, uint64_t location, uint64_t len) {
        out.Put(first, 32);
        out.Put(location, 32);
        out.Put(count, 32);
        out.Put(len, 32);
        out.Pad();
    };
    uint64_t outline_offset = 0;
    if (info.outlines_count != 0) {
        outline_offset = data.Count();
        const uint64_t len = GetObjRangeLength(*this, info.outlines_first, info.outlines_span);
        // Outlines numbered above the first page object lie at the end of the first page's part,
        // so their place is counted back from there: an end of 50000 and a length of 1200 give
        // 48800. Otherwise they are in the main part.
        const uint64_t location = info.outlines_first > first_page_num
                                      ? first_page_end - len
                                      : main_location(info.outlines_first);
        put_section(info.outlines_first, info.outlines_count, location, len);
    }
    uint64_t dests_offset = 0;
    if (info.dests_count != 0) {
        dests_offset = data.Count();
        const uint64_t len = GetObjRangeLength(*this, info.dests_first, info.dests_span);
        put_section(info.dests_first, info.dests_count, main_location(info.dests_first), len);
    }

    Indirect& hint = *info.hint_stream;
    // The offsets below refer to the table data before compression, which is why they come from
    // the buffer's count.
    hint.SetStreamData(data.GetBuffer(), static_cast<size_t>(data.Count()),
                       std::make_unique<Filters::FlateEncode>(nullptr));
    hint.PutName(e_Filter, e_FlateDecode);
    hint.PutNumber(e_S, static_cast<double>(shared_offset));
    // Zero can stand for an absent table because the page offset table always occupies the start
    // of the data.
    if (outline_offset) hint.PutNumber(e_O, static_cast<double>(outline_offset));
    if (dests_offset) hint.PutNumber(e_E, static_cast<double>(dests_offset));
    if (thumb_offset) hint.PutNumber(e_T, static_cast<double>(thumb_offset));
    doc.GetXRef().GetEntry(0)->SetOffset(0);
}

} // namespace plx::SDF
