#pragma once
// Makes sure an editor has pushed the text the author just typed into the document before a
// save, a switch to another document, a revision restore or quitting. It asks with the
// "queryPendingEditorContentSync" notification (PendingEditorContentSyncQuery) on the command
// center the editor listens to, which the caller names. GUI thread only.

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace mirefell {

class CommandCenter;

namespace EditorContentSyncBarrier {

// The pause between passes when the caller gives no settle hook.
inline constexpr std::chrono::milliseconds defaultSettleInterval{850};

using Settle = std::function<QCoro::Task<void>()>;

// Asks the editor to publish a held edit at once and returns without looking at the answer.
void flushPendingSync(const QString& scopeID, CommandCenter& center);

// Whether the editor still holds an edit back, asked without making it publish.
bool hasPendingSync(const QString& scopeID, CommandCenter& center);

// Up to three passes: ask the editor to flush; when it reports nothing pending, true. Else call
// `onPending` (synchronously), wait (`settle` when given, else 0.85 s), yield once, and ask
// again. After the third wait a last query that does not flush decides: true when nothing is
// pending any more, false when the editor still holds an edit.
QCoro::Task<bool> waitForPendingSync(QString scopeID, std::function<void()> onPending, Settle settle,
                                     CommandCenter& center);

} // namespace EditorContentSyncBarrier

} // namespace mirefell
