#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Filters/FilterWriter.h"
#include "PDF/Element.h"
#include "PDF/Content/GStateStack.h"
#include "PDF/Page.h"

namespace plx::Filters {
class MemoryFilter;
}
namespace plx::SDF {
class DocBase;
class Obj;
class SDFDoc;
} // namespace plx::SDF

namespace plx::PDF {

class GState;
class GStateImpl;

// Turns content elements (made by an ElementBuilder or read from existing content) into
// content-stream operators, and stores them as a new stream of a document, as the new data
// of an existing stream, or as page content behind, in front of or instead of the page's
// own. Before each element it writes only the graphics-state difference between the
// element's state and the state written so far; consecutive text runs become one Tj or TJ.
// Named operands (fonts, XObjects, shadings, colour spaces, patterns, ExtGStates, property
// lists) go into a resource dictionary of the writer's own under names it makes (a category
// prefix and a counter that is never reset); equal ExtGState dictionaries are shared across
// the document.
//
// Calling order: one Begin, any number of Write operations, End; then the writer may begin
// again. Every operator ends with a carriage return, operands are separated by one blank,
// and the content is Flate-compressed at End. Text runs wait until a non-text element (or a
// state change) writes them; text is only ever written inside BT ... ET: a run written while
// no text object is open gets one that the writer opens and closes itself. Runs still
// waiting at End are left out (close a text object with an e_text_end element first), and
// a new Begin starts with none.
//
// The objects the writer creates belong to the document; elements and their objects are
// borrowed for the call. Used by one thread.
class ElementWriterImpl {
public:
    enum Placement : uint32_t { e_behind = 0, e_in_front = 1, e_instead = 2 };

    ElementWriterImpl();
    ElementWriterImpl(const ElementWriterImpl&) = delete;
    ElementWriterImpl& operator=(const ElementWriterImpl&) = delete;
    ~ElementWriterImpl();

    // Content for a new stream of `doc` (the placement is kept but changes nothing).
    void Begin(SDF::SDFDoc& doc, uint32_t placement = e_in_front);
    // Content that replaces the data of `stream` (an indirect stream of a document).
    void Begin(SDF::Obj* stream);
    // Content for a page: coordinates follow the visible page (crop box and rotation), and
    // End combines it with the page's /Contents. Raises (condition "m_page") for an invalid
    // page. New resources go into the page's own (inherited) resource dictionary, except
    // with e_instead, which gets a new one.
    void Begin(Page page, Placement placement);
    void WriteElement(Element& element);
    // The element inside a q ... Q of its own.
    void WritePlacedElement(Element& element);
    // Writes only the difference between `gs` (the element's state) and the written state.
    // With `reset_transform` the element's transform attribute is the identity afterwards.
    void WriteGStateChanges(Element& element, Element::Type type, GState& gs, bool reset_transform);
    // Bytes composed by the caller (a field's default-appearance colours after BT), written
    // as they are after the pending text. The writer does not read them: the state it keeps
    // as written does not follow what they set.
    void WriteBuffer(const uint8_t* data, size_t size);
    // Stores the content and answers the stream that received it (borrowed from the
    // document).
    SDF::Obj* End();

    // Puts `obj` into the resource dictionary under `category` and answers its name (without
    // the slash; valid until the next call). An indirect object already there keeps its
    // name; anything else gets prefix + counter, the counter counting every try.
    const char* AddResource(const char* category, const char* prefix, SDF::Obj* obj);
    const char* AddColorSpaceResource(SDF::Obj* cs) { return AddResource("ColorSpace", "CS", cs); }
    const char* AddPatternResource(SDF::Obj* pattern) {
        return AddResource("Pattern", "PT", pattern);
    }
    const char* AddExtGStateResource(SDF::Obj* gs) { return AddResource("ExtGState", "G", gs); }

    // The resource dictionary of the current content; null before the first Begin.
    SDF::Obj* GetResources() const { return mp_resources; }

private:
    // Output.
    void Op(const char* text);
    void Text(const char* text);
    void Blank() { m_writer.WriteUChar(' '); }
    void EndLine() { m_writer.WriteUChar('\r'); }
    void Number(double value) { m_writer.WriteDouble(value); }
    void Integer(int64_t value);
    void Numbers(const double* values, size_t n);
    void Matrix(const Common::Matrix2D& mtx);
    void NameOp(const char* name, const char* op);

    void SetDocument(SDF::SDFDoc* doc);
    void StartContent(SDF::SDFDoc* doc);

    void WritePath(const Element& element);
    void WriteTextRun(Element& element);
    void WriteNewTextLine(Element& element);
    void WriteInlineImage(const Element& element);
    void WriteMarkedContent(const Element& element, const char* op, const char* props_op);
    void WriteTextArray();
    void OpenOwnTextObject();
    void CloseOwnTextObject();
    void DropPendingText();

    // Graphics-state output.
    void WriteExtGStateChanges(Element& element, GState& gs, Common::Matrix2D& transform);
    void WriteColor(GState& gs, bool stroke);
    void WriteLineState(GState& gs);
    void WriteTextState(GState& gs);
    // One attribute whose operand is the value itself: when the element's value `e` differs
    // from the written `cur`, pending text is written, `set` updates the written state and
    // the value and `op` follow.
    template <class T, class Set> void Update(T e, T cur, const char* op, Set set) {
        if (e == cur) return;
        WriteTextArray();
        set();
        WriteValue(e);
        Op(op);
    }
    void WriteValue(double value) { Number(value); }
    void WriteValue(int32_t value) { Integer(value); }
    void ApplySoftMaskMatrix(Element& element, GState& gs, Common::Matrix2D& transform);

    // Resources and ExtGStates.
    void BeginExtGState();
    SDF::Obj* FindOrAddExtGState(SDF::Obj* dict);
    void WriteExtGState();
    SDF::Obj* CategoryDict(const char* category);

    // The used-code record of fonts with /_Subst.
    void RecordUsedCodes(Element& element);
    void FlushUsedCodes();

    // Page content.
    SDF::Obj* EndPage();
    SDF::Obj* EndNewStream();
    SDF::Obj* EndTargetStream();
    SDF::Obj* NewContentStream(const uint8_t* data, size_t size, bool compress);

    GStateImpl& Written() const { return *m_written.GetCurrent(); }

    SDF::Obj* mp_pending_gs = nullptr;
    GStateStack m_written;
    std::unique_ptr<Filters::MemoryFilter> mp_buffer;
    Filters::FilterWriter m_writer;
    std::vector<std::vector<uint8_t>> m_pending_strings;
    size_t m_pending_count = 0; // strings of m_pending_strings in use
    std::vector<double> m_pending_adjustments;
    char m_name[256];
    uint32_t m_placement = e_in_front;
    bool m_compress = true;
    bool m_text_open = false; // a BT was written and its ET not yet
    bool m_own_text = false;  // ... and the writer opened it itself
    SDF::Obj* mp_page = nullptr;
    SDF::SDFDoc* mp_doc = nullptr;
    SDF::Obj* mp_target = nullptr;
    SDF::Obj* mp_resources = nullptr;
    int32_t m_name_counter = 0;
    uint64_t m_doc_stamp = 0;
    std::map<uint32_t, std::vector<SDF::Obj*>> m_gs_cache;
    SDF::Obj* mp_spare_gs = nullptr;

    // Per category dictionary of the current resources: the name of each indirect object in
    // it, so that a repeated resource is found without walking the dictionary.
    std::unordered_map<const SDF::Obj*, std::unordered_map<const SDF::Obj*, std::string>>
        m_resource_index;
    // Per font dictionary with /_Subst: its array and the codes it lists, written back at End.
    struct UsedCodes {
        SDF::Obj* array = nullptr;
        std::set<uint64_t> codes;
        bool added = false; // a code the array lacked was recorded
    };
    std::unordered_map<const SDF::Obj*, UsedCodes> m_used_codes;
    std::vector<double> m_scratch;
};

} // namespace plx::PDF
