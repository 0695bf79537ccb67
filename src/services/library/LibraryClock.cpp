/*
 * Suspends the awaiting coroutine on a QCoro timer, and creates one shared clock at first use.
 */
#include "services/library/LibraryClock.h"

#include <qcoro/qcorotimer.h>

namespace mirefell {

QCoro::Task<void> LibraryClock::sleep(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

LibraryClock& LibraryClock::system()
{
    static LibraryClock clock;
    return clock;
}

} // namespace mirefell
