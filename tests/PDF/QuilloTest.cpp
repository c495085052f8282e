#include "PDF/Quillo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Common/Task.h"
#include "Common/TaskQueueImpl.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "PDF/BitmapCache/RecentlyUsedCache.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Resource.h"
#include "SDF/DocImpl.h"
#include "SDF/SecurityHandler.h"
#include "SDF/SecurityManager.h"

namespace plx {
namespace {

namespace fs = std::filesystem;

// The name the kernel shows for the queue's manager thread.
constexpr const char* kManagerThreadName = "Quillo TQ Mgr";

int CountThreadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

class NoTask : public Task {
public:
    bool Run() override { return false; }
};

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Every test leaves the library terminated, with its settings gone.
class QuilloTest : public ::testing::Test {
protected:
    void TearDown() override {
        Quillo::Terminate();
        PDF::Resource::Terminate();
    }
};

TEST_F(QuilloTest, TerminateWithoutInitializeIsHarmless) {
    Quillo::Terminate();
    Quillo::Terminate();
    EXPECT_FALSE(Quillo::IsInitialized());
    EXPECT_NE(nullptr, Quillo::GetGlobalMutex());
}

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
    freetype.reset();

    // Renamed documents reach the recently-used cache through the object layer's hook.
    EXPECT_EQ(&Common::RecentlyUsedCacheImpl::OnFileNameChanged, SDF::DocImpl::GetRenameHook());

    Quillo::Terminate();
    EXPECT_FALSE(Quillo::IsInitialized());
    EXPECT_EQ(nullptr, SDF::DocImpl::GetRenameHook());
    EXPECT_EQ(nullptr, FT::GetGlobalFreeTypeLibrary());
    EXPECT_EQ(nullptr, PDF::Resource::GetDoc());
    for (int code = 0; code < 14; ++code) {
        EXPECT_EQ(nullptr, PDF::Fnt::GetBase14Font(code).widths) << code;
    }
}

TEST_F(QuilloTest, InitializeAfterTerminateStartsAfresh) {
    Quillo::Initialize();
    auto old_lock = Quillo::GetGlobalMutex();
    Quillo::Terminate();

    Quillo::Initialize();
    EXPECT_TRUE(Quillo::IsInitialized());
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
TEST_F(QuilloTest, FirstInitializeMakesTheTaskQueueAndTerminateStopsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Quillo::Initialize();
            TaskQueueImpl* queue = Quillo::GetTaskQueueManager();
            // The queue exists; its manager thread starts with the first task.
            bool ok = queue && !queue->HasManagerThread() &&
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

TEST_F(QuilloTest, SystemTempPathIsReadOnceForTheLifeOfTheSettings) {
    const fs::path first = fs::temp_directory_path();
    std::optional<ScopedEnv> env;
    env.emplace("TMPDIR", first.string());
    Quillo::Initialize();
    const UString path = Quillo::GetSystemTempPath();
    EXPECT_EQ((first / "").string(), path.ToUtf8());

    env.emplace("TMPDIR", "/nonexistent-folder-of-glyphcat-tests");
    EXPECT_EQ(path, Quillo::GetSystemTempPath());

    // The settings go with the library; the next ones read the environment again.
    Quillo::Terminate();
    Quillo::Initialize();
    EXPECT_EQ(std::string("/nonexistent-folder-of-glyphcat-tests/"),
              Quillo::GetSystemTempPath().ToUtf8());
}

TEST_F(QuilloTest, PersistentCachePathIsEmptyWhenNoneIsSet) {
    Quillo::Initialize();
    EXPECT_TRUE(Quillo::GetPersistentCachePath().IsEmpty());
}

TEST_F(QuilloTest, SetResourcesPathAcceptsOnlyAReadableFile) {
    Quillo::Initialize();
    const fs::path file = fs::temp_directory_path() / "glyphcat-quillo-test-resources.bin";
    std::ofstream(file) << "resources";

    ASSERT_TRUE(Quillo::SetResourcesPath(UString(file.string())));
    EXPECT_EQ(file.string(), Quillo::GetResourcesPath().ToUtf8());

    struct Case {
        const char* name;
        std::string location;
    };
    const Case cases[] = {
        {"folder", fs::temp_directory_path().string()},
        {"missing file", (fs::temp_directory_path() / "glyphcat-no-such-file").string()},
        {"drive letter of another system", "c:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Quillo::SetResourcesPath(UString(c.location)));
        EXPECT_EQ(file.string(), Quillo::GetResourcesPath().ToUtf8());
    }
    fs::remove(file);
}

} // namespace
} // namespace plx

TEST(QuilloSecurityTest, StandardHandlerIsRegisteredAgainAfterRestart) {
    plx::Quillo::Initialize();
    plx::Quillo::Terminate();
    plx::Quillo::Initialize();
    std::unique_ptr<plx::SDF::SecurityHandler> handler(
        plx::SDF::SecurityManager::Instance().GetSecurityHandler("Standard", 128, 2));
    EXPECT_NE(nullptr, handler.get());
    plx::Quillo::Terminate();
}
