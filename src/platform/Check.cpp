/*
 * Writes broken invariants as warnings instead of aborting, and takes the thread that the
 * application object lives in as the GUI thread.
 */
#include "platform/Check.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QThread>

namespace mirefell::check {

MIREFELL_LOG(lcInvariants, "Invariants")

void reportBroken(const char* condition, const char* file, int line)
{
    qCWarning(lcInvariants, "broken invariant at %s:%d: %s", file, line, condition);
}

bool isGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

} // namespace mirefell::check
