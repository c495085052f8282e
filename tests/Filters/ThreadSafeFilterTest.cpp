/*
 * Checks that several ThreadSafeFilter views can read one seekable base filter, each with its own
 * position, window and length limit. CreateInputIterator makes further views from an existing one.
 * The tests first cover a single view's windows, seeks and limits, then read through six views on
 * six threads at once.
 */
#include "Filters/ThreadSafeFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Filters/FilterReader.h"
#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

using plx::Filters::Filter;
using plx::Filters::FilterReader;
using plx::Filters::ThreadSafeFilter;
using plx::test::AsText;
using plx::test::MakeSource;
using plx::test::ReadToEnd;

namespace {

// The pattern repeats only after 2048 bytes, and bytes 1024 apart differ by 128, so a window
// delivered in place of its neighbour is noticed.
std::string SharedPattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131) >> 3);
    return s;
}

} // namespace

TEST(ThreadSafeFilterTest, WindowsOfAtMost1024) {
    const std::string data = SharedPattern(3000);
    ThreadSafeFilter view(MakeSource(data));
    EXPECT_EQ("ThreadSafeFilter: MemoryFilter", std::string(view.GetName()));
    EXPECT_EQ(3000u, view.GetBaseSize());
    std::string got;
    for (size_t expected : {1024, 1024, 952, 0}) {
        ASSERT_EQ(expected, view.Size());
        // The bytes are copied before Consume gives them up.
        got.append(reinterpret_cast<char*>(view.Begin()), expected);
        view.Consume(expected);
    }
    EXPECT_EQ(data, got);
    EXPECT_EQ(0u, view.Size());
}

TEST(ThreadSafeFilterTest, ViewsKeepTheirOwnPlace) {
    const std::string data = SharedPattern(3000);
    ThreadSafeFilter first(MakeSource(data));
    FilterReader r1(&first);
    std::string head(1000, '\0');
    r1.Read(head.data(), 1000);
    // The new view starts at byte 0 although the first one already stands at 1000, unlike an
    // iterator of StdFile, which starts at its parent's place.
    auto second = first.CreateInputIterator();
    FilterReader r2(second.get());
    std::string a, b;
    for (int i = 0; i < 2000; ++i) {
        a.push_back(static_cast<char>(r1.Get()));
        b.push_back(static_cast<char>(r2.Get()));
    }
    EXPECT_EQ(data.substr(1000, 2000), a);
    EXPECT_EQ(data.substr(0, 2000), b);
    EXPECT_EQ(-1, r1.Get());
}

TEST(ThreadSafeFilterTest, SeekBounds) {
    ThreadSafeFilter view(MakeSource(SharedPattern(100)));
    view.Seek(0, Filter::e_end);
    EXPECT_EQ(0u, view.Size());
    EXPECT_EQ(100, view.Tell());
    const char* cond = "tmp_offset >= 0 && size_t(tmp_offset) <= m_base_size";
    EXPECT_RAISES(view.Seek(1, Filter::e_end), cond, "File seek failed");
    EXPECT_RAISES(view.Seek(-1, Filter::e_begin), cond, "File seek failed");
    // The position is still 100 here, so the sum would exceed the 64-bit range; it has to be
    // refused like any other place past the end.
    EXPECT_RAISES(view.Seek(INT64_MAX, Filter::e_current), cond, "File seek failed");
    view.Seek(-10, Filter::e_end);
    EXPECT_EQ(SharedPattern(100).substr(90), AsText(ReadToEnd(view)));
}

TEST(ThreadSafeFilterTest, StreamLengthLimitsDelivery) {
    const std::string data = SharedPattern(3000);
    ThreadSafeFilter fresh(MakeSource(data));
    fresh.SetStreamLength(10);
    EXPECT_EQ(data.substr(0, 10), AsText(ReadToEnd(fresh)));

    // Set in the middle of a window, the length counts from the next byte delivered.
    auto view = fresh.CreateInputIterator();
    view->Size();
    // This leaves 1019 bytes of the first window, so a length of 2000 has to hold across the next
    // refill.
    view->Consume(5);
    view->SetStreamLength(2000);
    EXPECT_EQ(data.substr(5, 2000), AsText(ReadToEnd(*view)));
}

TEST(ThreadSafeFilterTest, BaseMustSeekAndBeInput) {
    const char* cond = "m_base_filter->CanSeek() && m_base_filter->IsInputFilter()";
    const char* msg = "Provided filter is not a seekable input filter";
    EXPECT_RAISES(ThreadSafeFilter(MakeSource("abc", 1)), cond, msg);
    EXPECT_RAISES(ThreadSafeFilter(std::make_unique<plx::Filters::MemoryFilter>(0, false)), cond,
                  msg);
}

TEST(ThreadSafeFilterTest, ViewsReadConcurrently) {
    const std::string data = SharedPattern(200000);
    ThreadSafeFilter root(MakeSource(data));
    constexpr int kThreads = 6;
    std::vector<std::unique_ptr<Filter>> views;
    // All views are created before any thread starts, so the vector no longer changes while they
    // run.
    for (int i = 0; i < kThreads; ++i) views.push_back(root.CreateInputIterator());
    // Sized in advance, so each thread assigns its own element and nothing is reallocated.
    std::vector<std::string> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it while threads run.
        threads.emplace_back([&, i] {
            // Each thread starts somewhere else, so refills interleave on the base.
            views[i]->Seek(i * 1000, Filter::e_begin);
            results[i] = std::string(AsText(ReadToEnd(*views[i], 97)));
        });
    }
    // Results may be read only after every thread has been joined.
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(data.substr(i * 1000), results[i]) << i;
}
