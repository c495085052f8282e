/*
 * Runs the shared queue through two full rounds: absent, created, used for one task, shut down.
 * The second round shows that Create works again after Shutdown. The task counts a latch down,
 * which tells the test thread that the queue has run it.
 */
#include "Common/TaskQueueManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "Common/Task.h"
#include "Common/TaskQueueImpl.h"
#include "Support/BoundedLatch.h"

namespace {

class CountDownTask : public plx::Task {
public:
    explicit CountDownTask(plx::test::BoundedLatch& done) : m_done(done) {}
    bool Run() override {
        m_done.count_down();
        return false;
    }

private:
    plx::test::BoundedLatch& m_done;
};

} // namespace

TEST(TaskQueueManagerTest, CreatesOnceShutsDownAndCreatesAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(nullptr, plx::TaskQueueManager::Get());
        plx::TaskQueueImpl& queue = plx::TaskQueueManager::Create();
        EXPECT_EQ(&queue, &plx::TaskQueueManager::Create());
        EXPECT_EQ(&queue, plx::TaskQueueManager::Get());

        // CountDownTask keeps only a reference to the latch, so the latch has to outlive the
        // task's run.
        plx::test::BoundedLatch done(1);
        queue.PostTask(std::make_shared<CountDownTask>(done), 0);
        done.wait();

        plx::TaskQueueManager::Shutdown();
        EXPECT_EQ(nullptr, plx::TaskQueueManager::Get());
        plx::TaskQueueManager::Shutdown(); // nothing left to shut down
    }
}
