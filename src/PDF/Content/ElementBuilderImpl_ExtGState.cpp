/*
 * Applies an extended graphics state dictionary to the current state. ApplyExtGState walks the
 * entries in dictionary order, KeyOf turns each key into an enum value, and the switch hands the
 * value to the matching setter. Blend modes take a detour through ApplyBlendMode, which has to
 * choose among candidates, and fonts go through SetTextFont. Depending on the issue level of the
 * document, some unsuitable names are also overwritten in the dictionary itself, so applying it
 * can change the document. Unknown keys are skipped.
 */
#include "PDF/Content/ElementBuilderImpl.h"

#include <cstring>
#include <vector>

#include "SDF/Objects/ArrayValues.h"
#include "PDF/Content/BlendMode.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Color/RenderingIntent.h"
#include "PDF/Content/SoftMask.h"
#include "SDF/DocBase.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// The ExtGState keys this reader applies.
enum class Key {
    e_other,
    e_LW,
    e_LC,
    e_LJ,
    e_ML,
    e_D,
    e_RI,
    e_FL,
    e_SM,
    e_SA,
    e_Font,
    e_OP,
    e_op,
    e_OPM,
    e_BG,
    e_UCR,
    e_TR,
    e_HT,
    e_TK,
    e_AIS,
    e_CA,
    e_ca,
    e_BM,
    e_SMask,
};

// The match is exact and case sensitive, which keeps OP apart from op and CA apart from ca. BG2,
// UCR2 and TR2 share the value of their older forms, so if a dictionary has both, the one met
// later in the walk takes effect.
Key KeyOf(const char* k) {
    struct Entry {
        const char* text;
        Key key;
    };
    static constexpr Entry kKeys[] = {
        {"LW", Key::e_LW},     {"LC", Key::e_LC},  {"LJ", Key::e_LJ},   {"ML", Key::e_ML},
        {"D", Key::e_D},       {"RI", Key::e_RI},  {"FL", Key::e_FL},   {"SM", Key::e_SM},
        {"Font", Key::e_Font}, {"OP", Key::e_OP},  {"op", Key::e_op},   {"OPM", Key::e_OPM},
        {"BG", Key::e_BG},     {"BG2", Key::e_BG}, {"UCR", Key::e_UCR}, {"UCR2", Key::e_UCR},
        {"TR", Key::e_TR},     {"TR2", Key::e_TR}, {"HT", Key::e_HT},   {"AIS", Key::e_AIS},
        {"CA", Key::e_CA},     {"ca", Key::e_ca},  {"BM", Key::e_BM},   {"SMask", Key::e_SMask},
    };
    for (const Entry& e : kKeys)
        if (std::strcmp(k, e.text) == 0) return e.key;
    // Keys that are recognised by their first two letters.
    if (k[0] == 'S' && k[1] == 'A') return Key::e_SA;
    // k[1] is read only after k[0] has matched, so an empty name stops at its terminator. Longer
    // names that begin with these letters match as well.
    if (k[0] == 'T' && k[1] == 'K') return Key::e_TK;
    return Key::e_other;
}

double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// An object that belongs to no document has no recorder, and then nothing is noted.
void RecordBlendIssue(SDF::Obj* dict) {
    if (SDF::DocBase* doc = dict->GetDocBase())
        doc->GetIssueRecorder().AddIssue(SDF::e_issue_unknown_blend_mode);
}

} // namespace

// Accepts a name or an array of names. An unknown name falls back to mode 0, and from issue level
// 3 on it is also recorded and rewritten as Normal in the object.
void ElementBuilderImpl::ApplyBlendMode(SDF::Obj* value, SDF::Obj* dict, int32_t issue_level) {
    int32_t mode = 0;
    if (value->IsName()) {
        mode = BlendModeFromName(value->GetName());
        if (mode < 0) {
            mode = 0;
            if (issue_level >= 3) {
                RecordBlendIssue(dict);
                value->SetName("Normal");
            }
        }
    } else if (value->IsArray()) {
        mode = 0;
        // The first known name wins: if the first entry is unknown and the second known, the
        // second is used and later ones are not looked at. With no known entry, or an empty array,
        // the mode stays 0.
        for (size_t i = 0, n = value->Size(); i < n; ++i) {
            SDF::Obj* entry = value->GetAt(i);
            const int32_t found = BlendModeFromName(entry->GetName());
            if (found >= 0) {
                mode = found;
                break;
            }
            if (issue_level >= 3) {
                RecordBlendIssue(dict);
                entry->SetName("Normal");
            }
        }
    } else {
        // A value of another type leaves the current blend mode as it was.
        return;
    }
    State().SetBlendMode(mode);
}

bool ElementBuilderImpl::ApplyExtGState(SDF::Obj* dict) {
    const SDF::DocBase* doc = dict->GetDocBase();
    // Without a document the level is 0, which switches off both recording and rewriting.
    const int32_t issue_level = doc ? doc->GetIssueLevel() : 0;
    // OP also governs filling when op is absent. This is looked up before the loop because the
    // entries may come in either order. OP true alone sets both flags; OP true with op false gives
    // stroke true and fill false, whichever comes first.
    const bool has_op = dict->FindObj(SDF::e_op) != nullptr;
    GStateImpl& state = State();
    for (SDF::DictIterator it = dict->DictBegin(), end = dict->DictEnd(); it != end; ++it) {
        SDF::Obj* value = it.Value();
        switch (KeyOf(it.Key()->GetName())) {
        case Key::e_LW:
            state.SetLineWidth(value->GetNumber());
            break;
        case Key::e_LC:
            state.SetLineCap(SDF::ToInt32(value->GetNumber()));
            break;
        case Key::e_LJ:
            state.SetLineJoin(SDF::ToInt32(value->GetNumber()));
            break;
        case Key::e_ML:
            state.SetMiterLimit(value->GetNumber());
            break;
        case Key::e_D: {
            // The value is a pair of dash array and phase: [[3 2] 1] gives dashes of 3 and gaps of
            // 2, starting at phase 1.
            state.SetDashPattern(ReadNumbers(*value->GetAt(0)), value->GetAt(1)->GetNumber());
            break;
        }
        case Key::e_RI:
            if (value->IsName())
                state.SetRenderingIntent(RenderingIntentFromName(value->GetName()));
            break;
        case Key::e_FL:
            state.SetFlatness(value->GetNumber());
            break;
        case Key::e_SM:
            state.SetSmoothnessTolerance(value->GetNumber());
            break;
        case Key::e_SA:
            state.SetAutoStrokeAdjust(value->GetBool());
            break;
        case Key::e_Font: {
            // The value is a pair of font dictionary and size. This inner dict hides the parameter
            // of the same name within the case only.
            SDF::Obj* dict = value->GetAt(0);
            const double size = value->GetAt(1)->GetNumber();
            SetTextFont(Font(dict), size);
            break;
        }
        case Key::e_OP:
            state.SetStrokeOverprint(value->GetBool());
            if (!has_op) state.SetFillOverprint(value->GetBool());
            break;
        case Key::e_op:
            state.SetFillOverprint(value->GetBool());
            break;
        case Key::e_OPM:
            state.SetOverprintMode(SDF::ToInt32(value->GetNumber()));
            break;
        case Key::e_BG:
            state.SetBlackGenFunct(value);
            break;
        case Key::e_UCR:
            state.SetUCRFunct(value);
            break;
        case Key::e_TR:
            // TR and TR2 both arrive here, so the key itself is checked again: Default is a valid
            // name for TR2 but not for TR. The name is replaced before the value reaches the
            // state.
            if (issue_level != 0 && value->IsName() &&
                it.Key()->IsName(SDF::e_TR) && value->IsName(SDF::e_Default))
                value->SetName("Bad");
            state.SetTransferFunct(value);
            break;
        case Key::e_HT:
            state.SetHalftone(value);
            break;
        case Key::e_TK:
            state.SetTextKnockout(value->GetBool());
            break;
        case Key::e_AIS:
            state.SetAISFlag(value->GetBool());
            break;
        case Key::e_CA:
            // An opacity of 1.2 is stored as 1 and one of -0.5 as 0.
            state.SetStrokeOpacity(Clamp01(value->GetNumber()));
            break;
        case Key::e_ca:
            state.SetFillOpacity(Clamp01(value->GetNumber()));
            break;
        case Key::e_BM:
            ApplyBlendMode(value, dict, issue_level);
            break;
        case Key::e_SMask:
            if (value->IsDict()) {
                const SoftMask mask(value);
                state.SetSoftMask(&mask);
                // The matrix in force now is stored with the mask, so later changes to the CTM do
                // not move it.
                state.GetSoftMaskTransform() = state.GetCTM();
            } else if (value->IsName()) {
                // Any name removes the mask, not just None, and the stored matrix goes back to its
                // default. A value that is neither dictionary nor name changes nothing.
                state.SetSoftMask(nullptr);
                state.GetSoftMaskTransform() = Common::Matrix2D();
            }
            break;
        case Key::e_other:
            break;
        }
    }
    return true;
}

} // namespace plx::PDF
