#include "app/ApplicationDelegate.h"

#include "app/QuitSaving.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "services/library/DocumentManager.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "views/components/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSessionManager>

MIREFELL_LOG(lcDelegate, "ApplicationDelegate")

namespace mirefell {

ApplicationDelegate::ApplicationDelegate(DocumentManager& library, QMainWindow& window, std::function<void()> quit,
                                         QObject* parent)
    : QObject(parent), m_library(library),
      m_popOutWindows(library.openDocuments()), m_window(window), m_quit(std::move(quit))
{
    if (!m_quit)
        m_quit = [] { QCoreApplication::quit(); };
    m_window.installEventFilter(this);
    qApp->installEventFilter(this);
    // The application runs on while its main window is hidden, also once every other window
    // has closed; it ends when the author quits.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (auto* quitAction = m_window.findChild<QAction*>(QStringLiteral("quitAction")))
        connect(quitAction, &QAction::triggered, this, &ApplicationDelegate::requestQuit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_leaving = true; });
#ifndef QT_NO_SESSIONMANAGER
    // A logout asks for the documents now: nothing may wait for an answer from the author.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { saveForSessionEnd(); });
#endif
}

bool ApplicationDelegate::canTerminateNow() const
{
    return !m_library.isRestoringRevision() && (!m_library.currentDocument() || !m_library.hasUnsavedChanges())
        && !m_popOutWindows.requiresTerminationPreparation();
}

QCoro::Task<bool> ApplicationDelegate::prepareForTermination()
{
    if (m_library.isRestoringRevision())
        co_return false;
    // Also without unsaved edits: the editor may still hold what was typed a moment ago, which
    // is asked about or saved like any other edit.
    if (m_library.currentDocument()) {
        auto leaving = m_library.prepareForDocumentTransition();
        if (!co_await m_scope(std::move(leaving)))
            co_return false;
    }
    // Every pop-out window, also one without unsaved edits: its editor may still hold typing.
    QString failedTitle;
    QString failedID;
    auto popOuts = m_popOutWindows.prepareAllDocumentsForTermination(
        [&](DocumentWindowSession& session) {
            failedTitle = session.document().title;
            failedID = Uuid::canonical(session.document().id);
        });
    if (!co_await m_scope(std::move(popOuts))) {
        qCInfo(lcDelegate) << "quitting was cancelled: a pop-out window could not be left";
        if (!failedID.isEmpty()) {
            m_library.openDocuments().focusWindow(failedID);
            emit popOutWindowNotPrepared(failedTitle);
        }
        co_return false;
    }
    // Writes still in flight (the document, revision snapshots, the library's lists) end first.
    auto draining = m_library.saveBeforeQuitting();
    co_return co_await m_scope(std::move(draining));
}

QCoro::Task<> ApplicationDelegate::terminate()
{
    m_terminating = true;
    auto preparing = prepareForTermination();
    const bool ready = co_await m_scope(std::move(preparing));
    m_terminating = false;
    if (!ready) {
        // The document stays open with its words; a save that failed says why in the window's
        // banner.
        qCInfo(lcDelegate) << "quitting was cancelled";
        emit terminationCancelled();
        co_return;
    }
    m_approved = true;
    m_quit();
}

void ApplicationDelegate::reopenMainWindow()
{
    WindowPlacement::bringToFront(&m_window);
}

void ApplicationDelegate::requestQuit()
{
    if (!m_terminating && !m_library.isRestoringRevision())
        terminate();
}

void ApplicationDelegate::closeMainWindow()
{
    // While a revision is restored the window stays on screen.
    if (m_library.isRestoringRevision() || m_hiding)
        return;
    if (!m_library.currentDocument() || !m_library.hasUnsavedChanges()) {
        m_window.hide();
        return;
    }
    hideWhenLeft();
}

QCoro::Task<> ApplicationDelegate::hideWhenLeft()
{
    m_hiding = true;
    auto leaving = m_library.prepareForDocumentTransition();
    const bool left = co_await m_scope(std::move(leaving));
    m_hiding = false;
    if (left)
        m_window.hide();
    else
        qCInfo(lcDelegate) << "the main window stays: its document could not be left";
}

bool ApplicationDelegate::serveMenuKey(QObject* watched, QKeyEvent& key)
{
    if (m_window.isVisible() || !watched->isWidgetType() || key.key() == Qt::Key_unknown
        || (key.key() >= Qt::Key_Shift && key.key() <= Qt::Key_Alt))
        return false;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(watched);
    // A widget that claims the key for itself (a field's own undo, say) keeps it, as it would
    // beside a visible menu bar.
    QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    override.ignore();
    QCoreApplication::sendEvent(target, &override);
    if (override.isAccepted())
        return false;
    const QKeySequence pressed(key.keyCombination());
    QMenuBar* bar = m_window.menuBar();
    for (QAction* action : bar->findChildren<QAction*>()) {
        if (action->shortcutContext() != Qt::ApplicationShortcut || !action->isEnabled())
            continue;
        for (const QKeySequence& sequence : action->shortcuts()) {
            if (sequence.matches(pressed) == QKeySequence::ExactMatch) {
                action->trigger();
                return true;
            }
        }
    }
    return false;
}

void ApplicationDelegate::endSession()
{
    // Once the application is on its way out (a second signal, or one during the quit's own
    // saving) there is nothing more to do: ending the loops again would cut that saving short.
    if (m_leaving)
        return;
    m_leaving = true;
    qCInfo(lcDelegate) << "the session ends: unsaved documents are written without asking";
    m_approved = true;
    // Every event loop ends, an open question included (it answers Cancel); the quit handler
    // then saves the pop-out documents and the open document whatever the autosave setting.
    QCoreApplication::exit(0);
}

void ApplicationDelegate::saveForSessionEnd()
{
    if (!saveDocumentsBeforeLeaving(m_library))
        qCCritical(lcDelegate) << "a document could not be saved before the session ended";
}

bool ApplicationDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && serveMenuKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    if (watched != &m_window || event->type() != QEvent::Close || m_approved || m_leaving)
        return QObject::eventFilter(watched, event);
    // The main window is never closed: it is hidden, once its document may be left.
    event->ignore();
    if (!m_terminating)
        closeMainWindow();
    return true;
}

} // namespace mirefell
