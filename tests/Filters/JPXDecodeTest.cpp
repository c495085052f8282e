/*
 * Tests JPXDecode on images made by EncodeJPEG2000, as JP2 files or bare code-streams, and on
 * containers assembled here box by box. The Jpx factory fixes the component count, bit depth and
 * stripe mode, and DecodeAll returns the rows to compare with the source pixels. Data that cannot
 * be opened raises, while damage after a readable header just shortens the image. The box helpers
 * at the end build JPX and Motion JPEG 2000 files whose offsets have to match the layout exactly.
 */
#include "Filters/JPXDecode.h"

#include <gtest/gtest.h>

#include "Support/DecodeAll.h"
#include "Support/JP2Encoder.h"
#include "Support/Raises.h"

namespace {

using plx::Filters::JPXDecode;
using plx::test::Bytes;

constexpr const char* kCodecError = "JPXDecode: An error occurred reading the image";

plx::test::ChainFactory Jpx(uint32_t comps, uint32_t bits = 8, bool stripes = false) {
    return [=](std::unique_ptr<plx::Filters::Filter> src) {
        return std::make_unique<JPXDecode>(std::move(src), comps, bits, stripes);
    };
}

Bytes Ramp(size_t n) {
    Bytes v(n);
    // The product wraps at 256, and as 13 is odd no value repeats within 256 bytes, so swapped or
    // shifted pixels are noticed.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 5);
    return v;
}

TEST(JPXDecodeTest, DeliversExactlyTheImageRows) {
    const Bytes gray = Ramp(12 * 5);
    const Bytes rgb = Ramp(12 * 5 * 3);
    Bytes gray_4bit(gray);
    // At 4 bits the samples still take one byte each, holding the upper half of the original: 0x12
    // becomes 0x01.
    for (auto& b : gray_4bit) b >>= 4;
    struct Case {
        const char* name;
        Bytes data;
        plx::test::ChainFactory chain;
        Bytes expected;
    } cases[] = {
        {"one component through the stripes", plx::test::EncodeJPEG2000(12, 5, 1, gray, false),
         Jpx(1), gray},
        {"one component at 4 bits", plx::test::EncodeJPEG2000(12, 5, 1, gray, true), Jpx(1, 4),
         gray_4bit},
        {"three components composed to RGB", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true), Jpx(3),
         rgb},
        {"a bare code-stream composed to RGB", plx::test::EncodeJPEG2000(12, 5, 3, rgb, false),
         Jpx(3), rgb},
        {"three components in stripes", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true),
         Jpx(3, 8, true), rgb},
        {"an unknown component count", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true),
         Jpx(0xFFFFFFFFu), rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, plx::test::DecodeAll(c.chain, c.data, {100, 0}));
    }
}

TEST(JPXDecodeTest, ComposedGrayImageBecomesRGB) {
    const Bytes gray = Ramp(6 * 2);
    Bytes expected;
    // Each grey sample is repeated for red, green and blue, so 12 pixels give 36 bytes.
    for (uint8_t g : gray) expected.insert(expected.end(), {g, g, g});
    // Three components expected by the caller, one in the file: composed all the same.
    EXPECT_EQ(expected,
              plx::test::DecodeAll(Jpx(3), plx::test::EncodeJPEG2000(6, 2, 1, gray, true)));
}

TEST(JPXDecodeTest, DataTheKitCannotOpenRaisesFromTheConstructor) {
    // The source is checked before anything else, for the one-component and the composed path
    // alike.
    EXPECT_RAISES(JPXDecode(nullptr, 1, 8, false), "stm", "NULL stream");
    EXPECT_RAISES(JPXDecode(nullptr, 3, 8, false), "stm", "NULL stream");
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        EXPECT_RAISES(plx::test::DecodeAll(Jpx(comps), Bytes(50, 0x11)), "false", kCodecError);
    }
}

TEST(JPXDecodeTest, HeaderDeclaringAHugeImageIsRefused) {
    Bytes codestream = plx::test::EncodeJPEG2000(8, 8, 1, Ramp(64), false);
    // Xsiz and Ysiz of the SIZ marker segment, and the tile size with them.
    for (size_t at : {size_t(8), size_t(12), size_t(24), size_t(28)}) {
        // The four bytes form the big-endian value 65536, so the header claims 65536 by 65536
        // pixels in a single tile. The offsets hold for a bare code-stream, where the SIZ marker
        // follows the two-byte start marker.
        codestream[at] = 0x00;
        codestream[at + 1] = 0x01;
        codestream[at + 2] = 0x00;
        codestream[at + 3] = 0x00;
    }
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        EXPECT_RAISES_MSG(plx::test::DecodeAll(Jpx(comps), codestream), kCodecError);
    }
}

TEST(JPXDecodeTest, DamagedDataEndsTheImageWithoutRaising) {
    const Bytes full = plx::test::EncodeJPEG2000(32, 32, 3, Ramp(32 * 32 * 3), false);
    // Cut right after the main header: the header reads, the tile data is missing.
    size_t sot = 2;
    while (!(full[sot] == 0xFF && full[sot + 1] == 0x90)) ++sot;
    // sot is where the first tile-part marker, FF 90, begins. Four more bytes keep the marker and
    // its length field, so the decoder knows a tile is coming but finds no content.
    const Bytes cut(full.begin(), full.begin() + sot + 4);
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        Bytes out;
        EXPECT_NO_THROW(out = plx::test::DecodeAll(Jpx(comps), cut));
        // Fewer than the full 3072 bytes may come out; how many is left open.
        EXPECT_LT(out.size(), 32u * 32u * 3u);
    }
}

TEST(JPXDecodeTest, ReadHeaderInfoNeedsAJP2File) {
    uint32_t w = 0, h = 0, comps = 0, depth = 0;
    {
        auto src = plx::test::MakeSource(
            plx::test::AsText(plx::test::EncodeJPEG2000(7, 3, 3, Ramp(7 * 3 * 3), true)));
        ASSERT_TRUE(JPXDecode::ReadHeaderInfo(src.get(), w, h, comps, depth));
        EXPECT_EQ(7u, w);
        EXPECT_EQ(3u, h);
        EXPECT_EQ(3u, comps);
        EXPECT_EQ(8u, depth);
    }
    // Neither input is a file of the JP2 family, and the probe answers false for it without
    // raising.
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"a bare code-stream", plx::test::EncodeJPEG2000(7, 3, 1, Ramp(21), false)},
        {"no image", Bytes(40, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = plx::test::MakeSource(plx::test::AsText(c.data));
        EXPECT_FALSE(JPXDecode::ReadHeaderInfo(src.get(), w, h, comps, depth));
    }
    // A null source is answered with false here, unlike in the constructor, which raises.
    EXPECT_FALSE(JPXDecode::ReadHeaderInfo(nullptr, w, h, comps, depth));
}

} // namespace

namespace {

Bytes BoxOf(const char* type, const Bytes& contents) {
    // The length field counts its own four bytes and the four of the type, so 12 bytes of contents
    // give 20.
    const uint32_t length = uint32_t(contents.size() + 8);
    Bytes box = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                 uint8_t(length)};
    // The type must have at least four characters; just the first four are copied.
    box.insert(box.end(), type, type + 4);
    box.insert(box.end(), contents.begin(), contents.end());
    return box;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes BigEndian(uint64_t v, int n) {
    Bytes out;
    // Writes the highest byte first and drops what does not fit in n bytes: BigEndian(2, 2) gives
    // 00 02.
    for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

const Bytes kSignature = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

Bytes FileType(const char* brand) {
    // The brand is followed by a zero minor version and then repeated as the only entry of the
    // compatibility list.
    return BoxOf("ftyp", Join({Bytes(brand, brand + 4), BigEndian(0, 4), Bytes(brand, brand + 4)}));
}

// A colour specification of an enumerated space.
Bytes Colour(uint32_t space) {
    // The leading 1 selects an enumerated colour space. In JPEG 2000, 16 is sRGB and 17 is
    // greyscale.
    return BoxOf("colr", Join({{1, 0, 0}, BigEndian(space, 4)}));
}

} // namespace

// Files of the JP2 family that the JP2 reader does not take give their first image: the
// first compositing layer of a JPX file, as a contiguous code-stream or gathered from a
// fragment table, and the first frame of a Motion JPEG 2000 file.
TEST(JPXDecodeTest, JPXLayersAndMotionFramesGiveTheirFirstImage) {
    const Bytes rgb = Ramp(6 * 4 * 3);
    const Bytes code = plx::test::EncodeJPEG2000(6, 4, 3, rgb, false);
    // The same pixels in reverse order, so taking the second code-stream instead of the first
    // cannot pass.
    const Bytes other = plx::test::EncodeJPEG2000(6, 4, 3, Bytes(rgb.rbegin(), rgb.rend()), false);
    const Bytes gray = Ramp(6 * 4);
    Bytes gray_rgb;
    for (uint8_t g : gray) gray_rgb.insert(gray_rgb.end(), {g, g, g});
    const Bytes gray_code = plx::test::EncodeJPEG2000(6, 4, 1, gray, false);

    // A JPX file without a JP2 header: layers with their own colour, two code-streams.
    const Bytes jpx = Join({kSignature, FileType("jpx "), BoxOf("jplh", Colour(16)),
                            BoxOf("jplh", Colour(17)), BoxOf("jp2c", code), BoxOf("jp2c", other)});
    // A fragment table whose two fragments lie after it in the file.
    const Bytes head = Join({kSignature, FileType("jpx "), BoxOf("jplh", Colour(16))});
    const size_t split = code.size() / 2;
    // Two nested box headers of 8, a two-byte count and two entries of 14 (offset 8, length 4,
    // data reference 2) make 46 bytes. A change to the table below must be matched here, or the
    // offsets miss the data.
    const size_t table_size = 8 + 8 + 2 + 2 * 14;
    // The last 8 skips the header of the first free box, so the offset points at its contents; the
    // next line does the same for the second box.
    const uint64_t first = head.size() + table_size + 8;
    const uint64_t second = first + split + 8;
    // Data reference 0 means that the fragment lies in this same file.
    const Bytes table = BoxOf(
        "ftbl", BoxOf("flst", Join({BigEndian(2, 2), BigEndian(first, 8), BigEndian(split, 4),
                                    BigEndian(0, 2), BigEndian(second, 8),
                                    BigEndian(code.size() - split, 4), BigEndian(0, 2)})));
    const Bytes fragmented =
        Join({head, table, BoxOf("free", Bytes(code.begin(), code.begin() + split)),
              BoxOf("free", Bytes(code.begin() + split, code.end()))});
    // A Motion JPEG 2000 file: the sample table points at the first frame in the media data.
    const auto mj2 = [&](const Bytes& frame) {
        const Bytes prefix = Join({kSignature, FileType("mjp2")});
        const auto moov_for = [&](uint64_t offset) {
            // One sample of the frame's size and one chunk at the given offset are all that is
            // needed to find the first frame.
            const Bytes stbl = BoxOf(
                "stbl", Join({BoxOf("stsz", Join({BigEndian(0, 4), BigEndian(frame.size(), 4),
                                                   BigEndian(1, 4)})),
                              BoxOf("stco", Join({BigEndian(0, 4), BigEndian(1, 4),
                                                   BigEndian(offset, 4)}))}));
            return BoxOf("moov", BoxOf("trak", BoxOf("mdia", BoxOf("minf", stbl))));
        };
        // The offset field takes four bytes whatever its value, so a trial build with 0 gives the
        // final size. This breaks the circle of an offset that depends on the box containing it.
        const size_t moov_size = moov_for(0).size();
        // The frame starts after the prefix, the moov box and the 8 header bytes of mdat.
        return Join({prefix, moov_for(prefix.size() + moov_size + 8), BoxOf("mdat", frame)});
    };
    const struct {
        const char* name;
        Bytes data;
        Bytes expected;
    } cases[] = {
        {"JPX code-stream boxes", jpx, rgb},
        {"a JPX fragment table", fragmented, rgb},
        {"a grey JPX layer", Join({kSignature, FileType("jpx "), BoxOf("jplh", Colour(17)),
                                   BoxOf("jp2c", gray_code)}),
         gray_rgb},
        {"a Motion JPEG 2000 frame box", mj2(BoxOf("jp2c", code)), rgb},
        {"a bare Motion JPEG 2000 frame", mj2(code), rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three components are requested in every case, so the grey layer must come out as RGB as
        // well.
        EXPECT_EQ(c.expected, plx::test::DecodeAll(Jpx(3), c.data));
    }
    // The header probe sees the layer's code-stream too.
    uint32_t w = 0, h = 0, comps = 0, depth = 0;
    auto src = plx::test::MakeSource(plx::test::AsText(jpx));
    ASSERT_TRUE(JPXDecode::ReadHeaderInfo(src.get(), w, h, comps, depth));
    EXPECT_EQ(6u, w);
    EXPECT_EQ(3u, comps);

    // Damaged structures: a fragment outside the file, a box overrunning the file.
    Bytes outside = fragmented;
    // Skips two box headers and the count to reach the highest byte of the 64-bit offset, which
    // puts the fragment far beyond the end.
    outside[head.size() + 8 + 8 + 2] = 0xFF; // the first fragment's offset
    Bytes overrun = jpx;
    // The length was 20; with its highest byte set to 0x7F it becomes 0x7F000014, more than two
    // billion bytes.
    overrun[kSignature.size()] = 0x7F; // the file type box's length
    for (const Bytes& bad : {outside, overrun}) {
        EXPECT_RAISES(plx::test::DecodeAll(Jpx(3), bad), "false", kCodecError);
    }
}
