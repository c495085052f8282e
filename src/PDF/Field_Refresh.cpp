/*
 * Refreshes a form field's appearance by kind: text and choice fields get a newly generated one,
 * check boxes and radio buttons have their /AS state checked and, where needed, set from the
 * field's value, and other kinds are left alone.
 */
#include "PDF/Field.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "PDF/PDFAcroFormsImpl.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF {

void Field::RefreshAppearance() {
    // XFA describes the same form a second time, so a reader that prefers it would go on showing
    // the old content.
    if (SDF::Obj* form = GetAcroForm()) form->Erase(SDF::e_XFA);
    const Type type = GetType();
    if (type == e_text || type == e_choice)
        GenerateTextAppearance();
    else if (type == e_check || type == e_radio)
        RefreshButtonState();
}

void Field::RefreshButtonState() {
    SDF::Obj* node = mp_dict;
    SDF::Obj* value = acroforms::FindInheritableAttribute(node, SDF::e_V);
    if (!value) {
        node = mp_dict;
        value = acroforms::FindInheritableAttribute(node, SDF::e_DV);
    }
    const SDF::Obj* as = mp_dict->FindObj(SDF::e_AS);
    if (as && as->IsName()) {
        // An /AS of Off, in any letter case, stays even when the value names another state.
        if (strcasecmp(as->GetName(), "off") == 0) return;
        const SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
        const SDF::Obj* n = ap && ap->IsDict() ? ap->FindObj(SDF::e_N) : nullptr;
        if (n && n->IsDict() && n->FindObj(SDF::Name(as->GetName()))) return;
    } else if (!value || !(value->IsName() || value->IsString())) {
        mp_dict->PutName(SDF::e_AS, SDF::e_Off);
        return;
    }
    if (!value) return;
    if (value->IsString()) {
        // Copying ends at Size() bytes or at the first zero byte, whichever comes first.
        const char* bytes = reinterpret_cast<const char*>(value->GetBuffer());
        const std::string name(bytes ? bytes : "", bytes ? strnlen(bytes, value->Size()) : 0);
        mp_dict->PutName(SDF::e_AS, name.c_str());
    } else {
        const std::string name = value->GetName();
        mp_dict->PutName(SDF::e_AS, name.c_str());
    }
}

} // namespace plx::PDF
