/*
 * Checks streams whose data lies in a file: finding where the data ends, decrypting and decoding
 * it, creating and replacing streams, and writing them out. A test usually appends stream text to
 * a small file, gives that file to a test document and adds a stream object that starts at the
 * returned offset. Created streams take their bytes through an optional chain of encoders, from
 * which the /Filter entry is derived. Writing moves no stream by itself: a stream goes on reading
 * its old bytes until the document applies what was written.
 */
#include "SDF/Objects/FileStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Filters/BufFilter.h"
#include "Filters/FilterWriter.h"
#include "Filters/FlateEncode.h"
#include "Filters/MemoryFilter.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/StreamFixture.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::Filters::Filter;
using plx::test::AddFileStream;
using plx::test::ReadAllText;
using plx::test::StreamFile;
using plx::test::TestDoc;

namespace {

// An encoder for the tests: writes every byte as two hexadecimal digits.
class HexEncode : public plx::Filters::BufFilter {
public:
    // The encoder passes its output on to the attached filter, which it owns. Its small buffer
    // makes longer texts pass through it in several pieces.
    explicit HexEncode(std::unique_ptr<Filter> attached)
        : BufFilter(std::move(attached), 16, false) {}
    const char* GetName() const override { return "HexEncode"; }
    // This is the name that ends up in /Filter, so it must be that of the decoder which undoes
    // this encoder.
    const char* GetDecodeName() const override { return "ASCIIHexDecode"; }
    // Writes out a buffer that is partly filled, then sets the position and the space left back to
    // an empty buffer; without that, the same bytes would be written again by the next call.
    void Flush() override {
        Process();
        mp_pos = mp_buf_begin;
        m_left = m_buf_size;
    }

protected:
    // Encodes what lies between the start of the buffer and the current position, and returns the
    // full size as the space that is free again.
    size_t Process() override {
        plx::Filters::FilterWriter writer(GetAttachedFilter());
        writer.WriteHex(mp_buf_begin, static_cast<size_t>(mp_pos - mp_buf_begin));
        // The writer works in the attached filter's own buffer and has to hand it back before that
        // filter is used by others.
        writer.ReturnWindow();
        return m_buf_size;
    }
};

// Lets a test fill a dictionary within the expression that creates the stream, before the stream
// takes it over.
std::unique_ptr<Dict> DictWith(const std::function<void(Dict&)>& fill) {
    auto dict = std::make_unique<Dict>();
    fill(*dict);
    return dict;
}

// Gives the bytes the Flate encoder produces for the data, used both as input for decoding and as
// the expected result of encoding.
std::string Flate(const std::string& data) {
    return std::string(plx::test::AsText(plx::test::EncodeAll(
        [](auto sink) { return std::make_unique<plx::Filters::FlateEncode>(std::move(sink)); },
        data)));
}

// The filter is a separate object made for this call, so reading it to the end does not affect
// later reads of the stream.
std::string Raw(const Obj& stream, bool decrypt = false) {
    auto filter = stream.GetRawStream(decrypt);
    return ReadAllText(*filter);
}

std::string Decoded(const Obj& stream, bool skip_last = false) {
    auto filter = stream.GetDecodedStream(skip_last);
    return ReadAllText(*filter);
}

} // namespace

// One line end before "endstream" belongs to the keyword and not to the data; a space does not, so
// "hello endstream" has 6 bytes. In "a endstream b" the first keyword has no "endobj" after it and
// counts as data, which makes 13 bytes up to the line end before the second. In
// "endstreaendstream" the search must begin again at the second "e" run and finds 8.
TEST(FileStreamTest, MissingLengthIsFoundBeforeEndstreamThatEndobjFollows) {
    struct Case {
        const char* name;
        std::string data_and_tail;
        uint64_t length;
    } cases[] = {
        {"line feeds", "hello\nendstream\nendobj", 5},
        {"carriage return and line feed", "hello\r\nendstream\r\nendobj", 5},
        {"space", "hello endstream endobj", 6},
        {"blank lines and a comment", "hello\nendstream\n\n% note\r\nendobj", 5},
        {"no end-of-line", "helloendstream\nendobj", 5},
        {"keyword inside the data", "a endstream b\nendstream\nendobj", 13},
        {"partial keyword", "endstreaendstream\nendobj", 8},
        {"empty", "endstream\nendobj", 0},
        // Where no "endobj" follows any "endstream" (a damaged object, a cut file), the first.
        {"no endobj", "data\nendstream\nend", 4},
        {"no endobj, the file's end", "x endstream\n", 2},
        {"no endobj after either", "a\nendstream b\nendstream\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        StreamFile file;
        // The text goes in as the tail and the data is left empty, so no keyword is added that the
        // case does not contain itself.
        const uint64_t at = file.Append(1, "", c.data_and_tail + "\n");
        doc.SetFile(file.Text());
        Indirect* stm = AddFileStream(doc, 1, at);
        // Making the stream does not search yet. The first question about its length does, and the
        // result is stored as /Length, which marks the object as modified.
        EXPECT_FALSE(stm->IsModified());
        EXPECT_EQ(c.length, stm->GetRawStreamLength());
        EXPECT_EQ(c.length, stm->FindObj(e_Length)->GetNumber());
        EXPECT_TRUE(stm->IsModified());
        // The data is the beginning of the text, cut at the expected length.
        EXPECT_EQ(c.data_and_tail.substr(0, c.length), Raw(*stm));
    }
}

// Covers data without a keyword, a keyword cut off by the end of the file and no bytes at all.
// With neither a length nor an end, there is nothing that could be returned.
TEST(FileStreamTest, ScanWithoutClosingKeywordsRaises) {
    for (const char* tail : {"data but no end", "data\nendstrea", ""}) {
        SCOPED_TRACE(tail);
        TestDoc doc;
        StreamFile file;
        const uint64_t at = file.Append(1, tail, "");
        doc.SetFile(file.Text());
        Indirect* stm = AddFileStream(doc, 1, at);
        EXPECT_RAISES_IN(stm->GetRawStream(false), "byte != EOF", "Unexpected end of stream",
                         "plx::SDF::FileStream::CalcStmLength");
    }
}

// A /Length is taken where "endstream" follows it; one that does not end there (zero, short,
// long, huge, negative) gives way to the data's end, found as for a missing /Length. Where no
// end can be found the given length is all there is.
TEST(FileStreamTest, NumericLengthIsTakenWhereEndstreamFollowsIt) {
    struct Case {
        const char* name;
        double length;
        const char* tail; // after the data
        const char* raw;
        bool found; // /Length was replaced by the one found
    };
    // A length of 11 takes in the line end and is accepted, since "endstream" follows directly.
    // With 4, the next bytes are "456789", so the search runs and finds 10. The value 1e300 does
    // not fit any integer type and must not be converted unchecked. In the last case the search
    // finds no end, and the 4 bytes given are returned.
    const Case cases[] = {
        {"exact", 10, "\nendstream\nendobj\n", "0123456789", false},
        {"counting the end of line", 11, "\nendstream\nendobj\n", "0123456789\n", false},
        {"white space before the keyword", 10, " \r\n endstream endobj", "0123456789", false},
        {"zero", 0, "\nendstream\nendobj\n", "0123456789", true},
        {"short", 4, "\nendstream\nendobj\n", "0123456789", true},
        {"long", 14, "\nendstream\nendobj\n", "0123456789", true},
        {"huge", 1e300, "\nendstream\nendobj\n", "0123456789", true},
        {"negative", -5, "\nendstream\nendobj\n", "0123456789", true},
        {"no endobj", 4, "\nendstream\n", "0123456789", true},
        {"no end in the file", 4, "\nend", "0123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        StreamFile file;
        const uint64_t at = file.Append(1, "0123456789", c.tail);
        doc.SetFile(file.Text());
        Indirect* stm =
            AddFileStream(doc, 1, at, DictWith([&](Dict& d) { d.PutNumber(e_Length, c.length); }));
        EXPECT_EQ(c.raw, Raw(*stm));
        // A length that was accepted leaves the object unmodified, so merely reading a sound file
        // does not make it look changed.
        EXPECT_EQ(c.found, stm->IsModified());
        // The length reported must agree with the bytes read, also where /Length was wrong.
        EXPECT_EQ(std::string(c.raw).size(), stm->GetRawStreamLength());
        // Checked once: a second read takes the same bytes.
        EXPECT_EQ(c.raw, Raw(*stm));
    }
}

// Searches for the data's end read on to the end of the file where none follows; once a
// document's searches have read their share, a stream's end is no longer searched for: a
// missing /Length then raises as when no end follows, a wrong one is taken as it is.
TEST(FileStreamTest, SearchesForTheEndStopOnceTheDocumentsShareIsRead) {
    TestDoc doc;
    StreamFile file;
    const uint64_t a = file.Append(1, "0123456789");
    const uint64_t b = file.Append(2, "abcdef");
    const uint64_t c = file.Append(3, "uvwxyz");
    doc.SetFile(file.Text());
    Indirect* missing = AddFileStream(doc, 1, a);
    // The first search still has its share to read from, which shows that the later failure comes
    // from the limit and not from the file.
    EXPECT_EQ("0123456789", Raw(*missing));
    // Reports 2^40 bytes as already searched, far more than this small file could use up by real
    // searches.
    doc.NoteStreamEndSearch(uint64_t{1} << 40);
    Indirect* missing_late = AddFileStream(doc, 2, b);
    EXPECT_RAISES_MSG(missing_late->GetRawStream(false), "Unexpected end of stream");
    Indirect* wrong_late =
        AddFileStream(doc, 3, c, DictWith([](Dict& d) { d.PutNumber(e_Length, 2); }));
    // The stated length of 2 is not followed by "endstream", but with no search allowed the two
    // bytes it covers are what is returned.
    EXPECT_EQ("uv", Raw(*wrong_late));
}

// A file whose objects all lack "endobj": each stream ends at its own first "endstream",
// whichever is read first (a search that finds no "endstream ... endobj" tells the later
// ones of the file not to look again).
TEST(FileStreamTest, StreamsOfAFileWithoutEndobjEachEndAtTheirFirstEndstream) {
    // The order matters because the result of one search is remembered for the file: read
    // backwards, the last stream is searched first, and the earlier ones must still end at their
    // own keyword.
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "last first" : "in order");
        TestDoc doc;
        StreamFile file;
        uint64_t at[3];
        for (uint32_t i = 0; i < 3; ++i)
            at[i] = file.Append(i + 1, "data" + std::to_string(i), "\nendstream\n");
        doc.SetFile(file.Text());
        for (int k = 0; k < 3; ++k) {
            // Gives 2, 1, 0 when reading backwards.
            const uint32_t i = backwards ? 2 - k : k;
            Indirect* stm = AddFileStream(doc, i + 1, at[i]);
            EXPECT_EQ("data" + std::to_string(i), Raw(*stm));
        }
    }
}

TEST(FileStreamTest, LengthReferencesAreFollowedAndOneThatCannotBeReadIsFound) {
    TestDoc doc;
    StreamFile file;
    const uint64_t a = file.Append(1, "abcdef");
    const uint64_t b = file.Append(2, "uvwxyz");
    const uint64_t c = file.Append(3, "012345");
    doc.SetFile(file.Text());
    // Object 4 holds the right length, so this stream is read without a search and stays
    // unmodified.
    Indirect* by_ref = AddFileStream(
        doc, 1, a, DictWith([&](Dict& d) { d.Put(e_Length, doc.Add(4, new Number(6))); }));
    // Three bytes are too few for the six in the file, so this length has to give way to the one
    // found.
    Indirect* ref = doc.Add(5, new Number(3));
    Indirect* wrong_ref =
        AddFileStream(doc, 2, b, DictWith([&](Dict& d) { d.Put(e_Length, ref); }));
    // Object 6 cannot be loaded.
    Indirect* unreadable =
        AddFileStream(doc, 3, c, DictWith([&](Dict& d) { d.Put(e_Length, doc.Add(6, nullptr)); }));
    EXPECT_EQ("abcdef", Raw(*by_ref));
    EXPECT_FALSE(by_ref->IsModified());
    EXPECT_EQ("uvwxyz", Raw(*wrong_ref));
    // Other streams may refer to the same number object, so the length found goes into this
    // stream's dictionary and object 5 keeps its 3.
    EXPECT_EQ(3, ref->GetNumber()); // the referenced object is left alone
    // A length that cannot be loaded is handled like a missing one; the failure does not reach the
    // reader.
    EXPECT_EQ("012345", Raw(*unreadable));
}

TEST(FileStreamTest, RawStreamsAreIndependentAndDecryptedOnlyWhenAsked) {
    TestDoc doc;
    doc.m_rc4_streams = true;
    const std::string plain = "secret text";
    // RC4 is its own inverse, so the decrypting filter also serves to make the encrypted bytes.
    const std::string stored = plx::test::DecodeAllString(
        [](auto src) {
            return std::make_unique<plx::Filters::CryptoFilter>(std::move(src), TestDoc::kKey, 5);
        },
        plain);
    StreamFile file;
    const uint64_t at = file.Append(1, stored);
    doc.SetFile(file.Text());
    Indirect* stm = AddFileStream(
        doc, 1, at, DictWith([&](Dict& d) { d.PutNumber(e_Length, double(stored.size())); }));
    EXPECT_EQ(stored, Raw(*stm, false));
    EXPECT_EQ(plain, Raw(*stm, true));
    // Decoding decrypts without being asked, since filters could make nothing of encrypted bytes.
    EXPECT_EQ(plain, Decoded(*stm));

    auto first = stm->GetRawStream(false);
    auto second = stm->GetRawStream(false);
    // Both filters read the same file, but each keeps its own position: moving the first by three
    // bytes must not shift the second, even though the second is read to its end in between.
    first->Consume(3);
    EXPECT_EQ(stored, ReadAllText(*second));
    EXPECT_EQ(stored.substr(3), ReadAllText(*first));
}

TEST(FileStreamTest, StreamOutsideADocumentRaises) {
    // The bytes are reached through the document, so a stream without one can exist but cannot be
    // read, and its Clone gives a null pointer.
    FileStream loose(std::make_unique<Dict>(), 0, 0, 0, false);
    EXPECT_RAISES_IN(loose.GetRawStream(false), "d", "Stm -> NULL doc",
                     "plx::SDF::FileStream::GetRawStream");
    EXPECT_EQ(nullptr, loose.Clone());
}

TEST(FileStreamTest, DecodedStreamAppliesFiltersInOrderAndCanSkipTheLast) {
    const std::string text = "Hello, streams!";
    std::string hex;
    // Each byte becomes two digits, the high half first: "H" is 0x48 and gives "48". The unsigned
    // type keeps the shifted value within 0 to 15 for bytes above 127 too.
    for (unsigned char c : text) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // Hex first and then deflated, so decoding must inflate and then read the digits; the ">" ends
    // the hex data.
    const std::string flate_of_hex = Flate(hex + ">");
    // Skipping the last filter leaves the output of the one before it: for Flate followed by hex,
    // that is the digits with their ">". With a single filter it leaves the stored bytes, and with
    // an empty list there is nothing to skip.
    struct Case {
        const char* name;
        std::string stored;
        std::function<void(Dict&)> dict;
        bool skip_last;
        std::string expected;
    } cases[] = {
        {"no filter", text, [](Dict&) {}, false, text},
        {"one name", hex, [](Dict& d) { d.PutName(e_Filter, "AHx"); }, false, text},
        {"one name, skipped", hex, [](Dict& d) { d.PutName(e_Filter, "AHx"); }, true, hex},
        {"array of two", flate_of_hex,
         [](Dict& d) {
             Obj* names = d.PutArray(e_Filter);
             names->PushBackName("FlateDecode");
             names->PushBackName("ASCIIHexDecode");
         },
         false, text},
        {"array of two, last skipped", flate_of_hex,
         [](Dict& d) {
             Obj* names = d.PutArray(e_Filter);
             names->PushBackName("FlateDecode");
             names->PushBackName("ASCIIHexDecode");
         },
         true, hex + ">"},
        {"empty array, skipped", text, [](Dict& d) { d.PutArray(e_Filter); }, true, text},
        // A single parameter dictionary where a list belongs counts as no parameters: the
        // predictor it asks for is not applied.
        {"parameters not listed", flate_of_hex,
         [](Dict& d) {
             Obj* names = d.PutArray(e_Filter);
             names->PushBackName("FlateDecode");
             names->PushBackName("ASCIIHexDecode");
             d.PutDict(e_DecodeParms)->PutNumber(e_Predictor, 12);
         },
         false, text},
        {"parameter list too short", flate_of_hex,
         [](Dict& d) {
             Obj* names = d.PutArray(e_Filter);
             names->PushBackName("FlateDecode");
             names->PushBackName("ASCIIHexDecode");
             // One parameter entry for two filters: the second filter has none and is applied with
             // its defaults.
             d.PutArray(e_DecodeParms)->PushBackDict();
         },
         false, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc;
        StreamFile file;
        const uint64_t at = file.Append(1, c.stored);
        doc.SetFile(file.Text());
        auto dict = DictWith(c.dict);
        // Set after the case has filled the dictionary, so that every case has a right length and
        // no search for the end takes place.
        dict->PutNumber(e_Length, double(c.stored.size()));
        Indirect* stm = AddFileStream(doc, 1, at, std::move(dict));
        EXPECT_EQ(c.expected, Decoded(*stm, c.skip_last));
    }
}

TEST(FileStreamTest, OverlongFilterListRaises) {
    TestDoc doc;
    StreamFile file;
    const uint64_t at = file.Append(1, "41>");
    doc.SetFile(file.Text());
    Indirect* stm = AddFileStream(doc, 1, at, DictWith([](Dict& d) {
                                      d.PutNumber(e_Length, 3);
                                      Obj* names = d.PutArray(e_Filter);
                                      // The loop includes the limit itself, which makes one name
                                      // more than is allowed.
                                      for (size_t i = 0; i <= FileStream::kMaxFilters; ++i)
                                          names->PushBackName("AHx");
                                  }));
    // The call that builds the chain raises, so no partly built chain is handed out. The limit
    // keeps a short file from asking for an endless row of decoders.
    EXPECT_RAISES_MSG(stm->GetDecodedStream(), "Too many filters");
}

TEST(FileStreamTest, CreatedStreamsNameTheirDecodersInDecodingOrder) {
    TestDoc doc;
    const std::string text = "created data, created data, created data";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());

    // Without an encoder the bytes are stored as they are, and no /Filter entry is made.
    Indirect* plain = FileStream::CreateIndirect(doc, bytes, text.size(), nullptr);
    EXPECT_TRUE(plain->IsNewStream());
    EXPECT_TRUE(plain->IsModified());
    EXPECT_EQ(nullptr, plain->FindObj(e_Filter));
    EXPECT_EQ(text.size(), plain->GetRawStreamLength());
    EXPECT_EQ(text, Decoded(*plain));
    // Cloning a stream that belongs to a document gives back its indirect object, not a copy, so
    // whoever clones a container refers to the same stream.
    EXPECT_EQ(plain, plain->Resolve()->Clone());

    // The encoder is passed without a target; the stream supplies the place where the encoded
    // bytes go.
    Indirect* flate = FileStream::CreateIndirect(
        doc, bytes, text.size(), std::make_unique<plx::Filters::FlateEncode>(nullptr));
    EXPECT_STREQ("FlateDecode", flate->FindObj(e_Filter)->GetName());
    EXPECT_EQ(Flate(text), Raw(*flate));
    EXPECT_EQ(text, Decoded(*flate));

    // Written into the hex encoder, then deflated: decoding inflates first.
    auto chain = std::make_unique<HexEncode>(std::make_unique<plx::Filters::FlateEncode>(nullptr));
    Indirect* two = FileStream::CreateIndirect(doc, bytes, text.size(), std::move(chain));
    // The encoder nearest to the file worked last, so its decoder is named first: the bytes went
    // through hex and then Flate, and /Filter lists FlateDecode before ASCIIHexDecode. One encoder
    // gives a plain name, two give an array.
    const Obj* names = two->FindObj(e_Filter);
    ASSERT_TRUE(names->IsArray());
    ASSERT_EQ(2u, names->Size());
    EXPECT_STREQ("FlateDecode", names->GetAt(0)->GetName());
    EXPECT_STREQ("ASCIIHexDecode", names->GetAt(1)->GetName());
    EXPECT_EQ(text, Decoded(*two));

    // An input filter as the source: the data is read from it instead of from a block of memory.
    plx::Filters::MemoryFilter source(text.size(), true);
    std::copy(text.begin(), text.end(), source.GetBuffer());
    Indirect* from_filter = FileStream::CreateIndirect(doc, source, nullptr);
    EXPECT_EQ(text, Decoded(*from_filter));
    // Every stream still reads its own bytes from the shared temporary file.
    EXPECT_EQ(text, Decoded(*plain));
}

TEST(FileStreamTest, SetStreamDataReplacesBytesOfAFileStream) {
    TestDoc doc;
    doc.m_rc4_streams = true; // bytes written by the program are never decrypted
    StreamFile file;
    const uint64_t at = file.Append(1, "old!");
    doc.SetFile(file.Text());
    // /Length and /Filter describe the old bytes, /Type describes the object; the replacement must
    // treat them differently.
    Indirect* stm = AddFileStream(doc, 1, at, DictWith([](Dict& d) {
                                      d.PutNumber(e_Length, 4);
                                      d.PutName(e_Filter, "AHx");
                                      d.PutName(e_Type, "XObject");
                                  }));
    const std::string text = "replacement";
    stm->SetStreamData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr);
    EXPECT_TRUE(stm->IsNewStream());
    EXPECT_TRUE(stm->IsModified());
    // The new bytes were stored without an encoder. Had the old /Filter stayed, they would be
    // decoded as hex digits on reading.
    EXPECT_EQ(nullptr, stm->FindObj(e_Filter));
    EXPECT_STREQ("XObject", stm->FindObj(e_Type)->GetName());
    EXPECT_EQ(double(text.size()), stm->FindObj(e_Length)->GetNumber());
    EXPECT_EQ(text, Decoded(*stm));

    FileStream loose(std::make_unique<Dict>(), 0, 0, 0, false);
    EXPECT_RAISES_MSG(loose.SetStreamData(nullptr, 0, nullptr), "Stm -> NULL doc");
    // An object that is to be updated must be an indirect stream; a dictionary is refused before
    // it is changed.
    Indirect* not_stream = doc.Add(5, new Dict());
    EXPECT_RAISES(
        FileStream::CreateIndirectHelper(doc, nullptr, 0, nullptr, nullptr, nullptr, not_stream),
        "obj_to_update->IsStream() && obj_to_update->IsIndirect ()", "Wrong object type");
}

TEST(FileStreamTest, WriteEmitsStreamSyntaxAndMovesTheDataToTheOutput) {
    TestDoc doc;
    StreamFile file;
    const uint64_t at = file.Append(1, "payload");
    doc.SetFile(file.Text());
    Indirect* stm = AddFileStream(doc, 1, at, DictWith([](Dict& d) { d.PutNumber(e_Length, 7); }));

    plx::Filters::MemoryFilter out(64, false);
    plx::Filters::FilterWriter writer(&out);
    // Two bytes ahead of the object make sure that the new offset counts from the start of the
    // output and not from the start of the stream: "payload" is at 23, after 2 bytes of prefix, 13
    // of dictionary and 8 for the line "stream" with its line ends.
    writer.WriteBuffer("xx", 2);
    stm->Resolve()->Write(writer);
    // Bytes may still wait in the writer's window; the buffer and its count are complete after the
    // flush.
    writer.Flush();
    const std::string written(reinterpret_cast<const char*>(out.GetBuffer()), out.Count());
    EXPECT_EQ("xx<</Length 7>>\rstream\npayload\nendstream", written);
    auto* fstm = static_cast<FileStream*>(stm->Resolve());
    // The stream reads its old bytes until the document reads what was written.
    EXPECT_EQ(at, fstm->GetDataOffset());
    // From here on the stream takes its data from the output, at the offset noted while writing.
    // Doing this earlier would make it read from a file that is not yet in place.
    doc.ApplyWrittenStreams();
    EXPECT_EQ(written.find("payload"), fstm->GetDataOffset());
    EXPECT_FALSE(fstm->IsNewStream());
}

TEST(FileStreamTest, WritingIntoAESChangesLengthForPaddingAndVector) {
    TestDoc doc;
    doc.m_aes_saving = true;
    const std::string data(100, 'd');
    Indirect* stm = FileStream::CreateIndirect(doc, reinterpret_cast<const uint8_t*>(data.data()),
                                               data.size(), nullptr);
    plx::Filters::MemoryFilter out(64, false);
    plx::Filters::FilterWriter writer(&out);
    stm->Resolve()->Write(writer);
    writer.Flush();
    const std::string written(reinterpret_cast<const char*>(out.GetBuffer()), out.Count());
    // AES works in blocks of 16 bytes: 100 bytes are padded to 112, and the 16 bytes of the
    // initialisation vector in front make 128. The dictionary is written before the data, so this
    // length has to be worked out in advance.
    const std::string head = "<</Length 128>>\rstream\n";
    ASSERT_EQ(head, written.substr(0, head.size()));
    // The last 10 bytes are the line end and the nine letters of "endstream".
    EXPECT_EQ(head.size() + 128 + 10, written.size());
    EXPECT_EQ("\nendstream", written.substr(written.size() - 10));
    // The stored bytes keep their length until the written ones are read.
    EXPECT_EQ(100, stm->FindObj(e_Length)->GetNumber());
    doc.ApplyWrittenStreams();
    // The dictionary takes on the new length together with the new offset; either one alone would
    // make the stream read the wrong bytes.
    EXPECT_EQ(128, stm->FindObj(e_Length)->GetNumber());
    // The key for a stream's data depends on the object number it was encrypted under, so the
    // stream has to remember that number for later reading.
    EXPECT_EQ(stm->GetObjNum(), static_cast<FileStream*>(stm->Resolve())->GetEncryptionObjNum());
}

TEST(FileStreamTest, CountEncodedLengthAgreesWithWriteAndChangesNothing) {
    for (bool aes : {false, true}) {
        SCOPED_TRACE(aes ? "saved with AES" : "saved plain");
        TestDoc doc;
        doc.m_aes_saving = aes;
        // A length that is no multiple of 16, so padding matters: 37 bytes stay 37 when saved
        // plain and become 48 + 16 = 64 with AES.
        const std::string data(37, 'c');
        Indirect* stm = FileStream::CreateIndirect(
            doc, reinterpret_cast<const uint8_t*>(data.data()), data.size(), nullptr);
        auto* fstm = static_cast<FileStream*>(stm->Resolve());
        // Noted before counting, to show that the count does not move the stream as a completed
        // save would.
        const uint64_t offset = fstm->GetDataOffset();
        const uint64_t count = fstm->CountEncodedLength();
        EXPECT_EQ(offset, fstm->GetDataOffset());
        EXPECT_TRUE(fstm->IsNewStream());
        EXPECT_EQ(37, stm->FindObj(e_Length)->GetNumber());

        plx::Filters::MemoryFilter out(64, false);
        plx::Filters::FilterWriter writer(&out);
        fstm->Write(writer);
        writer.Flush();
        // The count covers the whole object and not just its data: 14 bytes of dictionary, 8 for
        // the "stream" line and 10 for the end, which makes 69 in the plain case and 96 with AES.
        EXPECT_EQ(out.Count(), count);
    }
}
