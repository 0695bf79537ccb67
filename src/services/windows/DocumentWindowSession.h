#pragma once
// The state behind one pop-out document window: its open document (saved in the same turns as
// the main window's, with the page figures its editor reports), the counts, the error shown, and
// the renaming, exporting, closing and revision restore of that document. Every write goes
// through the library (one write per document at a time, revision snapshots).
//
// The open document is the one the library's OpenDocumentRegistry hands out for the document's
// id: the session holds it from its start, makes it when nobody edits that document yet, and
// keeps it alive with any other session that edits it. GUI thread only.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "platform/Clock.h"
#include "services/library/DocumentManager.h"
#include "services/library/FailureQueue.h"
#include "services/library/LibraryRecords.h"
#include "services/library/OpenDocument.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mirefell {

class DocumentWindowSession : public QObject {
    Q_OBJECT
public:
    using UnsavedChangesAnswer = DocumentManager::UnsavedChangesAnswer;

    static inline const QString saveFailedFallback = OpenDocument::saveFailedFallback;

    // `library`: the library the document belongs to (required). Without a scope id one is made
    // ("document-window-editor-" and a new UUID), so two windows never share one.
    DocumentWindowSession(WritingDocument document, DocumentManager* library, QString editorScopeID = {},
                          QObject* parent = nullptr);
    ~DocumentWindowSession() override;

    // ---- published state ------------------------------------------------------------------
    const WritingDocument& document() const { return *m_open.document(); }
    // The document with its text, edits and save turns (the window's editor binds to it).
    OpenDocument& openDocument() { return m_open; }
    SaveStatus saveStatus() const { return m_open.saveStatus(); }
    bool hasUnsavedChanges() const { return m_open.hasUnsavedChanges(); }
    bool isRestoringRevision() const { return m_isRestoringRevision; }
    qint64 wordCount() const { return m_wordCount; }
    qint64 characterCount() const { return m_characterCount; }
    // The failure the window's banner shows, in the library's order (FailureQueue).
    std::optional<QString> errorMessage() const
    {
        return m_failures.isShown() ? std::optional<QString>(m_failures.message()) : std::nullopt;
    }
    // The failures waiting behind it, the next first.
    QStringList waitingErrorMessages() const { return m_failures.waiting(); }

    const QString& editorScopeID() const { return m_editorScopeID; }
    quint64 editRevision() const { return m_open.editRevision(); }
    DocumentManager& library() const { return m_library; }

    bool autoSaveEnabled() const;
    double autoSaveInterval() const;

    // ---- the editor's reports ------------------------------------------------------------
    // The document binding: the editor's text becomes the working copy's content.
    void setDocumentContent(const AttributedString& content);
    void refreshStats();
    // One edit: counts it, marks the copy unsaved and (with autosave on) restarts the wait.
    void markDocumentModified();

    // ---- saving ---------------------------------------------------------------------------
    // Publishes the editor's held-back typing, then saves at once.
    void manualSave();
    // True when the copy's edits are on disk or nothing needed saving (OpenDocument::save).
    QCoro::Task<bool> performSave(bool forRestore = false, CancelToken own = {});
    void saveAs();
    void renameDocument(const QString& title);
    QCoro::Task<Expected<QString, QString>> exportSubmissionDocX();
    // A failure to tell: a notice, unless it is a failure to save the words.
    void presentError(const QString& message, FailureQueue::Kind kind = FailureQueue::Kind::notice);
    // Closed by the author: the next waiting failure comes forward.
    void clearError();

    // ---- closing and restoring --------------------------------------------------------------
    // Unsaved edits, typing the editor still holds back (it publishes after a pause) or a
    // restore under way: closing must go through confirmCloseIfNeeded.
    bool requiresClosePreparation() const;
    // Flushes the editor, then saves (autosave on) or asks (autosave off); true when the window
    // may go.
    QCoro::Task<bool> prepareForDocumentTransition();
    void confirmCloseIfNeeded(std::function<void(bool)> completion);
    // The last resort when the application ends without asking (a logout, a termination
    // signal): the editor's held-back typing goes in and unsaved edits are written, whatever
    // the autosave setting; nobody is asked. True when nothing is left unsaved.
    QCoro::Task<bool> saveBeforeQuitting();
    // The three-button question asked when the window closes with unsaved edits and autosave
    // off. Without one the answer is Cancel.
    void setUnsavedChangesPrompt(std::function<UnsavedChangesAnswer()> prompt) { m_prompt = std::move(prompt); }
    // Replaces the text by a stored revision; the library's warning when its history entry
    // could not be written.
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> restoreRevision(QString revisionID);

    // Autosave delay for a text of `length` UTF-16 units and the interval setting.
    static std::chrono::milliseconds autosaveDelay(int length, double interval)
    {
        return OpenDocument::autosaveDelay(length, interval);
    }
    // Whether a save (autosave, manual, close) is pending or running.
    bool hasSaveTask() const { return m_open.hasSaveTask(); }

signals:
    void documentChanged();
    // The text itself was replaced (a restored revision): the editor shows it afresh.
    void contentReplaced();
    void saveStatusChanged();
    void hasUnsavedChangesChanged();
    void isRestoringRevisionChanged();
    void statsChanged();
    void errorMessageChanged();

private:
    void setRestoringRevision(bool value);
    QCoro::Task<void> closeAfterPreparation(std::function<void(bool)> completion);

    DocumentManager& m_library;
    QString m_editorScopeID;
    // The registry's answer: a share in the open document when sessions keep it (none when the
    // main window's library does).
    std::shared_ptr<OpenDocument> m_kept;
    OpenDocument& m_open;
    bool m_isRestoringRevision = false;
    qint64 m_wordCount = 0;
    qint64 m_characterCount = 0;
    FailureQueue m_failures{[] { return Clock::system().now(); }};
    // The save failure shown or waiting, until a save goes through.
    std::optional<QString> m_saveFailure;
    std::function<UnsavedChangesAnswer()> m_prompt;
    TaskScope m_scope;
};

} // namespace mirefell
