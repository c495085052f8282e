#include "PDF/Text/TextExtractorImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <sstream>
#include <string>

#include "Common/Exception.h"
#include "PDF/Element.h"
#include "PDF/ElementReader.h"
#include "PDF/Content/FormXObj.h"
#include "PDF/Content/GState.h"
#include "PDF/Page.h"
#include "PDF/Text/ProcessingFlags.h"
#include "PDF/Text/TextResultBuilder.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Name.h"

namespace plx::PDF {

namespace {

constexpr size_t kImageReserve = 16;

bool IsStream(const SDF::Obj* obj) {
    return obj && obj->IsStream();
}

bool HasArea(const Rect& r) {
    return r.x1 != r.x2 && r.y1 != r.y2;
}

std::string BoxText(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2 << "]";
    return out.str();
}

} // namespace

// The crop box within the media box, as the page itself answers it. A media box without
// area is read as US Letter and a crop box that misses the media box as the media box, so
// that a damaged box does not cost the page its text; either is noted.
Rect TextExtractorImpl::PageArea(SDF::Obj* page) {
    Rect media = IMPL_PLX_PageGetMediaBox(page);
    if (!HasArea(media)) {
        m_notes.push_back({ContentNote::e_read_around, "The media box " + BoxText(media) +
                                                           " has no area; the page is read as "
                                                           "US Letter [0 0 612 792]"});
        media = Rect(0, 0, kLetterWidth, kLetterHeight);
    }
    SDF::Obj* crop_array = IMPL_PLX_PageFindInheritedAttribute(page, "CropBox");
    // A crop box that is no box at all counts as none.
    if (!Rect::IsRectArray(crop_array)) return media;
    Rect crop;
    crop.Attach(crop_array);
    Rect clipped;
    if (clipped.IntersectRect(crop, media)) return clipped;
    m_notes.push_back({ContentNote::e_read_around,
                       "The crop box " + BoxText(crop) + " has no area within the media box " +
                           BoxText(media) + "; the media box is read instead"});
    return media;
}

TextExtractorImpl::TextExtractorImpl() = default;
TextExtractorImpl::~TextExtractorImpl() = default;

FlowChain TextExtractorImpl::ProcessPage(SDF::Obj* page, const Rect* clip, uint32_t inverted_flags,
                                         const std::atomic<uint8_t>* cancel) {
    if (m_mirror) {
        const Rect crop = IMPL_PLX_PageGetCropBox(page);
        m_mirror_width = std::fabs(crop.x2 - crop.x1);
        m_mirror_matrix = Common::Matrix2D(-1, 0, 0, 1, m_mirror_width, 0);
        m_inverse_mirror = m_mirror_matrix.Inverse();
    }
    m_flags = inverted_flags;
    m_budget = PageBudget(m_limits);
    m_element_count = 0;
    m_char_count = 0;
    m_pending_blank = false;
    m_last_mark = {};
    m_over_blank = {};
    m_blank_cover = std::numeric_limits<double>::quiet_NaN();
    m_layout.Reset(inverted_flags, m_mirror);
    m_held_run.reset();
    m_images.clear();
    m_images.reserve(kImageReserve);
    m_notes.clear();
    mp_checked_font = nullptr;
    m_faces.clear();
    m_type3_procedures.clear();
    m_recent_glyphs.Clear();
    // The layout holds no run of the last page any more: its storage is taken back in one
    // piece.
    m_glyphs.Clear();
    m_frag.Clear();
    m_page_storage.Reset();
    m_state.Clear();
    mp_page = page;
    SDF::DocBase* doc = page->GetDocBase();
    mp_cache = doc ? doc->GetCaches() : nullptr;
    m_cover_tests_left = m_limits.cover_tests;
    m_context = EmitContext{page, &m_images, &m_cover_tests_left, mp_cache, m_mirror, &m_faces};

    Rect area = PageArea(page);
    if (clip) {
        Rect clipped;
        if (!clipped.IntersectRect(area, *clip)) return {};
        area = clipped;
    }
    area.Normalize();
    m_clips.Reset(area);

    // Nothing of the document is held once the page is read: the reader and the font handle
    // go whichever way the walk ends.
    struct Release {
        TextExtractorImpl& engine;
        ~Release() {
            engine.mp_reader.reset();
            engine.m_state.Clear();
        }
    } release{*this};
    mp_reader = std::make_unique<ElementReader>();
    mp_reader->Begin(Page(page));
    try {
        std::vector<SDF::Obj*> forms;
        ProcessElements(forms, cancel);
        mp_reader->End();
    } catch (const Common::Exception& e) {
        // What the reader cannot go on from ends the walk; the text read so far stays.
        m_notes.push_back(ContentNote::Cut(nullptr, e.GetMessage()));
    } catch (const std::bad_alloc&) {
        // What asked for the memory is given back on the way out: the text read before it
        // stays, and the next page starts afresh.
        m_notes.push_back(ContentNote::OutOfMemory());
    }
    const std::vector<ContentNote>& read = mp_reader->GetNotes();
    m_notes.insert(m_notes.begin(), read.begin(), read.end());
    if (m_budget.IsSpent()) m_notes.push_back(ContentNote::PageCutShort(m_budget.GetReason()));
    try {
        // The last run read, held back, goes to the line assembly however the walk ended.
        HandOnHeldRun();
    } catch (const std::bad_alloc&) {
        m_notes.push_back(ContentNote::OutOfMemory());
    }
    return m_layout.FinishPage();
}

void TextExtractorImpl::ProcessElements(std::vector<SDF::Obj*>& forms,
                                        const std::atomic<uint8_t>* cancel) {
    m_pending_blank = false;
    m_over_blank.valid = false;
    m_blank_cover = std::numeric_limits<double>::quiet_NaN();
    while (!IsCancelled(cancel)) {
        Element* element = mp_reader->Next();
        if (!element) return;
        ++m_element_count;
        if (!m_budget.TakeElement()) return;
        try {
            if (!ProcessElement(*element, forms, cancel)) return;
        } catch (const Common::Exception&) {
            // The element that fails costs itself only.
        }
        if (IsCancelled(cancel) || m_budget.IsSpent()) return;
    }
}

bool TextExtractorImpl::ProcessElement(Element& element, std::vector<SDF::Obj*>& forms,
                                       const std::atomic<uint8_t>* cancel) {
    const bool hidden = Given(m_flags, e_remove_hidden_text);
    switch (element.GetType()) {
    case Element::e_text_begin:
        return ProcessTextElement(forms, cancel);
    case Element::e_form:
        return ProcessForm(element, forms, cancel);
    case Element::e_path: {
        Rect box;
        if (hidden && element.IsClippingPath() && element.GetBBox(box)) {
            m_clips.Intersect(box);
        }
        break;
    }
    case Element::e_image:
    case Element::e_inline_image:
        if (hidden) ProcessImageElement(element);
        break;
    case Element::e_group_begin:
        if (hidden) m_clips.Save();
        break;
    case Element::e_group_end:
        if (hidden) m_clips.Restore();
        break;
    default:
        break;
    }
    return true;
}

bool TextExtractorImpl::ProcessForm(Element& form, std::vector<SDF::Obj*>& forms,
                                    const std::atomic<uint8_t>* cancel) {
    SDF::Obj* xobject = form.GetXObject();
    // A form that draws itself is entered once; its second appearance ends the level.
    if (std::find(forms.begin(), forms.end(), xobject) != forms.end()) return false;
    if (forms.size() >= static_cast<size_t>(kMaxFormDepth)) return true;
    if (!m_budget.TakeFormEntry()) return false;
    // A form that cannot be entered is passed over; the reader stays where it was.
    mp_reader->FormBegin();
    m_clips.Save();
    forms.push_back(xobject);
    const FormXObj view(xobject);
    // A damaged or absent /BBox bounds nothing.
    SDF::Obj* bbox_obj = xobject->FindObj(SDF::e_BBox);
    if (!bbox_obj) {
        NoteReadAround("The form of object " + std::to_string(ContentNote::ObjectNumber(xobject)) +
                       " has no /BBox; its content is read unclipped");
    } else if (Rect::IsRectArray(bbox_obj)) {
        Rect bbox(0, 0, 0, 0);
        view.GetBBox(bbox);
        const Common::Matrix2D to_page = form.GetCTM() * view.GetMatrix();
        m_clips.Intersect(bbox.Transform(to_page));
    }
    try {
        ProcessElements(forms, cancel);
    } catch (const Common::Exception& e) {
        // The form's content cannot be read on: the rest of the form is lost, not the page.
        m_notes.push_back(ContentNote::Cut(xobject, e.GetMessage()));
    }
    mp_reader->End();
    forms.pop_back();
    m_clips.Restore();
    return true;
}

void TextExtractorImpl::NoteReadAround(std::string text) {
    size_t kept = 0;
    for (const ContentNote& note : m_notes) {
        if (note.kind != ContentNote::e_read_around) continue;
        if (note.text == text || ++kept >= kMaxReadAroundNotes) return;
    }
    m_notes.push_back({ContentNote::e_read_around, std::move(text)});
}

void TextExtractorImpl::WriteFlows(FlowChain& flows, TextResultBuilder& out) {
    m_cover_tests_left = m_limits.cover_tests;
    out.Flatten(flows, m_context);
    if (m_cover_tests_left == 0)
        NoteReadAround("Hidden text: the page's text was tested against its images " +
                       std::to_string(m_limits.cover_tests) +
                       " times; the text after that is kept, hidden or not");
}

void TextExtractorImpl::ProcessImageElement(Element& image) {
    // The image may hide the runs drawn before it, not those after.
    HandOnHeldRun();
    Rect box;
    if (!image.GetBBox(box)) return;
    Rect covered;
    if (!covered.IntersectRect(box, m_clips.Top())) return;
    GState* gs = image.GetGState();
    bool see_through = gs->GetFillOpacity() < 1.0 || gs->GetSoftMask() || image.IsImageMask();
    if (!see_through) {
        SDF::Obj* xobject = image.GetType() == Element::e_image ? image.GetXObject() : nullptr;
        SDF::Obj* smask = xobject ? xobject->FindObj(SDF::e_SMask) : nullptr;
        if (smask) {
            see_through = IsStream(smask);
        } else {
            const SDF::Obj* mask = image.GetMask();
            see_through = mask && (mask->IsStream() || mask->IsArray());
        }
    }
    // An image drawn where the last image kept lies, and as opaque, hides all that one hides
    // and what was drawn between them: it stands for both (a content may draw one image a
    // million times).
    if (!m_images.empty()) {
        ImageCover& last = m_images.back();
        if (last.see_through == see_through &&
            SameBits(Box{last.x1, last.y1, last.x2, last.y2},
                     Box{covered.x1, covered.y1, covered.x2, covered.y2})) {
            last.element_index = m_element_count;
            return;
        }
    }
    // Like its runs, the page holds every image kept until it is written.
    m_budget.TakeCover();
    m_images.push_back(
        {m_element_count, covered.x1, covered.y1, covered.x2, covered.y2, see_through});
}

} // namespace plx::PDF
