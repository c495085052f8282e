/*
 * Opens the encrypted files of the corpus sample with the passwords their manifest rows state. The
 * rows are first turned into records of path, notes and passwords; then each password is tried on
 * a freshly opened document, and files with an empty user password are opened once more with none
 * given. An opened document must also resolve its root. Files marked unopenable may be refused or
 * raise a Common::Exception.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "SDF/DocFixture.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Obj.h"
#include "Support/Corpus.h"
#include "Support/Files.h"

namespace plx::SDF {
namespace {

struct EncryptedFile {
    std::string path;
    std::string notes;
    bool empty_user = false;
    std::vector<std::string> passwords; // each should open the file (user or owner)
};

// The value after `key` up to a space, ';' or the end.
std::string ValueAfter(const std::string& text, const std::string& key) {
    // The first match of the key counts: "user password=abc; x" gives "abc". A key that is not
    // found and one with no value both give an empty string.
    const size_t at = text.find(key);
    if (at == std::string::npos) return "";
    const size_t begin = at + key.size();
    const size_t end = text.find_first_of(" ;", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// For SaSLprep files a typed form is added too: preparation maps U+00AA to "a" and drops U+00AD,
// which leaves "SaSLprep".
std::vector<EncryptedFile> EncryptedFiles(const std::string& dir) {
    std::vector<EncryptedFile> files;
    for (const plx::test::ManifestRow& row : plx::test::CorpusSample(plx::test::ReadManifest(dir))) {
        // rfind from position 0 is a prefix test, so details may follow the "yes".
        if (row.encrypted.rfind("yes", 0) != 0) continue;
        // Joins both manifest columns, so the word "unopenable" is found in either.
        EncryptedFile f{row.path, row.encrypted + " " + row.notes, false, {}};
        const std::string& enc = row.encrypted;
        f.empty_user = enc.find("empty user password") != std::string::npos;
        for (const char* key : {"user password=", "owner password=", "opens with password="}) {
            const std::string pw = ValueAfter(enc, key);
            if (!pw.empty() && !(f.empty_user && std::string(key) == "user password="))
                f.passwords.push_back(pw);
        }
        // The typed form that password preparation turns into the stored one.
        if (enc.find("SaSLprep") != std::string::npos)
            f.passwords.push_back("S\xC2\xAASL\xC2\xADprep");
        files.push_back(f);
    }
    return files;
}

TEST(EncryptedCorpusTest, EveryEncryptedFileOpensWithItsPassword) {
    const std::string dir = plx::test::CorpusDir();
    if (dir.empty()) GTEST_SKIP() << "no corpus";
    const auto files = EncryptedFiles(dir);
    if (files.empty() && plx::test::IsCorpusPartRun())
        GTEST_SKIP() << "no encrypted file of the sample in this part";
    ASSERT_FALSE(files.empty());
    for (const EncryptedFile& f : files) {
        SCOPED_TRACE(f.path);
        const std::string bytes = plx::test::ReadFile(f.path);
        // Files the manifest calls unopenable may fail, but only with a clear error.
        const bool may_fail = f.notes.find("unopenable") != std::string::npos;
        // The try spans all attempts on a file, so the first exception ends its remaining checks.
        try {
            for (const std::string& pw : f.passwords) {
                SCOPED_TRACE(pw);
                auto doc = plx::test::OpenDoc(bytes);
                EXPECT_TRUE(doc->InitStdSecurityHandler(UString(pw)) || may_fail);
                // EXPECT_TRUE does not stop the test, so a refused password gets here as well; the
                // root is read only once a handler is in place.
                if (doc->GetSecurityHandlerInUse()) {
                    EXPECT_TRUE(doc->GetRoot()->Resolve());
                }
            }
            if (f.empty_user) {
                // No password is passed here: opening alone must leave a security handler in use.
                auto doc = plx::test::OpenDoc(bytes);
                EXPECT_TRUE(doc->GetSecurityHandlerInUse() || may_fail);
                if (doc->GetSecurityHandlerInUse()) {
                    EXPECT_TRUE(doc->GetRoot()->Resolve());
                }
            }
        } catch (const Common::Exception& e) {
            EXPECT_TRUE(may_fail) << e.what();
        }
    }
}

} // namespace
} // namespace plx::SDF
