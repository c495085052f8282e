// Throughput of the lexer on the two kinds of input it meets most: page content streams
// (numbers, short strings and operators) and object sections (nested dictionaries, arrays,
// names and references).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Filters/BufFilter.h"
#include "SDF/Objects/Null.h"
#include "SDF/Read/Parser.h"

namespace {

using plx::SDF::Parser;

// Hands a prepared block out as one window.
class BlockFilter : public plx::Filters::BufFilter {
public:
    // The base is given a pointer to the string's own storage, so the string must outlive the
    // filter and must not be resized meanwhile.
    explicit BlockFilter(std::string& data)
        : BufFilter(nullptr, data.size(), true, reinterpret_cast<uint8_t*>(data.data())) {}
    const char* GetName() const override { return "BlockFilter"; }
    void Flush() override {}

protected:
    // The first call reports the whole block and the second reports zero, the end of input. The
    // filter thus serves one pass, and the benchmarks construct a new one for each iteration.
    size_t Process() override {
        if (m_done) return 0;
        m_done = true;
        return m_buf_size;
    }

private:
    bool m_done = false;
};

// Deterministic pseudo-random numbers, so that every run lexes the same text.
class Lcg {
public:
    // The multiplication wraps modulo 2^32, which is well defined for unsigned numbers.
    uint32_t Next() { return m_state = m_state * 1664525u + 1013904223u; }
    // Gives 0.00 to 599.99 in steps of 0.01: a remainder of 59999 becomes 599.99.
    double Coord() { return static_cast<double>(Next() % 60000) / 100.0; }

private:
    // Each generator starts from the same seed, so a maker's text does not depend on which
    // benchmarks ran before.
    uint32_t m_state = 12345;
};

std::string MakeContentStream(size_t target) {
    // The last two entries hold nested and escaped parentheses, so the lexer must do more than
    // look for the first closing one.
    static const char* kWords[] = {"The quick",    "brown fox",         "jumps over",
                                   "the lazy dog", "and (nested) text", "with \\(escapes\\)"};
    Lcg rng;
    std::string s;
    char line[256];
    // Whole blocks are appended until the target is reached, so the text ends on a complete
    // operator and may run slightly over the target.
    while (s.size() < target) {
        std::snprintf(line, sizeof(line), "BT\n/F%u 9.96 Tf\n1 0 0 1 %.3f %.3f Tm\n",
                      rng.Next() % 4 + 1, rng.Coord(), rng.Coord());
        s += line;
        for (int i = 0; i < 6; ++i) {
            // The remainder is cast to int before 200 is taken off, so that it can go negative: 5
            // becomes -195, where unsigned arithmetic would wrap round to a huge number.
            std::snprintf(line, sizeof(line), "[(%s)%d(%s)-%d.%u( )]TJ\n0 -11.52 TD\n(%s)Tj\n",
                          kWords[rng.Next() % 6], static_cast<int>(rng.Next() % 400) - 200,
                          kWords[rng.Next() % 6], static_cast<int>(rng.Next() % 90),
                          rng.Next() % 10, kWords[rng.Next() % 6]);
            s += line;
        }
        // Dividing by 600 brings the coordinates into the range 0 to 1 for the colour operands of
        // rg.
        std::snprintf(line, sizeof(line),
                      "ET\nq\n%.3f %.3f %.3f rg\n%.2f %.2f %.2f 0.5 re f\n%.2f %.2f m %.2f "
                      "%.2f l S\nQ\n<4E6F>Tj\n",
                      rng.Coord() / 600, rng.Coord() / 600, rng.Coord() / 600, rng.Coord(),
                      rng.Coord(), rng.Coord(), rng.Coord(), rng.Coord(), rng.Coord(), rng.Coord());
        s += line;
    }
    return s;
}

std::string MakeObjectSection(size_t target, int* objects) {
    Lcg rng;
    std::string s;
    char buf[512];
    // Goes up by three in each round and always holds the next free number, so the count returned
    // is one less: two rounds leave 7, for 6 objects.
    int num = 1;
    while (s.size() < target) {
        std::snprintf(buf, sizeof(buf),
                      "%d 0 obj\n<< /Type /Page /Parent 3 0 R /Resources << /Font << /F1 %u 0 R "
                      "/F2 %u 0 R >> /ProcSet [/PDF /Text /ImageB] /XObject << /Im%u %u 0 R >> "
                      ">> /MediaBox [0 0 612 792] /Contents %u 0 R /Annots [%u 0 R %u 0 R] "
                      "/Rotate 0 >>\nendobj\n",
                      num++, rng.Next() % 5000, rng.Next() % 5000, rng.Next() % 90,
                      rng.Next() % 5000, rng.Next() % 5000, rng.Next() % 5000, rng.Next() % 5000);
        s += buf;
        std::snprintf(buf, sizeof(buf),
                      "%d 0 obj\n<</Type/Font/Subtype/TrueType/BaseFont/ABCDEF+Custom-Font%u"
                      "/FirstChar 32/LastChar 40/Widths[250 333 408 500 500 833 778 180 333]"
                      "/FontDescriptor %u 0 R/Encoding/WinAnsiEncoding>>\nendobj\n",
                      num++, rng.Next() % 100, rng.Next() % 5000);
        s += buf;
        // Two values padded to eight digits make an /ID of exactly 16 hexadecimal digits.
        std::snprintf(buf, sizeof(buf),
                      "%d 0 obj\n<< /Title (Section %u \\(draft\\)) /Dest [%u 0 R /XYZ %.1f "
                      "%.1f 0] /Next %u 0 R /ID <%08X%08X> >>\nendobj\n",
                      num++, rng.Next() % 100, rng.Next() % 5000, rng.Coord(), rng.Coord(),
                      rng.Next() % 5000, rng.Next(), rng.Next());
        s += buf;
    }
    *objects = num - 1;
    return s;
}

// Turns "R" into a placeholder object, as the object parsers turn it into a reference.
class RefParser : public Parser {
public:
    using Parser::Parser;
    // For "3 0 R" the two numbers already on the stack are popped and one Null is pushed, so a
    // reference counts as a single element of its array or dictionary. Both characters are
    // checked, so a keyword such as "RG" is refused.
    bool ContainerOperator(const char* keyword) override {
        if (keyword[0] != 'R' || keyword[1] != 0) return false;
        Pop();
        Pop();
        Push(new plx::SDF::Null());
        return true;
    }
};

void BM_ContentStream(benchmark::State& state) {
    std::string data = MakeContentStream(4 << 20);
    // Runs on over the iterations; the rate counter below divides the total by the elapsed time.
    int64_t operands = 0;
    for (auto _ : state) {
        BlockFilter input(data);
        Parser parser(nullptr, &input);
        for (;;) {
            if (parser.GetObj()) {
                ++operands;
                continue;
            }
            // GetObj fails both at an operator and at the end of input, and an empty token tells
            // the end. After an operator the stack is cleared, as otherwise the operands would
            // pile up over the whole stream.
            if (*parser.GetToken() == 0) break;
            parser.ClearStack();
        }
    }
    // Uses the real size of the text, since the maker may exceed its 4 MiB target.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    state.counters["operands"] =
        benchmark::Counter(static_cast<double>(operands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContentStream)->Unit(benchmark::kMillisecond);

void BM_ObjectSection(benchmark::State& state) {
    int objects_per_pass = 0;
    std::string data = MakeObjectSection(4 << 20, &objects_per_pass);
    for (auto _ : state) {
        BlockFilter input(data);
        // The derived parser is needed for the references inside dictionaries and arrays. Keywords
        // outside them, such as obj and endobj, are handled by the loop below, which clears the
        // stack after each.
        RefParser parser(nullptr, &input);
        for (;;) {
            if (parser.GetObj()) continue;
            if (*parser.GetToken() == 0) break;
            parser.ClearStack();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
    // The count is that of one pass, so it is multiplied by the iterations before being turned
    // into a rate.
    state.counters["objects"] = benchmark::Counter(static_cast<double>(objects_per_pass) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectSection)->Unit(benchmark::kMillisecond);

} // namespace
