/*
 * Runs the standard PDF security handler on data encrypted by qpdf and on dictionaries the handler
 * writes itself. Opened puts a fixture's /ID in a trailer, parses its /Encrypt dictionary and
 * initialises a handler with a password. GetPermission then tries that password, and must succeed
 * before DecryptInfo and DecryptStream can compare the result with the known plaintext. The
 * round-trip tests start from FillEncryptDict instead and open its dictionary with a second
 * handler. Further tests cover permission bits, rejected parameters, crypt filters and the
 * preparation of passwords.
 */
#include "SDF/Security/StdSecurityHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "Filters/FlateDecode.h"
#include "SDF/Security/DefaultSecurityHandler.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Name.h"
#include "SDF/Read/Parser.h"
#include "SDF/Objects/Str.h"
#include "Support/DecodeAll.h"
#include "Support/Hex.h"
#include "Support/ParseObj.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

namespace plx::SDF {
namespace {

using plx::test::FromHex;
using plx::test::ParseObj;

// A test document with a trailer, so that handlers can read /ID and saving can write
// /Encrypt.
class SecDoc : public plx::test::TestDoc {
public:
    SecDoc() : m_trailer(new Dict()) {}
    ~SecDoc() override { delete m_trailer; }
    Obj* GetTrailer() override { return m_trailer; }
    // Stores the same string twice, since /ID is an array of two identifiers. Up to revision 4 the
    // first one enters the file key, so a fixture opened with another file's /ID would refuse its
    // correct password.
    void SetID(const std::string& hex) {
        const auto id = FromHex(hex);
        Obj* ids = m_trailer->PutArray(e_ID);
        ids->PushBack(new Str(id.data(), id.size()));
        ids->PushBack(new Str(id.data(), id.size()));
    }

private:
    // Owned by this object and deleted in the destructor; GetTrailer lends it out, so callers must
    // not delete it.
    Obj* m_trailer;
};

std::vector<uint8_t> BytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Encrypted with qpdf from one small page: object 3 holds /Info (Secret info), object 4
// the content stream (compressed). The "_empty" files have an empty user password, the "_user" ones
// the user password "user"; the owner password is "owner" in all.
struct QpdfFixture {
    const char* name;
    // Source text of the /Encrypt dictionary, which ParseObj turns into an object.
    const char* encrypt;
    const char* id;
    const char* info;   // the encrypted string of object 3
    const char* stream; // the encrypted data of object 4
};
// The number in a name is the revision: 2 is RC4 with 40 bits, 3 is RC4 with 128, 4 is AES with
// 128 and 6 is AES with 256. RC4 keeps the length, so the 11 characters of "Secret info" are 11
// bytes in the r2 and r3 rows. AES puts a 16-byte IV in front and pads to a full block, which
// makes 32 bytes in the r4 and r6 rows.
const QpdfFixture kFixtures[] = {
    {"r2_empty",
     R"(<< /Filter /Standard /Length 40 /O <c92422687facee686e373f10b5c7d04738053152f7e2ee30e11c69ec442576ab> /P -20 /R 2 /U <61dcb1348efeccdf3778fd642d1f520c3491b31972e80d2e505a991504039bb0> /V 1 >>)",
     "77696f4d669c38c9eb9074b0c245cd04", "2d4ea5368762a576ad42b5",
     "e5556d3eb0766fbaae72424f54a1da9c241ac54789b1924fa821c133bfc34a5f2a98160c50037eb80aca469f69d12"
     "5"},
    {"r2_user",
     R"(<< /Filter /Standard /Length 40 /O <94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f> /P -20 /R 2 /U <f354008a3c6b37588759ac33f466ff30fb875173427c2c9aa771c4308d10dc24> /V 1 >>)",
     "526ed26528d07c32ada389f3eb34e11f", "392335a38de6bcabf2963f",
     "7e00a300688800b4521e556b0d8143a60a581c3c5498e198abf76b92d15a04a147b9b879ca5dc1181b43b04197152"
     "f"},
    {"r3_empty",
     R"(<< /Filter /Standard /Length 128 /O <566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5> /P -20 /R 3 /U <88490e138a0023d864d9d19b4a68f2400122456a91bae5134273a6db134c87c4> /V 2 >>)",
     "b8a7e1470e01faf7e3768ada042a3779", "fc01929d4d7c2db7d5bdd2",
     "382cab7b0a4e36d84d9f2ee3ab5579b0168d981b3678c68b2991a37d3c00ca6c24ffc40b6165f37e5a2f11493a8ef"
     "f"},
    {"r3_user",
     R"(<< /Filter /Standard /Length 128 /O <0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671> /P -20 /R 3 /U <4861aaf22c31760e87beeb8ac4d3a2810122456a91bae5134273a6db134c87c4> /V 2 >>)",
     "2a21cf15ae220ac5fb08cf5ab625e835", "d786c8054dfc09195ab417",
     "63a3e6091a28c855d27598df2b9b07739ac76a054c642f052d230d3663ce424446be157d904239579abbbabfa1c96"
     "a"},
    {"r4_empty",
     R"(<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /Filter /Standard /Length 128 /O <566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5> /P -20 /R 4 /StmF /StdCF /StrF /StdCF /U <309a3147d88b31106eb3ef1a2bb201830122456a91bae5134273a6db134c87c4> /V 4 >>)",
     "fed1768608737e6fc96701a5a2ebd983",
     "196c03073e7a637a8cd0894a4f1c25553b42ea6b0a4fad86f37d58286f96d2ff",
     "994542dfbd0728cce244c50003c6c6ec9a8255825932f95a1a28c56563cc434ac200f3e14b6b28aab69221c38e8f2"
     "b392a72dc773cbc94671bf746feba90d3c8"},
    {"r4_user",
     R"(<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> /Filter /Standard /Length 128 /O <0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671> /P -20 /R 4 /StmF /StdCF /StrF /StdCF /U <2436f7be00f6be94b57659983a98b8da0122456a91bae5134273a6db134c87c4> /V 4 >>)",
     "87046c3c7676d9d9f3f4df33517196ef",
     "050c5e1497e72592475383698b9020cff3f0ecdd4ee94a47e79efcf2e0fa35d2",
     "6ce956cbf06e59a3a7f9c56ebfad82398ab7c48ed8c8fa9395c24185c735dc7c0f25c659babb39cd3c2cbe042e06a"
     "28e011274f71a441d5cb6c5d1a4a4b9844f"},
    {"r6_empty",
     R"(<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> /Filter /Standard /Length 256 /O <10d81afe5ab7393280a272e7c9fe1265aa532f7c9a92b6d12c02b4b026d074fcfd1be8b340ff8a4e82173e91aa685e2a> /OE <a8643064780b46c8e8ae173e4667d52d11c3fcf6dfe890afcac5651cbcda3ca4> /P -20 /Perms <f1a1e691cae968f813c7b9c04a334640> /R 6 /StmF /StdCF /StrF /StdCF /U <4eb2b466bef264ecfd68c1472f8e7bd2198959f5b5e5a6435fbd9b5bdcce2520d253999c84711f30d304b56a3c7672ed> /UE <a6913306f36c28381d5085a70fb0f501c84218476fc0c047fc70525a13c49af7> /V 5 >>)",
     "bffd19bf5b4635fceefa179311c5e82b",
     "74e1abdbfd20fd14a831693782c12295f22fd66904abf128358e75bae70ca6ec",
     "0f6a60b8d5426dd971d9cc75d7d7a2e0097917a11adfafb9fdb74797ed86d58b91c14ae51946a1e0dbb5409e07bee"
     "499505e95acc943da9da9cb5dc2f0befc32"},
    {"r6_user",
     R"(<< /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> /Filter /Standard /Length 256 /O <53229423bf78fe45192ab474d93733dded7285d5ba61a7577a89a9bc47d85baf198cfdd804c8bdddb93861ab1b875a08> /OE <4015770cb87f14c3f3ece2d54ccfd2648b966203ce2bcdde3d654e03d7e19f0a> /P -20 /Perms <627740c32d738cf279928608abfa68d8> /R 6 /StmF /StdCF /StrF /StdCF /U <bdeb69885bd8b1de556b77aad827a27fb72564d07ef78386c00213787a4d159d0c44b7af89f06211a36602d7e4791f7f> /UE <c61d99652a633414ff24d3d39e24ee77944aa3998814fa84e0fadee30b79a1c7> /V 5 >>)",
     "cd7af59f7b1f96a59e2178ea289ed4a2",
     "d805c057c0104b39bc7dd1c2055011fde4af419aa44784d0f4c1b9d7219a17c0",
     "702ac485566b797a22f473672d5893950a94a4c39ca3c79e154dc65e2fb826fd5f2911163f92f184e83f4afa0d30e"
     "d4ff175a47f3c53989f6f405bc9f846b395"},
};
// An unknown name throws, so a misspelt fixture fails the test at once. The reference points into
// the static table and stays valid.
const QpdfFixture& Fixture(const std::string& name) {
    for (const auto& f : kFixtures)
        if (name == f.name) return f;
    throw std::runtime_error("no fixture " + name);
}

// The page content expected once object 4 has been decrypted and inflated.
constexpr char kContent[] = "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET";

// A handler made the way the document makes it, initialised from a fixture (or from
// `encrypt_dict` in place of the fixture's /Encrypt dictionary).
struct Opened {
    // Members are destroyed in reverse order, so the handler goes before the dictionary and the
    // document that Initialize was given pointers to. Keep this order when adding members.
    SecDoc doc;
    std::unique_ptr<Obj> encrypt;
    std::unique_ptr<StdSecurityHandler> handler;

    Opened(const QpdfFixture& f, const std::string& password,
           const std::string& encrypt_dict = "") {
        // Set before Initialize, so that the trailer already holds the /ID when the handler looks
        // for it.
        doc.SetID(f.id);
        encrypt = ParseObj(encrypt_dict.empty() ? f.encrypt : encrypt_dict);
        // The constructor needs the version and key length before Initialize sees the dictionary.
        // An absent /Length counts as 40 bits, the default of the PDF format, and an absent /V as
        // 0.
        const Obj* v = encrypt->FindObj(e_V);
        const Obj* len = encrypt->FindObj(e_Length);
        handler = std::make_unique<DefaultSecurityHandler>(
            UString(password), len ? static_cast<int>(len->GetNumber()) : 40,
            v ? static_cast<int>(v->GetNumber()) : 0);
        handler->Initialize(&doc, encrypt.get(), nullptr);
    }
};

// The object number 3 and generation 0 must be those the string was encrypted under: up to
// revision 4 they are mixed into the key of each object, and other numbers would give garbage.
std::string DecryptInfo(SecurityHandler& h, const QpdfFixture& f) {
    auto bytes = FromHex(f.info);
    h.DecryptString(bytes, 3, 0);
    return {bytes.begin(), bytes.end()};
}

std::string DecryptStream(SecurityHandler& h, const QpdfFixture& f) {
    // The input filter receives just a pointer and a size, so these bytes have to stay alive until
    // the read loop is done.
    const auto data = FromHex(f.stream);
    auto chain = h.CreateDecryptionFilter(
        std::make_unique<Filters::ExtBufInputFilter>(data.data(), data.size()), 4, 0);
    std::string out;
    std::vector<uint8_t> buf(256);
    // qpdf compresses the content stream.
    Filters::FlateDecode inflate(std::move(chain));
    Filters::FilterReader reader(&inflate);
    // A read of 0 bytes marks the end, so content longer than the 256-byte buffer is collected
    // over several rounds.
    for (size_t n; (n = reader.Read(buf.data(), buf.size())) > 0;)
        out.append(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

TEST(StdSecurityHandlerTest, QpdfFixtureMatrixOpensDecryptsAndReportsOwner) {
    struct Case {
        const char* fixture;
        const char* password;
        bool opens;
        bool owner;
        const char* key; // qpdf --show-encryption-key (versions 1 and 2)
    };
    // The user and the owner password of one file must lead to the same file key, as the two
    // passwords of r3_user show. The key is written in hex, so ten digits stand for 5 bytes (40
    // bits) and 32 digits for 16 bytes.
    const Case cases[] = {
        {"r2_empty", "", true, false, "5db3fb854b"},
        {"r2_empty", "owner", true, true, "5db3fb854b"},
        {"r2_empty", "wrong", false, false, ""},
        {"r2_user", "", false, false, ""},
        {"r2_user", "user", true, false, "16aecd8426"},
        {"r2_user", "owner", true, true, "16aecd8426"},
        {"r2_user", "wrong", false, false, ""},
        {"r3_empty", "", true, false, "044efb04dfce1c085ae39efeca923bf1"},
        {"r3_empty", "owner", true, true, "044efb04dfce1c085ae39efeca923bf1"},
        {"r3_user", "", false, false, ""},
        {"r3_user", "user", true, false, "a441d42f33960d968591fdbb73263ec0"},
        {"r3_user", "owner", true, true, "a441d42f33960d968591fdbb73263ec0"},
        {"r3_user", "wrong", false, false, ""},
        {"r4_empty", "", true, false, ""},
        {"r4_empty", "owner", true, true, ""},
        {"r4_user", "", false, false, ""},
        {"r4_user", "user", true, false, ""},
        {"r4_user", "owner", true, true, ""},
        {"r4_user", "wrong", false, false, ""},
        {"r6_empty", "", true, false, ""},
        {"r6_empty", "owner", true, true, ""},
        {"r6_user", "", false, false, ""},
        {"r6_user", "user", true, false, ""},
        {"r6_user", "owner", true, true, ""},
        {"r6_user", "wrong", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " / '" + c.password + "'");
        const QpdfFixture& f = Fixture(c.fixture);
        Opened o(f, c.password);
        // GetPermission has to come first, because it tries the password; the full-access question
        // after it tells the owner from the user. A mismatch here ends the test, since nothing
        // after it could decrypt.
        ASSERT_EQ(o.handler->GetPermission(SecurityHandler::e_doc_open), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(o.handler->Authorize(SecurityHandler::e_full_access), c.owner);
        // Rows that list no key skip this comparison and rely on the decrypted text below.
        if (*c.key) {
            const auto key = FromHex(c.key);
            EXPECT_EQ(plx::test::ToHex(o.handler->GetFileKey(), key.size()), c.key);
        }
        // The handler in use is a clone, as the document keeps it.
        std::unique_ptr<SecurityHandler> in_use(o.handler->Clone());
        // Destroying the original before decrypting shows that the clone keeps its own copy of
        // what it needs. GetPermission is not called on the clone, so the file key must have come
        // over with it.
        o.handler.reset();
        EXPECT_EQ(DecryptInfo(*in_use, f), "Secret info");
        EXPECT_EQ(DecryptStream(*in_use, f), kContent);
    }
}

TEST(StdSecurityHandlerTest, PermissionsFollowPBits) {
    struct Case {
        double p;
        bool granted;
    };
    // As 32 bits, -3904 is FFFFF0C0, which has the bits 4, 8, 16 and 32 and also 256 to 2048
    // clear, so each permission is refused. -4 is FFFFFFFC, with those bits set. 4294967292 is
    // 2^32 - 4, the unsigned spelling of the same bits, and has to be read alike.
    for (const Case c : {Case{-3904, false}, Case{-4, true}, Case{4294967292.0, true}}) {
        SCOPED_TRACE(c.p);
        StdSecurityHandler h(40, 1);
        auto encrypt = ParseObj("<< /Filter /Standard /R 2 /O <00> /U <00> /P 0 >>");
        // Replaces the /P 0 of the parsed text. The value goes in as a double, because 4294967292
        // does not fit a signed 32-bit integer.
        encrypt->PutNumber(e_P, c.p);
        h.Initialize(nullptr, encrypt.get(), nullptr);
        for (int32_t code = 3; code <= 10; ++code) EXPECT_EQ(h.Authorize(code), c.granted) << code;
        // Codes 0 and 11 border the range tested above and are refused even when the permission
        // bits are set.
        EXPECT_FALSE(h.Authorize(0));
        EXPECT_FALSE(h.Authorize(11));
    }
}

TEST(StdSecurityHandlerTest, RestrictedDocumentAnswersCopyContentTruthfully) {
    // qpdf --extract=n: /P -20 lacks the copy bit (16); both passwords see the same bits,
    // only the owner gets full access.
    for (const char* pw : {"user", "owner"}) {
        SCOPED_TRACE(pw);
        Opened o(Fixture("r3_user"), pw);
        ASSERT_TRUE(o.handler->GetPermission(SecurityHandler::e_doc_open));
        EXPECT_FALSE(o.handler->Authorize(SecurityHandler::e_copy_content));
        EXPECT_TRUE(o.handler->Authorize(SecurityHandler::e_print_document));
        // Extraction for accessibility has a bit of its own in revision 3 (512), which -20 leaves
        // set, so it is granted although copying is not.
        EXPECT_TRUE(o.handler->Authorize(SecurityHandler::e_extract_for_accessibility));
        EXPECT_EQ(o.handler->Authorize(SecurityHandler::e_full_access), std::string(pw) == "owner");
    }
}

TEST(StdSecurityHandlerTest, MalformedDictionariesRaise) {
    struct Case {
        const char* dict;
        const char* cond;
        const char* message;
    };
    // Revisions 7 and 1 lie just outside the accepted range of 2 to 6.
    const Case cases[] = {
        {"<< /R 7 /O <00> /U <00> /P -4 >>", "m_rev_num>1 && m_rev_num<=6",
         "Invalid revision number"},
        {"<< /R 1 /O <00> /U <00> /P -4 >>", "m_rev_num>1 && m_rev_num<=6",
         "Invalid revision number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        // 256 bits with version 5 is a pair the constructor accepts, so the exception can come
        // only from Initialize.
        StdSecurityHandler h(256, 5);
        auto encrypt = ParseObj(c.dict);
        EXPECT_RAISES(h.Initialize(nullptr, encrypt.get(), nullptr), c.cond, c.message);
    }
}

TEST(StdSecurityHandlerTest, ConstructorRejectsKeyLengthsThatDoNotFitTheVersion) {
    // Version 1 takes exactly 40 bits. The other rows show 32 bits as too short for version 2, 40
    // as wrong for version 4 and 128 as wrong for version 5.
    EXPECT_RAISES(StdSecurityHandler(128, 1), "false",
                  "The encryption algorithm V=1 supports only 40 bits keys.");
    EXPECT_RAISES(StdSecurityHandler(32, 2), "false", "Invalid key length for V=2 encryption.");
    EXPECT_RAISES(StdSecurityHandler(40, 4), "false", "Invalid key length for AES encryption.");
    EXPECT_RAISES(StdSecurityHandler(128, 5), "false", "Invalid key length for AES encryption.");
    // 4096 bits is far above the 128 that version 2 defines, yet the constructor is expected to
    // accept it without raising.
    EXPECT_NO_THROW(StdSecurityHandler(4096, 2));
}

TEST(StdSecurityHandlerTest, CryptFiltersFollowStrFStmFAndIdentity) {
    // /StrF /Identity leaves strings alone while streams are decrypted; a /CFM /None
    // entry opens with any password.
    const QpdfFixture& f = Fixture("r4_user");
    std::string dict = f.encrypt;
    // 12 is the length of "/StrF /StdCF". If the fixture text changed and the search failed,
    // replace would throw std::out_of_range, so the test cannot go on with an unedited dictionary.
    dict.replace(dict.find("/StrF /StdCF"), 12, "/StrF /Identity");
    Opened o(f, "user", dict);
    StdSecurityHandler& h = *o.handler;
    ASSERT_TRUE(h.GetPermission(SecurityHandler::e_doc_open));
    auto bytes = FromHex(f.info);
    const auto stored = bytes;
    h.DecryptString(bytes, 3, 0);
    EXPECT_EQ(bytes, stored);
    EXPECT_EQ(DecryptStream(h, f), kContent);
    // The stream filter is still AESV2, so the handler reports AES although strings now pass
    // through unchanged.
    EXPECT_TRUE(h.IsAES());

    // Three ways to end up without encryption: a filter whose method is /None, a /CF that lacks
    // the /StdCF named by /StmF and /StrF, and one that holds just /Identity. No password is set
    // and /O and /U are single zero bytes, so opening cannot depend on a password match.
    for (const char* cf : {"<< /StdCF << /CFM /None >> >>", "<< >>", "<< /Identity << >> >>"}) {
        SCOPED_TRACE(cf);
        auto none = ParseObj(std::string("<< /Filter /Standard /V 4 /R 4 /Length 128 /O <00> "
                                         "/U <00> /P -4 /StmF /StdCF /StrF /StdCF /CF ") +
                             cf + " >>");
        StdSecurityHandler n(128, 4);
        n.Initialize(&o.doc, none.get(), nullptr);
        EXPECT_TRUE(n.GetPermission(SecurityHandler::e_doc_open));
        auto s = BytesOf("plain");
        n.DecryptString(s, 1, 0);
        EXPECT_EQ(s, BytesOf("plain"));
        EXPECT_FALSE(n.IsAES());
    }
}

TEST(StdSecurityHandlerTest, RevisionThreeDocumentWithV2CryptFilterOpens) {
    // A version 4 dictionary that keeps /R 3: the crypt handler uses the revision 4
    // algorithms, which give the same key for an RC4 file with metadata encrypted.
    const QpdfFixture& f = Fixture("r3_user");
    std::string dict = f.encrypt;
    // /V 4 brings the crypt filters into play, and /CFM /V2 keeps the cipher RC4, so the
    // ciphertext of the r3_user fixture still applies. The filter's /Length 16 counts bytes, while
    // the outer /Length 128 counts bits.
    dict.replace(dict.find("/V 2"), 4,
                 "/V 4 /CF << /StdCF << /CFM /V2 /Length 16 >> >> "
                 "/StmF /StdCF /StrF /StdCF");
    dict.replace(dict.find("/Length 128"), 11, "/Length 128");
    Opened o(f, "user", dict);
    ASSERT_TRUE(o.handler->GetPermission(SecurityHandler::e_doc_open));
    EXPECT_EQ(DecryptInfo(*o.handler, f), "Secret info");
    EXPECT_EQ(DecryptStream(*o.handler, f), kContent);
}

TEST(StdSecurityHandlerTest, PasswordsArePreparedForTheRevision) {
    // Up to revision 4 the result is a list of candidates to try: first the bytes as given, then
    // their PDFDocEncoding form if there is one. Here the two UTF-8 bytes C3 B4 become the single
    // byte F4.
    const auto utf8 = BytesOf("h\xC3\xB4tel");
    const auto r3 = StdSecurityHandler::PreparePassword(utf8, 3);
    ASSERT_EQ(r3.size(), 2u);
    EXPECT_EQ(r3[0], utf8);
    EXPECT_EQ(r3[1], BytesOf("h\xF4tel"));
    // Not in PDFDocEncoding: only the bytes as given.
    EXPECT_EQ(StdSecurityHandler::PreparePassword(BytesOf("\xE2\x82\xAC\xE4\xB8\x80"), 4).size(), 1u);
    // Latin-1 bytes that are not UTF-8 stay as they are.
    EXPECT_EQ(StdSecurityHandler::PreparePassword(BytesOf("h\xF4tel"), 2).size(), 1u);

    // SASLprep: ordinal a becomes a, the soft hyphen goes, a no-break space is a space.
    const auto r6 = StdSecurityHandler::PreparePassword(BytesOf("S\xC2\xAASL\xC2\xADprep"), 6);
    ASSERT_EQ(r6.size(), 1u);
    EXPECT_EQ(r6[0], BytesOf("SaSLprep"));
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the b would become part of \xA0.
    EXPECT_EQ(StdSecurityHandler::PreparePassword(BytesOf("a\xC2\xA0"
                                                        "b"),
                                                  5)[0],
              BytesOf("a b"));
    // The letter e followed by a combining acute accent is composed into one character, so both
    // ways of typing it give the same password.
    EXPECT_EQ(StdSecurityHandler::PreparePassword(BytesOf("e\xCC\x81"), 6)[0], BytesOf("\xC3\xA9"));
    // Revisions 5 and 6 use at most 127 bytes of a password, so 200 are cut to that.
    EXPECT_EQ(StdSecurityHandler::PreparePassword(std::vector<uint8_t>(200, 'x'), 6)[0].size(),
              127u);
}

TEST(StdSecurityHandlerTest, LatinOnePasswordOpensWhenTypedAsUtf8) {
    // The document was protected with the PDFDocEncoding bytes of "hôtel".
    StdSecurityHandler maker(128, 2);
    maker.SetRevision(3);
    const auto latin1 = BytesOf("h\xF4tel");
    maker.SetPassword(latin1.data(), latin1.size());
    // Without this mark FillEncryptDict writes no dictionary and returns null.
    maker.SetModified(true);
    SecDoc doc;
    Obj* encrypt = maker.FillEncryptDict(&doc);
    ASSERT_TRUE(encrypt);

    // The UTF-8 bytes do not match what the maker used, so opening depends on the second candidate
    // from PreparePassword, the PDFDocEncoding form.
    DefaultSecurityHandler h(UString(std::string("h\xC3\xB4tel")), 128, 2);
    h.Initialize(&doc, encrypt, nullptr);
    EXPECT_TRUE(h.GetPermission(SecurityHandler::e_doc_open));
    // Equal keys are a stronger check than a granted permission, since they decide whether the
    // content decrypts. 128 bits make the 16 bytes compared.
    EXPECT_EQ(std::string(h.GetFileKey(), h.GetFileKey() + 16),
              std::string(maker.GetFileKey(), maker.GetFileKey() + 16));
}

TEST(StdSecurityHandlerTest, FilledEncryptDictionaryAuthenticatesAgain) {
    struct Case {
        int32_t bits, version, revision;
    };
    // Each row pairs a key length with a version and a revision that go together; version 5
    // appears twice because revisions 5 and 6 share it.
    for (const Case c :
         {Case{40, 1, 2}, Case{128, 2, 3}, Case{128, 4, 4}, Case{256, 5, 5}, Case{256, 5, 6}}) {
        SCOPED_TRACE(c.revision);
        StdSecurityHandler maker(c.bits, c.version);
        maker.SetRevision(c.revision);
        // This value has the copy bit (16) clear, which is why copying is refused below for the
        // owner password too.
        maker.SetPermissions(-3904);
        maker.SetUserPassword(BytesOf("us\xC3\xA9r"));
        maker.SetOwnerPassword(BytesOf("owner"));
        maker.SetModified(true);
        SecDoc doc;
        Obj* encrypt = maker.FillEncryptDict(&doc);
        ASSERT_TRUE(encrypt);
        // The trailer may hold a reference instead of the dictionary itself, so Resolve is called
        // before the pointers are compared.
        EXPECT_EQ(doc.GetTrailer()->FindObj(e_Encrypt)->Resolve(), encrypt);
        auto secret = BytesOf("written secret");
        // Encrypts in place as object 7, generation 0; the readers below must pass the same
        // numbers.
        maker.EncryptString(secret, 7, 0);

        for (const char* pw : {"us\xC3\xA9r", "owner", "wrong"}) {
            SCOPED_TRACE(pw);
            DefaultSecurityHandler h(UString(std::string(pw)), c.bits, c.version);
            h.Initialize(&doc, encrypt, nullptr);
            const bool ok = std::string(pw) != "wrong";
            ASSERT_EQ(h.GetPermission(SecurityHandler::e_doc_open), ok);
            if (!ok) continue;
            // Both passwords decrypt the string, but only the owner's gives full access.
            EXPECT_EQ(h.Authorize(SecurityHandler::e_full_access), std::string(pw) == "owner");
            EXPECT_FALSE(h.Authorize(SecurityHandler::e_copy_content));
            // DecryptString works in place, so each password gets a fresh copy of the ciphertext.
            auto copy = secret;
            h.DecryptString(copy, 7, 0);
            EXPECT_EQ(copy, BytesOf("written secret"));
        }
    }
}

// A newly made handler counts as unmodified: the call returns null and leaves the trailer without
// an /Encrypt entry.
TEST(StdSecurityHandlerTest, UnmodifiedHandlerWritesNothing) {
    StdSecurityHandler h(128, 2);
    SecDoc doc;
    EXPECT_EQ(h.FillEncryptDict(&doc), nullptr);
    EXPECT_EQ(doc.GetTrailer()->FindObj(e_Encrypt), nullptr);
}

} // namespace
} // namespace plx::SDF
