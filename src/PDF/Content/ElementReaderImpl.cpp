/*
 * Reads a content stream and turns it into elements, one for each call of Next. Operands gather on
 * a stack until an operator token comes, the operator is dispatched, and reading pauses once it
 * has completed the current element. Nested contents form levels with their own element,
 * dictionary and matrix, next to a stack of filters and one of resources; CloseContent takes down
 * a level's input and End the rest of it. Begin must come first, and End returns from a level to
 * its parent. Damage is read around and noted, up to limits that cut the content short.
 */
#include "PDF/Content/ElementReaderImpl.h"

#include <algorithm>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/OptionalContent/OCContext.h"
#include "SDF/DocBase.h"
#include "SDF/IssueRecorder.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/NumberTree.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

IElementReader::~IElementReader() = default;

const Img::Bitmap* IElementReader::GetCachedImage(const Element&) {
    PLX_RAISE("Not Implemented");
}

const Img::Bitmap* IElementReader::GetCachedChildMask(const Element&) {
    PLX_RAISE("Not Implemented");
}

// Follows the state's list of changed attributes from one id to the next; the walk is over at
// GState::e_null, the id that ChangesEnd carries.
GStateChangeIterator& GStateChangeIterator::operator++() {
    m_id = mp_state->NextChange(m_id);
    return *this;
}

ElementReaderImpl::ElementReaderImpl() {
    // Operands live until the next operator: their numbers need no heap.
    UseNumberStore();
    m_max_operands = kMaxContentOperands;
    // Room for three levels up front; deeper nesting still works and makes the vectors grow.
    m_elements.reserve(3);
    m_level_matrices.reserve(3);
    m_content_dicts.reserve(3);
    ResetState();
}

ElementReaderImpl::~ElementReaderImpl() {
    // The operands may refer to nothing the levels own, but the filters must go before
    // the parser that reads them.
    ClearOperands();
    SetInput(nullptr);
}

// Leaves m_elements alone, so that BeginContentLevel can use the elements of earlier contents
// again. It does not touch the filters or operands either: ReleaseLevels deals with those before
// calling it.
void ElementReaderImpl::ResetState() {
    m_depth = 0;
    mp_element = nullptr;
    m_level_matrices.clear();
    m_content_dicts.clear();
    m_resources.Clear();
    m_part_index = m_part_count = 0;
    m_content_end = true;
    mp_context = nullptr;
    m_dispatched_in_container = false;
    m_long_arrays.clear();
    m_content_fonts.clear();
    m_notes.clear();
    m_noted_fonts.clear();
    m_form_draws.clear();
    m_entered_forms.clear();
    m_repeated_copies = 0;
    m_copy_depth = 0;
    m_dropped_operators = 0;
    m_unread_tokens = 0;
    m_noted_bounds = 0;
    m_noted_operators = 0;
}

// The order counts: ClearOperands may still add a note, which ResetState then discards, and the
// parser lets go of its filter before the filters are destroyed.
void ElementReaderImpl::ReleaseLevels() {
    ClearOperands();
    SetInput(nullptr);
    m_filters.clear();
    ResetState();
}

void ElementReaderImpl::AddContentIssue(int32_t code) {
    if (mp_docbase && mp_docbase->GetIssueLevel() != 0)
        mp_docbase->GetIssueRecorder().AddObjIssue(code, mp_contents);
}

// Notes past kMaxNotes are dropped silently, which bounds the memory that a badly damaged content
// can take.
void ElementReaderImpl::AddNote(ContentNote note) {
    if (m_notes.size() < kMaxNotes) m_notes.push_back(std::move(note));
}

// Compares texts one by one; the list stays short because AddNote bounds it.
void ElementReaderImpl::AddNoteOnce(ContentNote note) {
    for (const ContentNote& kept : m_notes)
        if (kept.text == note.text) return;
    AddNote(std::move(note));
}

// False once the limit is passed, which tells ProcessOperators to cut the content: with a limit of
// 2, the third failing operator gives false.
bool ElementReaderImpl::DropOperator() {
    AddContentIssue(SDF::e_issue_malformed_content);
    return ++m_dropped_operators <= m_max_dropped_operators;
}

// To the parser, data that breaks off looks like an ordinary end. The whole filter chain is
// therefore asked, from the top filter down, and the first damaged one gives the single note. It
// must run before the filter is popped or replaced.
void ElementReaderImpl::NoteDamagedInput() {
    if (m_filters.empty()) return;
    for (const Filters::Filter* f = m_filters.back().get(); f; f = f->GetAttachedFilter()) {
        if (f->EndedOnDamage()) {
            AddNote(ContentNote::Cut(CurrentContent(), "its compressed data is damaged"));
            return;
        }
    }
}

// Null stands for the outermost content, so a note on it names the page's content instead of an
// object.
const SDF::Obj* ElementReaderImpl::CurrentContent() const {
    return m_depth > 1 && !m_content_dicts.empty() ? m_content_dicts.back() : nullptr;
}

// Tells a token that cannot be read, after which reading can go on, from a failure elsewhere,
// which cuts the content.
bool ElementReaderImpl::IsTokenFault(const Common::Exception& fault) {
    // Every exception records the function that raised it.
    return fault.GetFunction().starts_with("plx::SDF::Parser::");
}

std::string ElementReaderImpl::ContentPlace() const {
    const SDF::Obj* content = CurrentContent();
    return content ? "the content of object " + std::to_string(ContentNote::ObjectNumber(content))
                   : std::string("the page's content");
}

// False once kMaxUnreadTokens is passed, and the caller then cuts the content. This keeps binary
// garbage from being tried token by token to its end.
bool ElementReaderImpl::SkipUnreadToken(const std::string& reason) {
    if (++m_unread_tokens > kMaxUnreadTokens) return false;
    AddContentIssue(SDF::e_issue_malformed_content);
    ClearOperands();
    // AddOperatorNote tests the same bound; testing it here saves building a text that would not
    // be kept.
    if (m_noted_operators < kMaxOperatorNotes)
        AddOperatorNote("A token in " + ContentPlace() + " cannot be read (" + reason +
                        "); it is skipped with the operands before it");
    return true;
}

// A text already noted does not use up any of the quota, so one fault that repeats leaves room for
// others.
void ElementReaderImpl::AddOperatorNote(std::string text) {
    if (m_noted_operators >= kMaxOperatorNotes) return;
    for (const ContentNote& note : m_notes)
        if (note.text == text) return;
    ++m_noted_operators;
    AddNote({ContentNote::e_read_around, std::move(text)});
}

// Must run before the operands are cleared, as the name is taken from the bottom of the stack: a
// failing "/F1 12 Tf" is noted as "/F1 Tf".
void ElementReaderImpl::NoteDroppedOperator(const char* keyword, const std::string& reason) {
    if (m_noted_operators >= kMaxOperatorNotes) return;
    const std::string where = ContentPlace();
    // A resource operator names what it looked for.
    std::string named;
    if (!m_operand_stack.empty() && m_operand_stack.front()->IsName())
        named = std::string("/") + m_operand_stack.front()->GetName() + " ";
    AddOperatorNote("The operator " + named + keyword + " in " + where + " failed (" + reason +
                    "); it is skipped");
}

// Returns false in every case, so that ProcessOperators can hand the result on as the end of the
// content.
bool ElementReaderImpl::CutContent(const std::string& reason) {
    ClearOperands();
    // A content that ends inside an array has nothing left to lose.
    if (!m_content_end) AddNote(ContentNote::Cut(CurrentContent(), reason));
    // A nested content loses only its own level, and its parent can be read on after End. The
    // outermost one has no parent to return to and is just marked as ended.
    if (m_filters.size() > 1) {
        CloseContent();
    } else {
        m_content_end = true;
    }
    return false;
}

void ElementReaderImpl::Begin(Page page, OCContext* context) {
    SDF::Obj* page_dict = page.GetSDFObj();
    SDF::DocBase* doc = page.IsValid() ? page_dict->GetDocBase() : nullptr;
    // Checked before ReleaseLevels, so an invalid page raises while the earlier content is still
    // in place.
    PLX_VERIFY(doc, "The page is not valid");
    ReleaseLevels();
    mp_docbase = doc;
    mp_doc = doc;
    m_resources.SetDoc(doc);
    mp_context = context;
    if (context) context->ResetMarkedContent();

    m_content_end = false;
    mp_contents = page.GetContents();
    // A page without contents opens no level: mp_element stays null and Next returns null at once.
    if (!mp_contents) {
        m_content_end = true;
        return;
    }
    std::unique_ptr<Filters::Filter> first;
    if (mp_contents->IsStream()) {
        first = mp_contents->GetDecodedStream();
    } else {
        PLX_VERIFY_AS(mp_contents->IsArray(), "mp_contents->IsArray() == true", "Bad page");
        // Only a contents array sets this count; elsewhere a count other than zero means that the
        // input may go on in a further part.
        m_part_count = static_cast<uint32_t>(mp_contents->Size());
        first = OpenNextContentPart();
        if (!first) {
            // Parts none of which can be decoded leave the page unreadable, as a lone stream
            // that cannot be decoded does: the first of them raises again.
            for (uint32_t i = 0; i < m_part_count; ++i) {
                SDF::Obj* part = mp_contents->GetAt(i);
                if (part && part->IsStream()) part->GetDecodedStream();
            }
            // An array without a single stream ends here too and reads as an empty page.
            m_content_end = true;
            return;
        }
    }
    // The vector owns the filter, while the parser only borrows it through SetInput.
    m_filters.push_back(std::move(first));
    SetInput(m_filters.back().get());

    // Pushed before the level is opened, because BeginContentLevel looks up the default color
    // spaces in these resources.
    m_resources.Push(IMPL_PLX_PageFindInheritedAttribute(page_dict, "Resources"));
    BeginContentLevel(nullptr, nullptr, GetStructParentEntry(page_dict), page_dict);
}

// Does not reset the marked content of the context, as the page overload does, so whatever is
// pushed there stays in force.
void ElementReaderImpl::Begin(SDF::Obj* content_stream, SDF::Obj* resources, OCContext* context,
                              bool ignore_matrix) {
    PLX_VERIFY(content_stream, "Bad stream");
    SDF::DocBase* doc = content_stream->GetDocBase();
    ReleaseLevels();
    mp_docbase = doc;
    mp_doc = doc;
    m_resources.SetDoc(doc);
    mp_context = context;

    m_content_end = false;
    mp_contents = content_stream;
    m_filters.push_back(content_stream->GetDecodedStream());
    SetInput(m_filters.back().get());

    if (resources) m_resources.Push(resources);
    SDF::Obj* own = content_stream->FindObj(SDF::e_Resources);
    // The stream's own dictionary ends up on top of the caller's; when both are the same object it
    // is pushed once.
    if (own && own != resources) m_resources.Push(own);
    // A null entry stands in for missing resources, since CloseContent pops one entry for each
    // level and ResourceLevelToContentLevel needs at least as many entries as levels.
    if (m_resources.Empty()) m_resources.Push(nullptr);

    BeginContentLevel(nullptr, nullptr, GetStructParentEntry(content_stream), content_stream);
    PLX_VERIFY(mp_element, "Bad stream");
    // The new level starts with an identity matrix, so without this step the stream is read in its
    // own form space.
    if (!ignore_matrix) {
        if (SDF::Obj* matrix = content_stream->FindObj(SDF::e_Matrix)) {
            Common::Matrix2D base = mp_element->GetLevelMatrix();
            base.Concat(SDF::MatrixFromObj(matrix));
            mp_element->SetLevelMatrix(base);
        }
    }
    if (context) mp_element->SetVisible(context->GetElementVisibility());
}

void ElementReaderImpl::AddResources(SDF::Obj* resources) {
    // Allowed at the outermost level only: deeper down the top entries belong to nested contents.
    if (!resources || m_depth != 1) return;
    SDF::Obj* own = mp_contents ? mp_contents->FindObj(SDF::e_Resources) : nullptr;
    const bool own_on_top =
        own && !m_resources.Empty() && m_resources.GetAt(m_resources.Size() - 1) == own;
    // Taken off and pushed again below, so that the stream's own dictionary stays on top: the
    // stack [A, own] becomes [A, resources, own].
    if (own_on_top) m_resources.Pop();
    // The stand-in of a stream that had no resources at all.
    if (m_resources.Size() == 1 && !m_resources.GetAt(0)) m_resources.Pop();
    m_resources.Push(resources);
    if (own_on_top) m_resources.Push(own);
}

// Tests the depth before it grows, so it has to be called ahead of BeginContentLevel.
void ElementReaderImpl::CheckNesting() const {
    PLX_VERIFY(m_depth < kMaxContentLevels, "Too deeply nested content");
}

void ElementReaderImpl::BeginContentLevel(const GStateImpl* parent_state,
                                          ElementBuilderImpl* parent_element,
                                          SDF::Obj* struct_parents, SDF::Obj* content_dict) {
    // Each depth gets its element once and keeps it for later contents. The unique_ptr keeps the
    // element in place when the vector grows, so mp_element stays valid.
    if (m_elements.size() <= static_cast<size_t>(m_depth))
        m_elements.push_back(std::make_unique<ElementBuilderImpl>());
    ElementBuilderImpl* element = m_elements[static_cast<size_t>(m_depth)].get();
    // The parent's state is copied before the element that may hold it is reset.
    element->Reset(parent_state);
    mp_element = element;
    // The dictionaries and matrices grow in step with m_depth, and End pops one of each for every
    // level.
    m_content_dicts.push_back(content_dict);
    m_level_matrices.emplace_back();
    element->SetLevelMatrix(Common::Matrix2D());
    ++m_depth;
    element->SetStructParents(struct_parents);
    // Comes last, as it writes to mp_element and needs the resources of this level already pushed.
    SetupDefaultColorSpaces(parent_element);
}

// Settles the DefaultRGB, DefaultCMYK and DefaultGray entries for the new level. Each one is
// looked up in the resources first; only when nothing is found there does the parent's default
// carry over.
void ElementReaderImpl::SetupDefaultColorSpaces(ElementBuilderImpl* parent) {
    struct Default {
        const char* name;
        ColorSpace::Type device;
    };
    static constexpr Default kDefaults[] = {
        {"DefaultRGB", ColorSpace::e_device_rgb},
        {"DefaultCMYK", ColorSpace::e_device_cmyk},
        {"DefaultGray", ColorSpace::e_device_gray},
    };
    for (const Default& d : kDefaults) {
        SDF::Obj* obj = m_resources.Find(SDF::e_ColorSpace, d.name);
        if (!obj) {
            const DefaultColorSpaces* inherited = parent ? &parent->GetDefaults() : nullptr;
            if (inherited && inherited->GetObj(d.device))
                mp_element->SetDefaultColorSpace(d.device, inherited->Get(d.device),
                                                 inherited->GetObj(d.device));
            continue;
        }
        // A default that cannot be built is ignored like one of the wrong kind: it must not
        // cost the level its content.
        ColorSpace cs;
        int32_t comps = 0;
        ColorSpace::Type type = ColorSpace::e_null;
        try {
            cs = ColorSpace(obj);
            if (cs) {
                comps = cs.GetComponentNum();
                type = cs.GetType();
            }
        } catch (const Common::Exception&) {
            AddContentIssue(SDF::e_issue_malformed_content);
            continue;
        }
        if (!cs) continue;
        // The component count must match the device space replaced: an ICC space of 3 components
        // passes as DefaultRGB but not as DefaultCMYK. Lab and Indexed are refused although their
        // counts fit. After a refusal the parent's default is not tried, as an entry was found
        // here.
        const bool accepted =
            d.device == ColorSpace::e_device_rgb    ? comps == 3 && type != ColorSpace::e_lab
            : d.device == ColorSpace::e_device_cmyk ? comps == 4
                                                    : comps == 1 && type != ColorSpace::e_indexed;
        if (accepted) mp_element->SetDefaultColorSpace(d.device, cs, obj);
    }
}

// Returns the level's one element object, filled anew, so the result of the previous call is no
// longer valid. Null means that this level is over and End is due.
Element* ElementReaderImpl::Next() {
    if (!mp_element) return nullptr;
    if (mp_context) {
        // The entry of the form or image returned last is popped before the visibility of the next
        // element is asked, or it would still count there.
        if (mp_element->ElementReady() &&
            (mp_element->GetType() == Element::e_form || mp_element->GetType() == Element::e_image))
            mp_context->PopMarkedContent();
        mp_element->SetVisible(mp_context->GetElementVisibility());
    }
    mp_element->ResetElement();
    // ProcessOperators can close a nested content and set mp_element to null, hence the test of
    // the pointer in the loop and again after it. It can also return true with no element ready,
    // and the loop then reads on.
    while (mp_element && !mp_element->ElementReady()) {
        if (!ProcessOperators()) break;
    }
    if (!mp_element) return nullptr;
    if (const auto met = mp_element->TakeBoundMet()) [[unlikely]]
        NoteBoundMet(met);
    return mp_element->ElementReady() ? mp_element : nullptr;
}

// Keeps one bit for each kind of bound, so a kind is noted once per reading however many elements
// meet it: kind 2 sets bit value 4.
void ElementReaderImpl::NoteBoundMet(uint8_t met) {
    const uint32_t bit = 1u << met;
    if (m_noted_bounds & bit) return;
    m_noted_bounds |= bit;
    if (met == ElementBuilderImpl::e_bound_run_codes) {
        AddNote(ContentNote::PageCutShort("a string of more than " + std::to_string(kMaxRunCodes) +
                                          " codes"));
    } else {
        AddNote({ContentNote::e_read_around,
                 "A path of more than " + std::to_string(ElementBuilderImpl::kMaxPathSegments) +
                     " segments is kept only so far; the rest of it is dropped"});
    }
}

Element* ElementReaderImpl::Current() {
    return mp_element && mp_element->ElementReady() ? mp_element : nullptr;
}

// Runs operators until one completes an element, which gives true, or until the content ends,
// which gives false. The operands of the last operator stay on the stack until the next call
// clears them.
bool ElementReaderImpl::ProcessOperators() {
    if (m_content_end) return false;
    ClearOperands();
    for (;;) {
        const char* keyword = nullptr;
        try {
            // GetOperand gives false when the current token is an operator, which GetToken then
            // returns.
            while (GetOperand()) {
                if (m_operand_stack.size() > kMaxLooseOperands) [[unlikely]]
                    DropLooseOperands();
            }
            keyword = GetToken();
            if (keyword[0] == 0) {
                // Noted before CloseContent or a switch of parts, since both take away the filter
                // that knows of the damage.
                NoteDamagedInput();
                if (m_filters.size() > 1) {
                    CloseContent();
                    return false;
                }
                // The parts of a /Contents array read as one stream: operands go on across
                // the boundary.
                if (m_part_count != 0 && SwitchToNextPart()) continue;
                m_content_end = true;
                return false;
            }
        } catch (const Common::Exception& e) {
            // A token that cannot be read is dropped with the operands before it, as an
            // operator that fails is, and the content is read on after it; the end of the
            // content inside a container ends it. The rest of a long text array it stood
            // in is read as loose operands, as that of any array is.
            EndLongArrays();
            if (m_content_end || !IsTokenFault(e) || !SkipUnreadToken(e.GetMessage()))
                return CutContent(e.GetMessage());
            continue;
        }
        if (m_dispatched_in_container) {
            // The operator ran inside the container and completed the element.
            m_dispatched_in_container = false;
            return true;
        }
        bool read_on = true;
        try {
            // False means that the operator has completed an element; true asks for the next
            // operator.
            read_on = OprDispatch(keyword);
        } catch (const Common::Exception& e) {
            // The operator is dropped with its operands; reading goes on after it.
            if (!DropOperator()) return CutContent("too many operators failed");
            NoteDroppedOperator(keyword, e.GetMessage());
        }
        if (!read_on) return true;
        ClearOperands();
    }
}

void ElementReaderImpl::DropLooseOperands() {
    // An operator's operands stand right before it, so the oldest are the ones to give up.
    DropOldestOperands(kKeptOperands);
    AddOperatorNote("More than " + std::to_string(kMaxLooseOperands) +
                    " operands stand before one operator in " + ContentPlace() +
                    "; all but the last " + std::to_string(kKeptOperands) + " are dropped");
}

void ElementReaderImpl::ClearOperands() {
    ClearStack();
    if (m_flat_tail) [[unlikely]]
        DropLongArrayTail();
    m_flat_pending = false;
}

// True when an operand was read and false when the current token is an operator. A flat text array
// is not pushed at once: it waits in m_flat until the next token shows whether a TJ takes it.
bool ElementReaderImpl::GetOperand() {
    // The level is compared because an operator inside an array may open a nested content, which
    // must read its own tokens before the outer array goes on.
    if (!m_long_arrays.empty() && m_long_arrays.back().level == m_depth) [[unlikely]]
        return ReadLongArrayOn();
    // Most operands are numbers, read straight from the window.
    if (!m_flat_pending && PushNumberInWindow()) return true;
    ReadToken();
    if (m_flat_pending) {
        // Only TJ takes the array as it is; before any other token it becomes an object.
        const char* token = GetToken();
        if (token[0] == 'T' && token[1] == 'J' && token[2] == 0) return false;
        m_flat_pending = false;
        if (m_flat_tail)
            DropLongArrayTail();
        else
            PushFlatArray(m_flat);
    }
    // The token that followed a waiting array falls through to here and is handled like any other.
    if (m_token[0] != '[') return ObjFromToken();
    switch (LexFlatArray(m_flat)) {
    case e_array_flat:
        // The waiting array is not on the stack yet; the next call decides its fate.
        m_flat_pending = true;
        return true;
    case e_array_flat_part:
        return ShowLongArrayPart(true);
    case e_array_pushed:
        return true;
    default:
        return false;
    }
}

// Shows what was read of a very long text array as a TJ of its own. In [(a) 5 (b) 7 (c) ...], a
// part that ends after the 7 shows (a) 5 (b), and the 7 opens the next part.
bool ElementReaderImpl::ShowLongArrayPart(bool first) {
    if (first) m_long_arrays.push_back({m_depth, 0});
    // The numbers after the part's last string wait for the next string, so that no part
    // ends in a move that the text engine would not carry over.
    m_long_arrays.back().kerns = m_flat.TakeTrailingNumbers();
    // Without a string there is nothing to show. True counts as an operand read, so the caller
    // comes back and the array is read on.
    if (m_flat.Size() == 0) return true;
    m_flat_pending = true;
    // Puts a TJ in place of the current token. Together with the false result it makes
    // ProcessOperators dispatch it as if it stood in the content.
    m_token.assign({'T', 'J', 0});
    return false;
}

bool ElementReaderImpl::ReadLongArrayOn() {
    m_flat.Clear();
    // The numbers held back from the part before go in front as one sum, so the next string starts
    // where it should.
    if (const double kerns = m_long_arrays.back().kerns; kerns != 0) m_flat.AddNumber(kerns);
    m_long_arrays.back().kerns = 0;
    const ArrayRead read = ReadFlatArrayOn(m_flat);
    if (read == e_array_flat_part) return ShowLongArrayPart(false);
    // The array is complete, so the next GetOperand at this level reads ordinary tokens again.
    m_long_arrays.pop_back();
    if (m_dispatched_in_container) {
        // An operator inside it completed an element and closed it there.
        DropLongArrayTail();
        return false;
    }
    m_flat_pending = m_flat_tail = true;
    // At its "]" the next token says whether a TJ follows; a keyword that closed it early
    // is that token.
    return read == e_array_flat;
}

// Drops the arrays of the current level and of deeper ones. Those of outer levels stay, so a
// parent's long array goes on after a nested content.
void ElementReaderImpl::EndLongArrays() {
    while (!m_long_arrays.empty() && m_long_arrays.back().level >= m_depth)
        m_long_arrays.pop_back();
}

void ElementReaderImpl::DropLongArrayTail() {
    m_flat_tail = false;
    AddOperatorNote("An array of more than " + std::to_string(m_max_operands) + " elements in " +
                    ContentPlace() + " is taken by no TJ; its last part is dropped");
}

std::unique_ptr<Filters::Filter> ElementReaderImpl::OpenNextContentPart() {
    while (m_part_index < m_part_count) {
        // The index moves on before the part is opened, so a part that fails is not tried again,
        // and the note counts from 1.
        SDF::Obj* part = mp_contents->GetAt(m_part_index++);
        if (part && part->IsStream()) {
            try {
                return part->GetDecodedStream();
            } catch (const Common::Exception& e) {
                // A part that cannot be decoded at all (an unknown filter) gives nothing, as
                // one whose data is damaged: the parts after it are read.
                AddNote({ContentNote::e_read_around,
                         "Part " + std::to_string(m_part_index) +
                             " of the page's content (object " +
                             std::to_string(ContentNote::ObjectNumber(part)) +
                             ") cannot be decoded (" + e.GetMessage() + "); it is skipped"});
            }
        }
        // Reached both by entries that are no streams and by streams that could not be decoded.
        if (mp_docbase && mp_docbase->GetIssueLevel() != 0)
            mp_docbase->GetIssueRecorder().AddIssue(SDF::e_issue_malformed_content);
    }
    return nullptr;
}

bool ElementReaderImpl::SwitchToNextPart() {
    std::unique_ptr<Filters::Filter> next = OpenNextContentPart();
    if (!next) return false;
    // The parser is moved to the new filter while the old one still exists; the assignment after
    // it destroys the old one.
    SetInput(next.get());
    m_filters.back() = std::move(next);
    return true;
}

bool ElementReaderImpl::ContinueInput() {
    // The parts of /Contents are one content stream: a string that one part ends inside
    // goes on in the next part, as if they were one.
    if (m_part_count == 0 || m_filters.size() != 1) return false;
    // Switching replaces the filter, so its damage has to be noted first.
    NoteDamagedInput();
    return SwitchToNextPart();
}

// Decides on a keyword met inside an array or dictionary. True lets the container be read on,
// false closes it there.
bool ElementReaderImpl::ContainerOperator(const char* keyword) {
    // An enclosing container meets the keyword again once the inner one has closed.
    if (m_dispatched_in_container) return false;
    // An empty keyword is the end of the data. The container may go on in the next part of the
    // contents; with none left the content is marked as ended and the exception leaves the
    // container.
    if (keyword[0] == 0) {
        if (m_part_count != 0 && m_filters.size() == 1 && SwitchToNextPart()) return true;
        m_content_end = true;
        PLX_VERIFY_AS(m_content_end == false, "m_content_end == false",
                      "Illegal content stream end");
    }
    if (IssueLevel() != 0) AddIssue(SDF::e_issue_malformed_content);
    // The text and marked-content operators below can take the open container as their operand, so
    // they close it early and then run as usual: "[(a) 5 TJ" without its "]" still shows its text.
    switch (keyword[0]) {
    case 'T':
        if ((keyword[1] == 'J' || keyword[1] == 'j') && keyword[2] == 0) return false;
        break;
    case 'B':
        if ((keyword[1] == 'D' || keyword[1] == 'M') && keyword[2] == 'C' && keyword[3] == 0)
            return false;
        break;
    case 'D':
    case 'M':
        if (keyword[1] == 'P' && keyword[2] == 0) return false;
        break;
    case '\'':
    case '"':
        if (keyword[1] == 0) return false;
        break;
    default:
        break;
    }
    // Any other operator runs right here. If it completes no element, the container is simply read
    // on.
    try {
        if (OprDispatch(keyword)) return true;
        ClearStack();
    } catch (const Common::Exception&) {
        // The operator is dropped; reading goes on after it.
    }
    // The keyword has already run, and the flag keeps ProcessOperators from dispatching it a
    // second time. After a failure no element is ready, and the loop in Next reads on.
    m_dispatched_in_container = true;
    return false;
}

// Gives the input back to the parent content and drops the resources of this level. The depth
// stays as it is: a null mp_element marks the level as closed until End removes it.
void ElementReaderImpl::CloseContent() {
    EndLongArrays();
    if (m_filters.empty()) return;
    if (m_filters.size() > 1) {
        m_filters.pop_back();
        SetInput(m_filters.back().get());
    }
    m_resources.Pop();
    mp_element = nullptr;
}

// May be called before a level is read to its end, and closes it first in that case. True when the
// outermost level has ended or none is open, false when the parent's level is current again.
bool ElementReaderImpl::End() {
    if (mp_element) CloseContent();
    if (m_depth == 0) return true;
    // The mark is cleared together with the level it stands for, before the depth changes.
    if (m_depth == m_copy_depth) m_copy_depth = 0;
    m_content_dicts.pop_back();
    m_level_matrices.pop_back();
    if (m_depth == 1) {
        m_depth = 0;
        mp_element = nullptr;
        return true;
    }
    --m_depth;
    // Depth counts from 1 and the index from 0: going from depth 3 to 2 brings back element 1,
    // with its graphics state as it was left.
    mp_element = m_elements[static_cast<size_t>(m_depth - 1)].get();
    // A nested content that broke off may have set the flag, but the parent still has input to
    // read.
    m_content_end = false;
    return false;
}

bool ElementReaderImpl::IsFormEmpty() {
    PLX_VERIFY(mp_element, "Bad stream");
    if (!mp_element->ElementReady() || mp_element->GetType() != Element::e_form) return false;
    // Opens a decoded stream of its own, so the reader's position in the current content does not
    // move.
    std::unique_ptr<Filters::Filter> data = mp_element->GetXObject()->GetDecodedStream();
    return data->Size() == 0;
}

// The iterator points into the state of the current element, so the walk has to finish before Next
// or End moves the reader on.
GStateChangeIterator ElementReaderImpl::ChangesBegin() {
    PLX_VERIFY(mp_element, "Bad stream");
    const GStateImpl& state = mp_element->State();
    return GStateChangeIterator(&state, state.FirstChange());
}

GStateChangeIterator ElementReaderImpl::ChangesEnd() {
    PLX_VERIFY(mp_element, "Bad stream");
    return GStateChangeIterator(&mp_element->State(), GState::e_null);
}

bool ElementReaderImpl::IsChanged(int32_t attribute) {
    PLX_VERIFY(mp_element, "Bad stream");
    return mp_element->State().IsListed(attribute);
}

void ElementReaderImpl::ClearChangeList() {
    PLX_VERIFY(mp_element, "Bad stream");
    mp_element->State().ClearChangeList();
}

int32_t ElementReaderImpl::ResourceLevelToContentLevel(int32_t index) const {
    const int32_t d = m_depth;
    const int32_t n = static_cast<int32_t>(m_resources.Size());
    // The outermost level may hold further dictionaries below its own (Begin, AddResources).
    if (index < 0 || d < 1 || n < d) return -1;
    // Counts from the top, where dictionaries and levels line up. With depth 2 and 3 dictionaries,
    // index 2 is level 1, index 1 is level 0, and index 0, an extra dictionary at the bottom,
    // gives -1.
    const int32_t level = d - n + index;
    return level >= 0 && level < d ? level : -1;
}

// Finds what the structure tree's ParentTree holds for a page or stream. A missing piece on the
// way gives null, and so does an exception: a damaged structure tree must not keep the content
// from being read.
SDF::Obj* ElementReaderImpl::GetStructParentEntry(SDF::Obj* obj) const {
    if (!obj || !mp_docbase) return nullptr;
    try {
        SDF::Obj* trailer = mp_docbase->GetTrailer();
        SDF::Obj* root = trailer ? trailer->FindObj(SDF::e_Root) : nullptr;
        if (!root || !root->IsDict()) return nullptr;
        SDF::Obj* tree_root = root->FindObj(SDF::e_StructTreeRoot);
        if (!tree_root || !tree_root->IsDict()) return nullptr;
        SDF::Obj* parent_tree = tree_root->FindObj(SDF::e_ParentTree);
        if (!parent_tree) return nullptr;
        SDF::Obj* key = obj->FindObj(SDF::e_StructParents);
        // StructParents comes first; StructParent is tried only when the former is absent or not a
        // number.
        if (!key || !key->IsNumber()) key = obj->FindObj(SDF::e_StructParent);
        if (!key || !key->IsNumber()) return nullptr;
        const SDF::NumberTree tree(parent_tree);
        const SDF::NTreeNode node = tree.GetIterator(SDF::ToInt32(key->GetNumber()));
        if (node == tree.End()) return nullptr;
        SDF::Obj* value = node.Value();
        // A value of another type cannot stand for structure elements and is treated as no entry.
        if (value && (value->IsArray() || value->IsDict() || value->IsStream())) return value;
        return nullptr;
    } catch (const Common::Exception&) {
        return nullptr;
    }
}

} // namespace plx::PDF
