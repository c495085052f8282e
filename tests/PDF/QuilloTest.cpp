/*
 * Checks what the library's start puts in place and what its end takes away. The tests drive
 * Quillo::Initialize and Quillo::Terminate in various orders and look at the global state behind
 * them: the FreeType library, the standard-font widths, the resource document, the rename hook,
 * the settings and the steps run by a save. That state belongs to the whole process, so the
 * fixture terminates the library after each of its tests. The two task queue tests go further and
 * run their bodies in a child process, since what happened to the queue earlier in a process
 * decides what later requests get.
 */
#include "PDF/Quillo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Common/Task.h"
#include "Common/TaskQueueImpl.h"
#include "Common/TaskQueueManager.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/SystemFontLocator.h"
#include "PDF/BitmapCache/RecentlyUsedCache.h"
#include "PDF/Font.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Resource.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "SDF/Security/SecurityHandler.h"
#include "SDF/Security/SecurityManager.h"
#include "Support/PdfBuilder.h"
#include "Support/ScopedEnv.h"

namespace plx {
namespace {

namespace fs = std::filesystem;

// The name the kernel shows for the queue's manager thread.
constexpr const char* kManagerThreadName = "Quillo TQ Mgr";

// On Linux each thread of the process has a folder under /proc/self/task, and its comm file holds
// the thread's name and a line break, which getline strips. The kernel keeps at most 15 characters
// of a name; "Quillo TQ Mgr" has 13, so an exact comparison works. A thread that ends between the
// listing and the opening gives no line and isn't counted.
int CountThreadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

// Does no work: it is posted only because the queue starts its manager thread with the first task.
class NoTask : public Task {
public:
    bool Run() override { return false; }
};

using plx::test::ScopedEnv;

// Every test leaves the library terminated, with its settings gone.
class QuilloTest : public ::testing::Test {
protected:
    // Runs also after tests that have already terminated the library, so both calls must bear
    // being repeated. The second one covers a resource document opened by a lookup, which needs no
    // Quillo::Initialize.
    void TearDown() override {
        Quillo::Terminate();
        PDF::Resource::Terminate();
    }
};

// Terminate must bear being called before any Initialize and twice in a row, and the global mutex
// must be there even while the library is down.
TEST_F(QuilloTest, TerminateWithoutInitializeIsHarmless) {
    Quillo::Terminate();
    Quillo::Terminate();
    EXPECT_FALSE(Quillo::IsInitialized());
    EXPECT_NE(nullptr, Quillo::GetGlobalMutex());
}

// Takes the pointers to the global objects after the first Initialize and compares them after the
// second: equal addresses show that the objects were kept, not rebuilt. One Terminate must then
// undo both Initialize calls, as there is no counting of starts.
TEST_F(QuilloTest, InitializeTwiceKeepsOneLibraryAndTerminateReleasesIt) {
    Quillo::Initialize();
    EXPECT_TRUE(Quillo::IsInitialized());
    std::shared_ptr<FT::FreeTypeLibrary> freetype = FT::GetGlobalFreeTypeLibrary();
    ASSERT_NE(nullptr, freetype);
    EXPECT_NE(nullptr, freetype->GetFreeTypeMutex());
    const PDF::Fnt::GlyphWidthTable* widths = PDF::Fnt::GetBase14Font(0).widths;
    ASSERT_NE(nullptr, widths);
    SDF::SDFDoc* resources = PDF::Resource::GetDoc();
    ASSERT_NE(nullptr, resources);

    Quillo::Initialize();
    EXPECT_TRUE(Quillo::IsInitialized());
    EXPECT_EQ(freetype, FT::GetGlobalFreeTypeLibrary());
    EXPECT_EQ(widths, PDF::Fnt::GetBase14Font(0).widths);
    EXPECT_EQ(resources, PDF::Resource::GetDoc());
    // Gives up the test's own share of the library; a shared_ptr still held here would keep the
    // object alive past Terminate.
    freetype.reset();

    // Renamed documents reach the recently-used cache through the object layer's hook.
    EXPECT_EQ(&Common::RecentlyUsedCacheImpl::OnFileNameChanged, SDF::DocImpl::GetRenameHook());

    Quillo::Terminate();
    EXPECT_FALSE(Quillo::IsInitialized());
    EXPECT_EQ(nullptr, SDF::DocImpl::GetRenameHook());
    EXPECT_EQ(nullptr, FT::GetGlobalFreeTypeLibrary());
    EXPECT_EQ(nullptr, PDF::Resource::GetDoc());
    // The standard fonts have codes 0 to 13. Their records stay readable after Terminate, but the
    // width tables they point to are gone.
    for (int code = 0; code < 14; ++code) {
        EXPECT_EQ(nullptr, PDF::Fnt::GetBase14Font(code).widths) << code;
    }
}

// A restart must bring back everything the first start gave, except the task queue.
TEST_F(QuilloTest, InitializeAfterTerminateStartsAfresh) {
    Quillo::Initialize();
    auto old_lock = Quillo::GetGlobalMutex();
    Quillo::Terminate();

    Quillo::Initialize();
    EXPECT_TRUE(Quillo::IsInitialized());
    // The mutex belongs to one run of the library, so code that keeps it across a restart would
    // lock a different mutex from everyone else.
    EXPECT_NE(old_lock, Quillo::GetGlobalMutex());
    EXPECT_NE(nullptr, FT::GetGlobalFreeTypeLibrary());
    EXPECT_TRUE(PDF::Resource::IsRecognizedCMap("Identity-H"));
    EXPECT_NE(nullptr, PDF::Resource::GetDoc());
    for (int code = 0; code < 14; ++code) {
        EXPECT_NE(nullptr, PDF::Fnt::GetBase14Font(code).widths) << code;
    }
    // The task queue is made once per process.
    EXPECT_EQ(nullptr, Quillo::GetTaskQueueManager());
}

// Runs in a process of its own, where this is the first Initialize.
TEST_F(QuilloTest, TaskQueueIsMadeOnFirstRequestAndTerminateStopsIt) {
    // In this style the child starts the test program anew and runs just this test up to the
    // statement below, so no Initialize or Terminate of an earlier test has touched its state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail inside the child would not reach the parent, so the results are
    // gathered in ok and handed over as the exit code, 0 for success. The order matters:
    // TaskQueueManager::Get only looks, while Quillo::GetTaskQueueManager makes the queue, so the
    // look has to come first. The empty pattern accepts whatever the child prints.
    EXPECT_EXIT(
        {
            Quillo::Initialize();
            // Start-up makes no queue: its first user does.
            bool ok = TaskQueueManager::Get() == nullptr;
            TaskQueueImpl* queue = Quillo::GetTaskQueueManager();
            // The queue exists; its manager thread starts with the first task.
            ok = ok && queue && !queue->HasManagerThread() &&
                      CountThreadsNamed(kManagerThreadName) == 0 &&
                      Quillo::GetTaskQueueManager() == queue;
            queue->PostTask(std::make_shared<NoTask>(), 1);
            ok = ok && queue->HasManagerThread() && CountThreadsNamed(kManagerThreadName) >= 1;
            Quillo::Terminate();
            ok = ok && CountThreadsNamed(kManagerThreadName) == 0 &&
                 Quillo::GetTaskQueueManager() == nullptr;
            Quillo::Initialize();
            ok = ok && Quillo::GetTaskQueueManager() == nullptr;
            Quillo::Terminate();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs in a process of its own: a run that never asked for the queue gets none after it.
TEST_F(QuilloTest, TaskQueueIsNotMadeAfterTerminate) {
    // The child process matters here too: a queue made by another test would change what this one
    // sees.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing asks for the queue between the first Initialize and Terminate. The request in the
    // second run must then return null and leave TaskQueueManager::Get null as well, so a caller
    // has to be ready for having no queue.
    EXPECT_EXIT(
        {
            Quillo::Initialize();
            Quillo::Terminate();
            Quillo::Initialize();
            const bool ok = Quillo::GetTaskQueueManager() == nullptr &&
                            TaskQueueManager::Get() == nullptr;
            Quillo::Terminate();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuilloTest, SystemTempPathIsReadOnceForTheLifeOfTheSettings) {
    const fs::path first = fs::temp_directory_path();
    // emplace destroys the ScopedEnv it holds before it makes the next one, so two settings of
    // TMPDIR are never in force together.
    std::optional<ScopedEnv> env;
    env.emplace("TMPDIR", first.string());
    Quillo::Initialize();
    const UString path = Quillo::GetSystemTempPath();
    // Appending an empty path adds a separator if there is none: "/tmp" becomes "/tmp/". The
    // library's path must end in that separator too.
    EXPECT_EQ((first / "").string(), path.ToUtf8());

    // The variable changes while the library is up, yet the path read at the first request must
    // still be returned.
    env.emplace("TMPDIR", "/nonexistent-folder-of-glyphcat-tests");
    EXPECT_EQ(path, Quillo::GetSystemTempPath());

    // The settings go with the library; the next ones read the environment again.
    Quillo::Terminate();
    Quillo::Initialize();
    // The folder doesn't exist, and the path is still returned with its closing separator: the
    // getter doesn't check that the folder is there.
    EXPECT_EQ(std::string("/nonexistent-folder-of-glyphcat-tests/"),
              Quillo::GetSystemTempPath().ToUtf8());
}

// A caller learns that there is no cache folder from an empty string; no default folder takes its
// place.
TEST_F(QuilloTest, PersistentCachePathIsEmptyWhenNoneIsSet) {
    Quillo::Initialize();
    EXPECT_TRUE(Quillo::GetPersistentCachePath().IsEmpty());
}

TEST_F(QuilloTest, SetResourcesPathAcceptsOnlyAReadableFile) {
    Quillo::Initialize();
    // The stream is a temporary that closes at the end of its statement, so the content is on disk
    // before SetResourcesPath looks at the file.
    const fs::path file = fs::temp_directory_path() / "glyphcat-quillo-test-resources.bin";
    std::ofstream(file) << "resources";

    EXPECT_TRUE(Quillo::SetResourcesPath(UString(file.string())));

    struct Case {
        const char* name;
        std::string location;
    };
    // Each location fails for its own reason: the first exists but is no file, the second doesn't
    // exist, and the third is, on a POSIX system, just a relative name that nothing bears.
    const Case cases[] = {
        {"folder", fs::temp_directory_path().string()},
        {"missing file", (fs::temp_directory_path() / "glyphcat-no-such-file").string()},
        {"drive letter of another system", "c:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Quillo::SetResourcesPath(UString(c.location)));
    }
    fs::remove(file);
}

// The save's pre-save steps come with the library's start: a queued bi-level image is
// written as JBIG2 and a created font with used codes as a Type 0 font with an embedded
// program; after Terminate a save leaves queued images as they are.
TEST_F(QuilloTest, StartUpInstallsTheSaveTimeImageAndFontSteps) {
    // Objects are numbered in the order they are added, so the catalog is 1, the page tree 2, the
    // page 3 and the image 4. The references in the dictionaries and the lookups of object 4 rely
    // on this order.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    // Eight pixels by two rows at one bit each make two bytes, 0F and F0. They are written as four
    // hex digits and the closing ">", which gives the Length of 5.
    b.Add("<< /Type /XObject /Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray "
          "/BitsPerComponent 1 /Filter /ASCIIHexDecode /Length 5 >>\nstream\n0FF0>\nendstream");
    const std::string file = b.Build("/Root 1 0 R");
    // Gives an empty string when the image has no filter or an array of filters, so the
    // comparisons below fail instead of following a null pointer.
    auto filter_of_image = [](SDF::SDFDoc& doc) {
        const SDF::Obj* filter = doc.GetObj(4)->FindObj(SDF::Name(SDF::e_Filter));
        return filter && filter->IsName() ? std::string(filter->GetName()) : "";
    };

    Quillo::Initialize();
    // The locator is global and decides which font answers to "Arial" here. It is set back to null
    // after the save so that later tests don't inherit it.
    FontSupport::SetSystemFontLocator(test::FixtureFontLocator());
    uint32_t font_num = 0;
    std::string saved;
    {
        test::MemoryDoc doc(file);
        // Puts the image in the queue by hand; without an entry there the save would have no
        // bi-level image to convert.
        doc.Doc().GetImpl()->GetJBIG2Queue().images.push_back(doc.Doc().GetObj(4));
        PDF::Font font = PDF::Font::CreateByName(doc.Doc(), "Arial");
        SDF::Obj* dict = font.GetImpl()->GetSDFObj();
        font_num = dict->GetObjNum();
        // The number passes through a double, which holds whole numbers exactly up to 2^53. This
        // one is 8594194432, so none of its bits are lost.
        dict->FindObj(SDF::Name(SDF::e__Subst))
            ->PushBackNumber(double((uint64_t(2) << 32) | 0x00410000u));
        // Drops the test's handle first, so the save has to find the font through the document.
        font = PDF::Font();
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        doc.Doc().Save(&bytes, &size, 0, nullptr, "%PDF-1.7");
        // Copies the bytes into a string that outlives the block, as the test holds only a pointer
        // to them and the document is about to go.
        saved.assign(reinterpret_cast<const char*>(bytes), size);
    }
    FontSupport::SetSystemFontLocator(nullptr);
    // Opens the written bytes as a new document, so the checks see what reached the file. Object
    // numbers must survive the save: the image is still looked up as 4 and the font under
    // font_num.
    test::MemoryDoc reread(saved);
    EXPECT_EQ("JBIG2Decode", filter_of_image(reread.Doc()));
    SDF::Obj* type0 = reread.Obj(font_num);
    EXPECT_TRUE(type0->FindObj(SDF::Name(SDF::e_Subtype))->IsName(SDF::e_Type0));
    // A Type 0 font has no program of its own. The path to it leads through the first descendant
    // font and that font's descriptor, where FontFile3 holds the program.
    SDF::Obj* descriptor = type0->FindObj(SDF::Name(SDF::e_DescendantFonts))
                               ->GetAt(0)
                               ->FindObj(SDF::Name(SDF::e_FontDescriptor));
    EXPECT_NE(nullptr, descriptor->FindObj(SDF::Name(SDF::e_FontFile3)));
    // The private entry must not be left in the saved catalog, which is object 1.
    EXPECT_EQ(nullptr, reread.Obj(1)->FindObj(SDF::Name("__quillo_private")));

    Quillo::Terminate();
    // Repeats the save with the library down. Documents can still be opened and saved, but the
    // queued image must keep its ASCIIHexDecode filter.
    test::MemoryDoc doc(file);
    doc.Doc().GetImpl()->GetJBIG2Queue().images.push_back(doc.Doc().GetObj(4));
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    doc.Doc().Save(&bytes, &size, SDF::SDFDoc::e_no_object_streams, nullptr, "%PDF-1.7");
    EXPECT_EQ("ASCIIHexDecode", filter_of_image(doc.Doc()));
}

} // namespace
} // namespace plx

// Stands outside the fixture, so it has to terminate the library itself. Terminate takes the
// registered security handlers away, and the second Initialize must register "Standard" again. The
// returned handler is owned by the caller, here through the unique_ptr.
TEST(QuilloSecurityTest, StandardHandlerIsRegisteredAgainAfterRestart) {
    plx::Quillo::Initialize();
    plx::Quillo::Terminate();
    plx::Quillo::Initialize();
    std::unique_ptr<plx::SDF::SecurityHandler> handler(
        plx::SDF::SecurityManager::Instance().GetSecurityHandler("Standard", 128, 2));
    EXPECT_NE(nullptr, handler.get());
    plx::Quillo::Terminate();
}
