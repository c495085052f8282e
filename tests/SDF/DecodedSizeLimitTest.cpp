/*
 * Checks that decoding raises once the output passes a limit set for the test, and that output of
 * exactly that size comes through whole. Each test builds a small PDF in memory around highly
 * compressible data and opens it. The bytes are then pulled by a reader, straight from the filter
 * chain, or by loading an object out of an object stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filters/FilterReader.h"
#include "SDF/DocFixture.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Obj.h"
#include "Support/DecodeAll.h"
#include "Support/FlateBomb.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace {

using plx::test::PdfBuilder;
using plx::test::ScopedDecodeLimit;

constexpr const char* kLimitMessage = "Decoded data exceeds the limit of 8388608 bytes";
// 8 << 20 is 8388608, the number spelled out in kLimitMessage, so the two must change together.
constexpr uint64_t kLimit = uint64_t(8) << 20;

// Streams of a document whose data decodes past the limit, each in a different way.
TEST(DecodedSizeLimitTest, EveryDecoderOfAChainStopsAtTheLimitWhateverReadsIt) {
    const ScopedDecodeLimit limit(kLimit);
    struct Case {
        const char* name;
        std::string filter;
        std::string data;
    };
    const Case cases[] = {
        {"one level", "/FlateDecode", plx::test::ZerosDeflated(64)},
        {"nested levels", "[/FlateDecode /FlateDecode]", plx::test::NestedZerosDeflated(64)},
        // The last decoder turns the spaces into nothing: the first decoder's own count
        // stops the chain.
        {"shrinking last level", "[/FlateDecode /ASCIIHexDecode]",
         plx::test::ZerosDeflated(64, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.Add("<< /Type /Catalog >>");
        const int stm = b.AddStream("/Filter " + c.filter, c.data);
        auto doc = plx::test::OpenDoc(b.Build("/Root 1 0 R"));
        // A streaming reader, as the content reader and the fonts read.
        {
            auto chain = doc->GetObj(stm)->GetDecodedStream();
            plx::Filters::FilterReader reader(chain.get());
            std::vector<uint8_t> piece(4096);
            // The loop ends quietly on a short read, so a chain that merely cut its output at the
            // limit would fail here for want of an exception.
            EXPECT_RAISES_MSG(
                while (reader.Read(piece.data(), piece.size()) == piece.size()) {}, kLimitMessage);
        }
        // The window protocol, as the lexer reads.
        {
            // A fresh chain, since the one above has already been read up to its failure.
            auto chain = doc->GetObj(stm)->GetDecodedStream();
            EXPECT_RAISES_MSG(plx::test::ReadToEnd(*chain), kLimitMessage);
        }
    }
}

TEST(DecodedSizeLimitTest, ObjectStreamBombRaisesWhenItsObjectLoads) {
    const ScopedDecodeLimit limit(kLimit);
    const std::string data = plx::test::NestedZerosDeflated(64);
    const std::string body = "<< /Type /ObjStm /N 3 /First 20 /Filter [/FlateDecode /FlateDecode] "
                             "/Length " +
                             std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    // Opening happens outside the check, so it must not raise; the error has to come from asking
    // for object 2, which lies in object stream 5.
    auto doc = plx::test::OpenDoc(plx::test::ObjStmFile(body));
    EXPECT_RAISES_MSG(doc->GetObj(2)->GetType(), kLimitMessage);
}

TEST(DecodedSizeLimitTest, StreamsBelowTheLimitDecodeWhole) {
    const ScopedDecodeLimit limit(kLimit);
    PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    const int stm = b.AddStream("/Filter [/FlateDecode /FlateDecode]",
                                plx::test::NestedZerosDeflated(8));
    auto doc = plx::test::OpenDoc(b.Build("/Root 1 0 R"));
    auto chain = doc->GetObj(stm)->GetDecodedStream();
    // The 8 MiB decoded here equal kLimit exactly, so a decoder that raised on reaching the limit
    // rather than on passing it would fail.
    EXPECT_EQ(kLimit, plx::test::ReadToEnd(*chain).size());
}

} // namespace
