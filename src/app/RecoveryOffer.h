#pragma once
// The question the main window asks at start when the last run kept words it could not save
// (RecoveryCopies): it names the documents and offers to restore them or to discard them. The
// copies are looked for off the GUI thread and the question does not hold up the event loop.
// After a restore the author is told of every copy that became a new document, and why, and of
// every copy that could not be restored (it stays for the next start).

#include "platform/TaskScope.h"
#include "services/library/RecoveryCopies.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <vector>

class QWidget;

namespace mirefell {

class DocumentManager;
namespace store {
class ModelContext;
}

class RecoveryOffer : public QObject {
    Q_OBJECT
public:
    // `context`: where the book records live; a restored draft's record takes its new words and
    // date there, as an edit in the editor would.
    RecoveryOffer(DocumentManager& library, QWidget& window, store::ModelContext* context,
                  RecoveryCopies copies = RecoveryCopies());

    // Looks for kept copies and asks when there are some.
    void start();

private:
    QCoro::Task<void> lookAndAsk();
    void ask(std::vector<RecoveryCopies::Copy> copies);
    QCoro::Task<void> restoreAll(std::vector<RecoveryCopies::Copy> copies);
    void discardAll(const std::vector<RecoveryCopies::Copy>& copies);

    DocumentManager& m_library;
    QPointer<QWidget> m_window;
    store::ModelContext* m_context = nullptr;
    RecoveryCopies m_copies;
    TaskScope m_scope;
};

} // namespace mirefell
