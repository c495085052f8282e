/*
 * Checks the function that turns a filter name and its parameters into a decoder over a source of
 * encoded bytes. The helpers make encoded samples at run time with the matching encoders, and
 * Decode builds one decoder and reads it to the end, so a test compares plain strings. The
 * optional stream argument stands for the image that the data belongs to: fax, JBIG2 and JPEG 2000
 * decoding can take sizes or settings from it. The Crypt test mostly goes through a whole document
 * instead, since that filter depends on the document's security state.
 */
#include "SDF/Objects/StreamCreateDecodeFilter.h"

#include <LzmaEnc.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "Filters/CryptoFilter.h"
#include "Filters/Filter.h"
#include "Filters/FlateEncode.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/StreamFixture.h"
#include "Support/DecodeAll.h"
#include "Support/JBIG2Fixture.h"
#include "Support/JP2Encoder.h"
#include "Support/JpegEncoder.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::Filters::Filter;
using plx::test::AddFileStream;
using plx::test::Bytes;
using plx::test::ReadAllText;
using plx::test::StreamFile;
using plx::test::TestDoc;

namespace {

std::string AsString(const Bytes& bytes) {
    return std::string(plx::test::AsText(bytes));
}

// Builds the decoder for `name` with `parms` over `encoded`, reads it to the end.
std::string Decode(const char* name, const Obj* parms, const std::string& encoded,
                   const Obj* stream = nullptr) {
    Name filter_name(name);
    auto filter =
        StreamCreateDecodeFilter(filter_name, parms, plx::test::MakeSource(encoded), stream);
    return ReadAllText(*filter);
}

// The caller's function fills a fresh dictionary, which lets the case tables below describe their
// parameters in place. The result must outlive the Decode call that gets its raw pointer.
std::unique_ptr<Dict> Parms(const std::function<void(Dict&)>& fill) {
    auto dict = std::make_unique<Dict>();
    fill(*dict);
    return dict;
}

std::string Deflated(const std::string& data) {
    return AsString(plx::test::EncodeAll(
        [](auto sink) { return std::make_unique<plx::Filters::FlateEncode>(std::move(sink)); },
        data));
}

// The encoder's allocator interface passes its own pointer first, which malloc has no use for. A
// request for zero bytes gives null, and free accepts that null later.
void* LzmaAlloc(void*, size_t size) {
    return size ? std::malloc(size) : nullptr;
}
void LzmaFree(void*, void* address) {
    std::free(address);
}

// Five property bytes, then the raw LZMA data with an end mark.
std::string Lzma(const std::string& data) {
    ISzAlloc alloc{&LzmaAlloc, &LzmaFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    // A dictionary of 64 KB is ample for the short samples and keeps the encoder's memory small.
    props.dictSize = 1 << 16;
    // The extra 1024 bytes leave room for the properties, the end mark and data that grows when
    // encoded, as very short input does.
    std::string out(data.size() + 1024, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    // Holds the room left after the properties on the way in and the number of bytes written on
    // the way out.
    SizeT out_len = out.size() - LZMA_PROPS_SIZE;
    SizeT props_len = LZMA_PROPS_SIZE;
    // The data goes behind the space kept for the properties, which the encoder writes to the
    // front in the same call. The argument 1 asks for the end mark, which lets a decoder stop
    // without knowing the length.
    LzmaEncode(bytes + LZMA_PROPS_SIZE, &out_len, reinterpret_cast<const uint8_t*>(data.data()),
               data.size(), &props, bytes, &props_len, 1, nullptr, &alloc, &alloc);
    out.resize(LZMA_PROPS_SIZE + out_len);
    return out;
}

void AppendPng(png_structp png, png_bytep data, size_t n) {
    // The pointer is the one registered with png_set_write_fn, here the output string, so each
    // piece libpng writes is appended in order.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}

// A gray 8-bit PNG file of `width` x `rows.size() / width` pixels.
std::string Png(uint32_t width, const std::string& rows) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where the writer is released and an
    // empty string returned. The jump target has to be set before the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendPng, nullptr);
    // Each pixel is one byte, so "abcdef" with a width of 3 gives two rows.
    const uint32_t height = static_cast<uint32_t>(rows.size() / width);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(rows.data() + y * width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes Ramp(size_t n) {
    Bytes v(n);
    // Values step by 13 from 5 and wrap at 256: 5, 18, 31, and 265 becomes 9 at index 20.
    // Neighbours differ, so shifted or swapped samples show up in a comparison.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 5);
    return v;
}

// Twenty all-white rows in two-dimensional coding (one V0 code each), then end of block.
const std::string kWhiteRowsG4("\xff\xff\xf0\x01\x00\x10", 6);

} // namespace

TEST(StreamCreateDecodeFilterTest, EveryFilterNameAndAbbreviationBuildsItsDecoder) {
    const std::string text = "hello world";
    const Bytes gray_pixels = Ramp(4 * 2);
    // JPEG loses detail, so the table checks only the size of this sample: 4 x 2 pixels of one
    // component make 8 bytes.
    const std::string jpeg = AsString(plx::test::EncodeJpeg(4, 2, gray_pixels, {1}));
    const std::string lzw_sample("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
    struct Case {
        const char* name;
        const char* alias;
        std::string encoded;
        std::string decoded; // empty: only the size is checked
        size_t size;
    } cases[] = {
        {"FlateDecode", "Fl", Deflated(text), text, 0},
        {"_plxLZMA", nullptr, Lzma(text), text, 0},
        {"ASCII85Decode", "A85", "BOu!rD]j7BEbo7~>", text, 0},
        {"ASCIIHexDecode", "AHx", "68656C6C6F20776F726C64>", text, 0},
        {"RunLengthDecode", "RL", "\x0ahello world\x80", text, 0},
        {"LZWDecode", "LZW", lzw_sample, "-----A---B", 0},
        {"DCTDecode", "DCT", jpeg, "", 8},
        // 1728 columns by default: one row of 216 bytes per V0 code.
        {"CCITTFaxDecode", "CCF", kWhiteRowsG4, "", 0},
        {"PNGCompress", nullptr, Png(3, "abcdef"), "abcdef", 0},
    };
    for (const Case& c : cases) {
        // Both names must build the same decoder; a filter without a short form has a null alias,
        // which is skipped.
        for (const char* name : {c.name, c.alias}) {
            if (!name) continue;
            SCOPED_TRACE(name);
            if (std::string(c.name) == "CCITTFaxDecode") {
                // A negative K selects the purely two-dimensional coding that the sample uses; the
                // default of 0 would read its bits as one-dimensional codes.
                auto parms = Parms([](Dict& d) { d.PutNumber(e_K, -1); });
                const std::string rows = Decode(name, parms.get(), c.encoded);
                // 1728 columns at one bit each are 216 bytes, and white pixels come out as 1 bits,
                // so every byte is 0xFF.
                EXPECT_EQ(20u * 216u, rows.size());
                EXPECT_EQ(std::string(20 * 216, '\xff'), rows);
                continue;
            }
            const std::string out = Decode(name, nullptr, c.encoded);
            if (!c.decoded.empty())
                EXPECT_EQ(c.decoded, out);
            else
                EXPECT_EQ(c.size, out.size());
        }
    }
}

TEST(StreamCreateDecodeFilterTest, UnknownNamesRaiseAndCaseMatters) {
    // Besides the wrong cases, the list holds shortened forms that are not among the accepted
    // names, and the empty name.
    for (const char* name : {"flatedecode", "FLATEDECODE", "Flate", "", "JBIG2"}) {
        SCOPED_TRACE(name);
        EXPECT_RAISES_IN(Decode(name, nullptr, "x"), "false", "Unknown filter",
                         "plx::SDF::StreamCreateDecodeFilter");
    }
    // An entry that is no name names no decoder: the data passes as it is.
    Number not_a_name(3);
    auto passed =
        StreamCreateDecodeFilter(not_a_name, nullptr, plx::test::MakeSource("x"), nullptr);
    ASSERT_NE(nullptr, passed);
    EXPECT_EQ("x", ReadAllText(*passed));
}

TEST(StreamCreateDecodeFilterTest, PredictorFollowsFlateAndLZWParameters) {
    // Two rows of five one-byte pixels with the PNG Up predictor.
    const std::string predicted("\x02\x01\x02\x03\x04\x05\x02\x01\x01\x01\x01\x01", 12);
    // Each encoded row starts with the tag 2 for Up, which adds the byte above. The first row has
    // zeros above it and stays 1 to 5; the second adds 1 to each byte and gives 2 to 6. The tags
    // themselves are dropped.
    const std::string rows("\x01\x02\x03\x04\x05\x02\x03\x04\x05\x06", 10);
    struct Case {
        const char* name;
        std::function<void(Dict&)> parms;
        std::string expected;
    } cases[] = {
        {"PNG predictor 12",
         [](Dict& d) {
             d.PutNumber(e_Predictor, 12);
             d.PutNumber(e_Columns, 5);
         },
         rows},
        {"PNG predictor 15",
         [](Dict& d) {
             d.PutNumber(e_Predictor, 15);
             d.PutNumber(e_Columns, 5);
         },
         rows},
        {"predictor 1", [](Dict& d) { d.PutNumber(e_Predictor, 1); }, predicted},
        {"predictor 0", [](Dict& d) { d.PutNumber(e_Predictor, 0); }, predicted},
        {"negative predictor", [](Dict& d) { d.PutNumber(e_Predictor, -7); }, predicted},
        {"no predictor", [](Dict& d) { d.PutNumber(e_Columns, 5); }, predicted},
    };
    // Predictors 12 and 15 give the same rows, because the tag in front of each row says how it
    // was coded. Without a predictor the 12 bytes come back with their tags, which is how the last
    // cases tell that nothing was undone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parms = Parms(c.parms);
        EXPECT_EQ(c.expected, Decode("FlateDecode", parms.get(), Deflated(predicted)));
    }

    // Predictor 2 adds the pixel to the left and starts afresh on each row of three: 1, 1 + 2 = 3,
    // 3 + 3 = 6, then 1, 1, 1.
    auto tiff = Parms([](Dict& d) {
        d.PutNumber(e_Predictor, 2);
        d.PutNumber(e_Columns, 3);
    });
    EXPECT_EQ(std::string("\x01\x03\x06\x01\x01\x01", 6),
              Decode("Fl", tiff.get(), Deflated(std::string("\x01\x02\x03\x01\x00\x00", 6))));

    // A number no predictor has reads the data as it is.
    for (double predictor : {3.0, 5.0, 9.0, 16.0, 255.0, 1e9}) {
        SCOPED_TRACE(predictor);
        auto parms = Parms([&](Dict& d) { d.PutNumber(e_Predictor, predictor); });
        EXPECT_EQ(predicted, Decode("FlateDecode", parms.get(), Deflated(predicted)));
        // Empty LZW input with the same unknown predictor gives empty output and raises nothing.
        EXPECT_EQ("", Decode("LZWDecode", parms.get(), ""));
    }

    // A parameter of the wrong kind takes its default: no predictor, and early change for
    // any /EarlyChange but 0.
    auto wrong_type = Parms([](Dict& d) { d.PutName(e_Predictor, "Up"); });
    EXPECT_EQ(predicted, Decode("FlateDecode", wrong_type.get(), Deflated(predicted)));
}

TEST(StreamCreateDecodeFilterTest, ParametersThatAreNotADictionaryGiveDefaults) {
    const std::string lzw_sample("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
    Null null_parms;
    Number number_parms(12);
    // The casts give the list one element type, since the null pointer and the addresses of two
    // different classes have none in common.
    for (const Obj* parms : {static_cast<const Obj*>(nullptr), static_cast<const Obj*>(&null_parms),
                             static_cast<const Obj*>(&number_parms)}) {
        EXPECT_EQ("-----A---B", Decode("LZWDecode", parms, lzw_sample));
    }
}

TEST(StreamCreateDecodeFilterTest, FaxColumnsAndRowsComeFromTheImageWhenAsked) {
    // The stream carries no data of its own; only its /Width and /Height entries matter to the
    // decoder.
    FileStream image(std::make_unique<Dict>(), 0, 0, 0, false);
    image.PutNumber(e_Width, 100);
    image.PutNumber(e_Height, 20);
    FileStream no_size(std::make_unique<Dict>(), 0, 0, 0, false);
    struct Case {
        const char* name;
        std::function<void(Dict&)> parms;
        const Obj* stream;
        size_t rows;
        size_t row_bytes;
    } cases[] = {
        {"negative columns take the width",
         [](Dict& d) {
             d.PutNumber(e_K, -1);
             // A negative column count gives way to the image's width of 100, and 100 pixels need
             // 12.5 bytes, so a row takes 13.
             d.PutNumber(e_Columns, -1);
         },
         &image, 20, 13},
        {"rows below the height take the height",
         [](Dict& d) {
             d.PutNumber(e_K, -1);
             d.PutNumber(e_Columns, 100);
             // The image is 20 rows high, so the smaller count of 10 is raised to 20 and no row of
             // the picture is lost.
             d.PutNumber(e_Rows, 10);
         },
         &image, 20, 13},
        {"rows without an image",
         [](Dict& d) {
             d.PutNumber(e_K, -1);
             d.PutNumber(e_Columns, 16);
             // With no image to correct it, the count holds: decoding ends after 10 of the 20
             // encoded rows, each 16 pixels or 2 bytes wide.
             d.PutNumber(e_Rows, 10);
         },
         nullptr, 10, 2},
        {"negative rows mean unknown",
         [](Dict& d) {
             d.PutNumber(e_K, -1);
             d.PutNumber(e_Columns, 16);
             // Decoding runs to the end-of-block code, which comes after all 20 rows.
             d.PutNumber(e_Rows, -4);
         },
         nullptr, 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parms = Parms(c.parms);
        // Only the size is compared, and it is enough to tell the cases apart: 20 * 13 = 260, 10 *
        // 2 = 20 and 20 * 2 = 40 bytes.
        EXPECT_EQ(c.rows * c.row_bytes,
                  Decode("CCITTFaxDecode", parms.get(), kWhiteRowsG4, c.stream).size());
    }

    // Neither an image without a /Width nor a missing image can replace the negative count, so
    // both must raise.
    auto negative = Parms([](Dict& d) { d.PutNumber(e_Columns, -1); });
    for (const Obj* stream :
         {static_cast<const Obj*>(&no_size), static_cast<const Obj*>(nullptr)}) {
        EXPECT_RAISES_IN(Decode("CCF", negative.get(), kWhiteRowsG4, stream), "Columns >= 0",
                         "CCITTFaxDecode Columns is negative",
                         "plx::SDF::StreamCreateDecodeFilter");
    }
}

TEST(StreamCreateDecodeFilterTest, JBIG2TakesPageSizeAndDecodedGlobalsStream) {
    TestDoc doc;
    const Bytes page_info = plx::test::JBIG2PageInfo(8, 2);
    const Bytes region = plx::test::JBIG2MMRRegion();
    // The page description is stored compressed, so the decoder gets usable globals only if it
    // reads them through their own filter and not as raw bytes.
    Indirect* globals =
        FileStream::CreateIndirect(doc, page_info.data(), page_info.size(),
                                   std::make_unique<plx::Filters::FlateEncode>(nullptr));
    FileStream image(std::make_unique<Dict>(), 0, 0, 0, false);
    image.PutNumber(e_Width, 8);
    image.PutNumber(e_Height, 2);
    auto parms = Parms([&](Dict& d) { d.Put(e_JBIG2Globals, globals); });
    // The region comes from the data and the page description from the globals. The page of 8 x 2
    // pixels decodes to one byte per row.
    EXPECT_EQ(std::string("\xc3\xc3", 2),
              Decode("JBIG2Decode", parms.get(), AsString(region), &image));
    // The same two segments in one piece need no globals and must give the same picture.
    EXPECT_EQ(
        std::string("\xc3\xc3", 2),
        Decode("JBIG2Decode", nullptr, AsString(plx::test::Concat(page_info, region)), &image));

    // Globals whose own decoding needs themselves again.
    Indirect* looped = FileStream::CreateIndirect(doc, region.data(), region.size(), nullptr);
    looped->PutName(e_Filter, "JBIG2Decode");
    // The stream names itself as its globals, so each attempt to decode it starts another. The
    // limit on nesting turns this endless chain into an error.
    looped->PutDict(e_DecodeParms)->Put(e_JBIG2Globals, looped);
    auto looping = Parms([&](Dict& d) { d.Put(e_JBIG2Globals, looped); });
    EXPECT_RAISES_MSG(Decode("JBIG2Decode", looping.get(), AsString(region), &image),
                      "JBIG2Globals are nested too deeply");
}

TEST(StreamCreateDecodeFilterTest, JPXAsksTheInstalledProviderAboutTheImage) {
    const Bytes gray = Ramp(12 * 5);
    const Bytes rgb = Ramp(12 * 5 * 3);
    // Without a stream there is no image to ask about, and all three components come back
    // unchanged. The exact comparison works only because the sample is encoded without loss.
    EXPECT_EQ(AsString(rgb), Decode("JPXDecode", nullptr,
                                    AsString(plx::test::EncodeJPEG2000(12, 5, 3, rgb, true))));

    // Static, because the provider below captures nothing and can still write to it.
    static const Obj* asked_about = nullptr;
    SetJPXDecodeParamsProvider([](const Obj& stream) {
        asked_about = &stream;
        return JPXDecodeParams{1, 4, true};
    });
    FileStream image(std::make_unique<Dict>(), 0, 0, 0, false);
    std::string gray_4bit = AsString(gray);
    // The expected samples keep just their upper four bits: the second gray value, 18 or 0x12,
    // becomes 1.
    for (char& b : gray_4bit) b = static_cast<char>(static_cast<uint8_t>(b) >> 4);
    EXPECT_EQ(gray_4bit, Decode("JPXDecode", nullptr,
                                AsString(plx::test::EncodeJPEG2000(12, 5, 1, gray, true)), &image));
    // The provider must receive the very stream that was passed to the factory, not a copy of it.
    EXPECT_EQ(&image, asked_about);
    // The provider is not tied to this image or decoder, so it is taken out again before other
    // tests run. The checks above don't leave the test when they fail, so this line is still
    // reached.
    SetJPXDecodeParamsProvider(nullptr);
}

TEST(StreamCreateDecodeFilterTest, CryptFilterPassesStoredBytesThrough) {
    const std::string plain = "crypt filter data";
    // Running the filter over plain text gives the encrypted form, since the cipher undoes itself
    // when applied twice with the same key. The test document has to use this key and length for
    // the last case to decrypt.
    const std::string stored = plx::test::DecodeAllString(
        [](auto src) {
            return std::make_unique<plx::Filters::CryptoFilter>(std::move(src), TestDoc::kKey, 5);
        },
        plain);
    struct Case {
        const char* name;
        bool encrypted_doc;
        std::function<void(Dict&)> parms;
        std::string expected;
    } cases[] = {
        {"unencrypted document", false, [](Dict&) {}, stored},
        {"identity by default", true, [](Dict&) {}, stored},
        {"named identity", true, [](Dict& d) { d.PutName(e_Name, "Identity"); }, stored},
        {"named crypt filter", true, [](Dict& d) { d.PutName(e_Name, "StdCF"); }, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        // Both settings follow the case: one document has no security at all, the other encrypts
        // its streams.
        doc.m_rc4_streams = c.encrypted_doc;
        doc.m_handler_set = c.encrypted_doc;
        StreamFile file;
        // Append returns where the object starts, and the stream made below reads its data from
        // that place. The text is handed to the document only after the object is in it.
        const uint64_t at = file.Append(1, stored);
        doc.SetFile(file.Text());
        Indirect* stm = AddFileStream(doc, 1, at);
        // The length is that of the stored bytes, which tells the reader where the data ends.
        stm->PutNumber(e_Length, double(stored.size()));
        stm->PutName(e_Filter, "Crypt");
        c.parms(*static_cast<Dict*>(stm->PutDict(e_DecodeParms)));
        // The stream builds the decoder itself here, so the filter can reach the document. Only
        // the named filter decrypts; with Identity, or no name at all, the stored bytes come back
        // even though the document is encrypted.
        auto decoded = stm->GetDecodedStream();
        EXPECT_EQ(c.expected, ReadAllText(*decoded));
    }
    // An inline image has no document to ask: its bytes pass unchanged.
    EXPECT_EQ(stored, Decode("Crypt", nullptr, stored));
}
