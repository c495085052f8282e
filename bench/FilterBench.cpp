// Decoding speed of the filter chain: Flate through FlateDecode against zlib's inflate on
// the same data (counter vs_zlib: zlib's time over the chain's, 1.0 = as fast as zlib),
// and the throughput of ASCII85 and LZW decoding.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Filters/ASCII85Decode.h"
#include "Filters/FlateDecode.h"
#include "Filters/LZWDecode.h"
#include "Filters/MemoryFilter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using plx::Filters::Filter;
using Clock = std::chrono::steady_clock;

// Content-stream-like text: operators, numbers and strings with some repetition.
Bytes ContentLike(size_t n) {
    static const char* const kWords[] = {"BT ", "ET ", "Tf ",      "Td ",
                                         "TJ ", "q ",  "Q ",       "re ",
                                         "f ",  "cm ", "(Hello) ", "[(Wor) -20 (ld)] "};
    Bytes out;
    uint32_t x = 17;
    while (out.size() < n) {
        // The fixed seed makes the text the same in every run, which keeps results comparable.
        x = x * 1103515245u + 12345u;
        const char* w = kWords[(x >> 16) % 12];
        out.insert(out.end(), w, w + std::strlen(w));
        const uint32_t num = (x >> 8) % 1000;
        const std::string s = std::to_string(num) + ' ';
        out.insert(out.end(), s.begin(), s.end());
    }
    // The loop stops at or past n, so the last word or number may be cut to make the size exact.
    out.resize(n);
    return out;
}

// Practically incompressible data; the top byte is used because it is the best mixed part of the
// generator's state.
Bytes RandomBytes(size_t n) {
    Bytes out(n);
    uint32_t x = 3;
    for (auto& b : out) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return out;
}

std::unique_ptr<plx::Filters::MemoryFilter> Source(const Bytes& bytes) {
    auto mem = std::make_unique<plx::Filters::MemoryFilter>(bytes.size(), true);
    std::memcpy(mem->Begin(), bytes.data(), bytes.size());
    return mem;
}

// Reads the chain's windows in place, as the lexer does; returns the byte count.
size_t Drain(Filter& top) {
    size_t total = 0;
    // A window of size zero marks the end of the data. Consume has to take the whole window, or
    // the same bytes would be offered and counted again.
    while (size_t n = top.Size()) {
        benchmark::DoNotOptimize(top.Begin());
        top.Consume(n);
        total += n;
    }
    return total;
}

// Decodes `packed` with the decoder `Decoder` over a rewound source on every iteration.
template <class MakeDecoder>
double RunChain(benchmark::State& state, const Bytes& packed, size_t expected, MakeDecoder make) {
    // There is one source for all iterations. It moves into the decoder and is taken back from it
    // at the end of each round, so the packed bytes are copied only once.
    std::unique_ptr<Filter> source = Source(packed);
    // A clock of its own, because the caller needs the seconds of the whole loop as a number.
    // Building the decoder and rewinding are included.
    const auto start = Clock::now();
    for (auto _ : state) {
        // The previous decoder left the source at or near its end, and the rewind must come before
        // the move, which leaves `source` null.
        source->Seek(0, Filter::e_begin);
        auto top = make(std::move(source));
        if (Drain(*top) != expected) state.SkipWithError("wrong decoded size");
        // Must happen while `top` is alive; the next iteration starts with this pointer.
        source = top->ReleaseAttachedFilter();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(expected));
    return seconds;
}

void BM_FlateChainVsZlib(benchmark::State& state) {
    const Bytes data = ContentLike(size_t(4) << 20);
    // compress2 reads `len` as the room available and sets it to the size written, hence the
    // worst-case bound first and the resize afterwards.
    uLongf len = compressBound(data.size());
    Bytes packed(len);
    compress2(packed.data(), &len, data.data(), data.size(), 6);
    packed.resize(len);

    const double chain_seconds =
        RunChain(state, packed, data.size(), [](std::unique_ptr<Filter> src) {
            return std::make_unique<plx::Filters::FlateDecode>(std::move(src));
        });

    // zlib alone, the same number of times: one inflate call into one big buffer.
    Bytes out(data.size());
    const auto start = Clock::now();
    // The same count as the chain's loop makes the two totals directly comparable. The benchmark's
    // own timer has already stopped, so this work does not enter its reported time.
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = packed.data();
        zs.avail_in = static_cast<uInt>(packed.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        // Z_FINISH in a single call works because the output buffer has the full decoded size.
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    const double zlib_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // If zlib takes 2.0 s and the chain 2.5 s, the counter is 0.8. The test avoids a division by
    // zero.
    state.counters["vs_zlib"] = chain_seconds > 0 ? zlib_seconds / chain_seconds : 0;
}
BENCHMARK(BM_FlateChainVsZlib)->Unit(benchmark::kMillisecond);

Bytes Ascii85(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 4) {
        const size_t n = std::min<size_t>(4, data.size() - i);
        uint32_t v = 0;
        // A short last group is filled up with zero bytes on the right.
        for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? data[i + k] : 0);
        // The one-letter form stands for four real zero bytes only; a short group of zeros must be
        // written out, or its length would be lost.
        if (v == 0 && n == 4) {
            out.push_back('z');
        } else {
            uint8_t group[5];
            // Base-85 digits are filled in from the last to the first. A group of n bytes keeps n
            // + 1 of them: the single byte 0x41 becomes 0x41000000, whose first two digits, 20 and
            // 75, are written as "5l".
            for (int k = 4; k >= 0; --k, v /= 85) group[k] = static_cast<uint8_t>('!' + v % 85);
            out.insert(out.end(), group, group + n + 1);
        }
        // `i` advances in fours, so this breaks the line after every 16th group. Decoders skip the
        // white space.
        if (i % 64 == 60) out.push_back('\n');
    }
    out.push_back('~');
    out.push_back('>');
    return out;
}

void BM_ASCII85Decode(benchmark::State& state) {
    const Bytes data = RandomBytes(size_t(1) << 20);
    RunChain(state, Ascii85(data), data.size(), [](std::unique_ptr<Filter> src) {
        return std::make_unique<plx::Filters::ASCII85Decode>(std::move(src));
    });
}
BENCHMARK(BM_ASCII85Decode)->Unit(benchmark::kMillisecond);

// A plain LZW encoder (early change 1, clear code when the table nears its end).
Bytes Lzw(const Bytes& data) {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    // Codes are packed from the most significant bit. At most 7 bits wait from the call before, so
    // with a 12-bit code 19 bits are in use; older ones above them are dropped by the cast.
    auto put = [&](uint32_t code, int width) {
        acc = acc << width | code;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
            bits -= 8;
        }
    };
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    // 0 to 255 are the single bytes, 256 is the clear code and 257 the end code, which leaves 258
    // as the first free one.
    uint32_t next = 258;
    // The width grows one code early: at `next` 512 the highest code given out is 511, which would
    // still fit in 9 bits, yet 10 are written.
    auto width = [&] {
        const uint32_t r = next - 1 + 1;
        return r >= 2048 ? 12 : r >= 1024 ? 11 : r >= 512 ? 10 : 9;
    };
    put(256, 9);
    // -1 means that no string has been started. Empty input keeps it so, and only the clear and
    // end codes are written.
    int64_t w = -1;
    for (uint8_t c : data) {
        if (w < 0) {
            w = c;
            continue;
        }
        auto it = table.find({uint32_t(w), c});
        if (it != table.end()) {
            w = it->second;
            continue;
        }
        // The longest known string ends here: its code goes out, and the string extended by `c`
        // gets the next number. Three equal bytes 97 give 256, 97, 258, 257.
        put(uint32_t(w), width());
        table[{uint32_t(w), c}] = next++;
        if (next >= 4000) {
            // The clear code is written at the old width, before the reset, because the decoder
            // still reads at that width. Clearing at 4000 keeps the codes below 4096, the limit of
            // 12 bits.
            put(256, width());
            table.clear();
            next = 258;
        }
        w = c;
    }
    if (w >= 0) put(uint32_t(w), width());
    put(257, width());
    // The last partial byte is filled with zero bits.
    if (bits) out.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return out;
}

void BM_LZWDecode(benchmark::State& state) {
    // Repetitive text, so that the table's longer strings are really used.
    const Bytes data = ContentLike(size_t(1) << 20);
    RunChain(state, Lzw(data), data.size(), [](std::unique_ptr<Filter> src) {
        return std::make_unique<plx::Filters::LZWDecode>(std::move(src));
    });
}
BENCHMARK(BM_LZWDecode)->Unit(benchmark::kMillisecond);

} // namespace
