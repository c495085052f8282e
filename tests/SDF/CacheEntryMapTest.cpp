/*
 * Checks what becomes of tasks when the table holding them is destroyed, directly or with its
 * document; the tests keep their own shared pointers so that the cancel flags stay readable
 * afterwards.
 */
#include "SDF/CacheEntryMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "SDF/DocImpl.h"

using plx::SDF::CacheEntryMap;
using plx::SDF::DocTask;

namespace {

// A task whose worker runs until the task is cancelled.
std::shared_ptr<DocTask> WaitingTask() {
    auto task = std::make_shared<DocTask>();
    DocTask* raw = task.get();
    // The lambda takes a plain pointer, as a shared one would make the worker own the task that
    // holds its thread.
    task->SetWorker(std::thread([raw] {
        while (!raw->IsCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    return task;
}

} // namespace

TEST(CacheEntryMapTest, DestructionCancelsUnfinishedTasksWaitsForThemAndRemovesItsFile) {
    const auto file = std::filesystem::temp_directory_path() / "plx-task-table-test.bin";
    // The temporary stream closes with this statement, leaving the file complete before the table
    // gets its path.
    std::ofstream(file) << "cache";
    auto running = WaitingTask();
    auto finished = std::make_shared<DocTask>();
    finished->SetState(1);
    {
        CacheEntryMap table(file);
        table.Insert("running", running);
        table.Insert("finished", finished);
        EXPECT_EQ(running, table.Find("running"));
        EXPECT_EQ(nullptr, table.Find("missing"));
    }
    EXPECT_TRUE(running->IsCancelled());
    EXPECT_FALSE(finished->IsCancelled());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CacheEntryMapTest, TheDocumentCancelsItsTasksWhenItGoes) {
    auto running = WaitingTask();
    {
        plx::SDF::DocImpl doc(nullptr);
        EXPECT_EQ(nullptr, doc.GetTaskTable());
        auto table = std::make_unique<CacheEntryMap>();
        table->Insert("task", running);
        // The document takes ownership here, so leaving the block destroys the table too.
        doc.SetTaskTable(std::move(table));
        ASSERT_NE(nullptr, doc.GetCaches());
    }
    EXPECT_TRUE(running->IsCancelled());
}
