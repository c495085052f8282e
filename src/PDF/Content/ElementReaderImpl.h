#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Common/Exception.h"
#include "Common/Matrix2D.h"
#include "PDF/ColorValue.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Content/ContentResources.h"
#include "PDF/Font.h"
#include "PDF/Content/IElementReader.h"
#include "SDF/Objects/OwnedObj.h"
#include "SDF/Read/Parser.h"

namespace plx::Filters {
class Filter;
}
namespace plx::SDF {
class DocBase;
}

namespace plx::PDF {

class ElementBuilderImpl;

// The content reader behind ElementReader: lexes the decoded content with its private
// parser, dispatches every operator to the current level's element (OprDispatch) and
// hands the element out as soon as an operator completed it.
//
// Each open content level has an element (kept and reused for every later level at the
// same depth), a decoded input filter, a resource dictionary and a content dictionary; the
// content dictionaries of the open levels serve to refuse recursion (a form that draws
// itself, a pattern used inside its own cell, a soft mask applied inside its own group).
// The page's /Contents array is read part by part as one stream, never concatenated: a
// string that a part's end cuts goes on in the next part, a part's end parts other tokens
// as white space does, and a part that cannot be decoded gives nothing.
//
// An operator that raises costs only itself: it is dropped (issue 12) and reading goes on
// after it. A content whose data cannot be read on (a damaged or oversized stream) ends
// where it fails, and so do the operators past kMaxDroppedOperators. A font dictionary
// that the factory refuses is read with a stand-in (Font::CreateStandIn). The stand-ins and
// the cuts are noted in words (GetNotes), at most kMaxNotes of them.
//
// The reader owns its elements and filters; objects are borrowed from the document. Used
// by one thread at a time.
class ElementReaderImpl : public IPDFElementReader, private SDF::Parser {
public:
    // Nesting of content levels (forms, groups, patterns, glyphs) that may be entered; a
    // deeper entry raises "Too deeply nested content", so that a hostile chain of forms
    // cannot exhaust memory or the caller's stack.
    static constexpr int32_t kMaxContentLevels = 64;
    // Operators that may raise and be dropped between two Begin calls; past them the
    // content counts as cut. A dropped operator costs about as much as reading ten
    // elements (the raise and its unwinding), so that this many cost a few seconds at
    // most, and a content of failing operators no more than one of unknown ones.
    static constexpr uint32_t kMaxDroppedOperators = 1'000'000;
    // Tokens that cannot be read (a bad hex digit, a stray ")") that are skipped between two
    // Begin calls; past them the content counts as cut. Content that is no content at all
    // (data of another kind, or decrypted with the wrong key) reaches them soon, and stops
    // before its bytes are taken for operators.
    static constexpr uint32_t kMaxUnreadTokens = 256;
    static constexpr size_t kMaxNotes = 32;
    // Dropped operators noted between two Begin calls: the first few tell what kind of
    // damage the content has, and leave room for the notes after them.
    static constexpr size_t kMaxOperatorNotes = 8;
    // Draws of one form at one place (under one CTM) that are read between two Begin calls.
    // A copy past them draws nothing that the ones before did not: it is entered as an empty
    // form, and noted. Forms that each draw the next one twice at the same place would
    // otherwise double the page's work with every level of nesting, while a marker form
    // drawn at a hundred thousand places is read whole.
    static constexpr uint32_t kMaxFormCopies = 1000;
    // Copies drawn by copies that are read between two Begin calls, a copy being a draw of
    // a form already entered since Begin. A content read once draws what its operators say,
    // but a copy reads its operators once more, and a copy inside it once more again: forty
    // forms that each draw the next twice, each time at a place of its own, ask for 2^40
    // draws from 11 KB. Copies past these are entered as empty forms, and noted; these cost
    // about a second. Real pages stay far below (a table of forms whose cells draw forms of
    // their own makes some thousands), and the draws of a content read once are not counted:
    // a layer that draws a marker at a hundred thousand places is read whole.
    static constexpr uint32_t kMaxRepeatedCopies = 50'000;

    ElementReaderImpl();
    ~ElementReaderImpl() override;

    Element* Next() override;
    Element* Current() override;
    void FormBegin() override;
    void SoftMaskBegin(bool ignore_transform) override;
    void PatternBegin(GState* gs, bool fill, bool reset_ctm) override;
    void Type3FontBegin(const CharIterator& ch, SDF::Obj* resources) override;
    void TransparencyGroupBegin() override;
    bool End() override;
    bool IsFormEmpty() override;
    Common::Matrix2D GetPatternMatrix(GState* gs, bool fill) override;

    void Begin(SDF::Obj* content_stream, SDF::Obj* resources = nullptr,
               OCContext* context = nullptr, bool ignore_matrix = false) override;
    void Begin(Page page, OCContext* context = nullptr) override;
    GStateChangeIterator ChangesBegin() override;
    GStateChangeIterator ChangesEnd() override;
    bool IsChanged(int32_t attribute) override;
    void ClearChangeList() override;
    // This reader keeps no images: null.
    const Img::Bitmap* FindCachedImage(const SDF::Obj*) override { return nullptr; }

    // Executes one operator on the current element with the operands on the stack. False:
    // the element is complete; true: read on.
    virtual bool OprDispatch(const char* op);

    // After Begin on a stream: a further resource dictionary (borrowed; null adds nothing),
    // searched after the stream's own /Resources and before those given to Begin.
    void AddResources(SDF::Obj* resources);

    // The content level that owns resource dictionary `index`, or -1.
    int32_t ResourceLevelToContentLevel(int32_t index) const;
    // The stand-ins and cuts since the last Begin, in the order they happened; valid until
    // the next Begin.
    const std::vector<ContentNote>& GetNotes() const { return m_notes; }
    // Replaces kMaxDroppedOperators from the next Begin on (tests reach it with a few).
    void SetMaxDroppedOperators(uint32_t max) { m_max_dropped_operators = max; }
    // Replaces kMaxContentOperands (tests read arrays in parts with a few).
    void SetMaxOperands(size_t max) { m_max_operands = max; }

private:
    bool ContainerOperator(const char* keyword) override;

    // Levels.
    void ResetState();
    void ReleaseLevels();
    void BeginContentLevel(const GStateImpl* parent_state, ElementBuilderImpl* parent_element,
                           SDF::Obj* struct_parents, SDF::Obj* content_dict);
    void SetupDefaultColorSpaces(ElementBuilderImpl* parent);
    void CloseContent();
    // Gives the unread rest of the current window back to the enclosing level's filter and
    // makes `filter` (taken over) the input of the new level.
    void EnterInput(std::unique_ptr<Filters::Filter> filter);
    void CheckNesting() const;
    bool IsOpenContent(const SDF::Obj* obj) const;
    Common::Matrix2D GetParentCTM() const;
    void FindPatternParentLevel(int32_t level, int32_t& parent, int32_t& smask) const;
    SDF::Obj* GetStructParentEntry(SDF::Obj* obj) const;

    // Reading.
    bool ProcessOperators();
    // GetObj for the content: an array of strings and numbers stays flat (m_flat) while
    // the next token may be the TJ that shows it.
    bool GetOperand();
    void ClearOperands();
    // The decoded stream of the next part of /Contents that has one; parts that are no
    // stream or cannot be decoded are passed over (noted and recorded). Null after the last.
    std::unique_ptr<Filters::Filter> OpenNextContentPart();
    bool SwitchToNextPart();
    bool ContinueInput() override;
    bool InlineImage();
    void AddContentIssue(int32_t code);
    // Ends the current level's content where its data failed; false, as at its end.
    bool CutContent(const std::string& reason);
    // Counts a dropped operator (issue 12); false once too many were dropped.
    bool DropOperator();
    // At the end of the current input: notes a cut when a decoder of it ended on damaged
    // data.
    void NoteDamagedInput();
    // The form, pattern or glyph stream being read; null for the page's content.
    const SDF::Obj* CurrentContent() const;
    // Operands that no operator takes: an operator takes at most a few dozen (a colour of
    // 32 components and its pattern), and the operands before those are never read. Past
    // kMaxLooseOperands before one operator, all but the last kKeptOperands are dropped
    // (noted once), so that ten million numbers in a 20 KB stream hold no object each.
    static constexpr size_t kMaxLooseOperands = 4096;
    // The elements of one operand (a TJ array, a dash array, a property dictionary, its
    // keys and values) and the operands before it: a page's longest TJ holds some ten
    // thousand, and an array of sixteen million numbers (30 KB of Flate data) took 1.4 GB.
    // An array of strings and numbers that reaches it is shown by TJ, the one operator that
    // takes such an array, part by part as it is read (ReadLongArrayOn); any other larger
    // operand fails its operator ("Too many operands"), which is dropped.
    static constexpr size_t kMaxContentOperands = size_t(1) << 20;
    static constexpr size_t kKeptOperands = 64;
    void DropLooseOperands();
    // The part of a long text array just read into m_flat (its `first`): false, with "TJ"
    // as the token, for TJ to show it now; true, reading on, when it holds no string yet.
    bool ShowLongArrayPart(bool first) __attribute__((cold));
    // Reads on the long text array that the current level's input stands in; answers as
    // GetOperand. Its last part waits for the operator after it, as any text array does.
    bool ReadLongArrayOn() __attribute__((cold));
    // Forgets the long text arrays of the current level and of those inside it.
    void EndLongArrays();
    // Drops the last part of a long text array that no TJ took, noted.
    void DropLongArrayTail() __attribute__((cold));
    // Notes the operator `keyword` dropped for `reason`, up to kMaxOperatorNotes of them.
    void NoteDroppedOperator(const char* keyword, const std::string& reason);
    // Notes the damage an operator or a token met, unless kMaxOperatorNotes were noted or
    // the same note was.
    void AddOperatorNote(std::string text);
    // Skips a token that cannot be read, for `reason`, with the operands before it, and
    // notes it as NoteDroppedOperator does; false once too many were skipped.
    bool SkipUnreadToken(const std::string& reason);
    // True when the lexer raised `fault` on a token (a bad hex digit, a stray ")"); false for
    // the faults of the data under it (a decoder, the file), which end the content.
    static bool IsTokenFault(const Common::Exception& fault);
    // Where the current level's content comes from, for the notes.
    std::string ContentPlace() const;
    void AddNote(ContentNote note);
    // AddNote unless a note of the same text was kept.
    void AddNoteOnce(ContentNote note);
    // Makes the element's CTM, which a cm operator made overflow, the degenerate matrix, and
    // notes it once for the content.
    void DegenerateCTM(ElementBuilderImpl& el);
    enum DrawKind { e_first_draw, e_copy, e_copy_past_bound };
    // Counts a draw of `form` under `ctm`: a copy past kMaxFormCopies (noted once for the
    // form) or kMaxRepeatedCopies (noted once) is past the bound.
    DrawKind CountFormDraw(SDF::Obj* form, const Common::Matrix2D& ctm);
    // Notes the first time on this content that an element met a bound of what it may hold
    // (an ElementBuilderImpl::BoundMet).
    void NoteBoundMet(uint8_t met);

    // Operands, the top `n` of the stack counted from the lowest of them.
    double Num(size_t n, size_t i) const;
    SDF::Obj* Operand(size_t n, size_t i) const;
    SDF::OwnedObj TakeTop();
    bool DispatchColorSpace(bool stroke);
    bool DispatchComponents(bool stroke);
    bool DispatchPatternColor(bool stroke);
    bool DispatchXObject();
    bool DispatchExtGState();
    bool DispatchMarkedContent(bool point);
    bool DispatchTextFont();
    // The handle of the font dictionary `dict` (null: an empty handle), from the fonts
    // selected on this content or built and remembered there. Valid until the next call.
    const Font& FontFor(SDF::Obj* dict, const char* name);
    // The font of `dict`, or its stand-in when the factory refuses it (noted once).
    Font BuildFont(SDF::Obj* dict, const char* name);
    bool Malformed();
    bool Unrecognised(const char* op);
    bool Classify(const char* op);

    std::vector<std::unique_ptr<ElementBuilderImpl>> m_elements;
    std::vector<Common::Matrix2D> m_level_matrices;
    int32_t m_depth = 0;
    ElementBuilderImpl* mp_element = nullptr;
    ContentResources m_resources;
    SDF::DocBase* mp_docbase = nullptr;
    SDF::Obj* mp_contents = nullptr;
    uint32_t m_part_index = 0;
    uint32_t m_part_count = 0;
    std::vector<std::unique_ptr<Filters::Filter>> m_filters;
    bool m_content_end = true;
    OCContext* mp_context = nullptr;
    std::vector<SDF::Obj*> m_content_dicts;
    // Set when an operator met inside an array or dictionary completed the element, so that
    // the keyword the parser hands back afterwards is not executed a second time.
    bool m_dispatched_in_container = false;
    // The last operand, read without objects; it lies above the operand stack while set.
    SDF::FlatArray m_flat;
    bool m_flat_pending = false;
    // m_flat is the last part of a long text array: a TJ shows it, anything else drops it.
    bool m_flat_tail = false;
    // The levels whose input stands inside a long text array (innermost last), each with the
    // numbers after the last string of the part shown, which move the next string.
    struct LongTextArray {
        int32_t level;
        double kerns;
    };
    std::vector<LongTextArray> m_long_arrays;
    ColorValue m_scn_color; // scratch of SC/SCN components
    // Pages switch between their fonts with every line, and a page of a large manual may
    // use fifty: the handles of the fonts selected on this content, by dictionary, so that
    // each is built once and the document's cache keeps every one in use. Up to
    // kMaxContentFonts, then they start afresh; cleared at every Begin, so that no handle
    // outlives the content it was found on.
    static constexpr size_t kMaxContentFonts = 1024;
    std::unordered_map<const SDF::Obj*, Font> m_content_fonts;
    std::vector<ContentNote> m_notes;
    // The dictionaries whose stand-ins were noted since Begin.
    std::vector<const SDF::Obj*> m_noted_fonts;
    uint32_t m_dropped_operators = 0;
    uint32_t m_max_dropped_operators = kMaxDroppedOperators;
    uint32_t m_unread_tokens = 0;
    size_t m_noted_operators = 0;
    uint32_t m_noted_bounds = 0; // a bit per ElementBuilderImpl::BoundMet noted since Begin
    // The draws of each form at each place since Begin (IsCopyPastBound).
    struct FormDraw {
        const SDF::Obj* form;
        Common::Matrix2D ctm;
        bool operator==(const FormDraw&) const = default;
    };
    struct FormDrawHash {
        size_t operator()(const FormDraw& draw) const;
    };
    std::unordered_map<FormDraw, uint32_t, FormDrawHash> m_form_draws;
    // The forms entered since Begin, the copies drawn by copies since (CountFormDraw), and
    // the depth of the outermost level read as a copy, 0 outside any.
    std::unordered_set<const SDF::Obj*> m_entered_forms;
    uint64_t m_repeated_copies = 0;
    int32_t m_copy_depth = 0;
};

} // namespace plx::PDF
