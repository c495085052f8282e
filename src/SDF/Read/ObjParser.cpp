#include "SDF/Read/ObjParser.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Read/ObjStmCache.h"
#include "SDF/Read/ObjStmParser.h"

namespace plx::SDF {

namespace {

// Marks an object stream as being loaded for the life of the guard.
class ObjStmLoadGuard {
public:
    ObjStmLoadGuard(DocImpl& doc, uint32_t num) : m_doc(doc), m_num(num) {
        PLX_VERIFY_AS(m_doc.BeginObjStmLoad(num), "!loading", "Bad obj stream");
    }
    ~ObjStmLoadGuard() { m_doc.EndObjStmLoad(m_num); }
    ObjStmLoadGuard(const ObjStmLoadGuard&) = delete;
    ObjStmLoadGuard& operator=(const ObjStmLoadGuard&) = delete;

private:
    DocImpl& m_doc;
    uint32_t m_num;
};

} // namespace

ObjParser::ObjParser(DocImpl& doc, Filters::Filter* input) : Parser(&doc, input), m_doc(doc) {
    m_debris_as_null = true;
}

ObjParser::~ObjParser() = default;

bool ObjParser::GetObjPassingBadHexDigits(Indirect& entry) {
    const PassingBadHex passing(*this, true);
    try {
        GetObj(entry, true);
        return true;
    } catch (const Common::Exception&) {
        return false;
    }
}

void ObjParser::GetObj(Indirect& entry, bool any_number) {
    if (entry.GetEntryType() == Indirect::e_compressed) return LoadFromObjStm(entry);
    if (entry.GetEntryType() != Indirect::e_in_use) PLX_RAISE("Unknown object type");
    // A placeholder stands for a reference that the file never defines: the null object.
    if (entry.GetOffset() == UINT64_MAX) return entry.SetObj(new Null(), true);
    PLX_VERIFY_AS(entry.GetOffset() <= static_cast<uint64_t>(INT64_MAX), "false",
                  "Object header not found");

    // Without issue recording an object is read with no look at its layout.
    const bool records = m_doc.GetIssueLevel() != 0;
    if (records) {
        ReadHeaderRecording(entry);
    } else {
        m_stream.Seek(static_cast<int64_t>(entry.GetOffset()), Filters::Filter::e_begin);
        ClearStack();
        while (Parser::GetObj()) {
        }
    }
    PLX_VERIFY_AS(std::strncmp(GetToken(), "obj", 3) == 0, "false", "Object header not found");
    PLX_VERIFY_AS(m_operand_stack.size() == 2, "m_operand_stack.size() == 2",
                  "Operator obj expects two arguments");
    // A header of another object may mean that the table points wrong (the document then
    // looks for the object by its header). The generation is not compared: damaged files
    // get it wrong more often than the place, and it only keys decryption.
    m_obj_num = ToUInt32(m_operand_stack[0]->GetNumber());
    m_gen_num = static_cast<uint16_t>(ToUInt32(m_operand_stack[1]->GetNumber()));
    PLX_VERIFY_AS(any_number || m_obj_num == entry.GetObjNum(), "false", "Object header not found");

    ClearStack();
    if (Parser::GetObj()) {
        const bool keyword_on_own_line = !records || NextLineStartsWithE();
        while (Parser::GetObj()) {
        }
        if (!keyword_on_own_line && GetToken()[0] == 'e') AddObjIssue(e_issue_end_keyword_on_value_line, entry);
        if (std::strncmp(GetToken(), "stream", 6) == 0) return ReadStream(entry, records);
    }
    PLX_VERIFY_AS(m_operand_stack.size() >= 1, "m_operand_stack.size() >= 1",
                  "Operator endobj expects a single argument");
    if (records && !AtEOL()) AddObjIssue(e_issue_no_eol_after_end_keyword, entry);
    // Stray objects between the value and the keyword are dropped with the stack.
    Obj* value = m_operand_stack.front();
    m_operand_stack.erase(m_operand_stack.begin());
    ClearStack();
    entry.SetObj(value, true);
}

void ObjParser::ReadHeaderRecording(Indirect& entry) {
    // The header is expected at the start of a line: look at the byte before it.
    const uint64_t offset = entry.GetOffset();
    int c;
    if (offset == 0) {
        // Nothing precedes the first byte of the file, and that byte is the header's own.
        m_stream.Seek(0, Filters::Filter::e_begin);
        c = m_stream.Peek();
        if (c == '\r' || c == '\n') m_stream.Get();
    } else {
        m_stream.Seek(static_cast<int64_t>(offset - 1), Filters::Filter::e_begin);
        c = m_stream.Get();
    }
    if (c != '\r' && c != '\n') {
        AddObjIssue(e_issue_no_eol_before_object, entry);
    } else {
        for (c = m_stream.Peek(); c == '\r' || c == '\n'; c = m_stream.Peek()) m_stream.Get();
        if (c < '0' || c > '9') AddObjIssue(e_issue_no_eol_before_object, entry);
    }

    ClearStack();
    PLX_VERIFY_AS(Parser::GetObj(), "false", "Object header not found");
    if (!OneSpaceThenDigit()) AddObjIssue(e_issue_object_number_spacing, entry);
    PLX_VERIFY_AS(Parser::GetObj(), "false", "Object header not found");
    if (!OneSpaceThen('o')) AddObjIssue(e_issue_generation_spacing, entry);
    while (Parser::GetObj()) {
    }
    if (!AtEOL()) AddObjIssue(e_issue_no_eol_after_obj, entry);
}

bool ObjParser::NextLineStartsWithE() {
    int c = m_stream.Peek();
    while (c >= 0 && c != '\r' && c != '\n' && CharClass::IsWhite(static_cast<uint8_t>(c))) {
        m_stream.Get();
        c = m_stream.Peek();
    }
    if (c != '\r' && c != '\n') return false;
    while (c == '\r' || c == '\n') {
        m_stream.Get();
        c = m_stream.Peek();
    }
    return c == 'e';
}

void ObjParser::ReadStream(Indirect& entry, bool records) {
    if (records && !AtEOL()) AddObjIssue(e_issue_no_eol_after_stream, entry);
    for (int c = m_stream.Peek(); c > 0; c = m_stream.Peek()) {
        m_stream.Get();
        if (c == '\n') break;
        if (c == '\r') {
            if (m_stream.Peek() == '\n') m_stream.Get();
            break;
        }
    }
    PLX_VERIFY_AS(m_operand_stack.size() == 1 && m_operand_stack.back()->IsDict(),
                  "m_operand_stack.size() == 1 && m_operand_stack.back()->IsDict()",
                  "Stream expects a dictionary as an argument");
    const uint64_t data = static_cast<uint64_t>(m_stream.Tell());
    std::unique_ptr<Dict> dict(static_cast<Dict*>(m_operand_stack.back()));
    m_operand_stack.pop_back();
    entry.SetObj(new FileStream(std::move(dict), data, m_obj_num, m_gen_num, false), true);
}

void ObjParser::AddObjIssue(int32_t code, const Indirect& entry) {
    m_doc.GetIssueRecorder().AddObjIssue(code, &entry);
}

void ObjParser::LoadFromObjStm(Indirect& entry) {
    XRefTable& xref = m_doc.GetXRef();
    const uint64_t stm_num = entry.GetOffset() & 0xFFFFFFFFu;
    PLX_VERIFY_AS(stm_num < xref.Size(), "cs_obj_num<mp_doc->m_xref.size()", "Bad obj stream");
    Indirect* stm = xref.Find(static_cast<size_t>(stm_num));
    PLX_VERIFY_AS(stm && stm->GetEntryType() == Indirect::e_in_use && stm->IsStream(),
                  "ind_obj_stm && ind_obj_stm->GetField1()== 1 && ind_obj_stm->IsStream()",
                  "Bad obj stream");
    if (m_doc.GetIssueLevel() < 3) m_doc.GetIssueRecorder().AddObjIssue(e_issue_object_in_object_stream, stm);

    const ObjStmIndex* index = &IndexObjStm(*stm);
    if (!index->increasing) {
        // Objects read from where the one before ended: only a pass over them all in
        // order finds where each begins.
        LoadCompressedObjects(*stm, false);
        PLX_VERIFY_AS(entry.IsLoaded(), "indirect_obj.IsLoaded()", "Bad obj stream");
        return;
    }
    // The object a pass over the whole stream would give the entry: that of the first pair
    // naming it, unless a pair naming object 0 stops the pass before.
    const auto pair = index->first_pair.find(entry.GetObjNum());
    PLX_VERIFY_AS(pair != index->first_pair.end(), "indirect_obj.IsLoaded()", "Bad obj stream");
    PLX_VERIFY_AS(index->first_zero_pair > pair->second, "objnum>0", "Bad obj stream");
    ObjStmParser parser(m_doc, index->bytes);
    Obj* value =
        parser.ParseObjAt(static_cast<uint64_t>(index->first) + index->Offset(pair->second));
    entry.SetObj(value, true);
    entry.SetSecondNum(0);
}

const ObjStmIndex& ObjParser::IndexObjStm(Indirect& stm) {
    ObjStmLoadGuard guard(m_doc, stm.GetObjNum());
    return m_doc.GetObjStmCache().Get(stm, m_doc);
}

void ObjParser::LoadCompressedObjects(Obj& stm, bool rebuild) {
    const uint32_t stm_num = stm.GetObjNum();
    ObjStmLoadGuard guard(m_doc, stm_num);
    ObjStmParser parser(stm, m_doc, rebuild);
    XRefTable& xref = m_doc.GetXRef();
    for (int64_t i = 0; i < parser.GetCount(); ++i) {
        const uint32_t num = parser.GetObjNum(static_cast<size_t>(i));
        PLX_VERIFY_AS(num > 0, "objnum>0", "Bad obj stream");
        // An object the table does not list is asked for by nothing.
        Indirect* slot = num < xref.Size() ? xref.GetEntry(num) : nullptr;
        if (slot && !slot->IsLoaded() && slot->GetEntryType() == Indirect::e_compressed &&
            slot->GetOffset() == stm_num) {
            Obj* value = parser.GetNextObj();
            slot->SetObj(value, true);
            slot->SetSecondNum(0);
        } else {
            parser.SkipObj();
        }
    }
}

bool ObjParser::ContainerOperator(const char* keyword) {
    // An "R" that follows no two numbers ("630 R" for "6 0 R") is debris as well; reading a
    // number through a reference would load an object in the middle of this parse.
    if (std::strcmp(keyword, "R") != 0 || !TopTwoAreNumbers()) return NullForStrayKeyword(keyword);
    const double n = m_operand_stack[m_operand_stack.size() - 2]->GetNumber();
    Pop();
    Pop();
    Indirect* entry = n >= 1 && n <= UINT32_MAX ? m_doc.GetObj(static_cast<uint32_t>(n)) : nullptr;
    if (entry)
        Push(entry);
    else
        Push(new Null());
    return true;
}

void ObjParser::DecryptString(std::vector<uint8_t>& bytes) {
    m_doc.DecryptString(m_obj_num, m_gen_num, bytes);
}

} // namespace plx::SDF
