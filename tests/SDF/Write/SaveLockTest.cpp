// A save's hold on its destination when the new file cannot take the destination's place
// at the end: the failure names the destination and the system's reason, the destination
// stays as it was, nothing of the save is left beside it, and the document goes on reading
// what it read.
#include "SDF/Write/SaveLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Filters/FilterWriter.h"
#include "Filters/MappedFile.h"
#include "Filters/StdFile.h"
#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Str.h"
#include "SDF/SDFDoc.h"
#include "Support/Files.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::SDF {
namespace {

// Puts a folder in the destination's place once the save has begun writing, so that only
// the final rename fails.
class FolderAtDestination : public ProgressMonitor {
public:
    explicit FolderAtDestination(std::filesystem::path dest) : m_dest(std::move(dest)) {}
    void SetRange(int32_t, int32_t) override {}
    void SetStep(int32_t) override {}
    void StepIt() override { std::filesystem::create_directories(m_dest / "inside"); }

private:
    std::filesystem::path m_dest;
};

class SaveLockTest : public ::testing::Test {
protected:
    void SetUp() override { m_dest = std::filesystem::canonical(m_dir) / "out.pdf"; }
    // What the test folder holds besides the destination's folder.
    size_t Entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_dir),
                                                 std::filesystem::directory_iterator()));
    }

    plx::test::TempFolder m_temp{"plx-savelock"};
    const std::filesystem::path m_dir = m_temp.Path();
    std::filesystem::path m_dest;
};

TEST_F(SaveLockTest, FailedRenameNamesTheDestinationWithTheSystemsReason) {
    SaveLock lock(UString(m_dest.string()), false);
    Filters::FilterWriter writer(&lock.GetOutput());
    writer.WriteBuffer("new bytes", 9);
    writer.FlushAll();
    std::filesystem::create_directories(m_dest / "inside");
    EXPECT_RAISES_IN(lock.Commit(), "success", m_dest.string() + ": Is a directory",
                     "plx::SDF::SaveLock::Commit");
    EXPECT_TRUE(std::filesystem::is_directory(m_dest / "inside"));
    EXPECT_EQ(1u, Entries());
}

TEST_F(SaveLockTest, DocumentWhoseRenameFailsReadsItsInputStill) {
    plx::test::PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    b.Add("<< /Title (Hello) >>");
    const std::string source = (m_dir / "in.pdf").string();
    std::ofstream(source, std::ios::binary) << b.Build("/Root 1 0 R /Info 4 0 R");
    SDFDoc doc(std::make_unique<Filters::MappedFile>(UString(source)));
    doc.GetObj(4)->Put(Name("Subject"), new Str("changed"));
    FolderAtDestination monitor(m_dest);
    EXPECT_RAISES_MSG(doc.Save(UString(m_dest.string()), 0, &monitor, "%PDF-1.7"),
                      "An error occurred while trying to save the file.\n\tThe file might be "
                      "locked, corrupt, or unavailable.\nDetailed error:\n\t" +
                          m_dest.string() + ": Is a directory");
    EXPECT_EQ(2u, Entries());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(UString(source), doc.GetImpl()->GetFileName());
    EXPECT_TRUE(doc.GetObj(4)->FindObj(Name("Title")));
}

} // namespace
} // namespace plx::SDF
