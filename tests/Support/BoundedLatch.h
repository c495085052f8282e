#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plx::test {

// A count-down latch for tests that wait on other threads. A fault that leaves the count
// above zero must not hang the run until the test runner's timeout: after kWaitLimit the
// wait reports what it waited for and aborts the test program, so the run fails in
// seconds. The limit is only a ceiling; a passing test never waits for it.
class BoundedLatch {
public:
    static constexpr std::chrono::seconds kWaitLimit{20};

    explicit BoundedLatch(std::ptrdiff_t count) : m_count(count) {}

    void count_down() {
        std::lock_guard lock(m_lock);
        if (m_count > 0 && --m_count == 0) m_cond.notify_all();
    }

    void wait(const char* what = "a latch") {
        std::unique_lock lock(m_lock);
        if (m_cond.wait_for(lock, kWaitLimit, [this] { return m_count == 0; })) return;
        std::fprintf(stderr, "FAILED: %s did not count down within %lld s (%td left)\n", what,
                     static_cast<long long>(kWaitLimit.count()), m_count);
        std::fflush(nullptr);
        std::abort();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::ptrdiff_t m_count;
};

} // namespace plx::test
