/*
 * Places new content before, after or instead of a page's existing /Contents. Begin chooses the
 * resource dictionary and writes the operators that set up graphics state and coordinates; EndPage
 * closes that state, makes a stream of the buffered operators and links it to the page. Both work
 * on m_placement, mp_page and mp_resources, so Begin has to come first. Marks on the streams tell
 * both methods whether the old content is already enclosed.
 */
#include "PDF/Content/ElementWriterImpl.h"

#include "Common/Exception.h"
#include "Filters/MemoryFilter.h"
#include "PDF/ElementReader.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// Private marks of the streams the writer adds to a page's /Contents, so that a later
// placement in front recognises a page it has already wrapped in q ... Q.
constexpr const char* kOpenMark = "_q";
constexpr const char* kCloseMark = "_Q";
constexpr const char* kFrontMark = "_qQ";

void Mark(SDF::Obj* stream, const char* key) {
    stream->Put(SDF::Name(key), new SDF::Bool(true));
}

bool HasMark(const SDF::Obj* obj, const char* key) {
    if (!obj || !obj->IsStream()) return false;
    const SDF::Obj* value = obj->FindObj(SDF::Name(key));
    return value && value->IsBool() && value->GetBool();
}

// The reference under which an array holds `obj` (a stream is always an indirect object).
SDF::Obj* Reference(SDF::Obj* obj) {
    return obj->IsIndirect() ? obj : obj->Clone();
}

// The smallest wrapped array is q, old content, Q and one front stream, hence four. Only the two
// ends are tested, so an unmarked stream appended later makes the page count as unwrapped.
bool IsWrapped(const SDF::Obj* contents) {
    return contents && contents->IsArray() && contents->Size() >= 4 &&
           HasMark(contents->GetAt(0), kOpenMark) &&
           HasMark(contents->GetAt(contents->Size() - 1), kFrontMark);
}

} // namespace

void ElementWriterImpl::Begin(Page page, Placement placement) {
    PLX_VERIFY_AS(page.IsValid(), "m_page", "%s", "");
    SDF::Obj* page_dict = page.GetSDFObj();
    m_placement = placement;
    StartContent(page_dict->GetDoc());
    PLX_VERIFY(mp_doc, "%s", "The page belongs to no document");
    mp_page = page_dict;

    if (placement == e_instead) {
        // The page receives this dictionary only in EndPage, so its old /Resources entry stays in
        // place until then.
        mp_resources = mp_doc->CreateIndirectDict();
    } else {
        SDF::Obj* resources = IMPL_PLX_PageFindInheritedAttribute(page_dict, "Resources");
        if (resources && resources->IsDict()) {
            mp_resources = resources;
        } else {
            mp_resources = mp_doc->CreateIndirectDict();
            page_dict->Put(SDF::e_Resources, mp_resources);
        }
    }

    Rect box = IMPL_PLX_PageGetCropBox(page_dict);
    box.Normalize();
    // The inverse of the default matrix goes out as cm, so content is written in the coordinates
    // that matrix leads to.
    const Common::Matrix2D to_page = IMPL_PLX_PageGetDefaultMatrix(page_dict, box).Inverse();

    if (placement == e_behind) {
        Op(" q");
    } else if (placement == e_in_front) {
        SDF::Obj* contents = IMPL_PLX_PageGetContents(page_dict);
        if (contents && !IsWrapped(contents)) {
            // q operators the old content leaves open would otherwise swallow the new
            // content's own q/Q pair.
            int64_t open = 0;
            ElementReader reader;
            reader.Begin(page);
            while (Element* element = reader.Next()) {
                if (element->GetType() == Element::e_group_begin) ++open;
                if (element->GetType() == Element::e_group_end) --open;
            }
            reader.End();
            // If the old content leaves two q open, the enclosing q and Q still leave two, which
            // the new stream's leading Q Q close. A negative count writes none.
            for (int64_t i = 0; i < open; ++i) Op(" Q");
        }
        Op(" q");
    }
    if (!(to_page == Common::Matrix2D())) {
        Matrix(to_page);
        Op(" cm");
    }
}

SDF::Obj* ElementWriterImpl::EndPage() {
    if (m_placement == e_instead) {
        mp_page->Put(SDF::e_Resources, mp_resources);
    } else {
        Text(" Q ");
        m_writer.Flush();
    }
    SDF::Obj* added = NewContentStream(mp_buffer->GetBuffer(),
                                       static_cast<size_t>(mp_buffer->Count()), m_compress);
    SDF::Obj* contents = IMPL_PLX_PageGetContents(mp_page);
    const bool is_array = contents && contents->IsArray();
    const bool is_stream = contents && contents->IsStream();
    // No old content is kept here, so the new stream stands alone and unmarked; a later placement
    // in front wraps it like other content.
    if (m_placement == e_instead || !(is_array || is_stream) ||
        (is_array && contents->Size() == 0)) {
        mp_page->Put(SDF::e_Contents, added);
        return added;
    }
    const auto one_operator = [&](const char* text, const char* mark) {
        // Both texts are three bytes long; their spaces keep the operator apart from the tokens of
        // neighbouring streams.
        SDF::Obj* stream = NewContentStream(reinterpret_cast<const uint8_t*>(text), 3, false);
        Mark(stream, mark);
        return stream;
    };
    if (is_stream) {
        auto* array = new SDF::Array();
        mp_page->Put(SDF::e_Contents, array);
        SDF::Obj* old = Reference(contents);
        if (m_placement == e_behind) {
            array->PushBack(added);
            array->PushBack(old);
        } else {
            array->PushBack(one_operator(" q ", kOpenMark));
            array->PushBack(old);
            array->PushBack(one_operator(" Q ", kCloseMark));
            Mark(added, kFrontMark);
            array->PushBack(added);
        }
        return added;
    }
    if (m_placement == e_behind) {
        // The _q stream is no longer first after this, so IsWrapped fails and a later placement in
        // front wraps the whole array again.
        contents->Insert(0, added);
        return added;
    }
    Mark(added, kFrontMark);
    // This test must precede the append below, which puts a marked stream last. Wrapped content [q
    // old Q A] just becomes [q old Q A B].
    if (!IsWrapped(contents)) {
        contents->Insert(0, one_operator(" q ", kOpenMark));
        contents->PushBack(one_operator(" Q ", kCloseMark));
    }
    contents->PushBack(added);
    return added;
}

} // namespace plx::PDF
