#include "SDF/Read/ObjHeaderIndex.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Filters/Filter.h"
#include "SDF/Objects/CharClass.h"
#include "SDF/Read/XRefTable.h"

namespace plx::SDF {
namespace {

using CharClass::IsDelimiter;
using CharClass::IsWhite;

// A header is "N G obj": N and G whole numbers of at most kMaxDigits digits, parted from
// each other and from "obj" by white space only, "obj" a token of its own and N the whole
// of one.
constexpr uint32_t kMaxDigits = 10;

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

bool EndsHeaderToken(uint8_t c) {
    return IsWhite(c) || IsDelimiter(c);
}

uint64_t PowerOfTen(uint32_t n) {
    uint64_t p = 1;
    while (n--) p *= 10;
    return p;
}

// The bytes before a possible "obj", read backward in runs: white space, digits, or a single
// byte of another kind.
enum RunKind : uint8_t { e_file_start, e_white, e_digits, e_delimiter, e_other };

struct Run {
    RunKind kind = e_file_start;
    uint8_t byte = 0;    // of a one-byte run
    uint32_t digits = 0; // of a digit run, counted up to kMaxDigits + 1
    uint64_t value = 0;  // of a digit run of at most kMaxDigits digits
    uint64_t start = 0;  // the offset of the run's first byte
};

// The last runs of what was read before the current window, the last first: as many as a
// header may reach back over from the "j" of its "obj" ("b", "o", white space, G, white
// space, N and the byte before N). Ends with a file-start run when it reaches that far.
constexpr size_t kTailRuns = 7;
struct Tail {
    std::array<Run, kTailRuns> runs{};
    size_t count = 1;
};

// Reads the runs before `at` in the window from `begin` (at offset `offset`) backward, then
// those of `tail`, joining the run that the window's start cuts with its part in the tail.
class BackwardRuns {
public:
    BackwardRuns(const uint8_t* begin, const uint8_t* at, uint64_t offset, const Tail& tail)
        : m_begin(begin), m_at(at), m_offset(offset), m_tail(tail) {}

    Run Next() {
        if (m_at == m_begin) {
            if (m_next_tail < m_tail.count) return m_tail.runs[m_next_tail++];
            // Past the runs kept: the file's start, or bytes no header reaches back to.
            return m_tail.runs[m_tail.count - 1].kind == e_file_start ? Run{} : Run{e_other};
        }
        Run run;
        const uint8_t c = m_at[-1];
        if (IsWhite(c)) {
            run.kind = e_white;
            while (m_at != m_begin && IsWhite(m_at[-1])) --m_at;
        } else if (IsDigit(c)) {
            run.kind = e_digits;
            uint64_t scale = 1;
            while (m_at != m_begin && IsDigit(m_at[-1])) {
                --m_at;
                if (run.digits < kMaxDigits) {
                    run.value += static_cast<uint64_t>(*m_at - '0') * scale;
                    scale *= 10;
                }
                run.digits = std::min(run.digits + 1, kMaxDigits + 1);
            }
        } else {
            run.kind = IsDelimiter(c) ? e_delimiter : e_other;
            run.byte = c;
            --m_at;
        }
        run.start = m_offset + static_cast<uint64_t>(m_at - m_begin);
        if (m_at == m_begin && m_next_tail < m_tail.count &&
            m_tail.runs[m_next_tail].kind == run.kind &&
            (run.kind == e_white || run.kind == e_digits)) {
            const Run& earlier = m_tail.runs[m_next_tail++];
            run.start = earlier.start;
            if (run.kind == e_digits) {
                if (earlier.digits + run.digits <= kMaxDigits)
                    run.value += earlier.value * PowerOfTen(run.digits);
                run.digits = std::min(earlier.digits + run.digits, kMaxDigits + 1);
            }
        }
        return run;
    }

private:
    const uint8_t* m_begin;
    const uint8_t* m_at;
    uint64_t m_offset;
    const Tail& m_tail;
    size_t m_next_tail = 0;
};

// Whether "N G ob" stands before the "j" where `runs` starts; then `num` and `offset` are N
// and where it starts.
bool HeaderBefore(BackwardRuns runs, uint32_t& num, uint64_t& offset) {
    const auto byte = [&runs](uint8_t c) {
        const Run run = runs.Next();
        return run.kind == e_other && run.byte == c;
    };
    const auto number = [&runs](Run& run) {
        run = runs.Next();
        return run.kind == e_digits && run.digits <= kMaxDigits;
    };
    Run gen, obj_num;
    if (!byte('b') || !byte('o') || runs.Next().kind != e_white || !number(gen) ||
        runs.Next().kind != e_white || !number(obj_num) || runs.Next().kind == e_other)
        return false;
    if (obj_num.value == 0 || obj_num.value >= XRefTable::kMaxRebuildObjNum) return false;
    num = static_cast<uint32_t>(obj_num.value);
    offset = obj_num.start;
    return true;
}

Tail TailOf(const uint8_t* begin, const uint8_t* end, uint64_t offset, const Tail& before) {
    BackwardRuns runs(begin, end, offset, before);
    Tail tail;
    tail.count = 0;
    while (tail.count < kTailRuns) {
        tail.runs[tail.count] = runs.Next();
        if (tail.runs[tail.count++].kind == e_file_start) break;
    }
    return tail;
}

} // namespace

ObjHeaderIndex::ObjHeaderIndex(Filters::Filter& input) {
    input.Seek(0, Filters::Filter::e_begin);
    // The search runs over windows as large as the input hands out (a mapped file's whole
    // chunk) rather than a byte at a time: it looks for the "j" of each "obj", and reads
    // backward from there only.
    input.SetStreamLength(UINT64_MAX);
    Tail tail;
    uint64_t offset = 0;
    // A header whose "obj" ends the window before, waiting for the byte behind it.
    bool pending = false;
    uint32_t pending_num = 0;
    uint64_t pending_offset = 0;
    for (size_t size = input.Size(); size != 0; size = input.Size()) {
        const uint8_t* begin = input.Begin();
        const uint8_t* end = begin + size;
        if (pending && EndsHeaderToken(*begin)) m_offsets[pending_num] = pending_offset;
        pending = false;
        for (const uint8_t* j = begin;
             (j = static_cast<const uint8_t*>(std::memchr(j, 'j', static_cast<size_t>(end - j))));
             ++j) {
            if (j - begin >= 2 && (j[-1] != 'b' || j[-2] != 'o')) continue;
            uint32_t num = 0;
            uint64_t at = 0;
            if (!HeaderBefore(BackwardRuns(begin, j, offset, tail), num, at)) continue;
            if (j + 1 == end) {
                pending = true;
                pending_num = num;
                pending_offset = at;
            } else if (EndsHeaderToken(j[1])) {
                m_offsets[num] = at;
            }
        }
        tail = TailOf(begin, end, offset, tail);
        offset += size;
        input.Consume(size);
    }
    if (pending) m_offsets[pending_num] = pending_offset;
}

uint64_t ObjHeaderIndex::Find(uint32_t num) const {
    const auto it = m_offsets.find(num);
    return it == m_offsets.end() ? UINT64_MAX : it->second;
}

} // namespace plx::SDF
