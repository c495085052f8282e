/*
 * Builds the normal appearance stream of a text-showing field. GenerateTextAppearance first makes
 * sure there is an appearance of the right size, then copies it through a reader and writer pair,
 * replacing the text in its Tx marked content with what LayoutText produces. ResetTextAppearance
 * supplies the starting point, a frame with an empty Tx sequence, when the old form is missing or
 * has other dimensions. SetupAppearanceForm then gives the new stream its box and matrix from the
 * same Rect and rotation that the size check uses, so an unchanged field keeps its frame next
 * time.
 */
#include "PDF/Field.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Annot.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/ElementReader.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Forms/AppearanceCharacteristics.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "PDF/Rect.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/OwnedObj.h"
#include "SDF/Write/DirtCleaner.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Elements of these kinds are left out when the old appearance is copied, so old text cannot show
// beside the new.
bool IsTextKind(Element::Type type) {
    return type == Element::e_text_begin || type == Element::e_text ||
           type == Element::e_text_new_line || type == Element::e_text_end;
}

bool IsTxTag(const Element& element) {
    const SDF::Obj* tag = element.GetMCTag();
    return tag && tag->IsName() && std::strcmp(tag->GetName(), "Tx") == 0;
}

// The marked-content sequence tagged Tx that holds a field's variable text.
void WriteTxBegin(ElementBuilder& builder, ElementWriterImpl& writer) {
    ElementBuilderImpl& el = builder.GetElement();
    el.ResetElement();
    el.SetMarkedContentBegin(SDF::OwnedObj(new SDF::Name(SDF::e_Tx)), SDF::OwnedObj(), nullptr);
    writer.WriteElement(el);
}

void WriteTxEnd(ElementBuilder& builder, ElementWriterImpl& writer) {
    ElementBuilderImpl& el = builder.GetElement();
    el.ResetElement();
    el.SetMarkedContentEnd();
    writer.WriteElement(el);
}

// The border width that insets the variable text: doubled for beveled and inset borders.
double TextInset(const Annot& annot) {
    const Annot::BorderStyle border = annot.GetBorderStyle();
    const bool doubled = border.style == Annot::BorderStyle::e_beveled ||
                         border.style == Annot::BorderStyle::e_inset;
    return doubled ? 2 * border.width : border.width;
}

bool HasRectArray(const SDF::Obj* dict) {
    const SDF::Obj* rect = dict->FindObj(SDF::e_Rect);
    return rect && rect->IsArray() && rect->Size() == 4;
}

} // namespace

// True when the normal appearance is missing, is not a stream, has no usable BBox, or differs in
// size from rect by more than 0.01. The comparison is written as a negated "within limits", so a
// size that is not a number also counts as different.
bool Field::NeedsNewAppearance(const SDF::Obj* dict, const Rect& rect) {
    const SDF::Obj* ap = dict->FindObj(SDF::e_AP);
    const SDF::Obj* n = ap && ap->IsDict() ? ap->FindObj(SDF::e_N) : nullptr;
    const SDF::Obj* bbox = n && n->IsStream() ? n->FindObj(SDF::e_BBox) : nullptr;
    if (!bbox || !bbox->IsArray() || bbox->Size() < 4) return true;
    Rect box;
    box.Attach(const_cast<SDF::Obj*>(bbox));
    double width = std::abs(box.x2 - box.x1);
    double height = std::abs(box.y2 - box.y1);
    const double rotation = GetMKRotation(dict);
    // SetupAppearanceForm stores the sides exchanged for a quarter turn, so they are exchanged
    // back before comparing: a BBox of 20 by 100 with R 90 matches a 100 by 20 rect.
    if (rotation == 90 || rotation == 270) std::swap(width, height);
    return !(std::abs(width - std::abs(rect.x2 - rect.x1)) <= 0.01 &&
             std::abs(height - std::abs(rect.y2 - rect.y1)) <= 0.01);
}

// Makes a stream a form XObject for a widget of size w by h. The box is the unrotated drawing
// area, so its sides change places for 90 and 270, matching the swap in DrawFrame and LayoutText.
// The rotation is read from dict at the time of the call, so a temporary R must be gone by then.
void Field::SetupAppearanceForm(SDF::Obj* stream, double w, double h, const SDF::Obj* dict) {
    const double rotation = GetMKRotation(dict);
    Common::Matrix2D matrix;
    double box_width = w, box_height = h;
    if (rotation == 90) {
        matrix = Common::Matrix2D(0, 1, -1, 0, h, 0);
        std::swap(box_width, box_height);
    } else if (rotation == 180) {
        matrix = Common::Matrix2D(-1, 0, 0, -1, w, h);
    } else if (rotation == 270) {
        matrix = Common::Matrix2D(0, -1, 1, 0, 0, w);
        std::swap(box_width, box_height);
    }
    stream->PutMatrix(SDF::e_Matrix, matrix);
    stream->PutNumber(SDF::e_FormType, 1);
    stream->PutName(SDF::e_Type, SDF::e_XObject);
    stream->PutName(SDF::e_Subtype, SDF::e_Form);
    stream->PutRect(SDF::e_BBox, 0, 0, box_width, box_height);
}

// Replaces the field's appearance with a frame that holds no text yet. The field must belong to a
// document. Without a Rect of four entries the stream is returned but not attached to the field.
SDF::Obj* Field::ResetTextAppearance() {
    SDF::SDFDoc& doc = *GetDoc();
    ElementWriterImpl writer;
    writer.Begin(doc);
    const Annot annot(mp_dict);
    const Annot::BorderStyle border = annot.GetBorderStyle();
    DrawFrame(writer, border.style, border.width);
    ElementBuilder builder;
    // The empty pair marks where the text belongs: GenerateTextAppearance looks for it and writes
    // between its two ends, after the frame and its clip.
    WriteTxBegin(builder, writer);
    WriteTxEnd(builder, writer);
    SDF::Obj* stream = writer.End();
    if (!HasRectArray(mp_dict)) return stream;
    const Rect rect = annot.GetRect();
    mp_dict->PutBool(SDF::e__quillo_default_AP, true);
    SetupAppearanceForm(stream, std::abs(rect.x2 - rect.x1), std::abs(rect.y2 - rect.y1), mp_dict);
    mp_dict->PutDict(SDF::e_AP)->Put(SDF::e_N, stream);
    return stream;
}

// Regenerates the field's appearance around its current value; a field without a Rect of four
// entries is left alone.
void Field::GenerateTextAppearance() {
    if (!HasRectArray(mp_dict)) return;
    Annot annot(mp_dict);
    const Rect rect = annot.GetRect();
    // Must run before GetAppearance below, so that old is the fresh frame when one had to be made.
    SDF::Obj* fresh = NeedsNewAppearance(mp_dict, rect) ? ResetTextAppearance() : nullptr;

    SDF::Obj* old = annot.GetAppearance();
    SDF::Obj* form = GetAcroForm();
    SDF::Obj* form_dr = form ? form->FindObj(SDF::e_DR) : nullptr;
    SDF::Obj* node = mp_dict;
    SDF::Obj* field_dr = acroforms::FindInheritableAttribute(node, SDF::e_DR);
    ElementReader reader;
    const bool reading = old && old->IsStream();
    if (reading) {
        // The form's and the field's DR are added so that the old content can also use resources
        // named only there.
        reader.Begin(old, form_dr);
        reader.AddResources(field_dr);
    }
    ElementWriterImpl writer;
    writer.Begin(*GetDoc());

    // Marked content of the old appearance: whether each open sequence was written, so that
    // an EMC is written only after its own BMC and every written BMC gets its EMC.
    std::vector<bool> open;
    const auto copy_end = [&](Element& el) {
        // An end without a matching begin is dropped.
        if (open.empty()) return;
        const bool written = open.back();
        open.pop_back();
        if (written) writer.WriteElement(el);
    };

    bool found = false;
    while (reading && !found) {
        Element* el = reader.Next();
        if (!el) break;
        const Element::Type type = el->GetType();
        if (type == Element::e_marked_content_begin) {
            // Copies everything but text up to the Tx sequence. Other marked content met on the
            // way is recorded as not written: its begin and end vanish while the paths inside
            // stay.
            found = IsTxTag(*el);
            if (found) writer.WriteElement(*el);
            open.push_back(found);
        } else if (type == Element::e_marked_content_end) {
            copy_end(*el);
        } else if (!IsTextKind(type)) {
            writer.WriteElement(*el);
        }
    }

    // A page turned by its /Rotate turns the field's text with it while it is laid out.
    const int32_t page_rotation = annot.HasPage() ? annot.GetPageRotation() : 0;
    SDF::Obj* mk = mp_dict->FindObj(SDF::e_MK);
    // An R of the field's own takes precedence over the page's rotation.
    const bool turned =
        page_rotation >= 1 && page_rotation <= 3 && !(mk && mk->IsDict() && mk->FindObj(SDF::e_R));
    if (turned) {
        // mk may be null here, so the dictionary is fetched again. The temporary R makes
        // LayoutText exchange width and height just as a real one would: page rotation 1 becomes
        // 90.
        mk = annotdetail::GetMKDict(mp_dict);
        mk->PutNumber(SDF::e_R, page_rotation * 90);
    }

    const double inset = TextInset(annot);
    ElementBuilder builder;
    // The old content has been copied to its end by now, so a new Tx sequence with the text simply
    // follows it.
    if (!found) {
        WriteTxBegin(builder, writer);
        writer.WriteElement(*builder.CreateTextBegin());
        LayoutText(rect, inset, writer);
        writer.WriteElement(*builder.CreateTextEnd());
        WriteTxEnd(builder, writer);
    } else {
        Element& begin = *builder.CreateTextBegin();
        if (turned) {
            const double w = std::abs(rect.x2 - rect.x1), h = std::abs(rect.y2 - rect.y1);
            const double angle = page_rotation == 1   ? -kPi / 2
                                 : page_rotation == 2 ? -kPi
                                                      : kPi / 2;
            // Maps the exchanged layout box back onto the field. For page rotation 1 and a 100 by
            // 20 rect the matrix is (0, 1, -1, 0, 100, 0): the corner (0, 0) goes to (100, 0) and
            // (20, 100) goes to (0, 20), so the text fills the rect again.
            const Common::Matrix2D turn(std::cos(angle), -std::sin(angle), std::sin(angle),
                                        std::cos(angle), page_rotation == 3 ? 0 : w,
                                        page_rotation == 1 ? 0 : h);
            GState& gs = *begin.GetGState();
            Common::Matrix2D transform = gs.GetTransform();
            // The turn goes into the state of the text-begin element, so it is written ahead of
            // the runs.
            transform.Concat(turn);
            gs.SetTransform(transform);
        }
        writer.WriteElement(begin);
        LayoutText(rect, inset, writer);
        writer.WriteElement(*builder.CreateTextEnd());
        // Past the start of Tx the old paths and forms are dropped together with the text, because
        // LayoutText has just drawn its own, such as the selection bars of a list box. Marked
        // content is kept from here on, each begin recorded as written.
        while (Element* el = reader.Next()) {
            const Element::Type type = el->GetType();
            if (type == Element::e_marked_content_begin) {
                writer.WriteElement(*el);
                open.push_back(true);
            } else if (type == Element::e_marked_content_end) {
                copy_end(*el);
            } else if (type != Element::e_path && type != Element::e_form && !IsTextKind(type)) {
                writer.WriteElement(*el);
            }
        }
    }
    // Old content may end with sequences still open; each one written gets its end here. When no
    // Tx was found the entries are all false and nothing is added.
    for (bool written : open)
        if (written) WriteTxEnd(builder, writer);

    // Taken out before SetupAppearanceForm, which would otherwise read it and give the form a
    // rotated matrix and box.
    if (turned) mk->Erase(SDF::e_R);
    if (reading) reader.End();
    SDF::Obj* stream = writer.End();
    SetupAppearanceForm(stream, std::abs(rect.x2 - rect.x1), std::abs(rect.y2 - rect.y1), mp_dict);
    if (SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP)) {
        SDF::DirtCleaner cleaner;
        ap->Accept(cleaner);
    }
    annot.SetAppearance(stream);
    // A fresh appearance served only to be read back; nothing refers to it or to its
    // resource dictionary any more.
    if (fresh) {
        SDF::DocImpl& impl = *GetDoc()->GetImpl();
        // The dictionary is reached through the stream, so it is looked up and freed before the
        // stream itself. Only indirect objects are freed on their own.
        SDF::Obj* resources = fresh->FindObj(SDF::e_Resources);
        if (resources && resources->IsIndirect() && resources->IsDict())
            impl.FreeObj(static_cast<SDF::Indirect*>(resources));
        if (fresh->IsIndirect()) impl.FreeObj(static_cast<SDF::Indirect*>(fresh));
    }
}

} // namespace plx::PDF
