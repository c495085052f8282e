#include "SDF/SDFLinarDoc.h"

#include <algorithm>
#include <unordered_map>

#include "Common/Exception.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"

namespace plx::SDF {

using lindetail::GroupList;
using lindetail::LinInfo;
using lindetail::OrderRun;

namespace {

size_t NonEmpty(const GroupList* list) {
    return list ? list->CountNonEmpty() : 0;
}

size_t WithStreams(const GroupList* list) {
    return list ? list->CountWithStreams() : 0;
}

// The members of the groups of `list` in order, into `order` from `pos`.
void PlaceMembers(const GroupList* list, std::vector<Indirect*>& order, uint32_t& pos) {
    if (!list) return;
    for (const GroupList::Group& group : list->Groups())
        for (Indirect* obj : group) order[pos++] = obj;
}

// Makes the object streams of `list`, numbered from `first`; returns the stream of each
// group (null for an empty group) and records which stream holds each member.
std::vector<Indirect*> MakeStreams(DocImpl& doc, const GroupList* list, uint32_t first,
                                   std::unordered_map<Indirect*, Indirect*>& stream_of) {
    std::vector<Indirect*> streams;
    if (!list) return streams;
    for (const GroupList::Group& group : list->Groups()) {
        if (group.empty()) {
            streams.push_back(nullptr);
            continue;
        }
        Indirect* stm = doc.CreateObjectStream(group.data(), group.size(), first++);
        for (Indirect* obj : group) stream_of[obj] = stm;
        streams.push_back(stm);
    }
    return streams;
}

// Replaces every member of an object stream in `set` by its stream.
void MapToObjectStreams(std::set<Indirect*>& set,
                        const std::unordered_map<Indirect*, Indirect*>& stream_of) {
    std::set<Indirect*> mapped;
    for (Indirect* obj : set) {
        auto it = stream_of.find(obj);
        mapped.insert(it == stream_of.end() ? obj : it->second);
    }
    set = std::move(mapped);
}

} // namespace

void SDFLinarDoc::Renumber(OrderRun& run) {
    DocImpl& doc = *GetImpl();
    LinInfo& info = *mp_linfo;
    XRefTable& xref = doc.GetXRef();
    const GroupList* l1 = run.l1.get();
    const GroupList* l2 = run.l2.get();
    const GroupList* l3 = run.l3.get();
    const uint32_t hint = run.hint_num;
    const uint32_t shared_end = run.shared_end;
    const uint32_t end = run.end;
    const auto k1 = static_cast<uint32_t>(NonEmpty(l1));
    const auto k2 = static_cast<uint32_t>(NonEmpty(l2));
    const auto k3 = static_cast<uint32_t>(NonEmpty(l3));
    // With object streams the file's two cross-reference streams get numbers of the
    // first-page section before its compressed objects: a cross-reference stream lists no
    // object at a file position after a compressed one.
    const uint32_t xref_slots = run.l1 ? 2 : 0;
    const auto total = static_cast<uint32_t>(end + WithStreams(l1) + WithStreams(l2) +
                                             WithStreams(l3) + xref_slots);

    xref.MergePending();
    xref.GetEntry(0)->SetOffset(0);
    while (doc.GetXRefSize() < total) doc.AddObj(new Null());

    // The final order, by new number: the other pages and the shared objects, the object
    // streams of the main section, the remaining objects, the members of those streams,
    // the first-page section with its object streams, the hint stream, the numbers kept
    // for the cross-reference streams, the members of the first page's object streams.
    // Null: a number kept for a stream made later.
    std::vector<Indirect*> order(total, nullptr);
    order[0] = xref.GetEntry(0);
    uint32_t pos = 1;
    for (uint32_t old = hint + 1; old < shared_end; ++old) order[pos++] = xref.GetEntry(old);
    const uint32_t l2_streams = pos;
    const uint32_t l3_streams = pos + k2;
    pos += k2 + k3;
    for (uint32_t old = shared_end; old < end; ++old) order[pos++] = xref.GetEntry(old);
    PlaceMembers(l2, order, pos);
    PlaceMembers(l3, order, pos);
    const uint32_t first_page_base = pos;
    for (uint32_t old = 1; old < hint; ++old) order[pos++] = xref.GetEntry(old);
    const uint32_t l1_streams = pos;
    pos += k1;
    const uint32_t hint_final = pos;
    order[pos++] = xref.GetEntry(hint);
    const uint32_t xref_slot = pos;
    pos += xref_slots;
    PlaceMembers(l1, order, pos);
    PLX_VERIFY(pos == total, "Linearization lost count of its objects");

    // The new number of an object directly numbered during the ordering.
    auto final_num = [&](uint32_t old) -> uint32_t {
        if (old == hint) return hint_final;
        if (old < hint) return first_page_base + old - 1;
        if (old < shared_end) return old - hint;
        return old - hint + k2 + k3;
    };

    for (uint32_t num = 1; num < total; ++num) {
        Indirect* want = order[num];
        if (want && want->GetObjNum() != num) doc.SwapEntries(num, want->GetObjNum());
    }
    // Every object is in memory now: what an object stream of the file as read held is
    // written anew, and only the members of the new object streams are compressed.
    for (uint32_t num = 1; num < total; ++num) {
        Indirect* entry = xref.GetEntry(num);
        if (!entry || entry->IsFree()) continue;
        entry->SetSecondNum(0);
        entry->SetEntryType(Indirect::e_in_use);
    }

    // Fresh nulls hold the numbers of the cross-reference streams until they are made.
    for (uint32_t num = xref_slot; num < xref_slot + xref_slots; ++num)
        doc.SwapEntries(num, doc.AddObj(new Null())->GetObjNum());
    info.xref_stream_slot = xref_slots ? xref_slot : 0;

    std::unordered_map<Indirect*, Indirect*> stream_of;
    std::vector<Indirect*> l1_stms, l2_stms, l3_stms;
    {
        lindetail::PlainStrings plain(doc);
        l1_stms = MakeStreams(doc, l1, l1_streams, stream_of);
        l2_stms = MakeStreams(doc, l2, l2_streams, stream_of);
        l3_stms = MakeStreams(doc, l3, l3_streams, stream_of);
    }

    // The working data in the new numbers.
    // A section is its object streams and the objects it numbered on its own (streams,
    // signature dictionaries), which follow in the file: the streams of the main section
    // come before its remaining objects, those of the first page after its objects.
    auto section = [&](uint32_t& first, uint32_t& count, uint32_t& span,
                       const std::vector<Indirect*>& streams, size_t group, size_t groups) {
        const uint32_t direct = count;
        const uint32_t direct_first = direct ? final_num(first) : 0;
        const uint32_t direct_last = direct ? final_num(first + direct - 1) : 0;
        uint32_t packed = 0;
        Indirect* first_stm = nullptr;
        for (size_t i = group; i < group + groups && i < streams.size(); ++i) {
            if (!streams[i]) continue;
            if (!first_stm) first_stm = streams[i];
            ++packed;
        }
        if (!first_stm) {
            if (direct) first = direct_first;
            span = count;
            return;
        }
        first = first_stm->GetObjNum();
        count = packed + direct;
        const uint32_t last = std::max(first + packed - 1, direct_last);
        span = last - first + 1;
    };
    section(info.outlines_first, info.outlines_count, info.outlines_span,
            run.outlines_first ? l1_stms : l3_stms, run.outline_group, run.outline_groups);
    section(info.dests_first, info.dests_count, info.dests_span, l3_stms, run.dests_group,
            run.dests_groups);
    if (info.has_thumbs) info.first_thumb = final_num(info.first_thumb);

    if (!stream_of.empty()) {
        // The first page's object streams belong to its section; every stream of the main
        // section is a shared object, after the shared objects numbered directly.
        for (Indirect* stm : l1_stms) {
            if (!stm) continue;
            info.ids[stm] = info.counts.front()++;
            info.pages.front().last = stm;
        }
        for (Indirect* stm : l2_stms) {
            if (!stm) continue;
            info.ids[stm] = static_cast<uint32_t>(info.ids.size());
        }
        std::vector<Indirect*> shared;
        for (Indirect* obj : info.shared)
            if (!stream_of.count(obj)) shared.push_back(obj);
        for (Indirect* stm : l2_stms)
            if (stm) shared.push_back(stm);
        info.shared = std::move(shared);
        MapToObjectStreams(info.common_best, stream_of);
        MapToObjectStreams(info.common_current, stream_of);
        for (lindetail::PageRecord& record : info.records) MapToObjectStreams(record.own, stream_of);
    }

    // Nothing reached the objects past the new order: they go.
    xref.MergePending();
    for (size_t num = total; num < xref.Size(); ++num) {
        Indirect* entry = xref.GetEntry(num);
        if (!entry) continue;
        if (entry == doc.GetDefaultFont()) doc.SetDefaultFont(nullptr);
        if (entry == doc.GetPageTemplate()) doc.SetPageTemplate(nullptr);
        if (!entry->IsFree()) doc.FreeObj(entry);
    }
    xref.Resize(total);
    xref.GetEntry(0)->SetOffset(0);
    run.counter = total;
    info.lin_dict->Put(Name(e_O), new Number(info.first_page->GetObjNum()));
}

} // namespace plx::SDF
