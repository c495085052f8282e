#include "SDF/Read/Parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Common/Exception.h"
#include "Common/Utf8.h"
#include "Filters/DoubleConversion.h"
#include "Filters/Filter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocBase.h"
#include "SDF/IssueCodes.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Str.h"

namespace plx::SDF {

namespace {

using namespace CharClass;

constexpr size_t kTokenReserve = 1024;
constexpr size_t kStackReserve = 256;
// Keywords, numbers and names are short in every real file; a longer run of regular bytes
// is garbage (or a decompression bomb), so only its first bytes are kept.
constexpr size_t kMaxRegularToken = 64 * 1024;
constexpr size_t kHeaderScan = 4096;
constexpr size_t kMaxHeader = 20;
constexpr size_t kMaxNameLength = 127;
constexpr size_t kMaxArrayElements = 8191;
// Numbers of a flat array up to this length are parsed from a copy on the stack.
constexpr size_t kMaxWindowNumber = 63;
constexpr size_t kMaxDictEntries = 8190;

// Keeps the nesting count right when a container ends by an exception.
class NestingGuard {
public:
    explicit NestingGuard(int32_t& level) : m_level(level) { ++m_level; }
    ~NestingGuard() { --m_level; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int32_t& m_level;
};

// Gives a value back its former value when the scope ends, whichever way.
class RestoreOnExit {
public:
    RestoreOnExit(int32_t& value, int32_t replacement) : m_value(value), m_saved(value) {
        m_value = replacement;
    }
    ~RestoreOnExit() { m_value = m_saved; }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    int32_t& m_value;
    int32_t m_saved;
};

inline void AppendCapped(std::vector<uint8_t>& token, const uint8_t* p, size_t n) {
    const size_t room = kMaxRegularToken > token.size() ? kMaxRegularToken - token.size() : 0;
    token.insert(token.end(), p, p + std::min(n, room));
}

bool IsAsciiLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

} // namespace

Parser::Parser(DocBase* doc) : m_stream(nullptr), mp_doc(doc) {
    m_operand_stack.reserve(kStackReserve);
    m_token.reserve(kTokenReserve);
}

Parser::Parser(DocBase* doc, Filters::Filter* input) : Parser(doc) {
    m_stream.SetFilter(input);
}

Parser::~Parser() {
    ClearStack();
}

bool Parser::ContainerOperator(const char*) {
    return false;
}

void Parser::DecryptString(std::vector<uint8_t>&) {}

bool Parser::NullForStrayKeyword(const char* keyword) {
    // A ")" closes nothing, nor does a "]", which reaches the hook only inside a dictionary.
    const bool stray_closer = keyword[0] == ')' || keyword[0] == ']';
    if (keyword[0] == '\0' || (EndsToken(static_cast<uint8_t>(keyword[0])) && !stray_closer))
        return false;
    for (const char* structure :
         {"obj", "endobj", "stream", "endstream", "xref", "trailer", "startxref"})
        if (std::strcmp(keyword, structure) == 0) return false;
    PushDebris();
    return true;
}

void Parser::PushDebris() {
    AddIssue(e_issue_malformed_structure);
    // In its place: an array keeps its elements where they stand, and a dictionary, once
    // its entries are all read, decides what the debris stood for (PlaceDebris).
    Push(new Null());
    m_debris.push_back(m_operand_stack.size() - 1);
}

void Parser::ForgetDebris(size_t first) {
    std::erase_if(m_debris, [first](size_t at) { return at >= first; });
}

bool Parser::TopTwoAreNumbers() const {
    const size_t size = m_operand_stack.size();
    if (size < 2) return false;
    for (const Obj* obj : {m_operand_stack[size - 2], m_operand_stack[size - 1]})
        if (obj->IsIndirect() || !obj->IsNumber()) return false;
    return true;
}

bool Parser::ContinueInput() {
    return false;
}

void Parser::Push(Obj* obj) {
    if (m_operand_stack.size() >= m_max_operands) [[unlikely]] {
        if (obj && !obj->IsIndirect()) delete obj;
        PLX_RAISE("Too many operands");
    }
    m_operand_stack.push_back(obj);
}

void Parser::PushNumber(double value) {
    PLX_VERIFY(m_operand_stack.size() < m_max_operands, "Too many operands");
    if (mp_numbers && m_numbers_used < kStoredNumbers) {
        // A slot's Number is made anew in place; its old one needs no ending.
        Number* slot = std::construct_at(&mp_numbers[m_numbers_used], value);
        m_operand_stack.push_back(slot);
        ++m_numbers_used;
        return;
    }
    m_operand_stack.push_back(new Number(value));
}

void Parser::UseNumberStore() {
    if (!mp_numbers) mp_numbers = std::make_unique<Number[]>(kStoredNumbers);
}

bool Parser::IsStoredNumber(const Obj* obj) const {
    if (!mp_numbers) return false;
    const auto at = reinterpret_cast<uintptr_t>(obj);
    const auto begin = reinterpret_cast<uintptr_t>(mp_numbers.get());
    return at >= begin && at < begin + kStoredNumbers * sizeof(Number);
}

Obj* Parser::Own(Obj* obj) {
    return IsStoredNumber(obj) ? new Number(obj->GetNumber()) : obj;
}

void Parser::Release(Obj* obj) {
    if (obj && !obj->IsIndirect() && !IsStoredNumber(obj)) delete obj;
}

void Parser::OwnOperands(size_t first) {
    if (!mp_numbers) return;
    for (size_t i = first; i < m_operand_stack.size(); ++i)
        m_operand_stack[i] = Own(m_operand_stack[i]);
}

void Parser::Pop() {
    if (m_operand_stack.empty()) return;
    Obj* obj = m_operand_stack.back();
    m_operand_stack.pop_back();
    // The last slot handed out is free again; any other only once the stack is empty.
    if (IsStoredNumber(obj) && obj == &mp_numbers[m_numbers_used - 1]) --m_numbers_used;
    Release(obj);
    if (m_operand_stack.empty()) m_numbers_used = 0;
}

void Parser::ClearStack() {
    while (!m_operand_stack.empty()) {
        Obj* obj = m_operand_stack.back();
        m_operand_stack.pop_back();
        Release(obj);
    }
    m_numbers_used = 0;
    m_debris.clear();
}

void Parser::DropOldestOperands(size_t keep) {
    if (m_operand_stack.size() <= keep) return;
    const auto end = m_operand_stack.end() - static_cast<std::ptrdiff_t>(keep);
    for (auto it = m_operand_stack.begin(); it != end; ++it) Release(*it);
    // Stored numbers among them stay counted as used: later numbers come from the heap
    // until the stack is cleared.
    m_operand_stack.erase(m_operand_stack.begin(), end);
}

Obj* Parser::TakeTop() {
    if (m_operand_stack.empty()) return nullptr;
    Obj* obj = m_operand_stack.back();
    if (!IsStoredNumber(obj)) {
        m_operand_stack.pop_back();
        return obj;
    }
    Obj* own = new Number(obj->GetNumber());
    Pop();
    return own;
}

Obj* Parser::TakeAt(size_t index) {
    Obj* own = Own(m_operand_stack[index]);
    m_operand_stack[index] = nullptr;
    return own;
}

int32_t Parser::IssueLevel() const {
    return mp_doc ? mp_doc->GetIssueLevel() : 0;
}

void Parser::AddIssue(int32_t code) {
    if (mp_doc && mp_doc->GetIssueLevel() != 0) mp_doc->GetIssueRecorder().AddIssue(code);
}

bool Parser::OneSpaceThenDigit() {
    if (m_stream.Peek() != ' ') return false;
    m_stream.Get();
    const int c = m_stream.Peek();
    return c >= '0' && c <= '9';
}

bool Parser::OneSpaceThen(int c) {
    if (m_stream.Peek() != ' ') return false;
    m_stream.Get();
    return m_stream.Peek() == c;
}

bool Parser::AtEOL() {
    const int c = m_stream.Peek();
    return c == '\r' || c == '\n';
}

void Parser::Reset() {
    m_token.clear();
    ClearStack();
    if (m_stream.GetFilter()) m_stream.Flush();
}

// ---------------------------------------------------------------------------------------
// Tokens

bool Parser::SkipWhiteSpace() {
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0) return false;
            continue;
        }
        const uint8_t* q = p;
        while (q != end && IsWhite(*q)) ++q;
        m_stream.Advance(static_cast<size_t>(q - p));
        if (q == end) continue;
        if (*q != '%') return true;
        m_stream.Advance(1);
        SkipComment();
    }
}

void Parser::SkipComment() {
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0) return;
            continue;
        }
        const uint8_t* q = p;
        while (q != end && !IsEOL(*q)) ++q;
        if (q != end) {
            m_stream.Advance(static_cast<size_t>(q - p) + 1);
            return;
        }
        m_stream.Advance(static_cast<size_t>(q - p));
    }
}

void Parser::ReadRegular() {
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0) return;
            continue;
        }
        const uint8_t* q = p;
        while (q != end && !EndsToken(*q)) ++q;
        const size_t n = static_cast<size_t>(q - p);
        AppendCapped(m_token, p, n);
        m_stream.Advance(n);
        if (q != end) return;
    }
}

void Parser::ReadToken() {
    m_token.clear();
    if (SkipWhiteSpace()) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (IsDelimiter(*p)) {
            m_token.push_back(*p);
            m_stream.Advance(1);
        } else {
            // Usually the whole token lies in the window and is copied in one go.
            const uint8_t* q = p + 1;
            while (q != end && !EndsToken(*q)) ++q;
            if (q != end && static_cast<size_t>(q - p) <= kMaxRegularToken) {
                m_token.assign(p, q);
                m_stream.Advance(static_cast<size_t>(q - p));
            } else {
                ReadRegular();
            }
        }
    }
    m_token.push_back(0);
}

bool Parser::GetObj() {
    ReadToken();
    return ObjFromToken();
}

bool Parser::ObjFromToken() {
    const char* tok = GetToken();
    switch (tok[0]) {
    case '(':
        LexLiteralString();
        PushString();
        return true;
    case ')':
        // Inside an object's container, debris for the object readers.
        if (m_debris_as_null && m_max_nesting > 0 && NullForStrayKeyword(tok)) return true;
        PLX_RAISE("')' is not matched");
    case '+':
    case '-':
    case '.':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return LexNumber();
    case '/':
        return LexName();
    case '<':
        if (m_stream.Peek() == '<') {
            m_stream.Get();
            LexDict();
            return true;
        }
        LexHexString();
        PushString();
        return true;
    case '[':
        return LexArray();
    case 'f':
        if (std::strcmp(tok, "false") != 0) return false;
        Push(new Bool(false));
        return true;
    case 'n':
        if (std::strcmp(tok, "null") != 0) return false;
        Push(new Null());
        return true;
    case 't':
        if (std::strcmp(tok, "true") != 0) return false;
        Push(new Bool(true));
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Scalars

bool Parser::LexNumber() {
    PushNumber(NumberFromText(GetToken()));
    return true;
}

bool Parser::PushNumberInWindow() {
    const uint8_t* p = m_stream.Current();
    const uint8_t* end = m_stream.End();
    const uint8_t* q = p;
    while (q != end && IsWhite(*q)) ++q;
    m_stream.Advance(static_cast<size_t>(q - p));
    if (q == end || !IsNumberStart(*q)) return false;
    p = q++;
    while (q != end && !EndsToken(*q)) ++q;
    const size_t n = static_cast<size_t>(q - p);
    // A number that the window's end cuts goes through the token reader.
    if (q == end || n > kMaxWindowNumber) return false;
    m_stream.Advance(n);
    PushNumber(NumberFromBytes(p, n));
    return true;
}

double Parser::NumberFromText(const char* text) {
    return NumberFromBytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

double Parser::NumberFromBytes(const uint8_t* p, size_t n) {
    const char* text = reinterpret_cast<const char*>(p);
    double value = 0;
    if (!Filters::ParseDouble(text, text + n, value)) {
        value = 0;
        ++m_bad_numbers;
        AddIssue(e_issue_token_out_of_range);
    } else if ((value < -2147483648.0 || value > 2147483647.0) && value == std::trunc(value)) {
        // Compared as doubles: converting an out-of-range value to int would be undefined.
        // The range comes first: nearly every number is within it and needs no trunc.
        AddIssue(e_issue_token_out_of_range);
    }
    return value;
}

bool Parser::LexName() {
    m_token.clear();
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0) break;
            continue;
        }
        const uint8_t* q = p;
        while (q != end && !(kTable[*q] & (e_token_end | e_name_special))) ++q;
        const size_t n = static_cast<size_t>(q - p);
        AppendCapped(m_token, p, n);
        m_stream.Advance(n);
        if (q == end) continue;
        if (*q != '#') break;
        m_stream.Advance(1);
        // "#xx" is an escaped byte; a "#" without two hex digits behind it is kept as text.
        uint8_t escape[2] = {'#', 0};
        const int hi = m_stream.Peek();
        if (hi < 0 || !IsHexDigit(static_cast<uint8_t>(hi))) {
            AppendCapped(m_token, escape, 1);
            continue;
        }
        m_stream.Get();
        const int lo = m_stream.Peek();
        if (lo < 0 || !IsHexDigit(static_cast<uint8_t>(lo))) {
            escape[1] = static_cast<uint8_t>(hi);
            AppendCapped(m_token, escape, 2);
            continue;
        }
        m_stream.Get();
        const uint8_t byte = static_cast<uint8_t>(HexValue(static_cast<uint8_t>(hi)) << 4 |
                                                  HexValue(static_cast<uint8_t>(lo)));
        AppendCapped(m_token, &byte, 1);
    }

    if (IssueLevel() != 0) {
        if (m_token.size() > kMaxNameLength) AddIssue(e_issue_token_out_of_range);
        if (IssueLevel() >= 3 && !Common::IsValidUtf8(m_token.data(), m_token.size())) AddIssue(e_issue_name_not_utf8);
    }
    Push(new Name(GetToken(), m_token.size()));
    return true;
}

// ---------------------------------------------------------------------------------------
// Strings

void Parser::LexLiteralString() {
    m_token.clear();
    int64_t depth = 1;
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0 && !ContinueInput()) PLX_RAISE("Corrupt string");
            continue;
        }
        const uint8_t* q = p;
        while (q != end && !(kTable[*q] & e_str_special)) ++q;
        m_token.insert(m_token.end(), p, q);
        m_stream.Advance(static_cast<size_t>(q - p));
        if (q == end) continue;

        const uint8_t c = *q;
        m_stream.Advance(1);
        if (c == '(') {
            ++depth;
            m_token.push_back(c);
        } else if (c == ')') {
            if (--depth == 0) break;
            m_token.push_back(c);
        } else if (c == '\r') {
            m_token.push_back('\n');
            if (m_stream.Peek() == '\n') m_stream.Get();
        } else {
            int e = m_stream.Get();
            while (e < 0 && ContinueInput()) e = m_stream.Get();
            switch (e) {
            case -1:
                PLX_RAISE("Corrupt string");
            case '\n':
                break;
            case '\r':
                if (m_stream.Peek() == '\n') m_stream.Get();
                break;
            case 'n':
                m_token.push_back('\n');
                break;
            case 'r':
                m_token.push_back('\r');
                break;
            case 't':
                m_token.push_back('\t');
                break;
            case 'b':
                m_token.push_back('\b');
                break;
            case 'f':
                m_token.push_back('\f');
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                int value = e - '0';
                for (int i = 1; i < 3; ++i) {
                    const int d = m_stream.Peek();
                    if (d < '0' || d > '7') break;
                    m_stream.Get();
                    value = value * 8 + (d - '0');
                }
                m_token.push_back(static_cast<uint8_t>(value & 0xFF));
                break;
            }
            default:
                m_token.push_back(static_cast<uint8_t>(e));
                break;
            }
        }
    }
}

void Parser::LexHexString() {
    m_token.clear();
    bool have_high = false;
    uint8_t high = 0;
    for (;;) {
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p == end) {
            if (m_stream.NextWindow() == 0 && !ContinueInput()) PLX_RAISE("Bad String");
            continue;
        }
        const uint8_t* q = p;
        for (; q != end; ++q) {
            const uint8_t cls = kTable[*q];
            if (cls & e_hex_digit) {
                const uint8_t nibble = HexValue(*q);
                if (have_high)
                    m_token.push_back(static_cast<uint8_t>(high << 4 | nibble));
                else
                    high = nibble;
                have_high = !have_high;
            } else if (!(cls & e_white)) {
                break;
            }
        }
        m_stream.Advance(static_cast<size_t>(q - p));
        if (q == end) continue;

        const uint8_t c = *q;
        m_stream.Advance(1);
        if (c == '%') {
            SkipComment();
            continue;
        }
        if (c != '>') {
            if (!m_pass_bad_hex) PLX_RAISE("Bad String");
            AddIssue(e_issue_malformed_structure);
            continue;
        }
        if (have_high) {
            // An odd digit count: the last digit is the high half of a byte.
            m_token.push_back(static_cast<uint8_t>(high << 4));
            AddIssue(e_issue_odd_hex_string);
        }
        break;
    }
}

void Parser::PushString() {
    DecryptString(m_token);
    Push(new Str(m_token.data(), m_token.size()));
}

// ---------------------------------------------------------------------------------------
// Containers

bool Parser::PassNestingLimit() {
    // The containers around the one past the limit end by returning, each leaving its
    // elements on the stack, and only the outermost of the read raises: an exception
    // unwound through a thousand levels costs some ten thousand instructions a level, and a
    // damaged file may ask for that again with every thousand brackets.
    m_nesting_passed = m_max_nesting > m_read_nesting + 1;
    PLX_VERIFY_AS(m_nesting_passed, "++m_max_nesting < gl_max_levels",
                  "Exceeds maximum nesting level");
    return false;
}

bool Parser::OfferKeyword() {
    // A hook may read objects of its own: a container of those past the nesting limit ends
    // the hook's read, not the container the keyword stands in.
    const RestoreOnExit read(m_read_nesting, m_max_nesting);
    return ContainerOperator(GetToken());
}

bool Parser::LexArray() {
    NestingGuard nesting(m_max_nesting);
    if (m_max_nesting >= gl_max_levels) [[unlikely]]
        return PassNestingLimit();
    return ReadArrayElements(m_operand_stack.size(), false);
}

bool Parser::ReadArrayElements(size_t first, bool token_read) {
    bool result = true;
    for (;;) {
        const bool pushed = token_read ? ObjFromToken() : GetObj();
        token_read = false;
        if (m_nesting_passed) [[unlikely]]
            return PassNestingLimit();
        if (pushed) continue;
        if (m_token[0] == ']') break;
        if (OfferKeyword()) continue;
        AddIssue(e_issue_malformed_structure);
        result = false;
        break;
    }

    // A hook may have taken operands from below the array (a reference whose numbers were
    // read before the "["); the array then holds only what is left of its own part.
    first = std::min(first, m_operand_stack.size());
    // Debris stands as null where it is: the elements behind it keep their places.
    ForgetDebris(first);
    if (m_operand_stack.size() - first > kMaxArrayElements) AddIssue(e_issue_array_too_long);
    PushArray(first);
    return result;
}

void Parser::PushArray(size_t first) {
    OwnOperands(first);
    const size_t count = m_operand_stack.size() - first;
    auto array = std::make_unique<Array>(m_operand_stack.data() + first, count);
    m_operand_stack.resize(first);
    Push(array.release());
}

Parser::ArrayRead Parser::LexFlatArray(FlatArray& flat) {
    NestingGuard nesting(m_max_nesting);
    if (m_max_nesting >= gl_max_levels) [[unlikely]] {
        PassNestingLimit();
        return e_array_closed_early;
    }
    // The array itself must find room where an object array would be pushed now.
    PLX_VERIFY(m_operand_stack.size() < m_max_operands, "Too many operands");
    flat.Clear();
    return ReadFlatElements(flat, false);
}

Parser::ArrayRead Parser::ReadFlatArrayOn(FlatArray& flat) {
    NestingGuard nesting(m_max_nesting);
    return ReadFlatElements(flat, true);
}

Parser::ArrayRead Parser::ReadFlatElements(FlatArray& flat, bool passing_others) {
    const size_t first = m_operand_stack.size();
    for (;;) {
        // The elements count against the operand bound as if they were on the stack: an
        // array that reaches it is whole if its "]" comes next, else handed out in parts.
        if (first + flat.Size() >= m_max_operands) [[unlikely]] {
            if (SkipWhiteSpace() && *m_stream.Current() == ']') {
                m_stream.Advance(1);
                break;
            }
            if (!passing_others && flat.Size() > kMaxArrayElements)
                AddIssue(e_issue_array_too_long);
            return e_array_flat_part;
        }
        // Spaces, literal strings, numbers and the closing bracket are taken straight from
        // the window; the rest (and whatever a window boundary cuts) goes through the
        // token reader, with the same result.
        const uint8_t* p = m_stream.Current();
        const uint8_t* end = m_stream.End();
        if (p != end) {
            const uint8_t c = *p;
            if (IsWhite(c)) {
                const uint8_t* q = p + 1;
                while (q != end && IsWhite(*q)) ++q;
                m_stream.Advance(static_cast<size_t>(q - p));
                continue;
            }
            if (c == '(') {
                m_stream.Advance(1);
                LexLiteralString();
                AddFlatString(flat);
                continue;
            }
            if (c == ']') {
                m_stream.Advance(1);
                break;
            }
            if (IsNumberStart(c)) {
                const uint8_t* q = p + 1;
                while (q != end && !EndsToken(*q)) ++q;
                const size_t n = static_cast<size_t>(q - p);
                if (q != end && n <= kMaxWindowNumber) {
                    m_stream.Advance(n);
                    flat.AddNumber(NumberFromBytes(p, n));
                    continue;
                }
            }
        }
        ReadToken();
        const uint8_t c = m_token[0];
        if (c == ']') break;
        if (c == '(') {
            LexLiteralString();
        } else if (c == '<' && m_stream.Peek() != '<') {
            LexHexString();
        } else if (IsNumberStart(c)) {
            flat.AddNumber(NumberFromText(GetToken()));
            continue;
        } else if (passing_others) {
            // Only a text array is read in parts, and text shows only its strings and
            // numbers: any other element is read and let go.
            const bool object = ObjFromToken();
            while (m_operand_stack.size() > first) Pop();
            if (m_nesting_passed) [[unlikely]] {
                PassNestingLimit();
                return e_array_closed_early;
            }
            if (object) continue;
            if (m_token[0] == ']') break;
            if (OfferKeyword()) continue;
            AddIssue(e_issue_malformed_structure);
            return e_array_closed_early;
        } else {
            // Anything else makes the array one of objects: what was read goes on the stack
            // as GetObj would have left it, and the array is read on from this token.
            PushFlatElements(flat);
            return ReadArrayElements(first, true) ? e_array_pushed : e_array_closed_early;
        }
        AddFlatString(flat);
    }
    if (!passing_others && flat.Size() > kMaxArrayElements) AddIssue(e_issue_array_too_long);
    return e_array_flat;
}

void Parser::AddFlatString(FlatArray& flat) {
    DecryptString(m_token);
    flat.AddString(m_token.data(), m_token.size());
}

void Parser::PushFlatElements(const FlatArray& flat) {
    for (size_t i = 0; i < flat.Size(); ++i) {
        const FlatArray::Entry& entry = flat[i];
        // The elements go into an array of objects: numbers of their own, not stored ones.
        if (entry.is_string)
            Push(new Str(flat.Bytes(entry), entry.length));
        else
            Push(new Number(entry.number));
    }
}

void Parser::PushFlatArray(const FlatArray& flat) {
    const size_t first = m_operand_stack.size();
    PushFlatElements(flat);
    PushArray(first);
}

void Parser::DropDamagedKeys(size_t first) {
    const auto is_key = [](const Obj* obj) { return !obj->IsIndirect() && obj->IsName(); };
    const size_t end = m_operand_stack.size();
    bool damaged = false;
    for (size_t i = first; i < end && !damaged; i += 2) damaged = !is_key(m_operand_stack[i]);
    if (!damaged) return;
    AddIssue(e_issue_malformed_structure);
    // An even count says the damaged token stands where a key was (a byte of the name
    // changed): it goes with its value, and the entries after it keep their pairs. An odd
    // count says it is a token too many: it goes alone, and a name left without a value at
    // the end goes too.
    const bool in_pairs = (end - first) % 2 == 0;
    const auto drop = [this](size_t i) { Release(m_operand_stack[i]); };
    size_t kept = first;
    for (size_t i = first; i < end;) {
        if (is_key(m_operand_stack[i]) && i + 1 < end) {
            m_operand_stack[kept++] = m_operand_stack[i];
            m_operand_stack[kept++] = m_operand_stack[i + 1];
            i += 2;
        } else if (in_pairs && i + 1 < end) {
            drop(i);
            drop(i + 1);
            i += 2;
        } else {
            drop(i);
            ++i;
        }
    }
    m_operand_stack.resize(kept);
}

void Parser::PlaceDebris(size_t first) {
    const size_t end = m_operand_stack.size();
    if (m_debris.empty() || end <= first) return;
    // This dictionary's debris (a container inside it has forgotten its own); a place that
    // no longer holds the debris's null (a hook took operands) is nothing.
    std::vector<uint8_t>& is_debris = m_debris_marks;
    is_debris.assign(end - first, 0);
    bool any = false;
    for (const size_t at : m_debris) {
        if (at < first || at >= end) continue;
        const Obj* obj = m_operand_stack[at];
        if (obj->IsIndirect() || !obj->IsNull()) continue;
        is_debris[at - first] = 1;
        any = true;
    }
    ForgetDebris(first);
    if (!any) return;

    // Debris is a token too many ("/FirstChar ) 32": passed over, the 32 is the value) or
    // one in place of a value ("/Count \xca /Kids [...]": null, /Kids keeps its value). The
    // reading that leaves the fewest keys that are no name, and no key without a value,
    // holds; on a tie the debris stands as null. costs[2 * i + s] is the least cost of the
    // operands from `first + i` on, read with a key (s = 0) or a value (s = 1) expected;
    // a damaged entry costs kDamaged, a debris passed over where a value stands 1.
    constexpr uint64_t kDamaged = uint64_t(1) << 32;
    const auto is_key = [](const Obj* obj) { return !obj->IsIndirect() && obj->IsName(); };
    const size_t n = end - first;
    std::vector<uint64_t>& costs = m_debris_costs;
    costs.assign(2 * (n + 1), 0);
    costs[2 * n + 1] = kDamaged; // a key without a value at the end
    for (size_t i = n; i-- > 0;) {
        const uint64_t* next = &costs[2 * (i + 1)];
        if (is_debris[i]) {
            costs[2 * i] = next[0];
            costs[2 * i + 1] = std::min(next[0], next[1] + 1);
        } else {
            costs[2 * i] = (is_key(m_operand_stack[first + i]) ? 0 : kDamaged) + next[1];
            costs[2 * i + 1] = next[0];
        }
    }
    bool value_expected = false;
    size_t kept = first;
    for (size_t i = 0; i < n; ++i) {
        Obj* obj = m_operand_stack[first + i];
        const uint64_t* next = &costs[2 * (i + 1)];
        if (is_debris[i] && !(value_expected && next[0] <= next[1] + 1)) {
            Release(obj);
            continue;
        }
        m_operand_stack[kept++] = obj;
        value_expected = !value_expected;
    }
    m_operand_stack.resize(kept);
}

bool Parser::LexDict() {
    NestingGuard nesting(m_max_nesting);
    if (m_max_nesting >= gl_max_levels) [[unlikely]]
        return PassNestingLimit();

    const size_t first = m_operand_stack.size();
    bool result = true;
    for (;;) {
        const bool pushed = GetObj();
        if (m_nesting_passed) [[unlikely]]
            return PassNestingLimit();
        if (pushed) continue;
        if (m_token[0] == '>') {
            if (m_debris_as_null && m_stream.Peek() != '>') {
                // A lone ">" (">>" with a byte damaged): debris for the object readers,
                // whose objects still end at their structure's keyword.
                PushDebris();
                continue;
            }
            PLX_VERIFY_AS(m_stream.Get() == '>', "m_stream.Get() == '>'", "'<<' is not matched");
            break;
        }
        if (OfferKeyword()) continue;
        AddIssue(e_issue_malformed_structure);
        result = false;
        break;
    }

    PlaceDebris(first);
    DropDamagedKeys(first);
    if (m_debris_as_null && (m_operand_stack.size() - first) % 2 != 0) {
        // Every key is a name and the last has no value ("/Subtype /Type1 /Encoding >>",
        // its value lost to damage): the pairs before it are kept.
        AddIssue(e_issue_malformed_structure);
        Pop();
    }
    const int64_t num_elements =
        static_cast<int64_t>(m_operand_stack.size()) - static_cast<int64_t>(first);
    PLX_VERIFY_AS(num_elements >= 0 && num_elements % 2 == 0,
                  "num_elements>=0 && (num_elements % 2 == 0)",
                  "the number of key-value elements should be even");
    const size_t pairs = static_cast<size_t>(num_elements) / 2;
    if (pairs > kMaxDictEntries) AddIssue(e_issue_dict_too_long);
    OwnOperands(first);

    // The pairs go in by key order, so that every insertion appends: a large dictionary
    // written in descending key order would otherwise take quadratic time. Of a key given
    // more than once the last occurrence wins; the objects of the earlier ones are dropped.
    m_pair_order.clear();
    for (size_t i = first; i < m_operand_stack.size(); i += 2) m_pair_order.push_back(i);
    std::sort(m_pair_order.begin(), m_pair_order.end(), [this](size_t a, size_t b) {
        const int cmp =
            Obj::NameCompare(m_operand_stack[a]->GetName(), m_operand_stack[b]->GetName());
        return cmp < 0 || (cmp == 0 && a < b);
    });
    auto dict = std::make_unique<Dict>();
    for (size_t k = 0; k < m_pair_order.size(); ++k) {
        const size_t i = m_pair_order[k];
        Name* key = static_cast<Name*>(m_operand_stack[i]);
        Obj* value = m_operand_stack[i + 1];
        m_operand_stack[i] = nullptr;
        m_operand_stack[i + 1] = nullptr;
        const bool superseded =
            k + 1 < m_pair_order.size() &&
            Obj::NameCompare(key->GetName(), m_operand_stack[m_pair_order[k + 1]]->GetName()) == 0;
        if (superseded) {
            delete key;
            if (!value->IsIndirect()) delete value;
            continue;
        }
        dict->TryInsert(key, value);
    }
    m_operand_stack.resize(first);
    Push(dict.release());
    return result;
}

// ---------------------------------------------------------------------------------------
// Line ends and the header

int Parser::GetSkipEOL() {
    int c = m_stream.Get();
    if (c == '\r') c = m_stream.Get();
    if (c == '\n') c = m_stream.Get();
    return c;
}

int Parser::PeekSkipEOL() {
    int c = m_stream.Peek();
    if (c == '\r') {
        m_stream.Get();
        c = m_stream.Peek();
    }
    if (c == '\n') {
        m_stream.Get();
        c = m_stream.Peek();
    }
    return c;
}

bool Parser::FindHeader(const uint8_t* data, size_t size, size_t max_len, size_t& begin,
                        size_t& end) {
    size_t i = 0;
    while (i < size) {
        if (data[i] != '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        if (j >= size || !IsAsciiLetter(data[j])) {
            i += 2;
            continue;
        }
        while (j < size && IsAsciiLetter(data[j])) ++j;
        if (j >= size || data[j] != '-') {
            i = j;
            continue;
        }
        const size_t major = ++j;
        while (j < size && IsDigit(data[j])) ++j;
        if (j == major || j >= size || data[j] != '.') {
            i = j;
            continue;
        }
        ++j;
        if (j >= size || !IsDigit(data[j])) {
            i = j;
            continue;
        }
        while (j < size && IsDigit(data[j])) ++j;
        if (j - i > max_len || j >= size) return false;
        begin = i;
        end = j;
        return true;
    }
    return false;
}

void Parser::SkipHeader() {
    const int64_t start = m_stream.Tell();
    uint8_t buf[kHeaderScan];
    const size_t n = m_stream.Read(buf, sizeof(buf));
    size_t begin = 0;
    size_t end = 0;
    if (!FindHeader(buf, n, kMaxHeader, begin, end)) PLX_RAISE("Header not found");
    if (mp_doc)
        mp_doc->SetHeader(std::string(reinterpret_cast<const char*>(buf + begin), end - begin));
    m_stream.Seek(start + static_cast<int64_t>(end), Filters::Filter::e_begin);
}

} // namespace plx::SDF
