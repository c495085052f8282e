/*
 * Covers the parts of Resource that are not about the content of its document: the built-in
 * identity CMap, the lock, the table of predefined colour spaces and the colour management module.
 * The main concern is what Init and Terminate do to each of them and what a caller gets in
 * between.
 */
#include "PDF/Resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Filters/FlateDecode.h"
#include "PDF/Color/PredefinedColorSpaces.h"
#include "SDF/Objects/Name.h"
#include "Support/DecodeAll.h"

namespace plx::PDF {
namespace {

// Has no SetUp, because some tests look at the state before any Init; those that need the
// resources call Init themselves.
class ResourceTest : public ::testing::Test {
protected:
    void TearDown() override { Resource::Terminate(); }
};

// The program is available without Init. Its single range starts at CID 0, so a one-byte code maps
// to the CID of the same value: 0x41 gives 65.
TEST_F(ResourceTest, IdentityCMapInflatesToAOneByteIdentityProgram) {
    Filters::FlateDecode inflate(Resource::GetIdentityCMap());
    const std::string program(test::AsText(test::ReadToEnd(inflate)));
    EXPECT_EQ(718u, program.size());
    for (const char* part :
         {"/Registry (Kelvora) def", "/Ordering (Identity) def", "/Supplement 0 def",
          "/CMapName /Identity def", "/XUID [1 10 25404 9999] def", "/WMode 0 def",
          "begincodespacerange\r\n  <00> <FF>\r\nendcodespacerange",
          "begincidrange\r\n<00> <ff> 0\r\nendcidrange", "endcmap"}) {
        EXPECT_NE(std::string::npos, program.find(part)) << part;
    }
    EXPECT_EQ(std::string::npos, program.find("\n\n")) << "every line ends in CR LF";
}

TEST_F(ResourceTest, LockIsRecursiveAndExcludesOtherThreads) {
    Resource::Init();
    Resource::LockGuard outer = Resource::Lock();
    ASSERT_TRUE(outer.OwnsLock());
    {
        // The same thread already holds the lock, so a lock that isn't recursive would block here
        // for good.
        Resource::LockGuard inner = Resource::Lock();
        EXPECT_TRUE(inner.OwnsLock());
    }
    std::atomic<bool> other_thread_waited{false};
    std::atomic<bool> released{false};
    // The thread reads the flag only once it has the lock. The flag is set before the outer guard
    // lets go, so a lock that excludes makes it read true. Without exclusion the thread would
    // normally read false during the 50 ms pause.
    std::thread other([&] {
        Resource::LockGuard guard = Resource::Lock();
        other_thread_waited = released.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    released = true;
    // Assigning an empty guard releases the lock; joining the thread before this would wait
    // forever.
    outer = Resource::LockGuard();
    other.join();
    EXPECT_TRUE(other_thread_waited);
}

// After Terminate, Lock neither blocks nor raises but returns a guard that owns nothing, so
// callers have to ask OwnsLock.
TEST_F(ResourceTest, TerminateDropsTheLockUntilTheNextInit) {
    Resource::Init();
    Resource::Terminate();
    EXPECT_FALSE(Resource::Lock().OwnsLock());
    Resource::Init();
    EXPECT_TRUE(Resource::Lock().OwnsLock());
}

TEST_F(ResourceTest, PredefinedColorSpacesAreNamedInTableOrderAndRemadeAfterTerminate) {
    Resource::Init();
    using Spaces = Color::PredefinedColorSpaces;
    const Spaces* table = &Spaces::Get();
    // Must follow the order of the Space values and have e_count entries, as the loop uses one
    // index for both.
    const char* expected[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK", "Pattern"};
    for (size_t i = 0; i < Spaces::e_count; ++i) {
        const SDF::Name& name = table->GetName(static_cast<Spaces::Space>(i));
        EXPECT_STREQ(expected[i], name.GetName());
        EXPECT_TRUE(name.IsPredefined());
    }
    Resource::Init();
    // A repeated Init keeps the table at its address, so references to it stay good. After
    // Terminate the table is made anew, and only its content is checked.
    EXPECT_EQ(table, &Spaces::Get());

    Resource::Terminate();
    Resource::Init();
    EXPECT_STREQ("DeviceGray", Spaces::Get().GetName(Spaces::e_device_gray).GetName());
}

// The module is null before the first Init as well as after Terminate, so callers need to handle
// null.
TEST_F(ResourceTest, NoColorManagementModuleBeforeOrAfterTerminate) {
    EXPECT_EQ(nullptr, Resource::GetColorManagementModule());
    Resource::Init();
    Resource::Terminate();
    EXPECT_EQ(nullptr, Resource::GetColorManagementModule());
}

} // namespace
} // namespace plx::PDF
