/*
 * Turns the decoded data of an object stream into objects, in two ways. The streaming constructor
 * reads the pairs off the decoding filter, and GetNextObj then moves forward from object to
 * object. ReadIndex instead decodes everything into memory and notes the pairs, after which a
 * parser over those bytes can start at any position through ParseObjAt. Both ways end in
 * TakeOneObj, and references inside the objects come back through ContainerOperator.
 */
#include "SDF/Read/ObjStmParser.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Read/ObjStmCache.h"

namespace plx::SDF {

void ObjStmParser::ReadCounts(Obj& stm, int64_t& n, int64_t& first) {
    const double n_value = stm.Get(e_N).Value()->GetNumber();
    const double first_value = stm.Get(e_First).Value()->GetNumber();
    // Checked as doubles before the casts, and a NaN fails too. The bound on /First leaves room to
    // add a 32-bit offset without overflow.
    PLX_VERIFY_AS(n_value >= 0 && n_value <= static_cast<double>(kMaxObjects) && first_value >= 0 &&
                      first_value <= static_cast<double>(INT64_MAX / 2),
                  "n>=0 && first>=0", "Bad obj stream");
    n = static_cast<int64_t>(n_value);
    first = static_cast<int64_t>(first_value);
}

ObjStmParser::ObjStmParser(Obj& stm, DocImpl& doc, bool rebuild)
    : Parser(&doc), m_doc(doc), m_rebuild(rebuild) {
    m_debris_as_null = true;
    ReadCounts(stm, m_n, m_first);
    m_data = stm.GetDecodedStream();
    m_stream.SetFilter(m_data.get());
    ReadPairs();
}

ObjStmParser::ObjStmParser(DocImpl& doc, const std::vector<uint8_t>& bytes)
    : Parser(&doc), m_doc(doc), m_rebuild(false), m_block_size(bytes.size()) {
    m_debris_as_null = true;
    m_data = std::make_unique<Filters::ExtBufInputFilter>(bytes.data(), bytes.size());
    m_stream.SetFilter(m_data.get());
}

ObjStmParser::~ObjStmParser() {
    ClearStack();
    // m_data is destroyed before the base class and its reader, which must not keep pointing at
    // it.
    m_stream.SetFilter(nullptr);
}

void ObjStmParser::ReadPairs() {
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

std::unique_ptr<ObjStmIndex> ObjStmParser::ReadIndex(Obj& stm, DocImpl& doc) {
    auto index = std::make_unique<ObjStmIndex>();
    int64_t n = 0;
    ReadCounts(stm, n, index->first);
    {
        std::unique_ptr<Filters::Filter> data = stm.GetDecodedStream();
        Filters::FilterReader reader(data.get());
        reader.ReadAll(index->bytes);
    }
    ObjStmParser parser(doc, index->bytes);
    parser.m_n = n;
    parser.ReadPairs();
    index->pairs = std::move(parser.m_pairs);
    for (size_t i = 0; i < index->Count(); ++i) {
        const uint32_t num = index->pairs[2 * i];
        // emplace keeps an existing key, so the first pair wins: pairs "7 0 7 40" leave
        // first_pair[7] at 0.
        index->first_pair.emplace(num, static_cast<uint32_t>(i));
        if (num == 0 && index->first_zero_pair == SIZE_MAX) index->first_zero_pair = i;
        if (i > 0 && index->Offset(i) <= index->Offset(i - 1)) index->increasing = false;
    }
    return index;
}

Obj* ObjStmParser::TakeOneObj() {
    ClearStack();
    PLX_VERIFY_AS(Parser::GetObj(), "GetObj()", "Compressed object is corrupt");
    PLX_VERIFY_AS(m_operand_stack.size() == 1, "m_operand_stack.size()==1",
                  "Compressed object is corrupt");
    Obj* obj = m_operand_stack[0];
    // Emptied without releasing, unlike ClearStack: the object now belongs to the caller.
    m_operand_stack.clear();
    return obj;
}

Obj* ObjStmParser::ParseObjAt(uint64_t pos) {
    // m_block_size stays 0 after the streaming constructor, so every position fails there.
    PLX_VERIFY_AS(pos < m_block_size, "GetObj()", "Compressed object is corrupt");
    m_stream.Seek(static_cast<int64_t>(pos), Filters::Filter::e_begin);
    return TakeOneObj();
}

Obj* ObjStmParser::GetNextObj() {
    PLX_VERIFY_AS(m_cursor < static_cast<size_t>(m_n), "false", "Bad obj stream");
    // Offsets that go backwards read the object from where the reader stands.
    const uint64_t target = static_cast<uint64_t>(m_first) + m_pairs[2 * m_cursor + 1];
    m_stream.ReturnWindow();
    uint64_t pos = m_data->Count();
    while (pos < target) {
        const int c = m_stream.Get();
        if (c < 0) break;
        // Get has taken one byte, hence the - 1. From 90 towards 100 with 4 bytes left in the
        // window, run is 4 and pos becomes 95; the next round goes on from there. If the data ends
        // early, TakeOneObj finds no object and raises.
        const size_t run = std::min<uint64_t>(m_stream.Available(), target - pos - 1);
        m_stream.Advance(run);
        pos += 1 + run;
    }
    Obj* obj = TakeOneObj();
    // Reached only on success: after an exception the cursor still names the failed pair, and a
    // caller that goes on must call SkipObj.
    ++m_cursor;
    return obj;
}

void ObjStmParser::XRefResize(uint32_t num) {
    m_doc.GetXRef().GrowForRebuild(num);
}

bool ObjStmParser::ContainerOperator(const char* keyword) {
    if (std::strcmp(keyword, "R") != 0 || !TopTwoAreNumbers()) return NullForStrayKeyword(keyword);
    const size_t stack_size = m_operand_stack.size();
    const Obj* num_obj = m_operand_stack[stack_size - 2];
    const Obj* gen_obj = m_operand_stack[stack_size - 1];
    const double n = num_obj->GetNumber();
    const uint32_t gen = ToUInt32(gen_obj->GetNumber()) & 0xFFFF;
    // Pop frees both operands, so their values are copied out first.
    Pop();
    Pop();
    // A negative or too large number becomes UINT32_MAX, not 0, so in a rebuild XRefResize refuses
    // it, while "0 0 R" simply becomes null.
    const uint32_t num = n >= 0 && n <= UINT32_MAX ? static_cast<uint32_t>(n) : UINT32_MAX;
    Indirect* entry = nullptr;
    if (m_rebuild && num != 0) {
        XRefResize(num);
        XRefTable& xref = m_doc.GetXRef();
        entry = xref.GetEntry(num);
        if (!entry)
            entry = xref.Insert(num, std::make_unique<Indirect>(&m_doc, nullptr, UINT64_MAX, num,
                                                                gen, Indirect::e_in_use, true));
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
