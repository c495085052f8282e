#include "SDF/DocImpl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Common/UString.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Security/SecurityHandler.h"
#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "Support/Corpus.h"
#include "Support/Files.h"
#include "Support/Raises.h"

namespace plx::SDF {
namespace {

// Encrypted with qpdf from one small page whose object 3 holds /Info (Secret info) and
// object 4 the content stream: "_empty" files have an empty user password, "_user" files
// the user password "user"; the owner password is "owner" in all. The "objstm_" files hold
// the same page with its page tree (3) and page (4) inside an object stream (2) and the
// content stream in object 5.
std::string Fixture(const std::string& name) {
    return plx::test::ReadFile(plx::test::TestDataDir() + "/SDF/encrypted_" + name + ".pdf");
}

TEST(DocImplSecurityTest, QpdfMatrixOpensAndDecryptsStringsAndStreams) {
    struct Case {
        const char* fixture;
        const char* password; // null: only the attempt with the empty password at opening
        bool opens;
        bool owner;
    };
    const Case cases[] = {
        {"r2_empty", nullptr, true, false}, {"r2_empty", "owner", true, true},
        {"r2_user", nullptr, false, false}, {"r2_user", "user", true, false},
        {"r2_user", "owner", true, true},   {"r2_user", "wrong", false, false},
        {"r3_empty", nullptr, true, false}, {"r3_user", "user", true, false},
        {"r3_user", "owner", true, true},   {"r3_user", "wrong", false, false},
        {"r4_empty", nullptr, true, false}, {"r4_empty", "owner", true, true},
        {"r4_user", nullptr, false, false}, {"r4_user", "user", true, false},
        {"r4_user", "owner", true, true},   {"r4_user", "wrong", false, false},
        {"r6_empty", nullptr, true, false}, {"r6_empty", "owner", true, true},
        {"r6_user", nullptr, false, false}, {"r6_user", "user", true, false},
        {"r6_user", "owner", true, true},   {"r6_user", "wrong", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " / " + (c.password ? c.password : "(none)"));
        auto doc = plx::test::OpenDoc(Fixture(c.fixture), 0, true);
        bool opened = doc->GetSecurityHandlerInUse() != nullptr;
        if (c.password) opened = doc->InitStdSecurityHandler(UString(std::string(c.password)));
        ASSERT_EQ(opened, c.opens);
        if (!opened) {
            EXPECT_EQ(doc->GetSecurityHandlerInUse(), nullptr);
            continue;
        }
        EXPECT_EQ(doc->GetSecurityHandler()->Authorize(SecurityHandler::e_full_access), c.owner);
        EXPECT_FALSE(doc->GetSecurityHandler()->Authorize(SecurityHandler::e_copy_content));
        const Obj* info = doc->GetObj(3)->FindObj(e_Info);
        ASSERT_TRUE(info);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->GetBuffer()), info->Size()),
                  "Secret info");
        EXPECT_EQ(plx::test::StreamText(*doc, 4), "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET");
    }
}

// An object stream's data is encrypted as a whole: a repair, which meets the stream before
// it knows how to decrypt it, reads it once a security handler is in use (after a wrong
// password too).
TEST(DocImplSecurityTest, EncryptedObjectStreamsAreReadWhetherOpenedOrRepaired) {
    struct Case {
        const char* fixture;
        const char* password; // null: the empty user password, tried at opening
    };
    const Case cases[] = {{"objstm_r6_empty", nullptr}, {"objstm_r4_user", "user"}};
    for (const Case& c : cases) {
        for (const bool repair : {false, true}) {
            SCOPED_TRACE(std::string(c.fixture) + (repair ? " repaired" : " as written"));
            std::string input = Fixture(c.fixture);
            if (repair) input.replace(input.rfind("startxref"), 9, "startxxxx");
            auto doc = plx::test::OpenDoc(input, 0, true);
            EXPECT_EQ(doc->IsRepaired(), repair);
            if (c.password) {
                EXPECT_FALSE(doc->InitStdSecurityHandler(UString("wrong")));
                ASSERT_TRUE(doc->InitStdSecurityHandler(UString(std::string(c.password))));
            }
            ASSERT_NE(doc->GetSecurityHandlerInUse(), nullptr);
            EXPECT_EQ(doc->GetObj(4)->GetEntryType(), Indirect::e_compressed);
            const Obj* info = doc->GetObj(4)->FindObj(e_Info);
            ASSERT_TRUE(info);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->GetBuffer()), info->Size()),
                      "Secret info");
            EXPECT_EQ(doc->GetRoot()->FindObj(e_Pages)->FindObj(e_Count)->GetNumber(), 1);
            EXPECT_EQ(plx::test::StreamText(*doc, 5), "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET");
        }
    }
}

TEST(DocImplSecurityTest, EncryptEntryThatIsNoDictionaryEncryptsNothing) {
    // /Encrypt naming a number, the null object or an object the file lacks: the document
    // opens as unencrypted, with or without a password.
    const char* replacements[] = {"/Encrypt 12345", "/Encrypt null", "/Encrypt 99 0 R"};
    for (const char* replacement : replacements) {
        SCOPED_TRACE(replacement);
        std::string pdf = Fixture("r3_user");
        const size_t at = pdf.find("/Encrypt 5 0 R");
        ASSERT_NE(at, std::string::npos);
        pdf.replace(at, 14, replacement);
        auto doc = plx::test::OpenDoc(pdf);
        EXPECT_TRUE(doc->InitSecurityHandler());
        EXPECT_TRUE(doc->InitStdSecurityHandler(UString("user")));
        EXPECT_EQ(doc->GetSecurityHandlerInUse(), nullptr);
    }
}

TEST(DocImplSecurityTest, OtherFilterNamesAreRefusedOrRaise) {
    std::string pdf = Fixture("r3_user");
    pdf.replace(pdf.find("/Filter /Standard"), 17, "/Filter /Customs!");
    auto doc = plx::test::OpenDoc(pdf);
    EXPECT_RAISES(doc->InitStdSecurityHandler(UString("user")), "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
    EXPECT_RAISES_MSG(doc->InitSecurityHandler(), "Requested security handler was not found.");
}

TEST(DocImplSecurityTest, ChangedHandlerModifiesTheDocumentUntilItIsApplied) {
    auto doc = plx::test::OpenDoc(Fixture("r3_empty"));
    ASSERT_NE(doc->GetSecurityHandler(), nullptr);
    EXPECT_EQ(doc->GetObj(3)->FindObj(e_Info)->Size(), 11u);
    EXPECT_FALSE(doc->IsModified());
    doc->GetSecurityHandler()->SetModified(true);
    EXPECT_TRUE(doc->IsModified());

    const SecurityHandler* old_in_use = doc->GetSecurityHandlerInUse();
    doc->ApplySecurityHandler();
    EXPECT_FALSE(doc->IsModified());
    ASSERT_NE(doc->GetSecurityHandlerInUse(), nullptr);
    EXPECT_NE(doc->GetSecurityHandlerInUse(), old_in_use);
    EXPECT_FALSE(doc->GetSecurityHandler()->IsModified());
    EXPECT_FALSE(doc->GetSecurityHandlerInUse()->IsModified());
}

// Replaces `from` by `to` padded with spaces to the same length, so offsets stay valid.
std::string Patched(std::string pdf, const std::string& from, const std::string& to) {
    const size_t at = pdf.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pdf.replace(at, from.size(), to + std::string(from.size() - to.size(), ' '));
    return pdf;
}

// /Length is optional in /Encrypt where the version fixes the key (40 bits for /V 1, AES-128
// for /V 4, AES-256 for /V 5), and a /Length there that says otherwise is passed over; only
// /V 2 and 3 take their length from it.
TEST(DocImplSecurityTest, KeyLengthComesFromTheVersionWhereTheVersionFixesIt) {
    struct Case {
        const char* fixture;
        const char* length;   // the /Encrypt entry qpdf wrote
        const char* replaced; // what the test writes instead
        bool opens;
    };
    const Case cases[] = {
        {"r4_user", "/Standard /Length 128", "/Standard", true},
        {"r6_user", "/Standard /Length 256", "/Standard", true},
        // The crypt filter's /Length in bits gives the same AES-128 key.
        {"r4_user", "/AESV2 /Length 16 >> >> /Filter /Standard /Length 128",
         "/AESV2 /Length 128 >> >> /Filter /Standard", true},
        {"r2_user", "/Length 40 /O", "/Length 128/O", true},
        {"r4_user", "/Standard /Length 128", "/Standard /Length 40", true},
        {"r4_user", "/Standard /Length 128", "/Standard /Length 7", true},
        {"r4_user", "/Standard /Length 128", "/Standard /Length -99", true},
        {"r6_user", "/Standard /Length 256", "/Standard /Length 128", true},
        {"r6_user", "/Standard /Length 256", "/Standard /Length 8", true},
        {"r3_user", "/Standard /Length 128", "/Standard /Length 32", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.replaced);
        auto doc = plx::test::OpenDoc(Patched(Fixture(c.fixture), c.length, c.replaced));
        if (!c.opens) {
            EXPECT_RAISES_MSG(doc->InitStdSecurityHandler(UString("user")),
                              "Invalid key length for V=2 encryption.");
            continue;
        }
        ASSERT_TRUE(doc->InitStdSecurityHandler(UString("user")));
        EXPECT_EQ(plx::test::StreamText(*doc, 4), "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET");
    }
}

// Of AES-256's three extra strings, /OE serves only the owner password and /UE only the user
// password, and /Perms neither: one of the wrong size refuses its own password at most. An
// /O or /U cut short by a byte still holds its hash, but its key salt is cut: it refuses its
// own password, which would make a wrong key.
TEST(DocImplSecurityTest, DamagedOEUEOrPermsRefuseOnlyTheirOwnPassword) {
    const std::string pdf = Fixture("r6_user");
    struct Case {
        const char* key;
        const char* value; // null: the string less its last byte
        bool user_opens;
        bool owner_opens;
    };
    const Case cases[] = {
        {"/Perms <", "<>", true, true}, {"/Perms <", "<6277>", true, true},
        {"/OE <", "<40>", true, false}, {"/UE <", "()", false, true},
        {"/O <", nullptr, true, false}, {"/U <", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.value ? c.value : "(cut)"));
        const size_t at = pdf.find(c.key);
        ASSERT_NE(at, std::string::npos);
        const size_t value = at + std::string(c.key).size() - 1;
        const std::string entry = pdf.substr(value, pdf.find('>', value) + 1 - value);
        const std::string cut = entry.substr(0, entry.size() - 3) + ">";
        const std::string damaged = Patched(pdf, entry, c.value ? c.value : cut);
        for (const char* password : {"user", "owner"}) {
            SCOPED_TRACE(password);
            const bool opens = std::string(password) == "user" ? c.user_opens : c.owner_opens;
            auto doc = plx::test::OpenDoc(damaged);
            ASSERT_EQ(doc->InitStdSecurityHandler(UString(password)), opens);
            if (opens) {
                EXPECT_EQ(plx::test::StreamText(*doc, 4),
                          "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET");
            }
        }
    }
}

// Empty /O and /U strings are wrong passwords, not a copy from a null buffer (the
// sanitizers watch), whether the document is opened or repaired.
TEST(DocImplSecurityTest, EmptyOwnerAndUserStringsRefuseEveryPassword) {
    const std::string pdf = Fixture("r3_user");
    const size_t o = pdf.find("/O <");
    const size_t u = pdf.find("/U <");
    ASSERT_NE(o, std::string::npos);
    ASSERT_NE(u, std::string::npos);
    const std::string o_entry = pdf.substr(o, pdf.find('>', o) + 1 - o);
    const std::string u_entry = pdf.substr(u, pdf.find('>', u) + 1 - u);
    for (const std::string& damaged :
         {Patched(pdf, o_entry, "/O ()"), Patched(pdf, u_entry, "/U <>"),
          Patched(Patched(pdf, o_entry, "/O <>"), u_entry, "/U ()")}) {
        for (const bool repair : {false, true}) {
            SCOPED_TRACE(repair ? "repaired" : "as written");
            std::string input = damaged;
            if (repair) input.replace(input.rfind("startxref"), 9, "startxxxx");
            auto doc = plx::test::OpenDoc(input);
            EXPECT_FALSE(doc->InitStdSecurityHandler(UString("user")));
            EXPECT_FALSE(doc->InitStdSecurityHandler(UString("owner")));
            EXPECT_FALSE(doc->InitSecurityHandler());
        }
    }
}

// A trailer /ID that cannot be read (a reference to no object) is no identifier: AES-256
// keys do without one, and a revision whose key needs it refuses the password as it does
// without an /ID. A crypt filter that decrypts the document's streams and strings asks for
// the password at opening, whatever its /AuthEvent says.
TEST(DocImplSecurityTest, DamagedIDOrAuthEventLeaveThePasswordToDecide) {
    struct Case {
        const char* fixture;
        const char* key; // the entry replaced runs from it to the next ']' or '>'
        const char* value;
        bool user_opens;
    };
    const Case cases[] = {
        {"r6_user", "/ID [", "/ID [9 0 R 9 0 R]", true},
        {"r4_user", "/ID [", "/ID [9 0 R 9 0 R]", false},
        {"r6_user", "/AuthEvent /DocOpen", "/AuthEvent /EFOpen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.value);
        const std::string pdf = Fixture(c.fixture);
        const size_t at = pdf.find(c.key);
        ASSERT_NE(at, std::string::npos);
        const std::string key(c.key);
        const size_t end = key.back() == '[' ? pdf.find(']', at) + 1 : at + key.size();
        const std::string damaged = Patched(pdf, pdf.substr(at, end - at), c.value);
        EXPECT_FALSE(plx::test::OpenDoc(damaged)->InitSecurityHandler());
        EXPECT_FALSE(plx::test::OpenDoc(damaged)->InitStdSecurityHandler(UString("wrong")));
        auto doc = plx::test::OpenDoc(damaged);
        ASSERT_EQ(doc->InitStdSecurityHandler(UString("user")), c.user_opens);
        if (c.user_opens)
            EXPECT_EQ(plx::test::StreamText(*doc, 4), "BT /F1 12 Tf 10 10 Td (Hello secret) Tj ET");
    }
}

TEST(DocImplSecurityTest, UnencryptedDocumentNeedsNoHandler) {
    const std::string plain = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\nxref\n0 2\n"
                              "0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 "
                              "/Root 1 0 R >>\nstartxref\n44\n%%EOF\n";
    auto plain_doc = plx::test::OpenDoc(plain);
    EXPECT_TRUE(plain_doc->InitStdSecurityHandler(UString("x")));
    EXPECT_TRUE(plain_doc->InitSecurityHandler());
    EXPECT_EQ(plain_doc->GetSecurityHandler(), nullptr);
}

} // namespace
} // namespace plx::SDF
