/*
 * Reads the objects packed in an object stream. The constructor decodes the stream and reads its
 * leading table of number and offset pairs; each GetNextObj call then skips forward to the next
 * offset and parses one object. ContainerOperator turns "R" into a reference during that parsing,
 * and in rebuild mode it creates the table entries that references need.
 */
#include "SDF/ObjStmParser.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/DocImpl.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/Null.h"
#include "SDF/NumberCast.h"

namespace plx::SDF {

namespace {

// Object numbers an object stream may bring into a repaired table.
constexpr uint32_t kMaxRebuildObjNum = 1048576;

} // namespace

ObjStmParser::ObjStmParser(Obj& stm, DocImpl& doc, bool rebuild)
    : Parser(&doc), m_doc(doc), m_rebuild(rebuild) {
    const double n = stm.Get(e_N).Value()->GetNumber();
    const double first = stm.Get(e_First).Value()->GetNumber();
    // The range is checked while the values are still doubles, because converting an out-of-range
    // double to an integer is undefined. A NaN fails the comparisons too.
    PLX_VERIFY_AS(n >= 0 && n <= static_cast<double>(kMaxObjects) && first >= 0 &&
                      first <= static_cast<double>(INT64_MAX / 2),
                  "n>=0 && first>=0", "Bad obj stream");
    m_n = static_cast<int64_t>(n);
    m_first = static_cast<int64_t>(first);
    m_data = stm.GetDecodedStream();
    m_stream.SetFilter(m_data.get());

    // Each round must leave exactly two operands, the object number and then its offset, so object
    // i has its offset at m_pairs[2 * i + 1].
    for (int64_t i = 0; i < m_n; ++i) {
        ClearStack();
        PLX_VERIFY_AS(Parser::GetObj(), "GetObj()", "Compressed object is corrupt");
        PLX_VERIFY_AS(Parser::GetObj(), "GetObj()", "Compressed object is corrupt");
        PLX_VERIFY_AS(m_operand_stack.size() == 2, "m_operand_stack.size()==2",
                      "Compressed object is corrupt");
        m_pairs.push_back(ToUInt32(m_operand_stack[0]->GetNumber()));
        m_pairs.push_back(ToUInt32(m_operand_stack[1]->GetNumber()));
    }
    ClearStack();
}

ObjStmParser::~ObjStmParser() {
    ClearStack();
    m_stream.SetFilter(nullptr);
}

Obj* ObjStmParser::GetNextObj() {
    PLX_VERIFY_AS(m_cursor < static_cast<size_t>(m_n), "false", "Bad obj stream");
    // Offsets that go backwards read the object from where the reader stands.
    const uint64_t target = static_cast<uint64_t>(m_first) + m_pairs[2 * m_cursor + 1];
    // The unread part of the window goes back first, so that the filter's count is the position of
    // the next byte to parse.
    m_stream.ReturnWindow();
    uint64_t pos = m_data->Count();
    while (pos < target) {
        // Get consumes one byte and the rest of the window is then skipped in one step, capped at
        // the target. From 40 to 100 with 20 bytes available, pos becomes 61.
        const int c = m_stream.Get();
        if (c < 0) break;
        const size_t run = std::min<uint64_t>(m_stream.Available(), target - pos - 1);
        m_stream.Advance(run);
        pos += 1 + run;
    }
    ClearStack();
    PLX_VERIFY_AS(Parser::GetObj(), "GetObj()", "Compressed object is corrupt");
    PLX_VERIFY_AS(m_operand_stack.size() == 1, "m_operand_stack.size()==1",
                  "Compressed object is corrupt");
    ++m_cursor;
    Obj* obj = m_operand_stack[0];
    // Emptying the vector drops the pointer without deleting the object, which now belongs to the
    // caller.
    m_operand_stack.clear();
    return obj;
}

void ObjStmParser::XRefResize(uint32_t num) {
    XRefTable& xref = m_doc.GetXRef();
    if (num < xref.Size()) return;
    PLX_VERIFY_AS(num < kMaxRebuildObjNum, "obj_num<1048576", "Bad obj num");
    // Spare room for 1024 more entries keeps a run of rising numbers from reallocating each time;
    // number 5000 gives a size of 5001.
    xref.Reserve(static_cast<size_t>(num) + 1024);
    xref.Resize(static_cast<size_t>(num) + 1);
}

bool ObjStmParser::ContainerOperator(const char* keyword) {
    const size_t stack_size = m_operand_stack.size();
    if (std::strcmp(keyword, "R") != 0 || stack_size < 2) return false;
    const Obj* num_obj = m_operand_stack[stack_size - 2];
    const Obj* gen_obj = m_operand_stack[stack_size - 1];
    if (num_obj->IsIndirect() || gen_obj->IsIndirect()) return false;
    const double n = num_obj->GetNumber();
    const uint32_t gen = ToUInt32(gen_obj->GetNumber()) & 0xFFFF;
    Pop();
    Pop();
    // A number outside the 32-bit range becomes UINT32_MAX, which a rebuild refuses in XRefResize
    // unless the table already reaches that far.
    const uint32_t num = n >= 0 && n <= UINT32_MAX ? static_cast<uint32_t>(n) : UINT32_MAX;
    Indirect* entry = nullptr;
    if (m_rebuild && num != 0) {
        XRefResize(num);
        // The slot is bound only after the resize, which may move the table's storage.
        Indirect*& slot = m_doc.GetXRef().GetEntry(num);
        if (!slot)
            slot = new Indirect(&m_doc, nullptr, UINT64_MAX, num, gen, Indirect::e_in_use, true);
        entry = slot;
    } else if (num != 0) {
        entry = m_doc.GetObj(num);
    }
    if (entry)
        Push(entry);
    else
        Push(new Null());
    return true;
}

} // namespace plx::SDF
