#include "SDF/Read/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Filters/BufFilter.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Obj.h"
#include "Common/Exception.h"
#include "Support/Raises.h"
#include "Support/DecodeAll.h"

namespace plx::SDF {
namespace {

// A seekable input that hands out its data in windows of `chunk` bytes.
struct ChunkFilter : test::ChunkedSource {
    ChunkFilter(const std::string& data, size_t chunk) : ChunkedSource(data, chunk, true) {}
};

// A parser over its own input.
struct Fixture {
    Fixture(const std::string& text, size_t chunk = 4096, DocBase* doc = nullptr)
        : input(text, chunk), parser(doc, &input) {}
    ChunkFilter input;
    Parser parser;
};

std::string Describe(const Obj* obj);

std::string DescribeNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.10g", value);
    return buf;
}

std::string Describe(const Obj* obj) {
    switch (obj->GetType()) {
    case 0:
        return "null";
    case 1:
        return obj->GetBool() ? "true" : "false";
    case 2:
        return DescribeNumber(obj->GetNumber());
    case 3:
        return std::string("/") + obj->GetName();
    case 4: {
        const char* bytes = reinterpret_cast<const char*>(obj->GetBuffer());
        return "(" + std::string(bytes ? bytes : "", obj->Size()) + ")";
    }
    case 5: {
        std::string out = "<<";
        for (auto it = obj->DictBegin(); it != obj->DictEnd(); ++it) {
            if (out.size() > 2) out += " ";
            out += Describe(it.Key()) + " " + Describe(it.Value());
        }
        return out + ">>";
    }
    case 6: {
        std::string out = "[";
        for (size_t i = 0; i < obj->Size(); ++i) {
            if (i) out += " ";
            out += Describe(obj->GetAt(i));
        }
        return out + "]";
    }
    default:
        return "?";
    }
}

// Reads objects until the first token that is not one; describes the stack, then the
// token that stopped reading.
std::string ReadAll(Parser& parser) {
    std::string out;
    while (parser.GetObj()) {
    }
    for (Obj* obj : parser.GetOperandStack()) {
        if (!out.empty()) out += " ";
        out += Describe(obj);
    }
    return out + " | " + parser.GetToken();
}

struct TokenCase {
    const char* name;
    std::string input;
    std::string expected;
};

const std::vector<TokenCase> kTokenCases = {
    // Numbers: a sign run after the first minus is skipped; the first minus counts.
    {"plus minus", "+-5", "5 | "},
    {"minus", "-5", "-5 | "},
    {"double minus", "--5", "-5 | "},
    {"trailing point", "4.", "4 | "},
    {"leading point", ".5", "0.5 | "},
    {"exponent is not a number", "1e5", "0 | "},
    {"beyond 32 bits keeps its value", "3000000000", "3000000000 | "},
    {"real", "-12.25", "-12.25 | "},
    {"number ends at delimiter", "1/A", "1 /A | "},
    // Names.
    {"name", "/Type /Page", "/Type /Page | "},
    {"name escape", "/A#20B", "/A B | "},
    {"name escape lower case", "/A#2f#2F", "/A// | "},
    {"name hash with one digit", "/A#2 x", "/A#2 | x"},
    {"name hash alone", "/#", "/# | "},
    {"name hash then non-hex", "/a#zb", "/a#zb | "},
    {"name hash digit hash", "/A#4#41", "/A#4A | "},
    {"empty name", "/ 1", "/ 1 | "},
    {"name ends at delimiter", "/A(s)", "/A (s) | "},
    // Literal strings.
    {"string", "(abc)", "(abc) | "},
    {"line continuation", "(a\\\nb)", "(ab) | "},
    {"line continuation CR LF", "(a\\\r\nb)", "(ab) | "},
    {"CR LF stored as LF", "(a\r\nb)", "(a\nb) | "},
    {"CR stored as LF", "(a\rb)", "(a\nb) | "},
    {"octal", "(\\101)", "(A) | "},
    {"octal modulo 256", "(\\777)", "(\xFF) | "},
    {"short octal", "(\\12x)", "(\nx) | "},
    {"escapes", "(\\n\\r\\t\\b\\f)", "(\n\r\t\b\f) | "},
    {"escaped parentheses", "(\\(\\)\\\\)", "(()\\) | "},
    {"other escape keeps the byte", "(\\q)", "(q) | "},
    {"balanced parentheses", "((x))", "((x)) | "},
    // Hexadecimal strings.
    {"hex", "<4142>", "(AB) | "},
    {"hex with spaces", "<4 1 4 2>", "(AB) | "},
    {"hex lower case", "<6a6B>", "(jk) | "},
    {"hex odd digit", "<4>", "(@) | "},
    {"hex comment", "<41% comment > here\n42>", "(AB) | "},
    {"empty hex", "<>", "() | "},
    // Keywords and other tokens.
    {"true false null", "true false null", "true false null | "},
    {"keyword stops", "1 2 re 3", "1 2 | re"},
    {"falsey is a keyword", "falsey", " | falsey"},
    {"nul is a keyword", "nul", " | nul"},
    {"R is a keyword", "1 0 R", "1 0 | R"},
    {"closing bracket", "]", " | ]"},
    {"closing brace", "}", " | }"},
    {"opening brace", "{", " | {"},
    {"comment", "% comment\r1 %x\n2", "1 2 | "},
    {"comment at the end", "1 %", "1 | "},
    {"white space kinds", std::string("\0\t\n\f\r 7", 7), "7 | "},
    // Containers.
    {"array", "[1 [2 3] /N (s) <41>]", "[1 [2 3] /N (s) (A)] | "},
    {"empty array", "[]", "[] | "},
    {"dictionary without spaces", "<</Length 5/Filter(abc)>>", "<</Filter (abc) /Length 5>> | "},
    {"duplicate key keeps the last", "<</K 1 /K 2>>", "<</K 2>> | "},
    {"nested dictionary", "<</A<</B[1]>>>>", "<</A <</B [1]>>>> | "},
    {"array closed by keyword", "[1 2 foo 3]", "[1 2] | foo"},
    {"array open at the end", "[1 2", "[1 2] | "},
    {"dictionary closed by keyword", "<</A 1 foo>> 5", "<</A 1>> | >"},
};

TEST(ParserTest, TokenTable) {
    for (const TokenCase& c : kTokenCases) {
        for (size_t chunk : {size_t{4096}, size_t{1}, size_t{2}, size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(chunk));
            Fixture f(c.input, chunk);
            EXPECT_EQ(c.expected, ReadAll(f.parser));
        }
    }
}

TEST(ParserTest, NameEscapeOfZeroGivesNulByte) {
    Fixture f("/a#00b");
    ASSERT_TRUE(f.parser.GetObj());
    EXPECT_EQ(std::string("a\0b", 3), std::string(f.parser.GetToken(), 3));
    EXPECT_EQ(3u, f.parser.GetTokenBytes().size());
}

TEST(ParserTest, StringMayHoldNulBytes) {
    Fixture f("(\\0a)");
    ASSERT_TRUE(f.parser.GetObj());
    const Obj* s = f.parser.GetOperandStack().back();
    ASSERT_EQ(2u, s->Size());
    EXPECT_EQ(0, s->GetBuffer()[0]);
    EXPECT_EQ('a', s->GetBuffer()[1]);
}

struct RaiseCase {
    const char* name;
    std::string input;
    std::string cond;
    std::string message;
};

TEST(ParserTest, MalformedSyntaxRaises) {
    const std::vector<RaiseCase> cases = {
        {"unmatched parenthesis", ")", "false", "')' is not matched"},
        {"unterminated string", "(abc", "false", "Corrupt string"},
        {"unterminated nested string", "((abc)", "false", "Corrupt string"},
        {"escape at the end", "(abc\\", "false", "Corrupt string"},
        {"bad hex digit", "<4G>", "false", "Bad String"},
        {"bad second hex digit", "<41 4G>", "false", "Bad String"},
        {"unterminated hex", "<41", "false", "Bad String"},
        {"single closing angle", "<</A 1>x", "m_stream.Get() == '>'", "'<<' is not matched"},
        {"odd dictionary", "<</A>>", "num_elements>=0 && (num_elements % 2 == 0)",
         "the number of key-value elements should be even"},
    };
    for (const RaiseCase& c : cases) {
        for (size_t chunk : {size_t{4096}, size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(chunk));
            Fixture f(c.input, chunk);
            EXPECT_RAISES(while (f.parser.GetObj()){}, c.cond, c.message);
        }
    }
}

TEST(ParserTest, RaisesNameTheLexingStep) {
    Fixture f("<</A>>");
    EXPECT_RAISES_IN(f.parser.GetObj(), "num_elements>=0 && (num_elements % 2 == 0)",
                     "the number of key-value elements should be even",
                     "plx::SDF::Parser::LexDict");
    Fixture g("(abc");
    EXPECT_RAISES_IN(g.parser.GetObj(), "false", "Corrupt string",
                     "plx::SDF::Parser::LexLiteralString");
}

// A failure leaves what was read on the stack for the caller to clear, and the parser
// fit for use.
TEST(ParserTest, FailureKeepsObjectsOnTheStack) {
    Fixture f("<</A 1 /B>>");
    EXPECT_RAISES_MSG(f.parser.GetObj(), "the number of key-value elements should be even");
    EXPECT_EQ(3u, f.parser.GetOperandStack().size());
    EXPECT_EQ(0, f.parser.GetNestingLevel());
    f.parser.ClearStack();
    EXPECT_TRUE(f.parser.GetOperandStack().empty());
}

std::string Nested(int levels, const char* open, const char* inner, const char* close) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

TEST(ParserTest, NestingIsLimitedTo999Levels) {
    struct Case {
        const char* name;
        const char* open;
        const char* inner;
        const char* close;
    };
    for (const Case& c : {Case{"arrays", "[", "", "]"}, Case{"dictionaries", "<</K ", "0", ">>"}}) {
        SCOPED_TRACE(c.name);
        const std::string ok = Nested(999, c.open, c.inner, c.close);
        const std::string too_deep = Nested(1000, c.open, c.inner, c.close);
        ChunkFilter input(too_deep + " " + ok, 4096);
        Parser parser(nullptr, &input);
        EXPECT_RAISES(parser.GetObj(), "++m_max_nesting < gl_max_levels",
                      "Exceeds maximum nesting level");
        EXPECT_EQ(0, parser.GetNestingLevel());
        parser.ClearStack();

        // The same parser takes 999 levels afterwards.
        ChunkFilter again(ok, 4096);
        parser.SetInput(&again);
        EXPECT_TRUE(parser.GetObj());
        ASSERT_EQ(1u, parser.GetOperandStack().size());
        EXPECT_EQ(0, parser.GetNestingLevel());
    }
}

// A hook that turns "R" into a null object, as the object parsers turn it into a reference.
class RefParser : public Parser {
public:
    using Parser::Parser;
    bool ContainerOperator(const char* keyword) override {
        if (std::strcmp(keyword, "R") != 0) return false;
        Pop();
        Pop();
        Push(new Null());
        ++refs;
        return true;
    }
    int refs = 0;
};

TEST(ParserTest, ContainerHookReplacesKeywords) {
    ChunkFilter input("<</P 3 0 R /K [1 0 R 2 0 R]>>", 7);
    RefParser parser(nullptr, &input);
    EXPECT_EQ("<</K [null null] /P null>> | ", ReadAll(parser));
    EXPECT_EQ(3, parser.refs);
}

// A hook may take operands from below the container that is open; the container then
// holds what is left and nothing is freed twice.
TEST(ParserTest, HookTakingOperandsBelowTheArrayIsHarmless) {
    ChunkFilter input("1 0 [R] 5", 4096);
    RefParser parser(nullptr, &input);
    EXPECT_EQ("null [] 5 | ", ReadAll(parser));
}

// A hook that reads an object of its own after the keyword "X", as the content reader reads
// an inline image met inside an array, and passes over a read that fails.
class ReadingHookParser : public Parser {
public:
    using Parser::Parser;
    bool ContainerOperator(const char* keyword) override {
        if (std::strcmp(keyword, "X") != 0) return false;
        const size_t size = m_operand_stack.size();
        try {
            GetObj();
        } catch (const Common::Exception& e) {
            failure = e.GetMessage();
        }
        while (m_operand_stack.size() > size) Pop();
        return true;
    }
    std::string failure;
};

TEST(ParserTest, NestingPastTheLimitInAHooksReadEndsThatReadOnly) {
    // The hook reads inside the array, so that its 999th bracket passes the limit.
    ChunkFilter input("[1 X " + std::string(999, '[') + " 2]", 4096);
    ReadingHookParser parser(nullptr, &input);
    EXPECT_EQ("[1 2] | ", ReadAll(parser));
    EXPECT_EQ("Exceeds maximum nesting level", parser.failure);
    EXPECT_EQ(0, parser.GetNestingLevel());
}

class UpperCaseParser : public Parser {
public:
    using Parser::Parser;
    void DecryptString(std::vector<uint8_t>& bytes) override {
        bytes.resize(bytes.size() / 2);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(std::toupper(b));
    }
};

TEST(ParserTest, StringHookRewritesBytes) {
    ChunkFilter input("(abcd) <6566>", 4096);
    UpperCaseParser parser(nullptr, &input);
    EXPECT_EQ("(AB) (E) | ", ReadAll(parser));
}

class SmallStackParser : public Parser {
public:
    SmallStackParser(Filters::Filter* input) : Parser(nullptr, input) { m_max_operands = 4; }
};

TEST(ParserTest, OperandStackIsBounded) {
    for (const std::string input : {"1 2 3 4 5", "1 2 3 4 /N", "1 2 3 4 (s)", "[1 2 3 4 5]",
                                    "1 2 [3 4 5]", "1 2 3 4 true", "<</A 1 /B 2 /C 3>>"}) {
        SCOPED_TRACE(input);
        ChunkFilter data(input, 4096);
        SmallStackParser parser(&data);
        EXPECT_RAISES_MSG(while (parser.GetObj()){}, "Too many operands");
        EXPECT_LE(parser.GetOperandStack().size(), 4u);
    }
}

TEST(ParserTest, OverlongRegularTokenIsCutAndSkipped) {
    const std::string long_keyword(100000, 'k');
    Fixture f(long_keyword + " 7", 1000);
    EXPECT_FALSE(f.parser.GetObj());
    EXPECT_EQ(64u * 1024 + 1, f.parser.GetTokenBytes().size());
    EXPECT_TRUE(f.parser.GetObj());
    EXPECT_EQ("7", Describe(f.parser.GetOperandStack().back()));
}

TEST(ParserTest, ReadTokenSplitsDoubleAngles) {
    Fixture f("<<a>>");
    std::vector<std::string> tokens;
    for (;;) {
        f.parser.ReadToken();
        if (!*f.parser.GetToken()) break;
        tokens.push_back(f.parser.GetToken());
    }
    EXPECT_EQ((std::vector<std::string>{"<", "<", "a", ">", ">"}), tokens);
}

TEST(ParserTest, ResetGivesUnreadBytesBack) {
    Fixture f("12 34 56", 4096);
    ASSERT_TRUE(f.parser.GetObj());
    f.parser.Reset();
    EXPECT_TRUE(f.parser.GetOperandStack().empty());
    EXPECT_EQ(2, f.input.Tell());
}

TEST(ParserTest, SkipEOL) {
    struct Case {
        std::string input;
        int get;
        int peek;
    };
    for (const Case& c :
         {Case{"\r\nX", 'X', 'X'}, Case{"\nX", 'X', 'X'}, Case{"\rX", 'X', 'X'},
          Case{"X", 'X', 'X'}, Case{"\n\nX", '\n', '\n'}, Case{"", -1, -1}, Case{"\r\n", -1, -1}}) {
        SCOPED_TRACE(c.input);
        Fixture get(c.input, 1);
        EXPECT_EQ(c.get, get.parser.GetSkipEOL());
        Fixture peek(c.input, 1);
        EXPECT_EQ(c.peek, peek.parser.PeekSkipEOL());
        // The peeked byte is still there.
        EXPECT_EQ(c.peek, peek.parser.GetReader().Get());
    }
}

TEST(ParserTest, SkipHeaderFindsHeaderBehindGarbage) {
    struct Case {
        const char* name;
        std::string input;
        int64_t after;
    };
    for (const Case& c :
         {Case{"plain", "%PDF-1.7\n1 0 obj", 8}, Case{"behind garbage", "xx\x01%PDF-1.4\r\n", 11},
          Case{"percent without letter", "%1%PDF-1.4 ", 10},
          Case{"broken candidate", "%PDF-1.%PDF-1.5 ", 15},
          Case{"long version", "%PDF-12.345 ", 11}}) {
        SCOPED_TRACE(c.name);
        Fixture f(c.input, 3);
        f.parser.SkipHeader();
        EXPECT_EQ(c.after, f.parser.GetReader().Tell());
    }
}

TEST(ParserTest, SkipHeaderRaisesWithoutHeader) {
    for (const std::string& input :
         {std::string("%PDF-1.\n"), std::string("no header"), std::string("%PDF-1.4"),
          std::string("%ABCDEFGHIJKLMNOPQRST-1.4\n"), std::string(5000, ' ') + "%PDF-1.4\n"}) {
        SCOPED_TRACE(input.substr(0, 30));
        Fixture f(input);
        EXPECT_RAISES_IN(f.parser.SkipHeader(), "false", "Header not found",
                         "plx::SDF::Parser::SkipHeader");
    }
}

// A document that only records issues.
class IssueDoc : public DocBase {
public:
    explicit IssueDoc(int32_t level) { SetIssueLevel(level); }
    SDFDoc* GetSDFDoc() const override { return nullptr; }
    void LoadObj(Indirect&) override {}
    std::vector<int32_t> Codes() {
        std::vector<int32_t> codes;
        for (const auto& issue : GetIssueRecorder().GetIssues()) codes.push_back(issue.first);
        return codes;
    }
};

std::string Repeat(int count, const std::string& item) {
    std::string s;
    for (int i = 0; i < count; ++i) s += item;
    return s;
}

// Keys /k00000 ... in descending order, each with its index as value.
std::string DescendingDict(int entries) {
    std::string s = "<<";
    char buf[32];
    for (int i = entries - 1; i >= 0; --i) {
        std::snprintf(buf, sizeof(buf), "/k%05d %d", i, i);
        s += buf;
    }
    return s + ">>";
}

TEST(ParserTest, RecordsIssuesWhenTheDocumentAsksForThem) {
    struct Case {
        const char* name;
        std::string input;
        int32_t level;
        std::vector<int32_t> codes;
    };
    const std::vector<Case> cases = {
        {"exponent", "1e5", 1, {e_issue_token_out_of_range}},
        {"above 32 bits", "2147483648", 1, {e_issue_token_out_of_range}},
        {"below 32 bits", "-2147483649", 1, {e_issue_token_out_of_range}},
        {"32-bit extremes", "2147483647 -2147483648", 1, {}},
        {"large real", "3000000000.5", 1, {}},
        {"huge whole number", "99999999999999999999999999999999999999", 1, {e_issue_token_out_of_range}},
        {"not recorded at level 0", "1e5 <4> [foo", 0, {}},
        {"odd hex digits", "<414>", 1, {e_issue_odd_hex_string}},
        {"array closed by keyword", "[1 2 foo 3]", 1, {e_issue_malformed_structure}},
        {"array open at the end", "[1 2", 1, {e_issue_malformed_structure}},
        {"dictionary closed by keyword", "<</A 1 foo>>", 1, {e_issue_malformed_structure}},
        {"name of 127 bytes", "/" + std::string(127, 'n'), 1, {}},
        {"name of 128 bytes", "/" + std::string(128, 'n'), 1, {e_issue_token_out_of_range}},
        {"bad UTF-8 name", "/caf#E9", 3, {e_issue_name_not_utf8}},
        {"bad UTF-8 name below level 3", "/caf#E9", 2, {}},
        {"UTF-8 name", "/caf#C3#A9", 3, {}},
        {"8191 elements", "[" + Repeat(8191, "0 ") + "]", 1, {}},
        {"8192 elements", "[" + Repeat(8192, "0 ") + "]", 1, {e_issue_array_too_long}},
        {"8190 entries", DescendingDict(8190), 1, {}},
        {"8191 entries", DescendingDict(8191), 1, {e_issue_dict_too_long}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IssueDoc doc(c.level);
        Fixture f(c.input, 4096, &doc);
        while (f.parser.GetObj()) {
        }
        EXPECT_EQ(c.codes, doc.Codes());
    }
}

// Reads as the content reader does: each array the way given (flat first, then pushed as the
// object it stands for, or by GetObj), everything else by GetObj. Describes the stack and
// the token that stopped reading, or only the error raised (which leaves the elements of a
// flat array off the stack).
template <class Base>
class FlatProbe : public Base {
public:
    using Base::Base;
    std::string Read(bool flat_arrays, size_t max_operands) {
        this->m_max_operands = max_operands;
        std::string error;
        try {
            for (;;) {
                this->ReadToken();
                bool more = true;
                if (flat_arrays && this->GetToken()[0] == '[') {
                    const auto read = this->LexFlatArray(m_flat);
                    if (read == Parser::e_array_flat) {
                        ++flat_count;
                        this->PushFlatArray(m_flat);
                    }
                    more = read != Parser::e_array_closed_early;
                } else {
                    more = this->ObjFromToken();
                }
                if (!more) break;
            }
        } catch (const Common::Exception& e) {
            error = e.GetMessage();
        }
        if (!error.empty()) return "! " + error;
        std::string out;
        for (Obj* obj : this->GetOperandStack()) {
            if (!out.empty()) out += " ";
            out += Describe(obj);
        }
        return out + " | " + this->GetToken();
    }
    int flat_count = 0;

private:
    FlatArray m_flat;
};

// Reads `input` both ways through a parser of kind `Base`, in windows of several sizes;
// the objects, the stopping token, the error and the issues must not differ. Answers the
// arrays read flat in one window.
template <class Base>
int CheckFlatArraysReadAsObjects(const std::string& input, size_t max_operands) {
    int flat = -1;
    for (size_t chunk : {size_t{4096}, size_t{1}, size_t{2}, size_t{3}}) {
        SCOPED_TRACE("window " + std::to_string(chunk));
        IssueDoc plain_doc(3);
        IssueDoc flat_doc(3);
        ChunkFilter plain_input(input, chunk);
        ChunkFilter flat_input(input, chunk);
        FlatProbe<Base> plain(&plain_doc, &plain_input);
        FlatProbe<Base> probe(&flat_doc, &flat_input);
        EXPECT_EQ(plain.Read(false, max_operands), probe.Read(true, max_operands));
        EXPECT_EQ(plain_doc.Codes(), flat_doc.Codes());
        if (chunk == 4096) flat = probe.flat_count;
    }
    return flat;
}

TEST(ParserTest, FlatArraysReadAsTheObjectsTheyStandFor) {
    struct Case {
        const char* name;
        std::string input;
        int flat; // arrays read flat
    };
    const std::vector<Case> cases = {
        {"text array", "[(W)80(ord)-333.5(x)] TJ", 1},
        {"spaces and comments", "[ (a)\n 1 % note ]\n( b ) ] TJ", 1},
        {"empty array and strings", "[] [() 5 ()]", 2},
        {"hex strings", "[<4142> -5 <4>] TJ", 1},
        {"escapes", "[(a\\)b) (\\101\\\nc) ((x))]", 1},
        {"numbers with issues", "[1e5 2147483648 +-3 4. .5 -]", 1},
        {"number longer than the window copy", "[" + std::string(70, '1') + " 2]", 1},
        {"two arrays", "[(a)] [1] (s) 2", 2},
        {"too long", "[" + Repeat(8192, "0 ") + "]", 1},
        {"name", "[(a) /N (b)] TJ", 0},
        {"nested array", "[(a) [1 (x)] (b)]", 0},
        {"dictionary", "[(a) <</K 1>> (b)]", 0},
        {"keywords that are objects", "[(a) true null false]", 0},
        {"reference", "[(a) 1 0 R (b)]", 0},
        {"keyword closes it", "[(a) 2 foo 3]", 0},
        {"open at the end", "[(a) 2", 0},
        {"unterminated string", "[(a) (bc", 0},
        {"unmatched parenthesis", "[(a) )]", 0},
        {"bad hex string", "[<41 zz>]", 0},
        {"operands below", "1 2 [3 (x)] 4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.flat, CheckFlatArraysReadAsObjects<Parser>(c.input, Parser::kMaxOperands));
        CheckFlatArraysReadAsObjects<RefParser>(c.input, Parser::kMaxOperands);
        CheckFlatArraysReadAsObjects<UpperCaseParser>(c.input, Parser::kMaxOperands);
    }
}

TEST(ParserTest, FlatArraysCountAgainstTheOperandBound) {
    for (const std::string input : {"[1 2 3 4]", "[1 2 3 4 % note\n]", "1 2 3 [4]", "1 2 3 4 []",
                                    "1 2 3 []", "[(a) (b) (c) (d)] 5", "[/N 1 2 3 4]"}) {
        SCOPED_TRACE(input);
        CheckFlatArraysReadAsObjects<Parser>(input, 4);
    }
}

// Reads as the content reader does an array of strings and numbers that reaches the operand
// bound: describes its parts as they come, then the stack and the token after it.
class PartsProbe : public Parser {
public:
    using Parser::Parser;
    std::string Read(size_t max_operands) {
        m_max_operands = max_operands;
        std::string parts;
        try {
            for (;;) {
                ReadToken();
                if (GetToken()[0] != '[') {
                    if (!ObjFromToken()) break;
                    continue;
                }
                ArrayRead read = LexFlatArray(m_flat);
                for (;;) {
                    if (read != e_array_pushed) parts += DescribeFlat() + " ";
                    if (read != e_array_flat_part) break;
                    m_flat.Clear();
                    read = ReadFlatArrayOn(m_flat);
                }
                if (read == e_array_closed_early) break;
            }
        } catch (const Common::Exception& e) {
            return "! " + e.GetMessage();
        }
        std::string stack;
        for (Obj* obj : GetOperandStack()) stack += Describe(obj) + " ";
        return parts + "| " + stack + "| " + GetToken();
    }

private:
    std::string DescribeFlat() const {
        std::string out = "[";
        for (size_t i = 0; i < m_flat.Size(); ++i) {
            const FlatArray::Entry& entry = m_flat[i];
            if (i) out += " ";
            out += entry.is_string
                       ? "(" +
                             std::string(reinterpret_cast<const char*>(m_flat.Bytes(entry)),
                                         entry.length) +
                             ")"
                       : DescribeNumber(entry.number);
        }
        return out + "]";
    }
    FlatArray m_flat;
};

// Past the bound an array of strings and numbers is read in parts, each within the bound,
// the operands below it counted; what is no string or number is passed over after the first
// part, and an array with another element before the bound still fails as an object array.
TEST(ParserTest, FlatArraysPastTheOperandBoundAreReadInParts) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"numbers", "[1 2 3 4 5] TJ", "[1 2 3 4] [5] | | TJ"},
        {"at the bound", "[(a) (b) (c) (d) % note\n] TJ", "[(a) (b) (c) (d)] | | TJ"},
        {"operands below", "1 2 [3 4 5 6] x", "[3 4] [5 6] | 1 2 | x"},
        {"other elements passed over", "[(a) 1 (b) 2 (c) 3 /N (d) [9] <</K 1>> true (e)] TJ",
         "[(a) 1 (b) 2] [(c) 3 (d) (e)] | | TJ"},
        {"closed by a keyword", "[1 2 3 4 5 6 foo 7", "[1 2 3 4] [5 6] | | foo"},
        {"open at the end", "[1 2 3 4 5", "[1 2 3 4] [5] | | "},
        {"another element before the bound", "[1 /N 2 3 4 5]", "! Too many operands"},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {size_t{4096}, size_t{1}, size_t{2}, size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(chunk));
            ChunkFilter input(c.input, chunk);
            PartsProbe probe(nullptr, &input);
            EXPECT_EQ(c.expected, probe.Read(4));
        }
    }
}

// A parser whose numbers live in its store, reading as the content reader does: a number
// from the window where it lies whole, anything else by GetObj.
class StoreParser : public Parser {
public:
    StoreParser(DocBase* doc, Filters::Filter* input) : Parser(doc, input) { UseNumberStore(); }
    // Reads the operands of the next keyword; describes the stack and the keyword.
    std::string ReadOperands() {
        while (PushNumberInWindow() || GetObj()) {
        }
        std::string out;
        for (Obj* obj : GetOperandStack()) {
            if (!out.empty()) out += " ";
            out += Describe(obj);
        }
        return out + " | " + GetToken();
    }
};

TEST(ParserTest, NumbersOfTheStoreReadAsTheTokenReaderReadsThem) {
    const std::string input = "1 -2.5 +-3 4. .5 1e5 2147483648 -" + std::string(70, '7') +
                              " [1 2] <</A 3 /B [4]>> (s) " + Repeat(100, "8 ") + "op 9";
    for (size_t chunk : {size_t{4096}, size_t{1}, size_t{2}, size_t{3}}) {
        SCOPED_TRACE("window " + std::to_string(chunk));
        IssueDoc plain_doc(3);
        IssueDoc store_doc(3);
        ChunkFilter plain_input(input, chunk);
        ChunkFilter store_input(input, chunk);
        Parser plain(&plain_doc, &plain_input);
        StoreParser store(&store_doc, &store_input);
        EXPECT_EQ(ReadAll(plain), store.ReadOperands());
        EXPECT_EQ(plain_doc.Codes(), store_doc.Codes());
    }
}

// What leaves the stack of a store (taken by a caller, or made into a container) keeps
// numbers of its own: the store's are made anew for the next operator's operands.
TEST(ParserTest, WhatLeavesTheStackOfAStoreKeepsItsNumbers) {
    ChunkFilter input("1 [2 3] <</K 4 /L [5]>> 6 [7 /N] 8 op " + Repeat(100, "9 ") + "op", 4096);
    StoreParser parser(nullptr, &input);
    ASSERT_EQ("1 [2 3] <</K 4 /L [5]>> 6 [7 /N] 8 | op", parser.ReadOperands());
    std::unique_ptr<Obj> eight(parser.TakeTop());
    std::unique_ptr<Obj> one(parser.TakeAt(0));
    std::unique_ptr<Obj> array(parser.TakeAt(1));
    std::unique_ptr<Obj> dict(parser.TakeAt(2));
    std::unique_ptr<Obj> mixed(parser.TakeAt(4));
    parser.Pop(); // 6
    parser.ClearStack();
    parser.ReadOperands();
    parser.ClearStack();
    EXPECT_EQ("8", Describe(eight.get()));
    EXPECT_EQ("1", Describe(one.get()));
    EXPECT_EQ("[2 3]", Describe(array.get()));
    EXPECT_EQ("<</K 4 /L [5]>>", Describe(dict.get()));
    EXPECT_EQ("[7 /N]", Describe(mixed.get()));
}

TEST(ParserTest, LargeDictionaryInAnyKeyOrderKeepsLastOccurrence) {
    Fixture f(DescendingDict(20000) + "<</b 1 /a 2 /b 3 /a 4 /c 5 /b 6>>");
    ASSERT_TRUE(f.parser.GetObj());
    ASSERT_TRUE(f.parser.GetObj());
    const Obj* big = f.parser.GetOperandStack()[0];
    ASSERT_EQ(20000u, big->Size());
    int expected = 0;
    for (auto it = big->DictBegin(); it != big->DictEnd(); ++it, ++expected) {
        ASSERT_EQ(expected, it.Value()->GetNumber());
    }
    EXPECT_EQ("<</a 4 /b 6 /c 5>>", Describe(f.parser.GetOperandStack()[1]));
}

// A damaged key costs its entry, not the dictionary: with an even count of tokens it stands
// where a key was and goes with its value; with an odd count it is a token too many and goes
// alone (a name left without a value at the end goes too).
TEST(ParserTest, DamagedKeysAreSkipped) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"number key", "<<1 2>>", "<<>>"},
        {"string key", "<<(a) 2>>", "<<>>"},
        {"key and value dropped", "<</Type /Catalog 7 (x) /Pages 2>>",
         "<</Pages 2 /Type /Catalog>>"},
        {"stray token", "<</A 1 7 /B 2>>", "<</A 1 /B 2>>"},
        {"stray tokens and a name without value", "<<7 8 /A 1 /B>>", "<</A 1>>"},
        {"array as key", "<<[1] /X /Y 3>>", "<</Y 3>>"},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {size_t{4096}, size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(chunk));
            Fixture f(c.input, chunk);
            ASSERT_TRUE(f.parser.GetObj());
            EXPECT_EQ(c.expected, Describe(f.parser.GetOperandStack()[0]));
            EXPECT_FALSE(f.parser.GetObj());
            // The same in content, whose numbers live in the parser's store: a dropped
            // number is one of the store's, never freed on its own.
            ChunkFilter input(c.input, chunk);
            StoreParser store(nullptr, &input);
            EXPECT_EQ(std::string(c.expected) + " | ", store.ReadOperands());
            store.ClearStack();
        }
    }
}

// A parser that reads as the readers of a file's objects do: debris inside a container is
// pushed as null and settled there.
class LenientParser : public Parser {
public:
    LenientParser(DocBase* doc, Filters::Filter* input) : Parser(doc, input) {
        m_debris_as_null = true;
    }
    bool ContainerOperator(const char* keyword) override { return NullForStrayKeyword(keyword); }
};

// Debris inside a dictionary moves nothing after it: followed by a value it is passed over
// and the value is its key's; followed by a key it stands as its key's null value; where a
// key stands it is passed over. An array keeps it as null in its place. A key that has lost
// its value at the end costs only itself.
TEST(ParserTest, DebrisInADictionaryMovesNothingAfterIt) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"parenthesis before a value", "<</FirstChar ) 32 /LastChar 126>>",
         "<</FirstChar 32 /LastChar 126>>"},
        {"angle bracket before a value", "<</A > 1 /B 2>>", "<</A 1 /B 2>>"},
        {"R before a value", "<</A R 5 /B 2>>", "<</A 5 /B 2>>"},
        {"word before a name", "<</Encoding foo /MacRomanEncoding>>",
         "<</Encoding /MacRomanEncoding>>"},
        {"two pieces before a value", "<</A ) ) 5 /B 2>>", "<</A 5 /B 2>>"},
        {"word for a value", "<</Count \xca /Kids [1] /Type /Pages>>",
         "<</Count null /Kids [1] /Type /Pages>>"},
        {"word for the last value", "<</A 1 /B )>>", "<</A 1 /B null>>"},
        {"word where a key stands", "<</A 1 junk /B 2>>", "<</A 1 /B 2>>"},
        {"in an array", "<</A [0 ) 612] /B 2>>", "<</A [0 null 612] /B 2>>"},
        {"in a dictionary inside", "<</A <</B ) 3>> /C 4>>", "<</A <</B 3>> /C 4>>"},
        {"a key without a value", "<</Type /Font /Encoding>>", "<</Type /Font>>"},
    };
    for (const auto& c : cases) {
        for (size_t chunk : {size_t{4096}, size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(chunk));
            IssueDoc doc(3);
            ChunkFilter input(c.input, chunk);
            LenientParser parser(&doc, &input);
            ASSERT_TRUE(parser.GetObj());
            ASSERT_EQ(1u, parser.GetOperandStack().size());
            EXPECT_EQ(c.expected, Describe(parser.GetOperandStack()[0]));
            EXPECT_EQ(std::vector<int32_t>{e_issue_malformed_structure}, doc.Codes());
        }
    }
}

TEST(ParserTest, SkipHeaderStoresHeaderInTheDocument) {
    IssueDoc doc(0);
    Fixture f("garbage %PDF-1.4\n1 0 obj", 4096, &doc);
    f.parser.SkipHeader();
    EXPECT_EQ("%PDF-1.4", doc.GetHeader());
    f.parser.ReadToken();
    EXPECT_STREQ("1", f.parser.GetToken());
}

} // namespace
} // namespace plx::SDF
