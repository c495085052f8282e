/*
 * Checks the start time reported for the test's own process, and for a forked child while it runs,
 * once it is a zombie and after it is reaped. The child blocks on a pipe, so it must be released
 * before its exit is waited for.
 */
#include "Platform/ProcessInfo.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using plx::Platform::GetCurrentProcessId;
using plx::Platform::GetProcessStartTime;

namespace {

// A child that waits until its pipe closes, then exits.
struct Child {
    pid_t pid = -1;
    int release_fd = -1;

    Child() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[1]);
            char c;
            // The pipe ends only when every write end is closed. Had the child kept its own copy,
            // it would wait for itself forever.
            while (::read(fds[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        release_fd = fds[1];
    }
    void LetExit() {
        ::close(release_fd);
        release_fd = -1;
    }
    void Reap() { ::waitpid(pid, nullptr, 0); }
};

} // namespace

TEST(ProcessInfoTest, OwnStartTimeIsKnownAndStable) {
    const int64_t first = GetProcessStartTime(GetCurrentProcessId());
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, GetProcessStartTime(GetCurrentProcessId()));
    EXPECT_EQ(0, GetProcessStartTime(0));
}

TEST(ProcessInfoTest, ExitedChildHasNoStartTimeBeforeAndAfterReaping) {
    Child child;
    ASSERT_GT(child.pid, 0);
    const int64_t running = GetProcessStartTime(static_cast<uint32_t>(child.pid));
    EXPECT_GE(running, GetProcessStartTime(GetCurrentProcessId()));
    child.LetExit();
    // Until it is reaped the exited child is a zombie: it counts as gone already.
    siginfo_t info{};
    // WNOWAIT waits for the exit but leaves the zombie in place for the check that follows.
    ASSERT_EQ(0, ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT));
    EXPECT_EQ(0, GetProcessStartTime(static_cast<uint32_t>(child.pid)));
    child.Reap();
    EXPECT_EQ(0, GetProcessStartTime(static_cast<uint32_t>(child.pid)));
}
