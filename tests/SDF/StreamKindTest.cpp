/*
 * Checks how a stream object behaves in the object model: it answers dictionary calls through its
 * dictionary, compares by decoded bytes and by dictionary, hashes without its data, and shares its
 * owner with the values inside it. An in-memory stream supplies the bytes, and a visitor logs a
 * mark per visited object to show the order of a walk. The last test hands a stream to a document
 * and reaches it through the reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Filters/ExtBufInputFilter.h"
#include "SDF/Objects/AssocIndirectVst.h"
#include "SDF/Objects/ContainerVisitor.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Stream.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// A stream whose decoded bytes are held in memory: enough of a concrete stream to
// exercise what the object model does with the stream kind.
class MemStream : public Stream {
public:
    // The dictionary starts empty and Length is not derived from the data, so tests can set it
    // freely, even to 1 for 5000 bytes.
    explicit MemStream(std::string data) : Stream(std::make_unique<Dict>()), m_data(data) {}
    Obj* Clone() const override { return GetOwner(); }
    void Write(plx::Filters::FilterWriter&) override {}
    // Each call builds a new filter over the whole data, so every read starts at the first byte.
    std::unique_ptr<plx::Filters::Filter> GetDecodedStream(bool) const override {
        return std::make_unique<plx::Filters::ExtBufInputFilter>(
            reinterpret_cast<const uint8_t*>(m_data.data()), m_data.size());
    }

private:
    std::string m_data;
};

class Walker : public ContainerVisitor {
public:
    void VisitContainer(Container& c) override { log += c.IsStream() ? "S" : "D"; }
    void VisitName(Name& n) override { log += std::string("/") + n.GetName(); }
    void VisitNumber(Number&) override { log += "#"; }
    std::string log;
};

} // namespace

TEST(StreamKindTest, StreamsAnswerDictionaryOperationsThroughTheirDictionary) {
    MemStream s("data");
    s.PutNumber(e_Length, 4);
    s.PutName(e_Filter, "FlateDecode");
    EXPECT_EQ(Obj::e_stream, s.GetType());
    EXPECT_TRUE(s.IsStream());
    EXPECT_TRUE(s.IsContainer());
    EXPECT_FALSE(s.IsDict());
    EXPECT_EQ(2u, s.Size());
    EXPECT_EQ(4, s.Get(e_Length).Value()->GetNumber());
    EXPECT_EQ(s.DictBegin().Key(), s.GetDict().DictBegin().Key());
    s.Erase(e_Filter);
    EXPECT_EQ(nullptr, s.FindObj(e_Filter));
    EXPECT_THROW(s.Replace(0, nullptr), plx::Common::Exception);
}

TEST(StreamKindTest, EqualityComparesDataThenDictionaries) {
    // Byte 5000 alone differs in the second case, so a comparison that stopped after one chunk
    // would call the two equal.
    std::string big(5000, 'x');
    struct Case {
        const char* what;
        std::string a, b;
        double len_a, len_b;
        bool equal;
    } cases[] = {
        {"same data and dict", big, big, 1, 1, true},
        {"data differs after the first chunk", big, big.substr(0, 4999) + "y", 1, 1, false},
        {"data of other length", "abc", "ab", 1, 1, false},
        {"dictionaries differ", "abc", "abc", 1, 2, false},
        {"empty", "", "", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemStream a(c.a), b(c.b);
        a.PutNumber(e_Length, c.len_a);
        b.PutNumber(e_Length, c.len_b);
        EXPECT_EQ(c.equal, a.IsEqual(&b));
        // Only equal streams must share a hash; "abc" and "ab" with the same dictionary collide,
        // as the data is left out.
        if (c.equal) {
            EXPECT_EQ(a.Hash(), b.Hash());
        }
    }
    // Hash: kind code 7 and the dictionary only.
    MemStream x("one"), y("two");
    EXPECT_EQ(x.Hash(), y.Hash());
    EXPECT_NE(x.Hash(), x.GetDict().Hash());
}

TEST(StreamKindTest, StreamValuesOfReferencesAreAdoptedAndWalked) {
    TestDoc doc;
    auto* s = new MemStream("abc");
    Obj* n = s->PutNumber(e_Length, 3);
    Obj* decode = s->PutDict(e_DecodeParms);
    // The entries went in before the stream joined the document, so Add has to reach values
    // already there: both then report number 5.
    Indirect* ref = doc.Add(5, s);
    EXPECT_EQ(ref, s->GetOwner());
    EXPECT_EQ(ref, s->GetDict().GetOwner());
    EXPECT_EQ(5u, n->GetObjNum());
    EXPECT_EQ(5u, decode->GetObjNum());
    n->SetNumber(4);
    EXPECT_TRUE(ref->IsModified());

    MemStream other("abc");
    other.PutNumber(e_Length, 4);
    other.PutDict(e_DecodeParms);
    // Length matches because SetNumber changed 3 to 4 above. Equality holds from either side of
    // the reference.
    EXPECT_TRUE(ref->IsEqual(&other));
    EXPECT_TRUE(other.IsEqual(ref));
    EXPECT_EQ(ref, s->Clone());

    Walker w;
    ref->Accept(w);
    // Length was put in first, yet DecodeParms is visited before it: the walk does not follow
    // insertion order.
    EXPECT_EQ("S/DecodeParmsD/Length#", w.log);
}
