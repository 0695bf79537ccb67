/*
 * Suspends the awaiting coroutine on an event-loop timer and shares one process-wide clock.
 */
#include "platform/Clock.h"

#include <qcoro/qcorotimer.h>

namespace mirefell {

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

Clock& Clock::system()
{
    static Clock clock;
    return clock;
}

} // namespace mirefell
