/*
 * Names a thread and reads the name back twice, through GetThreadName and from the kernel's comm
 * entry under /proc. Both must show at most 15 bytes and no split UTF-8 character.
 */
#include "Common/ThreadName.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// comm belongs to one kernel task, so the id from gettid selects the calling thread. If the file
// cannot be opened, the result is an empty string.
std::string KernelNameOfCallingThread() {
    const long tid = ::syscall(SYS_gettid);
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

TEST(ThreadNameTest, NameAppearsInTheKernelListingCutToWholeCharacters) {
    struct Case {
        const char* label;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"short", "plx short", "plx short"},
        {"exactly 15 bytes", "123456789012345", "123456789012345"},
        {"long ASCII", "Quillo TaskQueue Manager", "Quillo TaskQueu"},
        // Nine two-byte characters: byte 15 would split the eighth, so seven remain.
        {"long UTF-8", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string got, kernel;
        // A fresh thread leaves the test runner's own name alone, and join() finishes the writes
        // to got and kernel before they are compared.
        std::thread([&] {
            plx::Common::SetThreadName(c.name.c_str());
            got = plx::Common::GetThreadName();
            kernel = KernelNameOfCallingThread();
        }).join();
        EXPECT_EQ(c.shown, got);
        EXPECT_EQ(c.shown, kernel);
    }
}
