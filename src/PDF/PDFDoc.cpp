#include "PDF/PDFDoc.h"

#include <exception>
#include <unordered_set>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Filters/MappedFile.h"
#include "PDF/Annots/Widget.h"
#include "PDF/Field.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "PDF/PageNumberCache.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFLinarDoc.h"

namespace plx::PDF {

namespace {

bool IsCatalog(SDF::Obj* obj) {
    SDF::Obj* type = obj->FindObj(SDF::e_Type);
    if (!type || !type->IsName(SDF::e_Catalog)) return false;
    SDF::Obj* pages = obj->FindObj(SDF::e_Pages);
    return pages && pages->IsDict();
}

// Whether the trailer's /Root leads to a dictionary. A /Root that is missing, null, not a
// dictionary or cannot be read leaves the document without a catalog, which a damaged file
// may still hold among its objects.
bool HasDictRoot(SDF::Obj& trailer) {
    for (auto it = trailer.DictBegin(); !it.IsEnd(); ++it) {
        if (!it.Key()->IsName(SDF::e_Root)) continue;
        SDF::Obj* root = it.Value();
        try {
            return root && !(root->IsIndirect() && root->IsFree()) && root->IsDict();
        } catch (const Common::Exception&) {
            return false;
        }
    }
    return false;
}

// Erases the appearances of every terminal field's widgets. Widgets without a name or a
// type of their own are all their parent's widgets, the same list for each of them: one
// erasure serves a parent's whole set, instead of one (that names every sibling) per kid.
void EraseFieldAppearances(SDF::SDFDoc& doc) {
    std::unordered_set<const SDF::Obj*> parents_done;
    acroforms::FieldIterator it = acroforms::GetFieldIterator(doc);
    for (SDF::Obj* field = it.Current(); field; field = it.Next()) {
        if (field->IsDict() && !field->FindObj(SDF::e_T) && !field->FindObj(SDF::e_FT)) {
            const SDF::Obj* parent = field->FindObj(SDF::e_Parent);
            if (parent && parent->IsDict() && !parents_done.insert(parent->Resolve()).second)
                continue;
        }
        Field(field).EraseAppearances();
    }
}

// Every terminal field taken as a widget and refreshed; the form then stops asking.
void RegenerateFieldAppearances(SDF::SDFDoc& doc, SDF::Obj* form) {
    acroforms::FieldIterator it = acroforms::GetFieldIterator(doc);
    for (SDF::Obj* field = it.Current(); field; field = it.Next())
        Annots::Widget(field).RefreshAppearance(false);
    form->PutBool(SDF::e_NeedAppearances, false);
}

} // namespace

PDFDoc::PDFDoc(const UString& path)
    : mp_doc(std::make_unique<SDF::SDFLinarDoc>(std::make_unique<Filters::MappedFile>(path))) {
    RepairRoot();
}

PDFDoc::~PDFDoc() = default;

SDF::DocImpl& PDFDoc::GetDocImpl() const {
    return *mp_doc->GetImpl();
}

SDF::Obj* PDFDoc::GetPages(SDF::DocImpl& doc) {
    return doc.GetRoot()->Get(SDF::e_Pages).Value();
}

SDF::Obj* PDFDoc::GetPages() const {
    return GetPages(GetDocImpl());
}

int32_t PDFDoc::GetPageCount() const {
    SDF::Obj* count = GetPages()->FindObj(SDF::e_Count);
    return count ? SDF::ToInt32(count->GetNumber()) : 1;
}

PageIterator PDFDoc::PageBegin() const {
    return PageIterator(GetPages(), GetPageCount() != 0 ? 1 : 0);
}

PageIterator PDFDoc::PageEnd() const {
    return PageIterator(GetPages(), 0);
}

PageIterator PDFDoc::GetPageIterator(uint32_t page_num) const {
    return PageNumberCache::Of(GetDocImpl()).GetPageIterator(page_num);
}

std::optional<Page> PDFDoc::GetPage(uint32_t page_num) const {
    return PageNumberCache::Of(GetDocImpl()).GetPage(page_num);
}

SDF::Obj* PDFDoc::GetOCGs() const {
    SDF::Obj* properties = GetDocImpl().GetRoot()->FindObj(SDF::e_OCProperties);
    if (!properties || !properties->IsDict()) return nullptr;
    SDF::Obj* ocgs = properties->FindObj(SDF::e_OCGs);
    return ocgs && ocgs->IsArray() ? ocgs : nullptr;
}

void PDFDoc::RefreshFieldAppearances() {
    SDF::DocImpl& doc = GetDocImpl();
    if (doc.GetIssueLevel() != 0) return;
    SDF::Obj* root = doc.GetRoot();
    // A catalog that is no dictionary holds no form; the page tree reports it.
    if (!root->IsDict()) return;
    SDF::Obj* form = root->FindObj(SDF::e_AcroForm);
    if (!form || !form->IsDict()) return;
    SDF::Obj* need = form->FindObj(SDF::e_NeedAppearances);
    if (!need || !need->IsBool() || !need->GetBool()) return;
    // A form whose regeneration fails (a damaged field ends it) gets one more try without the
    // appearances the widgets carried; when that fails too, the form keeps asking, which
    // readers of the document then answer themselves. Nothing of it may stop the caller.
    try {
        RegenerateFieldAppearances(*mp_doc, form);
    } catch (const std::exception&) {
        try {
            EraseFieldAppearances(*mp_doc);
            RegenerateFieldAppearances(*mp_doc, form);
        } catch (const std::exception&) {
        }
    }
}

void PDFDoc::RepairRoot() {
    SDF::DocImpl& doc = GetDocImpl();
    SDF::Obj* trailer = doc.GetTrailer();
    if (!trailer || HasDictRoot(*trailer)) return;

    const size_t size = doc.GetXRef().Size();
    for (size_t num = 1; num < size; ++num) {
        SDF::Indirect* entry = doc.GetObj(static_cast<uint32_t>(num));
        if (!entry || entry->IsFree()) continue;
        try {
            if (!entry->IsDict() || !IsCatalog(entry)) continue;
        } catch (const Common::Exception&) {
            continue; // a damaged object is no catalog
        }
        trailer->Put(SDF::e_Root, entry);
        return;
    }
}

} // namespace plx::PDF
