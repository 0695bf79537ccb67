#include "services/editor/EditorContentSyncBarrier.h"

#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/PendingEditorContentSyncQuery.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace mirefell::EditorContentSyncBarrier {

namespace {

bool ask(CommandCenter& center, const QString& scopeID, bool flush)
{
    PendingEditorContentSyncQuery query(scopeID, flush);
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

void flushPendingSync(const QString& scopeID, CommandCenter* center)
{
    ask(center ? *center : CommandCenter::shared(), scopeID, true);
}

bool hasPendingSync(const QString& scopeID, CommandCenter* center)
{
    return ask(center ? *center : CommandCenter::shared(), scopeID, false);
}

QCoro::Task<bool> waitForPendingSync(QString scopeID, std::function<void()> onPending,
                                     Settle settle, CommandCenter* center)
{
    CommandCenter& commands = center ? *center : CommandCenter::shared();
    for (int pass = 0;; ++pass) {
        if (!ask(commands, scopeID, true))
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
            co_return !ask(commands, scopeID, false);
    }
}

} // namespace mirefell::EditorContentSyncBarrier
