#include "Filters/LZMADecode.h"

#include <LzmaEnc.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::LZMADecode;
using plx::test::Bytes;
using plx::test::DecodeAll;

namespace {

void* TestAlloc(void*, size_t size) {
    return size ? std::malloc(size) : nullptr;
}
void TestFree(void*, void* address) {
    std::free(address);
}

// The private filter's layout: five property bytes, then the raw LZMA data.
Bytes LzmaPack(const Bytes& data, bool end_mark, uint32_t dict_size = 1 << 16) {
    ISzAlloc alloc{&TestAlloc, &TestFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.dictSize = dict_size;
    Bytes out(data.size() + data.size() / 2 + 1024);
    SizeT out_len = out.size() - LZMA_PROPS_SIZE;
    SizeT props_len = LZMA_PROPS_SIZE;
    const SRes res =
        LzmaEncode(out.data() + LZMA_PROPS_SIZE, &out_len, data.data(), data.size(), &props,
                   out.data(), &props_len, end_mark ? 1 : 0, nullptr, &alloc, &alloc);
    EXPECT_EQ(SZ_OK, res);
    out.resize(LZMA_PROPS_SIZE + out_len);
    return out;
}

std::unique_ptr<Filter> Lzma(std::unique_ptr<Filter> src) {
    return std::make_unique<LZMADecode>(std::move(src));
}

Bytes LzmaSample(size_t n) {
    Bytes b(n);
    uint32_t x = 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>('A' + (x >> 16) % 11);
    }
    return b;
}

} // namespace

TEST(LZMADecodeTest, DecodesWithOrWithoutEndMarkOverSeveralRefills) {
    // More than one 16 KB window of output, fed in windows of every size; one-byte
    // windows end inside symbols, where the decoder takes input without giving output.
    const Bytes data = LzmaSample(50000);
    for (bool end_mark : {true, false}) {
        const Bytes packed = LzmaPack(data, end_mark);
        for (size_t window : {size_t(0), size_t(1), size_t(5), size_t(4093)}) {
            SCOPED_TRACE(testing::Message() << "end mark " << end_mark << ", window " << window);
            EXPECT_EQ(data, DecodeAll(Lzma, packed, {window, 0}));
        }
    }
}

TEST(LZMADecodeTest, BytesAfterTheEndMarkAreIgnored) {
    const Bytes data = LzmaSample(1000);
    Bytes packed = LzmaPack(data, true);
    packed.insert(packed.end(), {'e', 'n', 'd'});
    EXPECT_EQ(data, DecodeAll(Lzma, packed));
}

TEST(LZMADecodeTest, HugeDictionaryInTheHeaderIsCapped) {
    // The header may ask for 4 GB; output that fits the capped dictionary still decodes.
    const Bytes data = LzmaSample(40000);
    Bytes packed = LzmaPack(data, true);
    for (int i = 1; i < 5; ++i) packed[i] = 0xFF;
    EXPECT_EQ(data, DecodeAll(Lzma, packed));
}

TEST(LZMADecodeTest, ShortOrDamagedStreamsRaise) {
    const Bytes empty;
    const Bytes four = {0x5D, 0, 0, 1};
    EXPECT_RAISES(DecodeAll(Lzma, empty), "avail >= 5", "Not enough data to get lzma properties");
    EXPECT_RAISES(DecodeAll(Lzma, four), "avail >= 5", "Not enough data to get lzma properties");

    Bytes bad_props = LzmaPack(LzmaSample(100), true);
    bad_props[0] = 0xFF; // lc/lp/pb out of range
    EXPECT_RAISES(DecodeAll(Lzma, bad_props), "res == SZ_OK", "error in lzma decoding process");

    Bytes bad_data = LzmaPack(LzmaSample(100), true);
    bad_data[LZMA_PROPS_SIZE] = 0x80; // the range coder's first byte is always 0
    EXPECT_RAISES(DecodeAll(Lzma, bad_data), "res == SZ_OK", "error in lzma decoding process");
}
