/*
 * Reads, stores and regenerates the normal appearance at AP/N. N holds either a single appearance
 * or a dictionary keyed by state name, and both the getter and the setter branch on which one they
 * find.
 */
#include "PDF/Annot.h"

#include "SDF/DictIterator.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF {

SDF::Obj* Annot::GetAppearance() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
    SDF::Obj* n = ap && ap->IsDict() ? ap->FindObj(SDF::e_N) : nullptr;
    if (!n) return nullptr;
    if (!n->IsDict()) return n;
    // A state that AS names but N lacks gives null; the first entry is the fallback only when AS
    // is missing or not a name.
    if (SDF::Obj* as = mp_dict->FindObj(SDF::e_AS); as && as->IsName())
        return n->FindObj(SDF::Name(as->GetName()));
    SDF::DictIterator first = n->DictBegin();
    return first.IsEnd() ? nullptr : first.Value();
}

void Annot::SetAppearance(SDF::Obj* stream, const char* state) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
    if (!ap) ap = mp_dict->PutDict(SDF::e_AP);
    SDF::Obj* n = ap->FindObj(SDF::e_N);
    if (!n) n = ap->PutDict(SDF::e_N);
    // Without a state the stream replaces N itself, along with any states N held. A named state is
    // ignored when N is already a stream, which is then replaced too.
    if (state && n->IsDict())
        n->Put(SDF::Name(state), stream);
    else
        ap->Put(SDF::e_N, stream);
}

std::optional<std::string> Annot::GetActiveAppearanceState() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* as = mp_dict->FindObj(SDF::e_AS);
    if (!as) return std::nullopt;
    return std::string(as->GetName());
}

SDF::Obj* Annot::AddDefaultApp(SDF::Obj* stream, const Rect& rect) {
    PLX_VERIFY_AS(stream, "appini", " Annot::AddDefaultApp(): argument is a 0 pointer.");
    stream->PutName(SDF::e_Subtype, SDF::e_Form);
    stream->PutNumber(SDF::e_FormType, 1);
    stream->PutName(SDF::e_Type, SDF::e_XObject);
    stream->PutRect(SDF::e_BBox, rect.x1, rect.y1, rect.x2, rect.y2);
    return stream;
}

void Annot::RefreshAppearance(bool current_state_only) {
    if (!IsValid()) return;
    SDF::Obj* subtype = mp_dict->Get(SDF::e_Subtype).Value();
    // The temporary handle works on the same dictionary, so its changes reach this annotation and
    // outlast it.
    std::unique_ptr<Annot> typed = Create(subtype->GetName(), mp_dict);
    if (current_state_only) typed->SetRefreshCurrentStateOnly();
    typed->RefreshAppearanceImpl();
}

} // namespace plx::PDF
