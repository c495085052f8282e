#include "PDF/Font/CMapStmParser.h"

#include <cstring>
#include <exception>

#include "Common/Exception.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Font/CMapTable.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// Big-endian value of up to the first four bytes.
uint32_t CodeValue(const uint8_t* bytes, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size && i < 4; ++i) value = (value << 8) | bytes[i];
    return value;
}

} // namespace

// The four mapping sections with the texts of their errors.
const CMapStmParser::SectionKeywords CMapStmParser::kSections[4] = {
    {Section::e_cidchar, "begincidchar", "endcidchar", "strcmp(str, \"endcidchar\") == 0",
     "Invalid CMap: begincidchar operand", "Invalid CMap: endcidchar expected"},
    {Section::e_cidrange, "begincidrange", "endcidrange", "strcmp(str, \"endcidrange\") == 0",
     "Invalid CMap: begincidrange operand", "Invalid CMap: endcidrange expected"},
    {Section::e_bfchar, "beginbfchar", "endbfchar", "strcmp(str, \"endbfchar\") == 0",
     "Invalid CMap: beginbfchar operand", "Invalid CMap: endbfchar expected"},
    {Section::e_bfrange, "beginbfrange", "endbfrange", "strcmp(str, \"endbfrange\") == 0",
     "Invalid CMap: beginbfrange operand", "Invalid CMap"},
};

const CMapStmParser::SectionKeywords* CMapStmParser::FindSection(const char* keyword) {
    for (const SectionKeywords& section : kSections) {
        if (std::strcmp(keyword, section.begin) == 0) return &section;
    }
    return nullptr;
}

CMapStmParser::CMapStmParser(SDF::DocBase* doc, Filters::Filter* input) : Parser(doc, input) {}

bool CMapStmParser::ReadOperands() {
    ClearStack();
    while (m_operand_stack.size() < kMaxOperands) {
        if (!GetObj()) return true;
    }
    return false;
}

bool CMapStmParser::ParseCMap(CMapStm& cmap) {
    CMapTable table;
    m_fault = nullptr;
    m_faults = 0;
    ReadProgram(cmap, table);
    ClearStack();
    if (table.IsFull() && !m_fault)
        Guard([] { PLX_RAISE("Invalid CMap: more mappings than are kept"); });
    table.Finish();
    cmap.mp_table = std::make_shared<const CMapTable>(std::move(table));
    if (m_fault) std::rethrow_exception(m_fault);
    return true;
}

void CMapStmParser::ReadProgram(CMapStm& cmap, CMapTable& table) {
    // The current token is a keyword that ended a section and is still to be acted on.
    bool pending = false;
    while (m_faults < kMaxFaults && !table.IsFull()) {
        bool at_keyword = true;
        if (!pending && !Guard([&] { at_keyword = ReadOperands(); })) {
            SkipLine();
            continue;
        }
        // Operands beyond the stack's room outside a section serve no keyword.
        if (!at_keyword) continue;
        pending = false;
        const char* keyword = GetToken();
        if (keyword[0] == 0 || std::strcmp(keyword, "endcmap") == 0) break;
        if (const SectionKeywords* section = FindSection(keyword)) {
            // The count must be a number; its value is not used.
            Guard([&] {
                PLX_VERIFY_AS(m_operand_stack.size() >= 1, "m_operand_stack.size() >= 1", "%s",
                              section->operand_message);
                m_operand_stack.back()->GetNumber();
            });
            pending = !ReadSection(*section, table);
        } else if (std::strcmp(keyword, "usecmap") == 0) {
            Guard([&] {
                PLX_VERIFY_AS(m_operand_stack.size() == 1, "m_operand_stack.size() == 1",
                              "Invalid CMap: usecmap operand");
                cmap.mp_parent = CMap::CreateFromName(m_operand_stack[0]->GetName());
            });
        } else if (std::strcmp(keyword, "def") == 0) {
            if (m_operand_stack.size() == 2 && m_operand_stack[0]->IsName() &&
                m_operand_stack[1]->IsNumber() &&
                std::strcmp(m_operand_stack[0]->GetName(), "WMode") == 0 &&
                m_operand_stack[1]->GetNumber() == 1) {
                cmap.m_horizontal = false;
            }
        }
    }
}

bool CMapStmParser::ReadSection(const SectionKeywords& section, CMapTable& table) {
    while (m_faults < kMaxFaults && !table.IsFull()) {
        // A token that cannot be read costs the rest of its line: the entries before it
        // count, and those of the next line are paired afresh.
        bool at_keyword = true;
        const bool read = Guard([&] { at_keyword = ReadOperands(); });
        AddEntries(section, table);
        if (!read) {
            SkipLine();
            continue;
        }
        // The section goes on past the operands read.
        if (!at_keyword) continue;
        const char* keyword = GetToken();
        if (Guard([&] {
                PLX_VERIFY_AS(std::strcmp(keyword, section.end) == 0, section.end_condition, "%s",
                              section.end_message);
            }))
            return true;
        // The end of the program, its endcmap or the next section ends this one unclosed;
        // any other keyword among the entries is passed over.
        if (keyword[0] == 0 || std::strcmp(keyword, "endcmap") == 0 || FindSection(keyword))
            return false;
    }
    return true;
}

void CMapStmParser::SkipLine() {
    for (int c = m_stream.Get(); c >= 0 && c != '\n' && c != '\r'; c = m_stream.Get()) {
    }
}

void CMapStmParser::AddEntries(const SectionKeywords& section, CMapTable& table) {
    const size_t n = m_operand_stack.size();
    const size_t step = IsPairs(section) ? 2 : 3;
    for (size_t i = 0; i + step <= n && !table.IsFull(); i += step)
        Guard([&] { AddEntry(section, i, table); });
}

void CMapStmParser::AddEntry(const SectionKeywords& section, size_t i, CMapTable& table) {
    int length = 0;
    const uint32_t low = SourceCode(i, length);
    if (IsPairs(section)) {
        if (section.kind == Section::e_cidchar) {
            const uint32_t cid = SDF::ToUInt32(m_operand_stack[i + 1]->GetNumber());
            table.AddSingle(length, low, &cid, 1);
        } else {
            DestinationUnits(*m_operand_stack[i + 1]);
            table.AddSingle(length, low, m_units.data(), uint32_t(m_units.size()));
        }
        return;
    }
    const SDF::Obj* high_obj = m_operand_stack[i + 1];
    const uint8_t* high_bytes = high_obj->GetBuffer();
    const uint32_t high = CodeValue(high_bytes, high_obj->Size());
    const SDF::Obj* dest = m_operand_stack[i + 2];
    if (section.kind == Section::e_cidrange) {
        const uint32_t cid = SDF::ToUInt32(dest->GetNumber());
        table.AddRange(length, low, high, &cid, 1);
    } else if (dest->IsArray()) {
        const size_t arr_sz = dest->Size();
        PLX_VERIFY_AS(uint32_t(high - low + 1) == arr_sz, "int(high)-int(low)+1==arr_sz",
                      "Invalid CMap: the array size does not match beginbfrange");
        if (low > high) return;
        for (size_t k = 0; k < arr_sz && !table.IsFull(); ++k) {
            DestinationUnits(*dest->GetAt(k));
            table.AddSingle(length, low + uint32_t(k), m_units.data(), uint32_t(m_units.size()));
        }
    } else {
        DestinationUnits(*dest);
        table.AddRange(length, low, high, m_units.data(), uint32_t(m_units.size()));
    }
}

uint32_t CMapStmParser::SourceCode(size_t index, int& length) {
    const SDF::Obj* obj = m_operand_stack[index];
    const uint8_t* bytes = obj->GetBuffer();
    const size_t size = obj->Size();
    PLX_VERIFY_AS(size >= 1 && size <= 4, "code_len_idx<4", "Invalid CMap: invalid code size");
    length = static_cast<int>(size);
    return CodeValue(bytes, size);
}

void CMapStmParser::DestinationUnits(const SDF::Obj& obj) {
    const uint8_t* bytes = obj.GetBuffer();
    const size_t size = obj.Size();
    // An empty destination gives the code no text: producers that map a cluster of glyphs
    // to its characters give them all to one glyph and nothing to the others.
    m_units.clear();
    for (size_t b = 0; b < size; b += 2) {
        m_units.push_back(b + 1 < size ? (uint32_t(bytes[b]) << 8) | bytes[b + 1] : bytes[b]);
    }
}

} // namespace plx::PDF::Fnt
