/*
 * Executes content operators on the current element. OprDispatch turns the operator into an
 * integer key, checks that enough operands are on the parser's stack and calls the element, whose
 * bool answer it hands back: false for a completed element, true to read on. Operators that name a
 * resource go through the Dispatch helpers, which look the name up in m_resources and, for
 * patterns, XObjects and soft masks, test it against the contents now open. What no case and no
 * shared state operator takes ends in Classify, which picks the issue to record. Operands are
 * either borrowed from the stack or taken off it with TakeTop, so the order of these reads
 * matters.
 */
#include "PDF/Content/ElementReaderImpl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GStateImpl.h"
#include "PDF/Content/StateOperators.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/OptionalContent/OCContext.h"
#include "PDF/Color/RenderingIntent.h"
#include "SDF/DocBase.h"
#include "SDF/IssueRecorder.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Every operator of the content syntax, for telling a misspelt operator (malformed) from an
// unknown one.
constexpr const char* kOperators[] = {
    "b",  "b*", "B",  "B*",  "BDC", "BI", "BMC", "BT",  "BX", "c",  "cm", "cs", "CS", "d",  "d0",
    "d1", "Do", "DP", "EI",  "EMC", "ET", "EX",  "f",   "f*", "F",  "g",  "gs", "G",  "h",  "i",
    "ID", "j",  "J",  "k",   "K",   "l",  "m",   "M",   "MP", "n",  "q",  "Q",  "re", "rg", "ri",
    "RG", "s",  "sc", "scn", "sh",  "S",  "SC",  "SCN", "T*", "Tc", "TD", "Td", "Tf", "TJ", "Tj",
    "TL", "Tm", "Tr", "Ts",  "Tw",  "Tz", "v",   "w",   "W",  "W*", "y",  "'",  "\"", "PS",
};

// Compares at most n characters, so an operator longer than the prefix matches as well: "BD" with
// n = 2 matches "BDC", while "TX" matches nothing.
bool AnyOperatorStartsWith(const char* prefix, size_t n) {
    for (const char* op : kOperators)
        if (std::strncmp(op, prefix, n) == 0) return true;
    return false;
}

// The objects named by a cs/CS operand without the resources.
bool IsInlineColorSpaceName(const char* name) {
    return std::strcmp(name, "DeviceRGB") == 0 || std::strcmp(name, "DeviceGray") == 0 ||
           std::strcmp(name, "DeviceCMYK") == 0 || std::strcmp(name, "Pattern") == 0;
}

// Colour components past this many (a DeviceN space has at most 32, then a pattern name)
// name nothing; the operands below them are ignored.
constexpr size_t kMaxColorOperands = 33;

} // namespace

// Index 0 is the lowest of the top n operands: with six on the stack, Num(2, 0) reads entry 4 and
// Num(2, 1) entry 5. The subtraction is unsigned and would wrap with fewer than n operands, so
// callers check the count first.
double ElementReaderImpl::Num(size_t n, size_t i) const {
    return m_operand_stack[m_operand_stack.size() - n + i]->GetNumber();
}

// Counts as Num does and has the same precondition. The object still belongs to the stack; a
// caller that hands it on to the element uses TakeTop instead.
SDF::Obj* ElementReaderImpl::Operand(size_t n, size_t i) const {
    return m_operand_stack[m_operand_stack.size() - n + i];
}

// Wraps the popped object in an owner, so that it is released on each way out, a raise included.
// The stack is one shorter afterwards, which shifts what Num and Operand count from.
SDF::OwnedObj ElementReaderImpl::TakeTop() {
    return SDF::OwnedObj(Parser::TakeTop());
}

// Answers true because the element is not complete: the operator is passed over and reading goes
// on.
bool ElementReaderImpl::Malformed() {
    AddContentIssue(SDF::e_issue_malformed_content);
    return true;
}

// A stray "endstream" is passed over without an issue; any other word is recorded.
bool ElementReaderImpl::Unrecognised(const char* op) {
    if (std::strcmp(op, "endstream") != 0) AddContentIssue(SDF::e_issue_unknown_operator);
    return true;
}

// Chooses between the two issues for a word that was not executed. "xyz" is unknown, as no
// operator starts with x; "BDX" is malformed, as it starts like BDC; "Tx" is unknown, as no
// operator starts that way.
bool ElementReaderImpl::Classify(const char* op) {
    static constexpr char kFirst[] = "bBcCdDEfFgGhiIjJkKlmMnqPQrRsSTvwWy'\"";
    if (!std::strchr(kFirst, op[0])) return Unrecognised(op);
    static constexpr char kByName[] = "BDEMSTWbcdfgnrs";
    // For these first letters the second character decides as well. A word such as "qq" starts
    // with a letter outside this list and counts as malformed whatever follows.
    if (op[1] != 0 && std::strchr(kByName, op[0])) {
        if (!AnyOperatorStartsWith(op, 2)) return Unrecognised(op);
        // Past SC and sc only N and n lead on to an operator, however long the rest.
        if (op[2] != 0 && ((op[0] == 'S' && op[1] == 'C' && op[2] != 'N') ||
                           (op[0] == 's' && op[1] == 'c' && op[2] != 'n')))
            return Unrecognised(op);
    }
    return Malformed();
}

bool ElementReaderImpl::OprDispatch(const char* op) {
    size_t len = 0;
    while (len < 4 && op[len]) ++len;
    // The longest operators have three characters, so counting stops at four: a long run of
    // garbage is not scanned to its end before it is turned away.
    if (len == 0 || len > 3) return Classify(op);
    ElementBuilderImpl& el = *mp_element;
    GStateImpl& gs = el.State();
    // Operands are counted from the top of the stack, so surplus ones below are ignored: after
    // five numbers, m moves to the last two.
    const size_t have = m_operand_stack.size();
    // Checks the operand count of an operator that needs `n`.
#define PLX_OPERANDS(n)                                                                            \
    if (have < (n)) return Malformed()

    // The same function makes the case labels at compile time, so that an operator is found by an
    // integer switch instead of string comparisons.
    const uint32_t key = OperatorKey(op);
    switch (key) {
    // Path construction and painting.
    case OperatorKey("m"):
        PLX_OPERANDS(2);
        return el.MoveTo(Num(2, 0), Num(2, 1));
    case OperatorKey("l"):
        PLX_OPERANDS(2);
        return el.LineTo(Num(2, 0), Num(2, 1));
    case OperatorKey("c"):
        PLX_OPERANDS(6);
        return el.CurveTo(Num(6, 0), Num(6, 1), Num(6, 2), Num(6, 3), Num(6, 4), Num(6, 5));
    case OperatorKey("v"):
        PLX_OPERANDS(4);
        return el.CurveToV(Num(4, 0), Num(4, 1), Num(4, 2), Num(4, 3));
    case OperatorKey("y"):
        PLX_OPERANDS(4);
        return el.CurveToY(Num(4, 0), Num(4, 1), Num(4, 2), Num(4, 3));
    case OperatorKey("h"):
        return el.ClosePath();
    case OperatorKey("re"):
        PLX_OPERANDS(4);
        return el.Rect(Num(4, 0), Num(4, 1), Num(4, 2), Num(4, 3));
    case OperatorKey("S"):
        // The three flags are stroke, fill and the nonzero winding rule; f* and B* pass false for
        // the last to fill by the even-odd rule.
        return el.PaintPath(true, false, false);
    case OperatorKey("s"):
        // The answer of ClosePath is dropped on purpose here: the painting after it decides
        // whether the element is complete.
        el.ClosePath();
        return el.PaintPath(true, false, false);
    case OperatorKey("f"):
    case OperatorKey("F"):
        return el.PaintPath(false, true, true);
    case OperatorKey("f*"):
        return el.PaintPath(false, true, false);
    case OperatorKey("B"):
        return el.PaintPath(true, true, true);
    case OperatorKey("B*"):
        return el.PaintPath(true, true, false);
    case OperatorKey("b"):
        return el.ClosePathElement();
    case OperatorKey("b*"):
        return el.ClosePathElementEvenOdd();
    case OperatorKey("n"):
        return el.PaintNoPath();
    case OperatorKey("W"):
        return el.SetClip(true);
    case OperatorKey("W*"):
        return el.SetClip(false);

    // Graphics state.
    case OperatorKey("q"):
        return el.SaveState();
    case OperatorKey("Q"):
        return el.RestoreState();
    case OperatorKey("cm"):
        PLX_OPERANDS(6);
        // Finite operands can still overflow the product: two scales of 1e200 in a row ask for
        // 1e400, past the largest double of about 1.8e308. The matrix is therefore tested after
        // the concatenation and not the operands before it.
        el.ConcatCTM(Num(6, 0), Num(6, 1), Num(6, 2), Num(6, 3), Num(6, 4), Num(6, 5));
        if (!gs.GetCTM().IsFinite()) [[unlikely]]
            DegenerateCTM(el);
        return true;
    case OperatorKey("ri"):
        if (have < 1 || !Operand(1, 0)->IsName()) return Unrecognised(op);
        gs.SetRenderingIntent(RenderingIntentFromName(Operand(1, 0)->GetName()));
        return true;
    case OperatorKey("gs"):
        PLX_OPERANDS(1);
        return DispatchExtGState();

    // Colour.
    case OperatorKey("CS"):
        PLX_OPERANDS(1);
        return DispatchColorSpace(true);
    case OperatorKey("cs"):
        PLX_OPERANDS(1);
        return DispatchColorSpace(false);
    case OperatorKey("SC"):
        PLX_OPERANDS(1);
        return DispatchComponents(true);
    case OperatorKey("sc"):
        PLX_OPERANDS(1);
        return DispatchComponents(false);
    case OperatorKey("SCN"):
        PLX_OPERANDS(1);
        return DispatchPatternColor(true);
    case OperatorKey("scn"):
        PLX_OPERANDS(1);
        return DispatchPatternColor(false);
    case OperatorKey("sh"):
        PLX_OPERANDS(1);
        return el.SetShadingElement(m_resources.GetShading(Operand(1, 0)->GetName()));

    // XObjects and inline images.
    case OperatorKey("Do"):
        PLX_OPERANDS(1);
        return DispatchXObject();
    // These two do nothing themselves; the image is read when ID arrives.
    case OperatorKey("BI"):
    case OperatorKey("EI"):
        return true;
    case OperatorKey("ID"):
        return InlineImage();

    // Text.
    case OperatorKey("BT"):
        return el.BeginText();
    case OperatorKey("ET"):
        return el.EndText();
    case OperatorKey("Tf"):
        PLX_OPERANDS(2);
        return DispatchTextFont();
    case OperatorKey("Td"):
        PLX_OPERANDS(2);
        return el.MoveTextPosition(Num(2, 0), Num(2, 1));
    case OperatorKey("TD"):
        PLX_OPERANDS(2);
        return el.MoveTextPositionSetLeading(Num(2, 0), Num(2, 1));
    case OperatorKey("T*"):
        return el.NextLine();
    case OperatorKey("Tj"):
        PLX_OPERANDS(1);
        return el.ShowText(TakeTop());
    case OperatorKey("TJ"):
        // An array read flat lies in m_flat and not on the operand stack, so it must be looked for
        // before the operand count is checked. Both flags are cleared before the text is shown, so
        // that the array is neither shown again nor later dropped as a tail that no TJ took, even
        // when showing it raises.
        if (m_flat_pending) {
            m_flat_pending = m_flat_tail = false;
            return el.ShowTextArray(m_flat);
        }
        PLX_OPERANDS(1);
        return el.ShowTextArray(TakeTop());
    case OperatorKey("'"):
        PLX_OPERANDS(1);
        return el.NextLineShowText(TakeTop());
    case OperatorKey("\""): {
        PLX_OPERANDS(3);
        // The two spacings are read into locals first. C++ leaves the order of argument evaluation
        // open, and after TakeTop the count of three would start one entry too low.
        const double aw = Num(3, 0);
        const double ac = Num(3, 1);
        return el.NextLineShowTextSpaced(TakeTop(), aw, ac);
    }
    // The glyph's width and box must be numbers; nothing reads them, so they are not kept.
    case OperatorKey("d0"):
        PLX_OPERANDS(2);
        for (size_t i = 0; i < 2; ++i) Num(2, i);
        return true;
    case OperatorKey("d1"):
        PLX_OPERANDS(6);
        for (size_t i = 0; i < 6; ++i) Num(6, i);
        return true;

    // Marked content.
    case OperatorKey("BMC"):
        // Pushed before the operand check, so that a BMC without its tag still leaves an entry for
        // its EMC to pop. Null stands for content that no optional content dictionary governs.
        if (mp_context) mp_context->PushMarkedContent(nullptr);
        PLX_OPERANDS(1);
        return el.SetMarkedContentBegin(TakeTop(), nullptr, nullptr);
    case OperatorKey("BDC"):
        PLX_OPERANDS(2);
        return DispatchMarkedContent(false);
    case OperatorKey("EMC"):
        if (mp_context) mp_context->PopMarkedContent();
        return el.SetMarkedContentEnd();
    case OperatorKey("MP"):
        PLX_OPERANDS(1);
        return el.SetMarkedContentPoint(TakeTop(), nullptr, nullptr);
    case OperatorKey("DP"):
        PLX_OPERANDS(2);
        return DispatchMarkedContent(true);
    case OperatorKey("BX"):
        el.BeginCompatibility();
        return true;
    case OperatorKey("EX"):
        el.EndCompatibility();
        return true;
    case OperatorKey("PS"):
        // PS is recognised but not executed; its operands only choose which issue is recorded.
        return have != 0 ? Unrecognised(op) : Malformed();
    default:
        break;
    }
#undef PLX_OPERANDS
    if (const StateOperator* shared = FindStateOperator(key)) {
        if (have < shared->operands) return Malformed();
        // The operator gets a pointer to the lowest of its own operands: with five on the stack
        // and three needed, that is entry 2.
        return shared->run(el, &m_operand_stack[have - shared->operands]);
    }
    return Classify(op);
}

// Arrays and the built-in names go to the element as the operand itself, with its ownership; any
// other name is replaced by the object that the resources hold for it.
bool ElementReaderImpl::DispatchColorSpace(bool stroke) {
    ElementBuilderImpl& el = *mp_element;
    SDF::Obj* operand = m_operand_stack.back();
    if (!operand->IsName() && !operand->IsArray()) return Malformed();
    // A space that cannot be built is this operator's error: the colour stays as it was and
    // the rest of the content is read.
    try {
        if (operand->IsArray() || IsInlineColorSpaceName(operand->GetName())) {
            return stroke ? el.SetStrokeColorSpaceObj(TakeTop())
                          : el.SetFillColorSpaceObj(TakeTop());
        }
        SDF::Obj* res = m_resources.GetColorSpace(operand->GetName(), false);
        // A null result, for a name the resources have no space for, is recorded as an unknown
        // operator and leaves the colour as it was.
        if (!res) return Unrecognised(stroke ? "CS" : "cs");
        return stroke ? el.SetStrokeColorSpaceRes(ColorSpace(res))
                      : el.SetFillColorSpaceRes(ColorSpace(res));
    } catch (const Common::Exception&) {
        return Malformed();
    }
}

bool ElementReaderImpl::DispatchComponents(bool stroke) {
    const size_t n = m_operand_stack.size();
    // One, three and four are the component counts of grey, RGB and CMYK and take the short way.
    // Any other count, such as the two components of a two-ink space, goes the general way that
    // SCN and scn use.
    if (n != 1 && n != 3 && n != 4) return DispatchPatternColor(stroke);
    return SetColorComponents(*mp_element, stroke, m_operand_stack.data(), n);
}

bool ElementReaderImpl::DispatchPatternColor(bool stroke) {
    ElementBuilderImpl& el = *mp_element;
    const size_t n = std::min(m_operand_stack.size(), kMaxColorOperands);
    // Reading starts at the top n operands: of 40, the first 7 are skipped. The numbers land in
    // m_scn_color, and the result is the operand that names a pattern, or null for a plain colour.
    SDF::Obj* last = ReadPatternColor(&m_operand_stack[m_operand_stack.size() - n], n, m_scn_color);
    if (!last) return stroke ? el.SetStrokeColor(m_scn_color) : el.SetFillColor(m_scn_color);
    int32_t res_level = -1;
    SDF::Obj* pattern = m_resources.GetPattern(last->GetName(), &res_level);
    // A pattern used inside its own cell would recurse without end, so the element gets a marker
    // for an open pattern in its place. This has to come before the pattern is set.
    if (IsOpenContent(pattern)) return stroke ? el.SetStrokeOpenPattern() : el.SetFillOpenPattern();
    // The lookup reports which resource dictionary held the pattern. Its content level is passed
    // along because a pattern's matrix relates to the content that owns the pattern, which may
    // enclose the one being read.
    const int32_t level = ResourceLevelToContentLevel(res_level);
    try {
        return stroke ? el.SetStrokePattern(pattern, m_scn_color, level)
                      : el.SetFillPattern(pattern, m_scn_color, level);
    } catch (const Common::Exception&) {
        // A pattern whose shading cannot be built is this operator's error.
        return Malformed();
    }
}

bool ElementReaderImpl::DispatchXObject() {
    SDF::Obj* xobject = m_resources.GetXObject(m_operand_stack.back()->GetName());
    // Refuses a form that draws itself, directly or through other forms. Nothing has been pushed
    // on the context yet, so there is nothing to undo.
    if (IsOpenContent(xobject)) return Malformed();
    if (mp_context) {
        SDF::Obj* oc = xobject->FindObj(SDF::e_OC);
        // An entry is pushed even without an /OC dictionary, as null, so that with a context each
        // accepted Do makes exactly one. The visibility is then worked out with that entry in
        // place, before the element is set.
        mp_context->PushMarkedContent(oc && oc->IsDict() ? oc : nullptr);
        mp_element->SetVisible(mp_context->GetElementVisibility());
    }
    const bool result = mp_element->SetXObjectElement(xobject);
    // The answer alone does not tell whether an element came out, so the element is asked. The
    // issue is recorded only when the document keeps issues.
    if (!mp_element->ElementReady() && mp_docbase && mp_docbase->GetIssueLevel() != 0)
        mp_docbase->GetIssueRecorder().AddObjIssue(SDF::e_issue_xobject_without_element, xobject);
    return result;
}

bool ElementReaderImpl::DispatchExtGState() {
    try {
        SDF::Obj* dict = m_resources.Find(SDF::e_ExtGState, m_operand_stack.back()->GetName());
        if (!dict) return Malformed();
        SDF::Obj* smask = dict->FindObj(SDF::e_SMask);
        // A graphics state that applies a soft mask while that mask's own group is being read
        // would recurse, so the whole operator is refused, not just its mask.
        if (smask && IsOpenContent(smask)) return Malformed();
        return mp_element->ApplyExtGState(dict);
    } catch (const Common::Exception&) {
        // Unlike the colour helpers, this one records no malformed content for a raise; reading
        // simply goes on.
        return true;
    }
}

// Serves BDC and DP, which take the same operands: a tag and, above it, either a property
// dictionary or the name of one in the resources.
bool ElementReaderImpl::DispatchMarkedContent(bool point) {
    ElementBuilderImpl& el = *mp_element;
    // The properties lie on top and the tag beneath, so they have to be taken in this order.
    SDF::OwnedObj props = TakeTop();
    SDF::Obj* res_props = nullptr;
    if (props->IsName()) {
        try {
            res_props = m_resources.GetProperties(props->GetName());
        } catch (const Common::Exception&) {
            // DP is dropped with its operands; BDC takes the name as its properties.
            if (point) return true;
        }
    }
    SDF::OwnedObj tag = TakeTop();
    if (res_props) {
        // The name goes back to the stack and is released with it.
        Push(props.release());
    }
    // The element gets either an owned props or a borrowed res_props, not both: after the push
    // above, props is empty. A point returns before the context is touched, since no EMC follows
    // to pop an entry.
    if (point) return el.SetMarkedContentPoint(std::move(tag), std::move(props), res_props);
    if (mp_context) {
        // "/OC /MC0 BDC" pushes the dictionary that /MC0 names, while "/Span" with an inline
        // dictionary pushes null. Both make one entry, so the EMC that follows pops the right one.
        const bool oc = tag->IsName(SDF::e_OC) && res_props && res_props->IsDict();
        mp_context->PushMarkedContent(oc ? res_props : nullptr);
        if (oc) el.SetVisible(mp_context->GetElementVisibility());
    }
    return el.SetMarkedContentBegin(std::move(tag), std::move(props), res_props);
}

bool ElementReaderImpl::DispatchTextFont() {
    const double size = Num(2, 1);
    const char* name = Operand(2, 0)->GetName();
    // The reference from FontFor is used up within this statement, as a later call may empty the
    // map it points into.
    return mp_element->SetTextFont(FontFor(m_resources.GetFont(name), name), size);
}

// Fonts are remembered by the address of their dictionary, so two names for one dictionary share a
// handle.
const Font& ElementReaderImpl::FontFor(SDF::Obj* dict, const char* name) {
    const auto known = m_content_fonts.find(dict);
    if (known != m_content_fonts.end()) return known->second;
    // The handle is built first: a font that cannot be built leaves the remembered ones as
    // they were.
    Font font = BuildFont(dict, name);
    // A full map is emptied as a whole, which ends the references handed out before. Fonts still
    // needed are built again when they are next selected.
    if (m_content_fonts.size() >= kMaxContentFonts) m_content_fonts.clear();
    return m_content_fonts.emplace(dict, std::move(font)).first->second;
}

Font ElementReaderImpl::BuildFont(SDF::Obj* dict, const char* name) {
    try {
        return Font(dict);
    } catch (const Common::Exception& refusal) {
        // A stand-in that cannot be made either leaves the refusal to drop the operator.
        Font stand_in;
        try {
            stand_in = Font::CreateStandIn(dict);
        } catch (const Common::Exception&) {
            throw refusal;
        }
        // A font is built again after the handle map was emptied, so the map cannot tell whether
        // the note was made; this separate list keeps it to one per dictionary.
        if (std::find(m_noted_fonts.begin(), m_noted_fonts.end(), dict) == m_noted_fonts.end()) {
            m_noted_fonts.push_back(dict);
            const std::string base = stand_in.GetName();
            const uint32_t number = ContentNote::ObjectNumber(dict);
            const Font::Base14Type standard = stand_in.GetStandIn();
            const std::string instead =
                standard != Font::e_null
                    ? std::string(Fnt::GetBase14Font(standard).name) + " stands in for it"
                    : "its codes are read through its encoding and /ToUnicode, with a stand-in "
                      "for its descendant font";
            // Reads, for example, "The font /F1 (Name) of object 12 cannot be read (reason); ...".
            // An empty base name or an object number of 0 leaves its part out.
            AddNote({ContentNote::e_font_stand_in,
                     std::string("The font /") + name + (base.empty() ? "" : " (" + base + ")") +
                         (number ? " of object " + std::to_string(number) : std::string()) +
                         " cannot be read (" + refusal.GetMessage() + "); " + instead});
        }
        return stand_in;
    }
}

void ElementReaderImpl::DegenerateCTM(ElementBuilderImpl& el) {
    // Scales past the largest double leave infinities, and their products NaN, which no
    // measure of what is drawn can use: the matrix is the degenerate one it stands for, and
    // what is drawn under it has no extent.
    GStateImpl& gs = el.State();
    // With every entry zero, a later cm with finite operands multiplies to zero again, so the
    // matrix stays finite until a Q brings back an earlier one.
    const Common::Matrix2D degenerate(0, 0, 0, 0, 0, 0);
    gs.SetTransform(degenerate);
    gs.SetCTM(degenerate);
    const SDF::Obj* content = CurrentContent();
    // The text carries the object number, so the comparison by text lets through one note for each
    // content object, however many cm operators overflow in it.
    AddNoteOnce({ContentNote::e_read_around,
                 "The matrix of a cm operator in " +
                     (content ? "the content of object " +
                                    std::to_string(ContentNote::ObjectNumber(content))
                              : std::string("the page's content")) +
                     " overflows; what is drawn under it is not read"});
}

// Compares addresses, not contents, against the dictionaries of the open levels. A level without a
// dictionary holds null and is skipped, so a null obj is not taken for open.
bool ElementReaderImpl::IsOpenContent(const SDF::Obj* obj) const {
    for (const SDF::Obj* open : m_content_dicts)
        if (open && open == obj) return true;
    return false;
}

} // namespace plx::PDF
