/*
 * Turns one posted query into a yes or no answer and builds the two direct calls and the waiting
 * loop on it. The loop flushes again on each pass, so text typed during a pause is asked for too.
 * No state is kept between calls.
 */
#include "services/editor/EditorContentSyncBarrier.h"

#include "platform/Check.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/PendingEditorContentSyncQuery.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace mirefell::EditorContentSyncBarrier {

namespace {

bool ask(CommandCenter& center, const QString& scopeID, bool flush)
{
    MIREFELL_CHECK_GUI_THREAD();
    PendingEditorContentSyncQuery query(scopeID, flush);
    // The query lives on this stack frame and is read straight after the post, so a listener has
    // to answer before post returns and must not keep the pointer.
    center.post(CommandNames::queryPendingEditorContentSync,
                QVariant::fromValue(static_cast<QObject*>(&query)));
    return query.hasPendingSync();
}

QCoro::Task<void> yieldOnce()
{
    // One turn of the event loop, so the editor's deferred publishing and window updates run.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace

void flushPendingSync(const QString& scopeID, CommandCenter& center)
{
    ask(center, scopeID, true);
}

bool hasPendingSync(const QString& scopeID, CommandCenter& center)
{
    return ask(center, scopeID, false);
}

// The task can outlive the caller's statement, so scopeID is taken by value; center is a reference
// and must live until the task ends.
QCoro::Task<bool> waitForPendingSync(QString scopeID, std::function<void()> onPending, Settle settle,
                                     CommandCenter& center)
{
    for (int pass = 0;; ++pass) {
        if (!ask(center, scopeID, true))
            co_return true;
        if (onPending)
            onPending();
        if (settle) {
            co_await settle();
        } else {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(defaultSettleInterval);
            co_await timer;
        }
        co_await yieldOnce();
        if (pass == 2)
            co_return !ask(center, scopeID, false);
    }
}

} // namespace mirefell::EditorContentSyncBarrier
