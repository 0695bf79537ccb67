#pragma once
// The main window and leaving the application safely. Closing the main window hides it (once the
// open document is safe to leave: a document with unsaved changes is saved first, or asked
// about when autosave is off, and the window stays when that fails or is cancelled); a second
// launch or Window > Show Main Window brings it back, and while it is hidden the menu bar's keys
// still serve the other windows. Quit first lets the open
// editor hand over what it still holds, saves the document (or asks, when autosave is off) and
// waits for writes in flight; only then does the application end. When the document cannot be
// left (the author cancels, or saving fails) the window stays and nothing is lost; a failed save
// is named in an alert that offers to save a copy elsewhere or to quit keeping the words as a
// recovery copy for the next start. While a
// revision is being restored the window stays open. Every pop-out document window is prepared
// the same way, one after the other; when one cannot be left the quit stops there and that
// window comes to the front. A session that ends (a termination signal, a logout) asks
// nothing: every document with unsaved edits is written whatever the autosave setting says, and
// the words of one that cannot be written are kept aside for the next start (QuitSaving).

#include "platform/TaskScope.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

class QKeyEvent;
class QMainWindow;

namespace mirefell {

class DocumentManager;

class ApplicationDelegate : public QObject {
    Q_OBJECT
public:
    // `quit` ends the application (QCoreApplication::quit unless a test gives another).
    ApplicationDelegate(DocumentManager& library, QMainWindow& window, std::function<void()> quit = {},
                        QObject* parent = nullptr);

    // The library's pop-out windows' sessions, which quitting prepares and saves.
    const DocumentPopOutWindowRegistry& popOutWindows() const { return m_popOutWindows; }

    // Whether nothing needs preparing: no restore runs, the open document has no unsaved
    // changes and no pop-out window has work pending.
    bool canTerminateNow() const;
    // Prepares the open document and drains the library's writes; true when the application
    // may end. At most one runs at a time; a second request joins the first.
    QCoro::Task<bool> prepareForTermination();
    bool isTerminating() const { return m_terminating; }

    // Brings the main window back to the front.
    void reopenMainWindow();
    // Quit: prepares the open document and every pop-out window, then ends the application.
    void requestQuit();
    // The close button of the main window: hides it once the open document may be left.
    void closeMainWindow();

    // The session ends (a termination signal): the application ends now without a question;
    // the quit handler writes every unsaved document on the way out.
    void endSession();
    // Writes every document with unsaved edits without asking (the desktop session is about to
    // end); the application keeps running in case the logout is cancelled.
    void saveForSessionEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void terminationCancelled();
    // The pop-out window of this document could not be left; it was brought to the front.
    void popOutWindowNotPrepared(const QString& documentTitle);

private:
    QCoro::Task<> terminate();
    QCoro::Task<> hideWhenLeft();
    // While the main window is hidden its menu bar's keys would reach nothing: they are served
    // here for the window the author is in.
    bool serveMenuKey(QObject* watched, QKeyEvent& key);

    DocumentManager& m_library;
    DocumentPopOutWindowRegistry m_popOutWindows;
    QMainWindow& m_window;
    std::function<void()> m_quit;
    bool m_terminating = false;
    bool m_approved = false;
    bool m_leaving = false;
    bool m_hiding = false;
    TaskScope m_scope;
};

} // namespace mirefell
