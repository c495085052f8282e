/*
 * Turns page elements into content-stream operators in a memory buffer and stores the bytes in a
 * document when the content ends. StartContent empties the buffer and puts one default graphics
 * state at the bottom of m_written. WriteElement settles the text object, writes the state
 * difference, then the waiting text, and last the element's own operator. Text strings wait in
 * m_pending_strings, so code that adds an operator has to call WriteTextArray first, or the
 * operator lands ahead of text that came before it. End flushes the writer and hands the buffer to
 * the given stream, to the page or to a new stream.
 */
#include "PDF/Content/ElementWriterImpl.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/FilterReader.h"
#include "Filters/FlateEncode.h"
#include "Filters/MemoryFilter.h"
#include "PDF/ColorSpace.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Content/GStateImpl.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/Objects/Str.h"

namespace plx::PDF {

namespace {

constexpr size_t kInitialBuffer = 8192;

} // namespace

ElementWriterImpl::ElementWriterImpl()
    : mp_buffer(std::make_unique<Filters::MemoryFilter>(kInitialBuffer, false)) {
    m_name[0] = 0;
    m_writer.SetFilter(mp_buffer.get());
}

ElementWriterImpl::~ElementWriterImpl() {
    // The writer was given a plain pointer to the buffer that mp_buffer owns, so the pointer is
    // taken back before the members are destroyed.
    m_writer.SetFilter(nullptr);
}

// No separator is added in front of `text`. Operators that follow an operand therefore bring their
// own blank, as in " re" or " Tj", while those without operands, such as "BT", do not.
void ElementWriterImpl::Op(const char* text) {
    Text(text);
    EndLine();
}

void ElementWriterImpl::Text(const char* text) {
    m_writer.WriteBuffer(text, std::strlen(text));
}

void ElementWriterImpl::Integer(int64_t value) {
    if (value < 0) {
        m_writer.WriteUChar('-');
        value = -value;
    }
    m_writer.WriteInt64(value);
}

void ElementWriterImpl::Numbers(const double* values, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Blanks go between the numbers only: {1, 2} gives "1 2", and the caller's " m" supplies
        // the next blank.
        if (i) Blank();
        Number(values[i]);
    }
}

void ElementWriterImpl::Matrix(const Common::Matrix2D& mtx) {
    // This is the operand order that cm and Tm expect, with the translation last.
    const double values[6] = {mtx.m_a, mtx.m_b, mtx.m_c, mtx.m_d, mtx.m_h, mtx.m_v};
    Numbers(values, 6);
}

void ElementWriterImpl::NameOp(const char* name, const char* op) {
    m_writer.WriteUChar('/');
    Text(name);
    Op(op);
}

void ElementWriterImpl::SetDocument(SDF::SDFDoc* doc) {
    const uint64_t stamp = doc ? doc->GetImpl()->GetSerial() : 0;
    // The cached ExtGStates are plain pointers into the old document. The address alone does not
    // prove that the document is the same, since a new one can be allocated where a destroyed one
    // lay, so the serial is compared as well.
    if (doc != mp_doc || stamp != m_doc_stamp) {
        m_gs_cache.clear();
        mp_spare_gs = nullptr;
    }
    mp_doc = doc;
    m_doc_stamp = stamp;
}

void ElementWriterImpl::StartContent(SDF::SDFDoc* doc) {
    m_compress = true;
    mp_page = nullptr;
    mp_target = nullptr;
    SetDocument(doc);
    mp_buffer->ResetBuffer();
    m_writer.SetFilter(mp_buffer.get());
    m_written.Clear();
    // A new content stream starts from the default graphics state, so the first element is
    // measured against that and not against what the previous content left behind.
    const GStateImpl fresh;
    m_written.Push(fresh);
    DropPendingText();
    m_text_open = m_own_text = false;
    mp_pending_gs = nullptr;
    m_resource_index.clear();
}

void ElementWriterImpl::Begin(SDF::SDFDoc& doc, uint32_t placement) {
    StartContent(&doc);
    mp_resources = doc.CreateIndirectDict();
    m_placement = placement;
}

void ElementWriterImpl::Begin(SDF::Obj* stream) {
    // Checked before StartContent, so a rejected stream leaves the writer's current state
    // untouched.
    PLX_VERIFY(stream && stream->IsStream() && stream->GetDoc(), "Not a stream of a document");
    StartContent(stream->GetDoc());
    mp_resources = mp_doc->CreateIndirectDict();
    // Set after StartContent, which clears mp_target. End looks at this pointer first to decide
    // where the content goes.
    mp_target = stream;
    m_placement = e_in_front;
}

SDF::Obj* ElementWriterImpl::End() {
    DropPendingText();
    if (m_text_open && m_own_text) Op("ET");
    m_text_open = m_own_text = false;
    // The End methods read mp_buffer directly, so everything the writer still holds has to reach
    // it first.
    m_writer.Flush();
    FlushUsedCodes();
    m_resource_index.clear();
    if (mp_target) return EndTargetStream();
    if (mp_page) return EndPage();
    return EndNewStream();
}

SDF::Obj* ElementWriterImpl::NewContentStream(const uint8_t* data, size_t size, bool compress) {
    std::unique_ptr<Filters::Filter> chain;
    if (compress) chain = std::make_unique<Filters::FlateEncode>(nullptr);
    return SDF::FileStream::CreateIndirect(*mp_doc->GetImpl(), data, size, std::move(chain));
}

SDF::Obj* ElementWriterImpl::EndTargetStream() {
    std::unique_ptr<Filters::Filter> chain;
    if (m_compress) chain = std::make_unique<Filters::FlateEncode>(nullptr);
    mp_target->SetStreamData(mp_buffer->GetBuffer(), static_cast<size_t>(mp_buffer->Count()),
                             std::move(chain));
    mp_target->Put(SDF::e_Resources, mp_resources);
    return mp_target;
}

SDF::Obj* ElementWriterImpl::EndNewStream() {
    PLX_VERIFY(mp_doc, "%s", "No document to write into");
    SDF::Obj* stream = NewContentStream(mp_buffer->GetBuffer(),
                                        static_cast<size_t>(mp_buffer->Count()), m_compress);
    stream->Put(SDF::e_Resources, mp_resources);
    return stream;
}

void ElementWriterImpl::WriteElement(Element& element) {
    const Element::Type type = element.GetType();
    // Text is only written inside a text object: the writer opens one of its own for runs
    // that come without, and closes it before anything else.
    const bool text_type = type == Element::e_text || type == Element::e_text_new_line;
    // Done before the state changes, because BT resets the text matrix: a Tm written ahead of it
    // would be lost. Closing comes first for the opposite reason, to keep cm and q out of the
    // writer's own text object.
    if (text_type && !m_text_open) OpenOwnTextObject();
    if (!text_type && m_own_text) CloseOwnTextObject();

    // A Q brings back the state saved by its q, which is what the element's state is then:
    // writing the difference first would only undo what the Q undoes anyway. What differs
    // after all is written with the next element.
    if (type != Element::e_group_end || m_written.Size() < 2)
        WriteGStateChanges(element, type, *element.GetGState(), false);
    // A text run leaves earlier runs waiting so that it can join them. If its state differs,
    // WriteGStateChanges has already written them.
    if (type != Element::e_text) WriteTextArray();

    switch (type) {
    case Element::e_path:
        WritePath(element);
        break;
    case Element::e_text_begin:
        Op("BT");
        m_text_open = true;
        break;
    case Element::e_text:
        WriteTextRun(element);
        break;
    case Element::e_text_new_line:
        WriteNewTextLine(element);
        break;
    case Element::e_text_end:
        // An ET without its BT (the writer's own text object was closed above) would
        // leave the content unbalanced.
        if (m_text_open) Op("ET");
        m_text_open = false;
        break;
    case Element::e_image:
        NameOp(AddResource("XObject", "Im", element.GetXObject()), " Do");
        break;
    case Element::e_inline_image:
        WriteInlineImage(element);
        break;
    case Element::e_shading:
        NameOp(AddResource("Shading", "Sh", element.GetXObject()), " sh");
        break;
    case Element::e_form:
        NameOp(AddResource("XObject", "Fm", element.GetXObject()), " Do");
        break;
    case Element::e_group_begin:
        Op("q");
        // The copy mirrors what q saves. With line width 1 written, then q, then width 3, the
        // matching Q pops back to 1, so a later element of width 3 gets its " w" again.
        m_written.Push(Written());
        break;
    case Element::e_group_end:
        Op("Q");
        // The bottom state stays even for a surplus Q, because Written() needs a current state.
        if (m_written.Size() >= 2) m_written.Pop();
        break;
    case Element::e_marked_content_begin:
        WriteMarkedContent(element, " BMC", " BDC");
        break;
    case Element::e_marked_content_end:
        Op("EMC");
        break;
    case Element::e_marked_content_point:
        WriteMarkedContent(element, " MP", " DP");
        break;
    default:
        break;
    }
}

void ElementWriterImpl::WriteBuffer(const uint8_t* data, size_t size) {
    WriteTextArray();
    m_writer.WriteBuffer(data, size);
}

void ElementWriterImpl::WritePlacedElement(Element& element) {
    WriteTextArray();
    if (m_own_text) CloseOwnTextObject();
    Op("q");
    m_written.Push(Written());
    WriteElement(element);
    // The run has to go out before Q, while the state written for it is still in force.
    WriteTextArray();
    if (m_own_text) CloseOwnTextObject();
    Op("Q");
    if (m_written.Size() >= 2) m_written.Pop();
}

void ElementWriterImpl::OpenOwnTextObject() {
    WriteTextArray();
    Op("BT");
    m_text_open = m_own_text = true;
}

void ElementWriterImpl::CloseOwnTextObject() {
    // Strings may only be shown inside a text object, so the waiting ones go before ET.
    WriteTextArray();
    Op("ET");
    m_text_open = m_own_text = false;
}

void ElementWriterImpl::WriteMarkedContent(const Element& element, const char* op,
                                           const char* props_op) {
    if (SDF::Obj* tag = element.GetMCTag())
        tag->Write(m_writer);
    else
        Text("/null");
    SDF::Obj* props = element.GetMCPropertyDict();
    // Without properties the short operator (BMC or MP) is enough. With them, a dictionary that
    // belongs to a document is named through /Properties, and a free-standing one is written in
    // place.
    if (!props) {
        Op(op);
        return;
    }
    Blank();
    if (props->GetDoc()) {
        m_writer.WriteUChar('/');
        Text(AddResource("Properties", "Pr", props));
    } else {
        props->Write(m_writer);
    }
    Op(props_op);
}

void ElementWriterImpl::WritePath(const Element& element) {
    const uint8_t* types = element.GetPathTypes();
    const int32_t type_count = element.GetPathTypesCount();
    const double* data = element.GetPathPoints();
    const double* data_end = data + element.GetPathPointCount();
    // Each segment type takes its own share of the flat number array: 2 for a move or line, 6 for
    // a curve, 4 for a rectangle, none for a close. The share is checked against data_end before
    // it is read.
    for (int32_t i = 0; i < type_count; ++i) {
        switch (types[i]) {
        case Element::e_moveto:
        case Element::e_lineto:
            PLX_VERIFY_AS(data + 2 <= data_end, "data_itr+2<=data_end", "Corrupted path data.");
            Numbers(data, 2);
            Op(types[i] == Element::e_moveto ? " m" : " l");
            data += 2;
            break;
        case Element::e_cubicto:
            PLX_VERIFY_AS(data + 6 <= data_end, "data_itr+6<=data_end", "Corrupted path data.");
            Numbers(data, 6);
            Op(" c");
            data += 6;
            break;
        case Element::e_rect:
            PLX_VERIFY_AS(data + 4 <= data_end, "data_itr+4<=data_end", "Corrupted path data.");
            for (int k = 0; k < 4; ++k) {
                Number(data[k]);
                Blank();
            }
            Op(" re");
            data += 4;
            break;
        case Element::e_closepath:
            Op("h");
            break;
        default:
            break;
        }
    }
    // W only marks the path for clipping; the painting operator after it makes the clip take
    // effect. This is why a path that is neither filled nor stroked still gets "n".
    if (element.IsClippingPath()) Op(element.IsClipWindingFill() ? "W" : "W*");
    const bool fill = element.IsFilled(), stroke = element.IsStroked();
    if (fill && stroke)
        Op(element.IsWindingFill() ? "B" : "B*");
    else if (fill)
        Op(element.IsWindingFill() ? "f" : "f*");
    else if (stroke)
        Op("S");
    else
        Op("n");
}

void ElementWriterImpl::WriteNewTextLine(Element& element) {
    double dx = 0, dy = 0;
    element.GetNewTextLineOffset(dx, dy);
    // T* moves down by the leading, which WriteGStateChanges has just brought up to date. With
    // leading 12, the offset (0, -12) gives "T*", while (5, -12) gives "5 -12 Td".
    if (dx == 0 && -dy == element.GetGState()->GetLeading()) {
        Op("T*");
        return;
    }
    Number(dx);
    Blank();
    Number(dy);
    Op(" Td");
}

void ElementWriterImpl::WriteTextRun(Element& element) {
    RecordUsedCodes(element);
    const uint8_t* bytes = element.GetTextData();
    const size_t size = element.GetTextDataSize();
    const double adjustment = element.GetPosAdjustment();
    // A run without adjustment extends the last string; any other run starts a new string with its
    // number in front. Runs A (0), B (0) and C (-120) become the strings AB and C and the single
    // adjustment -120, written as [(AB)-120(C)] TJ.
    if (adjustment == 0 && m_pending_count != 0) {
        std::vector<uint8_t>& last = m_pending_strings[m_pending_count - 1];
        last.insert(last.end(), bytes, bytes + size);
        return;
    }
    if (adjustment != 0) m_pending_adjustments.push_back(adjustment);
    // Used strings stay in the vector and are overwritten later, which saves allocating them
    // again; m_pending_count tells how many are valid.
    if (m_pending_count == m_pending_strings.size()) m_pending_strings.emplace_back();
    m_pending_strings[m_pending_count++].assign(bytes, bytes + size);
}

void ElementWriterImpl::WriteTextArray() {
    if (m_pending_count == 0) return;
    if (m_pending_adjustments.empty()) {
        const std::vector<uint8_t>& s = m_pending_strings[0];
        SDF::Str::WriteLiteral(m_writer, s.data(), s.size());
        Op(" Tj");
    } else {
        m_writer.WriteUChar('[');
        size_t next = 0;
        // There are either as many strings as adjustments or one more. The extra one is a first
        // run without adjustment, which has no number before it.
        if (m_pending_count > m_pending_adjustments.size()) {
            const std::vector<uint8_t>& s = m_pending_strings[next++];
            SDF::Str::WriteLiteral(m_writer, s.data(), s.size());
        }
        for (double adjustment : m_pending_adjustments) {
            Number(adjustment);
            const std::vector<uint8_t>& s = m_pending_strings[next++];
            SDF::Str::WriteLiteral(m_writer, s.data(), s.size());
        }
        Op("] TJ");
    }
    DropPendingText();
}

void ElementWriterImpl::DropPendingText() {
    m_pending_count = 0;
    m_pending_adjustments.clear();
}

void ElementWriterImpl::WriteInlineImage(const Element& element) {
    Op("BI");
    Text("/W ");
    // No blank is needed after the number, since the slash of the next key ends it, as in "/W 16/H
    // 8".
    Integer(element.GetImageWidth());
    Text("/H ");
    Integer(element.GetImageHeight());
    Text("/BPC ");
    Integer(element.GetBitsPerComponent());
    // The dictionary ends its line here, so that ID never runs into the last number.
    EndLine();
    if (element.HasImageColorSpace()) {
        const ColorSpace cs = element.GetImageColorSpace();
        SDF::Obj* obj = cs.GetImpl()->GetSDFObj();
        Text("/CS ");
        // A space that belongs to a document is named through the resources and a free-standing
        // one is written in place. Without an object the type picks a device name, with /DeviceRGB
        // for types outside 0 to 2.
        if (obj && obj->GetDoc()) {
            m_writer.WriteUChar('/');
            Text(AddColorSpaceResource(obj));
        } else if (obj) {
            obj->Write(m_writer);
        } else {
            static constexpr const char* kDevice[] = {"/DeviceGray", "/DeviceRGB", "/DeviceCMYK"};
            const int32_t type = cs.GetType();
            Text(type >= 0 && type < 3 ? kDevice[type] : "/DeviceRGB");
        }
        EndLine();
    }
    if (SDF::Obj* decode = element.GetDecodeArray()) {
        Text("/D ");
        decode->Write(m_writer);
        EndLine();
    }
    if (element.IsImageMask()) Op("/IM true");
    if (element.IsImageInterpolate()) Op("/I true");
    static constexpr const char* kIntents[] = {
        "/Intent /AbsoluteColorimetric",
        "/Intent /RelativeColorimetric",
        "/Intent /Saturation",
        "/Intent /Perceptual",
    };
    const int32_t intent = element.GetImageRenderingIntent();
    if (intent >= 0 && intent < 4) Op(kIntents[intent]);
    Op("ID");
    std::unique_ptr<Filters::Filter> data = element.GetImageData();
    Filters::FilterReader reader(data.get());
    m_writer.WriteFilter(reader);
    // The line end separates the image data from EI, so that the operator can be recognised.
    EndLine();
    Op("EI");
}

} // namespace plx::PDF
