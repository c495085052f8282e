#include "Filters/LZWDecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Support/DecodeAll.h"

using plx::Filters::Filter;
using plx::Filters::LZWDecode;
using plx::test::Bytes;
using plx::test::DecodeAll;

namespace {

// Packs codes most significant bit first, each with its own width.
class CodePacker {
public:
    void Put(uint32_t code, int width) {
        for (int i = width - 1; i >= 0; --i) {
            m_byte = static_cast<uint8_t>(m_byte << 1 | ((code >> i) & 1));
            if (++m_bits == 8) {
                m_out.push_back(m_byte);
                m_bits = 0;
            }
        }
    }
    Bytes Take() {
        if (m_bits) m_out.push_back(static_cast<uint8_t>(m_byte << (8 - m_bits)));
        m_bits = 0;
        return std::move(m_out);
    }

private:
    Bytes m_out;
    uint8_t m_byte = 0;
    int m_bits = 0;
};

Bytes Pack9(std::initializer_list<uint32_t> codes) {
    CodePacker p;
    for (uint32_t c : codes) p.Put(c, 9);
    return p.Take();
}

int WidthFor(uint32_t reach) {
    return reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
}

// A plain LZW encoder as files are written: a clear code first and whenever the table
// nears its end, the end code last. The decoder's table trails the encoder's by one
// entry, hence the width from next - 1.
Bytes LzwEncode(const Bytes& data, uint32_t early_change, uint32_t clear_at = 4000) {
    CodePacker p;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    uint32_t next = 258;
    auto width = [&] { return WidthFor(next - 1 + early_change); };
    p.Put(256, 9);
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
        p.Put(uint32_t(w), width());
        table[{uint32_t(w), c}] = next++;
        if (next >= clear_at) {
            p.Put(256, width());
            table.clear();
            next = 258;
        }
        w = c;
    }
    if (w >= 0) p.Put(uint32_t(w), width());
    p.Put(257, width());
    return p.Take();
}

auto Lzw(uint32_t early_change) {
    return [early_change](std::unique_ptr<Filter> src) -> std::unique_ptr<Filter> {
        return std::make_unique<LZWDecode>(std::move(src), early_change);
    };
}

Bytes LzwSample(size_t n) {
    Bytes b(n);
    uint32_t x = 99;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>((x >> 24) % 5 == 0 ? x >> 8 : 'a' + (x >> 16) % 4);
    }
    return b;
}

} // namespace

TEST(LZWDecodeTest, DecodesHandMadeCodeSequences) {
    const struct {
        const char* name;
        Bytes codes;
        Bytes expected;
    } cases[] = {
        {"standard example",
         Pack9({256, 45, 258, 258, 65, 259, 66, 257}),
         {45, 45, 45, 45, 45, 65, 45, 45, 45, 66}},
        {"code equal to the next code: previous string plus its first byte",
         Pack9({256, 'a', 'b', 259, 257}),
         {'a', 'b', 'b', 'b'}},
        {"first code after a clear adds no entry",
         Pack9({256, 'A', 256, 'B', 258, 257}),
         {'A', 'B', 'B', 'B'}},
        {"no end code: ends with the input", Pack9({'x', 'y', 258}), {'x', 'y', 'x', 'y'}},
        {"code beyond the next code ends the data",
         Pack9({256, 'A', 'B', 300, 'C', 257}),
         {'A', 'B'}},
        {"empty input", {}, {}},
        {"only the end code", Pack9({257}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeAll(Lzw(1), c.codes));
    }
}

TEST(LZWDecodeTest, RoundTripsThroughEveryCodeWidthForBothEarlyChanges) {
    // Long enough to pass 512, 1024 and 2048 codes and to clear the table a few times.
    const Bytes data = LzwSample(60000);
    for (uint32_t early : {0u, 1u}) {
        SCOPED_TRACE(early);
        const Bytes packed = LzwEncode(data, early);
        EXPECT_EQ(data, DecodeAll(Lzw(early), packed));
        EXPECT_EQ(data, DecodeAll(Lzw(early), packed, {3, 100}));
    }
}

TEST(LZWDecodeTest, WrongEarlyChangeDoesNotDecodeToTheData) {
    const Bytes data = LzwSample(5000);
    EXPECT_NE(data, DecodeAll(Lzw(0), LzwEncode(data, 1)));
    // An absurd value from a file only widens codes early; nothing breaks.
    EXPECT_NO_THROW(DecodeAll(Lzw(0xFFFFFFFFu), LzwEncode(data, 1)));
}

TEST(LZWDecodeTest, FullTableWithoutClearCodeResetsItself) {
    // An encoder that never clears. Once the decoder's table is full, the code read next
    // (still 12 bits wide) starts a fresh table and adds no entry; 9-bit codes follow.
    const Bytes data = LzwSample(30000);
    CodePacker p;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    uint32_t count = 0; // codes since the table was last fresh
    bool after_full = false;
    int resets = 0;
    for (size_t i = 0; i < data.size();) {
        uint32_t w = data[i];
        size_t j = i + 1;
        for (; j < data.size(); ++j) {
            auto it = table.find({w, data[j]});
            if (it == table.end()) break;
            w = it->second;
        }
        p.Put(w, count == 0 ? (after_full ? 12 : 9) : WidthFor(257 + count + 1));
        if (count == 4096 - 258 + 1) {
            table.clear();
            count = 0;
            after_full = true;
            ++resets;
        } else {
            // Entry 4096 is never referred to: it would not fit in 12 bits.
            if (j < data.size() && 258 + count < 4096) table[{w, data[j]}] = 258 + count;
            ++count;
        }
        i = j;
    }
    ASSERT_GE(resets, 1);
    EXPECT_EQ(data, DecodeAll(Lzw(1), p.Take()));
}
