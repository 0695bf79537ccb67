#include "platform/TaskScope.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace mirefell;
using namespace std::chrono_literals;

namespace {

// An owner whose coroutines record how far they came; `reached` outlives the owner.
struct Owner {
    std::shared_ptr<int> reached = std::make_shared<int>(0);
    TaskScope scope;

    QCoro::Task<int> inner()
    {
        auto work = QtConcurrent::run([] { return 41; });
        const int value = co_await scope(work);
        *reached = 1;
        co_return value + 1;
    }
    QCoro::Task<void> outer()
    {
        auto reached = this->reached; // kept by the frame, not the owner
        co_await scope(QCoro::sleepFor(20ms));
        *reached = 2;
        const int value = co_await scope(inner());
        *reached = value;
    }
};

// Awaits `task` and notes whether it ended with its scope (QCoro::waitFor cannot wait for a
// task that ends in an exception).
QCoro::Task<void> awaitNotingTheEnd(QCoro::Task<int> task, bool& ended)
{
    try {
        co_await std::move(task);
    } catch (const TaskScopeEnded&) {
        ended = true;
    }
}

} // namespace

TEST(TaskScopeTest, AStandingScopeResumesWithTheResult)
{
    Owner owner;
    owner.outer();
    EXPECT_TRUE(test::pumpUntil([&] { return *owner.reached == 42; }));
    EXPECT_EQ(*owner.reached, 42);
}

TEST(TaskScopeTest, AnEndedScopeEndsTheCoroutineAtItsNextWaitAndTheOnesAwaitingIt)
{
    auto owner = std::make_unique<Owner>();
    const auto reached = owner->reached;
    owner->outer(); // nobody awaits it: it ends quietly
    owner.reset();  // gone before the timer fires
    // The coroutine's frame holds the last other share of `reached`: it is gone once the
    // coroutine has woken, found its scope ended and stopped.
    EXPECT_TRUE(test::pumpUntil([&] { return reached.use_count() == 1; }));
    EXPECT_EQ(*reached, 0);

    // An awaiting caller outside the owner learns that it went away.
    auto second = std::make_unique<Owner>();
    const auto secondReached = second->reached;
    bool ended = false;
    auto waiting = awaitNotingTheEnd(second->inner(), ended);
    second.reset();
    // The worker must finish before the coroutine wakes and finds its scope gone; on a busy
    // machine that can take longer than any fixed pause.
    EXPECT_TRUE(test::pumpUntil([&] { return ended; }));
    EXPECT_TRUE(ended);
    EXPECT_EQ(*secondReached, 0);
}

TEST(TaskScopeTest, ATokenIsTrippedWithItsScope)
{
    CancelToken token;
    {
        TaskScope scope;
        token = scope.token();
        EXPECT_FALSE(isCancelled(token));
    }
    EXPECT_TRUE(isCancelled(token));
}
