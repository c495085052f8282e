/*
 * Reads a form field's attributes, options, name and widgets from its dictionary, and brings a
 * button's /AS into line with its value. Lookups climb the /Parent chain through
 * acroforms::FindInheritableAttribute, which moves the node pointer it is given to the dictionary
 * that holds the attribute; hence the local copies of mp_dict. GetFullName and GetOptArray build
 * on that moved pointer, and GetWidgets in turn compares full names. Only the parsed default
 * appearance is cached; the rest is read from the document on each call.
 */
#include "PDF/Field.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "Common/CharMaps.h"
#include "Common/Exception.h"
#include "PDF/Forms/DAParser.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// Full names compare without letter case, unit by unit through the Unicode lower-case table.
UString LowerCase(const UString& text) {
    UString lower;
    lower.Reserve(text.GetLength());
    // The table's delta is the unit minus its lower case, so it is subtracted: for 'A' (65) it is
    // -32, giving 97.
    for (char16_t unit : text.GetBody())
        lower.PushBack(static_cast<char16_t>(unit - Common::UnicodeLowerCaseDelta(unit)));
    return lower;
}

bool SameBytes(const SDF::Obj* a, const SDF::Obj* b) {
    if (a->Size() != b->Size()) return false;
    // Two empty strings are equal without calling memcmp, which must not be given a null buffer
    // even for zero bytes.
    return a->Size() == 0 || std::memcmp(a->GetBuffer(), b->GetBuffer(), a->Size()) == 0;
}

// The display-text string of an /Opt entry: the entry itself, or element 1 of a pair; null
// for any other entry.
const SDF::Obj* DisplayOf(const SDF::Obj* entry) {
    if (entry->IsString()) return entry;
    if (entry->IsArray() && entry->Size() >= 2) {
        const SDF::Obj* shown = entry->GetAt(1);
        if (shown && shown->IsString()) return shown;
    }
    return nullptr;
}

} // namespace

// The move operations and the destructor are defaulted here because unique_ptr needs the complete
// ElementBuilderImpl to delete it. A moved-from field still points to its dictionary but has lost
// its parsed state.
Field::Field(SDF::Obj* dict) : mp_dict(dict) {}
Field::Field(Field&& other) noexcept = default;
Field& Field::operator=(Field&& other) noexcept = default;
Field::~Field() = default;

bool Field::IsValid() const {
    return mp_dict && !mp_dict->IsFree() && mp_dict->IsDict();
}

bool Field::HasFieldType() const {
    if (!IsValid()) return false;
    SDF::Obj* node = mp_dict;
    return acroforms::FindInheritableAttribute(node, SDF::e_FT) != nullptr;
}

Field::Type Field::GetType() const {
    SDF::Obj* node = mp_dict;
    SDF::Obj* o = acroforms::FindInheritableAttribute(node, SDF::e_FT);
    PLX_VERIFY_AS(o, "o != NULL", "Required field attribute (/FT) not found");
    const char* ft = o->GetName();
    if (std::strcmp(ft, "Btn") == 0) {
        const uint32_t flags = GetFlags();
        // The pushbutton bit is tested first and wins when both are set: flags 0x18000 give
        // e_button, 0x8000 e_radio, and neither bit e_check.
        if (flags & e_pushbutton) return e_button;
        return (flags & e_radio_flag) ? e_radio : e_check;
    }
    if (std::strcmp(ft, "Tx") == 0) return e_text;
    if (std::strcmp(ft, "Ch") == 0) return e_choice;
    if (std::strcmp(ft, "Sig") == 0) return e_signature;
    return e_null;
}

uint32_t Field::GetFlags() const {
    SDF::Obj* node = mp_dict;
    SDF::Obj* ff = acroforms::FindInheritableAttribute(node, SDF::e_Ff);
    // Going through a signed 64-bit integer keeps the bit pattern of a negative /Ff: -4 becomes
    // 0xFFFFFFFC.
    return ff ? static_cast<uint32_t>(SDF::ToInt64(ff->GetNumber())) : 0;
}

SDF::Obj* Field::GetOptArray() const {
    SDF::Obj* node = mp_dict;
    // The search is for /T, but what counts is where it leaves node: a widget kid without /T thus
    // reads the /Opt of the parent that names it. An /Opt further up is not looked for.
    if (!acroforms::FindInheritableAttribute(node, SDF::e_T)) return nullptr;
    SDF::Obj* opt = node->FindObj(SDF::e_Opt);
    return opt && opt->IsArray() ? opt : nullptr;
}

std::vector<UString> Field::GetOptDisplayTexts() const {
    std::vector<UString> texts;
    const SDF::Obj* opt = GetOptArray();
    if (!opt) return texts;
    // Skipped entries leave no gap, so a position in the result need not be an /Opt index: in [(A)
    // 5 (B)], B is text 1 but entry 2.
    for (size_t i = 0, n = opt->Size(); i < n; ++i)
        if (const SDF::Obj* shown = DisplayOf(opt->GetAt(i)))
            texts.push_back(shown->GetAsPDFText());
    return texts;
}

UString Field::GetOptExportValue(const UString& display) const {
    const SDF::Obj* opt = GetOptArray();
    if (!opt) return UString();
    for (size_t i = 0, n = opt->Size(); i < n; ++i) {
        const SDF::Obj* entry = opt->GetAt(i);
        const SDF::Obj* shown = DisplayOf(entry);
        if (!shown || shown->GetAsPDFText() != display) continue;
        // A string entry has no separate export value, so a match on one gives the same empty
        // answer as no match; callers cannot tell the two apart here.
        return entry->IsString() ? UString() : entry->GetAt(0)->GetAsPDFText();
    }
    return UString();
}

int32_t Field::FindOptIndex(const SDF::Obj* value, const SDF::Obj* opt) {
    if (!value || !value->IsString() || !opt || !opt->IsArray()) return -1;
    // The bound keeps the index within the int32_t answered. The comparison below is of raw bytes,
    // unlike GetOptExportValue's of decoded text, so one text stored in two encodings does not
    // match.
    const size_t n = std::min<size_t>(opt->Size(), INT32_MAX);
    for (size_t i = 0; i < n; ++i) {
        const SDF::Obj* shown = DisplayOf(opt->GetAt(i));
        if (shown && SameBytes(shown, value)) return static_cast<int32_t>(i);
    }
    return -1;
}

std::vector<int32_t> Field::GetSelectedIndices() const {
    std::vector<int32_t> indices;
    if (!HasFieldType()) return indices;
    SDF::Obj* node = mp_dict;
    SDF::Obj* value = acroforms::FindInheritableAttribute(node, SDF::e_V);
    if (!value) {
        // The search for /V may have moved node up the chain; /DV must be looked for from the
        // field itself again.
        node = mp_dict;
        value = acroforms::FindInheritableAttribute(node, SDF::e_DV);
    }
    if (!value || !(value->IsString() || value->IsArray())) return indices;
    const SDF::Obj* opt = GetOptArray();
    if (!opt) return indices;
    if (value->IsString()) {
        indices.push_back(FindOptIndex(value, opt));
        return indices;
    }
    // Unmatched elements keep their place as -1: with /Opt [(A) (B)], a value [(B) (X)] gives {1,
    // -1}.
    for (size_t i = 0, n = value->Size(); i < n; ++i)
        indices.push_back(FindOptIndex(value->GetAt(i), opt));
    return indices;
}

UString Field::GetFullName() const {
    UString name;
    std::vector<const SDF::Obj*> met;
    SDF::Obj* node = mp_dict;
    // Runs from the field to the root, putting each partial name in front: c, then b.c, then
    // a.b.c. Dictionaries without /T add nothing, as the search climbs past them. The count bounds
    // the work on a very long chain.
    for (int parts = 0; parts <= acroforms::kMaxParentDepth; ++parts) {
        SDF::Obj* t = acroforms::FindInheritableAttribute(node, SDF::e_T);
        if (!t) break;
        // Resolved so that two references to one dictionary compare equal; otherwise a loop in the
        // chain could go unnoticed.
        const SDF::Obj* holder = node->Resolve();
        if (std::find(met.begin(), met.end(), holder) != met.end()) break;
        met.push_back(holder);
        UString part = t->GetAsPDFText();
        if (parts > 0) {
            part.PushBack(u'.');
            part += name;
        }
        name = std::move(part);
        SDF::Obj* parent = node->FindObj(SDF::e_Parent);
        if (!parent || !parent->IsDict()) break;
        node = parent;
    }
    return name;
}

std::vector<SDF::Obj*> Field::GetWidgets() const {
    std::vector<SDF::Obj*> widgets;
    if (!HasFieldType()) return widgets;
    const UString own = LowerCase(GetFullName());
    SDF::Obj* kids = nullptr;
    if (mp_dict->FindObj(SDF::e_T)) {
        if (mp_dict->FindObj(SDF::e_Subtype)) widgets.push_back(mp_dict);
        kids = mp_dict->FindObj(SDF::e_Kids);
    } else {
        SDF::Obj* parent = mp_dict->FindObj(SDF::e_Parent);
        // A widget without /T takes its name from above, so its siblings, and the widget itself,
        // are found through the parent's /Kids.
        if (parent && parent->IsDict()) kids = parent->FindObj(SDF::e_Kids);
    }
    if (!kids || !kids->IsArray()) return widgets;
    for (size_t i = 0, n = kids->Size(); i < n; ++i) {
        SDF::Obj* kid = kids->GetAt(i);
        // The name test tells widgets from child fields: under field a, a kid without /T is also
        // named a and is taken, while a kid with /T b is a.b and is left out.
        if (kid && kid->IsDict() && LowerCase(Field(kid).GetFullName()) == own)
            widgets.push_back(kid);
    }
    return widgets;
}

void Field::EraseAppearances() {
    for (SDF::Obj* widget : GetWidgets()) widget->Erase(SDF::e_AP);
}

SDF::SDFDoc* Field::GetDoc() const {
    return mp_dict ? mp_dict->GetDoc() : nullptr;
}

SDF::Obj* Field::GetAcroForm() const {
    SDF::SDFDoc* doc = GetDoc();
    return doc ? acroforms::GetAcroForm(*doc) : nullptr;
}

SDF::Obj* Field::GetDefaultAppearanceString() const {
    SDF::Obj* node = mp_dict;
    SDF::Obj* da = acroforms::FindInheritableAttribute(node, SDF::e_DA);
    // The form's /DA is consulted only when the chain has none; a /DA found there that is no
    // string gives null, not the form's.
    if (!da) {
        SDF::Obj* form = GetAcroForm();
        da = form ? form->FindObj(SDF::e_DA) : nullptr;
    }
    return da && da->IsString() ? da : nullptr;
}

GState& Field::ParseDefaultAppearance() {
    // The builder is stored before the parse, so after an exception the next call answers the
    // partly filled state and does not parse again. A later change of /DA is not seen by this
    // value either.
    if (!mp_builder) {
        mp_builder = std::make_unique<ElementBuilderImpl>();
        mp_builder->Reset(nullptr);
        if (SDF::Obj* da = GetDefaultAppearanceString()) {
            SDF::Obj* form = GetAcroForm();
            SDF::Obj* form_dr = form ? form->FindObj(SDF::e_DR) : nullptr;
            SDF::Obj* node = mp_dict;
            SDF::Obj* field_dr = acroforms::FindInheritableAttribute(node, SDF::e_DR);
            DAParser parser;
            parser.Parse(*mp_builder, *da, form_dr, field_dr);
        }
    }
    return *mp_builder->GetGState();
}

void Field::RefreshAppearance() {
    // Done before GetType, which raises without /FT, so /XFA is gone even then, and also for
    // pushbuttons and signatures, which get nothing further.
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
    // An /AS of Off in any letter case, or one naming an entry of /AP /N, is kept. Any other name
    // is replaced from the value: /AS /Yes with only /On under /N and /V /On becomes /On. Without
    // a name in /AS, a value that is neither name nor string gives Off.
    if (as && as->IsName()) {
        if (strcasecmp(as->GetName(), "off") == 0) return;
        const SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
        const SDF::Obj* n = ap && ap->IsDict() ? ap->FindObj(SDF::e_N) : nullptr;
        if (n && n->IsDict() && n->FindObj(SDF::Name(as->GetName()))) return;
    } else if (!value || !(value->IsName() || value->IsString())) {
        mp_dict->PutName(SDF::e_AS, SDF::e_Off);
        return;
    }
    // Reached without a value only when /AS names a state that /N lacks; it is then left as it is.
    if (!value) return;
    if (value->IsString()) {
        const char* bytes = reinterpret_cast<const char*>(value->GetBuffer());
        // The buffer need not end in a zero byte, so strnlen stops at the string's size; a zero
        // byte inside ends the name early, and a null buffer gives an empty name.
        const std::string name(bytes ? bytes : "", bytes ? strnlen(bytes, value->Size()) : 0);
        mp_dict->PutName(SDF::e_AS, name.c_str());
    } else {
        const std::string name = value->GetName();
        mp_dict->PutName(SDF::e_AS, name.c_str());
    }
}

} // namespace plx::PDF
