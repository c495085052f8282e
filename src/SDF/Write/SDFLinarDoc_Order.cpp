#include "SDF/SDFLinarDoc.h"

#include <string>
#include <unordered_set>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Objects/Container.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Read/LinInfo.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Write/ObjLinVisitor.h"
#include "SDF/Read/PageLeaves.h"
#include "SDF/QueuedVisitor.h"
#include "SDF/Write/RemainingObjLinearizer.h"
#include "SDF/Security/SigDictTracker.h"
#include "SDF/Write/SharedObjects.h"

namespace plx::SDF {

using lindetail::AssignObjNum;
using lindetail::GroupList;
using lindetail::LinInfo;
using lindetail::ObjLinVisitor;
using lindetail::OrderRun;
using lindetail::ResourceLinVisitor;

namespace {

// Written in place of the values of the linearization dictionary until the file's
// positions are known: 19 digits, more than any of the values takes.
constexpr double kPlaceholder = 1845000000000000000.0;

// Gives every reference to a free number a null object there, so that it stays valid.
class FreeRefVisitor : public ContainerVisitor {
public:
    void VisitIndirect(Indirect& obj) override { lindetail::FillFreeReference(obj); }
};

// Marks, for the time of the pages' numbering, the objects not placed yet that the
// catalog's entries (other than the page tree) and the trailer's reach, without entering
// pages. A reader counts such an object with those entries, not with the one page that
// reaches it too, so it stays out of that page's range; its place comes later.
class KeyedObjectMarker : public QueuedVisitor {
public:
    KeyedObjectMarker(DocImpl& doc, uint32_t first_unplaced)
        : QueuedVisitor(doc), m_first_unplaced(first_unplaced) {}

    void VisitIndirect(Indirect& obj) override {
        if (obj.IsFree() || lindetail::IsPageTreeNode(obj) || !m_seen.insert(&obj).second) return;
        if (obj.GetObjNum() >= m_first_unplaced && !obj.IsMarked()) {
            obj.SetMark(true);
            m_marked.push_back(&obj);
        }
        Queue(obj);
    }
    // Unmarks what is still waiting for its place.
    void Release() {
        for (Indirect* obj : m_marked) obj->SetMark(false);
    }

private:
    uint32_t m_first_unplaced;
    std::unordered_set<Indirect*> m_seen;
    std::vector<Indirect*> m_marked;
};

// What a reader counts as the objects of the outlines: everything the outline tree reaches
// without entering a page, whatever else reaches it too; a dictionary entry whose value is
// null counts as absent, while an array keeps its nulls. Collect marks them until the
// outline section numbers them, so that the first page, the catalog's entries and the
// shared objects leave them to it and the outline hint table describes them all.
class OutlineObjects : public QueuedVisitor {
public:
    explicit OutlineObjects(DocImpl& doc) : QueuedVisitor(doc) {}

    // Marks the objects `outlines` reaches that are not placed yet; `members` gets them and
    // `dict_nulls` the nulls that only dictionary entries name.
    void Collect(Obj* outlines, std::vector<Indirect*>& members,
                 std::vector<Indirect*>& dict_nulls) {
        Run(outlines);
        for (Indirect* obj : m_array_nulls) Take(*obj, members);
        for (Indirect* obj : m_members) Take(*obj, members);
        for (Indirect* obj : m_dict_nulls)
            if (!m_array_nulls.count(obj)) dict_nulls.push_back(obj);
    }

    void VisitContainer(Container& obj) override {
        const bool array = obj.IsArray();
        auto note = [&](Obj* value) {
            if (!value || !value->IsIndirect()) return;
            auto& entry = static_cast<Indirect&>(*value);
            lindetail::FillFreeReference(entry);
            if (entry.IsFree() || !entry.IsNull()) return;
            (array ? m_array_nulls : m_dict_nulls).insert(&entry);
        };
        if (array) {
            for (size_t i = 0, n = obj.Size(); i < n; ++i) note(obj.GetAt(i));
        } else {
            for (DictIterator it = obj.DictBegin(), end = obj.DictEnd(); it != end; ++it)
                note(it.Value());
        }
    }

    void VisitIndirect(Indirect& obj) override {
        lindetail::FillFreeReference(obj);
        if (obj.IsFree() || obj.IsNull() || lindetail::IsPageTreeNode(obj)) return;
        if (obj.IsDict()) {
            const Obj* type = obj.FindObj(e_Type);
            if (type && type->IsName(e_Parent)) return;
        }
        if (!m_seen.insert(&obj).second) return;
        m_members.push_back(&obj);
        Queue(obj);
    }

private:
    static void Take(Indirect& obj, std::vector<Indirect*>& members) {
        if (obj.IsMarked()) return;
        obj.SetMark(true);
        members.push_back(&obj);
    }

    std::unordered_set<Indirect*> m_seen;
    std::vector<Indirect*> m_members;
    std::unordered_set<Indirect*> m_array_nulls;
    std::unordered_set<Indirect*> m_dict_nulls;
};

Indirect* AsEntry(Obj* value) {
    return value && value->IsIndirect() ? static_cast<Indirect*>(value) : nullptr;
}

// Numbers the one object `value` refers to, or puts it into `groups`, unless it is placed.
void PlaceOne(OrderRun& run, DocImpl& doc, Obj* value, GroupList* groups) {
    Indirect* obj = AsEntry(value);
    if (!obj) return;
    lindetail::FillFreeReference(*obj);
    if (obj->IsMarked() || lindetail::IsPageTreeNode(*obj)) return;
    AssignObjNum(run.counter, *obj, doc, groups);
}

// Loads every object; an object that cannot be read becomes a null object, and references
// to free numbers get null objects there.
void LoadAll(DocImpl& doc) {
    XRefTable& xref = doc.GetXRef();
    const size_t size = doc.GetXRefSize();
    FreeRefVisitor free_refs;
    for (size_t n = 0; n < size; ++n) {
        Indirect* entry = xref.GetEntry(n);
        if (!entry) {
            xref.Insert(n, std::make_unique<Indirect>(&doc, nullptr, 0, static_cast<uint32_t>(n),
                                                      0, Indirect::e_free, true));
            continue;
        }
        if (entry->IsFree()) continue;
        try {
            if (Obj* value = entry->GetObj()) value->Accept(free_refs);
        } catch (const Common::Exception&) {
            // A damaged object is written as null; the rest of the file still counts.
            entry->SetObj(new Null(), true);
            entry->SetEntryType(Indirect::e_in_use);
            entry->SetModified(true);
        }
    }
    // What the save makes from now on takes new numbers at the end of the table.
    if (Indirect* head = xref.GetEntry(0)) head->SetOffset(0);
}

} // namespace

void SDFLinarDoc::LinearizeObjects(bool use_object_streams) {
    std::string message;
    try {
        OrderObjects(use_object_streams);
        return;
    } catch (...) {
        message = lindetail::LinearizationFailure();
    }
    FreeLinearizationData();
    Common::RaiseAt("false", __LINE__, __FILE__, "plx::SDF::SDFLinarDoc::LinO", "%s",
                    message.c_str());
}

void SDFLinarDoc::FreeLinearizationData() {
    mp_linfo.reset();
}

void SDFLinarDoc::NormalisePages(const std::vector<Indirect*>& pages) {
    DocImpl& doc = *GetImpl();
    for (Indirect* page : pages) {
        if (page->IsFree() || !page->IsDict()) continue;
        if (!page->FindObj(e_Resources)) {
            if (Obj* value = FindInherited(*page, Name(e_Resources))) {
                page->Put(Name(e_Resources), value->Clone());
            } else {
                page->Put(Name(e_Resources), doc.AddObj(new Dict()));
            }
        }
        if (!page->FindObj(e_MediaBox)) {
            if (Obj* value = FindInherited(*page, Name(e_MediaBox))) {
                page->Put(Name(e_MediaBox), value->Clone());
            } else {
                page->PutRect(e_MediaBox, 0, 0, 612, 792);
            }
        }
        for (PredefinedName key : {e_CropBox, e_Rotate}) {
            if (page->FindObj(key)) continue;
            if (Obj* value = FindInherited(*page, Name(key))) page->Put(Name(key), value->Clone());
        }
    }
    // Every page now carries all it can inherit: what the tree still holds is read by
    // nothing, and a reader of the linearized file must find each page complete in itself.
    // A /Parent that leads back to a page (a damaged tree) ends the walk there: a page
    // keeps its own entries.
    std::unordered_set<const Obj*> cleared;
    for (Indirect* page : pages) {
        if (!page->IsFree() && page->IsDict()) cleared.insert(page->Resolve());
    }
    for (Indirect* page : pages) {
        if (page->IsFree() || !page->IsDict()) continue;
        Obj* node = page->FindObj(e_Parent);
        for (int depth = 0; node && node->IsDict() && depth < kMaxInheritDepth; ++depth) {
            if (!cleared.insert(node->Resolve()).second) break;
            for (PredefinedName key : {e_Resources, e_MediaBox, e_CropBox, e_Rotate})
                if (node->FindObj(key)) node->Erase(Name(key));
            node = node->FindObj(e_Parent);
        }
    }
}

void SDFLinarDoc::OrderObjects(bool use_object_streams) {
    DocImpl& doc = *GetImpl();
    LoadAll(doc);
    Obj* trailer = doc.GetTrailer();
    PLX_VERIFY(trailer, "The document has no trailer");
    Obj* root = doc.GetRoot();
    const std::vector<Indirect*> pages =
        CollectPageLeaves(root->IsDict() ? root->FindObj(e_Pages) : nullptr);
    PLX_VERIFY_AS(!pages.empty(), "itr != end", "The document contains no pages.");
    Indirect* catalog = AsEntry(root);
    PLX_VERIFY(catalog && !catalog->IsFree(), "The catalog is not an indirect object");
    NormalisePages(pages);

    OrderRun run(use_object_streams);
    mp_linfo = std::make_unique<LinInfo>();
    LinInfo& info = *mp_linfo;
    Indirect* lin = doc.AddObj(new Dict());
    lin->PutNumber(e_Linearized, 1);
    lin->Put(Name(e_L), new Number(kPlaceholder));
    Obj* hint_place = lin->PutArray(e_H);
    hint_place->PushBackNumber(kPlaceholder);
    hint_place->PushBackNumber(kPlaceholder);
    lin->Put(Name(e_O), new Number(kPlaceholder));
    lin->Put(Name(e_E), new Number(kPlaceholder));
    // The pages the hint tables describe: a damaged /Count must not disagree with them.
    lin->Put(Name(e_N), new Number(static_cast<double>(pages.size())));
    lin->Put(Name(e_T), new Number(kPlaceholder));
    info.lin_dict = lin;

    doc.ClearMarks();
    run.counter = 1;
    AssignObjNum(run.counter, *lin, doc, nullptr);
    info.catalog = catalog;
    AssignObjNum(run.counter, *catalog, doc, nullptr);
    catalog->SetMark(true);
    OutlineObjects(doc).Collect(catalog->FindObj(e_Outlines), run.outline_members,
                                run.outline_dict_nulls);

    // What a viewer needs before the first page: the catalog's entries it opens with, all
    // they reach (an interactive form's fields and widgets, the article threads with their
    // beads), outside object streams so that they stay in this part of the file.
    if (Obj* prefs = catalog->FindObj(e_ViewerPreferences))
        ObjLinVisitor(run.counter, doc, run.visited, nullptr).Run(prefs);
    if (Obj* mode = catalog->FindObj(e_PageMode)) {
        run.outlines_first = mode->IsName(e_UseOutlines);
        PlaceOne(run, doc, mode, nullptr);
    }
    // A direct value is walked too: what it refers to opens with the document all the same.
    for (PredefinedName key : {e_OpenAction, e_AcroForm, e_Threads})
        ObjLinVisitor(run.counter, doc, run.visited, nullptr).Run(catalog->FindObj(key));
    PlaceOne(run, doc, catalog->FindObj(e_Names), nullptr);
    // The encryption dictionary is never packed into an object stream.
    if (Obj* encrypt = trailer->FindObj(e_Encrypt))
        ObjLinVisitor(run.counter, doc, run.visited, nullptr).Run(encrypt);

    info.first_page = pages.front();
    OrderFirstPage(run);

    Indirect* hint = FileStream::CreateIndirect(doc, nullptr, 0, nullptr);
    info.hint_stream = hint;
    AssignObjNum(run.counter, *hint, doc, nullptr);
    run.hint_num = hint->GetObjNum();

    lindetail::SharedObjects(pages, run.counter, doc, info, run.visited, run.first_page_objs,
                             run.one_page_objs);
    // What the pages share is marked shared now; of the rest, what the catalog's other
    // entries reach stays out of the pages' ranges.
    KeyedObjectMarker keyed(doc, run.counter);
    for (Obj* dict : {static_cast<Obj*>(catalog), trailer})
        for (DictIterator it = dict->DictBegin(), end = dict->DictEnd(); it != end; ++it)
            if (!it.Key()->IsName(e_Pages) && !it.Key()->IsName(e_Root)) keyed.Run(it.Value());
    OrderOtherPages(pages, run);
    keyed.Release();
    OrderRest(pages, run);
    Renumber(run);
}

void SDFLinarDoc::OrderFirstPage(OrderRun& run) {
    DocImpl& doc = *GetImpl();
    LinInfo& info = *mp_linfo;
    Indirect* page = info.first_page;
    GroupList* l1 = run.l1.get();
    PLX_VERIFY(AssignObjNum(run.counter, *page, doc, nullptr),
               "The first page is reached before its own section");
    const uint32_t first = page->GetObjNum();

    ObjLinVisitor(run.counter, doc, run.visited, l1).Run(page->FindObj(e_Annots));
    ObjLinVisitor(run.counter, doc, run.visited, l1).Run(page->FindObj(e_B));
    Obj* resources = page->FindObj(e_Resources);
    ResourceLinVisitor(run.counter, doc, run.visited, l1, false).Run(resources);
    ObjLinVisitor(run.counter, doc, run.visited, l1).Run(page->FindObj(e_Contents));
    ResourceLinVisitor(run.counter, doc, run.visited, l1, true).Run(resources);
    // The thumbnail goes with the other thumbnails, not with the page: neither it nor
    // what it reaches is entered.
    Indirect* thumb = AsEntry(page->FindObj(e_Thumb));
    if (thumb && thumb->IsMarked()) thumb = nullptr;
    if (thumb) thumb->SetMark(true);
    {
        ObjLinVisitor rest(run.counter, doc, run.visited, l1);
        if (thumb) run.visited.Set(thumb->GetObjNum(), 1);
        rest.Run(page->GetObj());
    }
    uint32_t end = run.counter;
    if (run.outlines_first) {
        // Outline objects numbered on their own (with object streams: streams) follow the
        // page's objects and belong to its range, as its object streams do.
        LinearizeOutlines(l1, run.outline_group, run.outline_groups, run);
        end += info.outlines_count;
    }
    if (thumb) thumb->SetMark(false);

    info.pages.push_back({page, doc.GetObj(end - 1)});
    info.counts.push_back(end - first);
    for (uint32_t num = first; num < end; ++num) {
        Indirect* obj = doc.GetObj(num);
        info.ids[obj] = num - first;
        run.first_page_objs.insert(obj);
    }
    if (l1)
        for (const GroupList::Group& group : l1->Groups())
            run.first_page_objs.insert(group.begin(), group.end());
}

void SDFLinarDoc::OrderOtherPages(const std::vector<Indirect*>& pages, OrderRun& run) {
    DocImpl& doc = *GetImpl();
    LinInfo& info = *mp_linfo;
    GroupList* l2 = run.l2.get();
    // A page's own objects stay in its range, outside object streams: a stream shared by
    // the objects of several pages would make them shared objects of all those pages.
    GroupList* own = nullptr;
    for (size_t i = 1; i < pages.size(); ++i) {
        Indirect* page = pages[i];
        const uint32_t first = run.counter;
        PLX_VERIFY(AssignObjNum(run.counter, *page, doc, nullptr),
                   "Page %zu is reached from another page", i + 1);
        Obj* resources = page->FindObj(e_Resources);
        ObjLinVisitor(run.counter, doc, run.visited, own).Run(page->FindObj(e_Annots));
        ObjLinVisitor(run.counter, doc, run.visited, own).Run(page->FindObj(e_B));
        ResourceLinVisitor(run.counter, doc, run.visited, own, false).Run(resources);
        ObjLinVisitor(run.counter, doc, run.visited, own).Run(page->FindObj(e_Contents));
        ResourceLinVisitor(run.counter, doc, run.visited, own, true).Run(resources);
        ObjLinVisitor(run.counter, doc, run.visited, own).Run(page->GetObj());
        info.pages.push_back({page, doc.GetObj(run.counter - 1)});
        info.counts.push_back(run.counter - first);
    }

    // The shared objects follow the pages. Identifiers after the first page's objects
    // are kept for the first page's object streams.
    uint32_t next_id =
        static_cast<uint32_t>(info.ids.size() + (run.l1 ? run.l1->CountNonEmpty() : 0));
    std::vector<Indirect*> shared;
    shared.reserve(info.shared.size());
    for (Indirect* obj : info.shared) {
        // An object numbered before the pages (an entry of the catalog's section that
        // pages reach too) is not in the shared block, so the hint tables leave it out.
        if (obj->GetObjNum() < run.counter) continue;
        if (AssignObjNum(run.counter, *obj, doc, l2)) info.ids[obj] = next_id++;
        shared.push_back(obj);
    }
    info.shared = std::move(shared);
    run.shared_end = run.counter;
}

void SDFLinarDoc::OrderRest(const std::vector<Indirect*>& pages, OrderRun& run) {
    DocImpl& doc = *GetImpl();
    LinInfo& info = *mp_linfo;
    GroupList* l3 = run.l3.get();
    // An object that one page reaches and the catalog's entries too is numbered on its
    // own: packed with what other pages reach, its object stream would be shared by them
    // all, yet listed for none.
    if (l3) l3->KeepOut(&run.one_page_objs);
    std::unordered_set<const Obj*> nodes;
    for (Indirect* page : pages) {
        Obj* node = page->FindObj(e_Parent);
        for (int depth = 0; node && depth < kMaxInheritDepth; ++depth) {
            Indirect* entry = AsEntry(node);
            if (!entry || entry->IsFree() || !nodes.insert(entry).second) break;
            if (!entry->IsMarked()) AssignObjNum(run.counter, *entry, doc, l3);
            node = entry->FindObj(e_Parent);
        }
    }

    // The thumbnail hint table describes each page's thumbnail as a run of numbers: its
    // objects are numbered directly, in the order found.
    const uint32_t thumbs_start = run.counter;
    for (Indirect* obj : info.thumbs) AssignObjNum(run.counter, *obj, doc, nullptr);
    info.has_thumbs = !info.thumbs.empty();
    info.first_thumb = info.has_thumbs ? thumbs_start : 0;
    if (!run.outlines_first) LinearizeOutlines(l3, run.outline_group, run.outline_groups, run);
    LinearizeNamedDests(l3, run.dests_group, run.dests_groups, run);
    Obj* catalog = info.catalog;
    for (PredefinedName key : {e_Names, e_Dests, e_AcroForm, e_StructTreeRoot})
        if (Obj* value = catalog->FindObj(key); value && value->IsIndirect())
            ObjLinVisitor(run.counter, doc, run.visited, l3).Run(value);

    std::unordered_set<Indirect*> grouped;
    for (GroupList* list : {run.l1.get(), run.l2.get(), l3})
        if (list)
            for (const GroupList::Group& group : list->Groups())
                grouped.insert(group.begin(), group.end());
    lindetail::RemainingObjLinearizer rest(run.counter, doc, grouped, l3);
    rest.Run(doc.GetTrailer());
    // A signature the save is to sign is written even when nothing refers to it, as a full
    // save writes it: its value is made over the file that holds it.
    for (Indirect* sig : doc.GetSigDictTracker().GetEntries()) {
        if (sig->IsFree() || sig->GetObjNum() < run.counter) continue;
        AssignObjNum(run.counter, *sig, doc, l3);
        rest.Run(sig->GetObj());
    }
    run.end = run.counter;
}

void SDFLinarDoc::LinearizeOutlines(GroupList* groups, size_t& first_group, size_t& group_count,
                                    OrderRun& run) {
    Obj* outlines = mp_linfo->catalog->FindObj(e_Outlines);
    if (!outlines) return;
    if (groups) {
        groups->NewGroupUnlessEmpty();
        first_group = groups->Groups().size() - 1;
    }
    LinInfo& info = *mp_linfo;
    // The outlines' own objects were held back until now; a null that only a dictionary
    // entry names is no object of theirs and is placed with the rest.
    for (Indirect* obj : run.outline_members) obj->SetMark(false);
    std::vector<Indirect*> held;
    for (Indirect* obj : run.outline_dict_nulls) {
        if (obj->GetObjNum() < run.counter || obj->IsMarked()) continue;
        obj->SetMark(true);
        held.push_back(obj);
    }
    info.outlines_first = run.counter;
    ObjLinVisitor(run.counter, *GetImpl(), run.visited, groups).Run(outlines);
    info.outlines_count = run.counter - info.outlines_first;
    for (Indirect* obj : held) obj->SetMark(false);
    if (groups) {
        groups->DropEmptyTail();
        group_count = groups->Groups().size() - first_group;
    }
}

void SDFLinarDoc::LinearizeNamedDests(GroupList* groups, size_t& first_group,
                                      size_t& group_count, OrderRun& run) {
    Obj* catalog = mp_linfo->catalog;
    Obj* dests = catalog->FindObj(e_Dests);
    Obj* names = catalog->FindObj(e_Names);
    Obj* name_dests = names && names->IsDict() ? names->FindObj(e_Dests) : nullptr;
    if (!dests && !name_dests) return;
    if (groups) first_group = groups->Groups().size() - 1;
    LinInfo& info = *mp_linfo;
    info.dests_first = run.counter;
    ObjLinVisitor visitor(run.counter, *GetImpl(), run.visited, groups);
    visitor.Run(dests);
    visitor.Run(name_dests);
    info.dests_count = run.counter - info.dests_first;
    if (groups) {
        groups->DropEmptyTail();
        group_count = groups->Groups().size() - first_group;
    }
}

} // namespace plx::SDF
