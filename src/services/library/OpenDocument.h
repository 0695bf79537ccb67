#pragma once
// OpenDocument: one document open for editing in a window, with everything that decides when
// and how it reaches disk. Each document open for editing has one, handed out by the library's
// OpenDocumentRegistry to every window that edits it (the main window's library, a pop-out
// window's session), so all of them save the same way:
//  - the text and the fields, changed only here, with two signals: contentsChanged (the text,
//    with the origin of the change and the content revision it made, so an editor knows its own
//    write coming back and a text it already shows) and metadataChanged (title, file, format,
//    flags; a new document is both);
//  - edit revisions: every accepted edit counts one, a save remembers the count it wrote, and
//    edits made while a save is in flight are never marked as saved;
//  - the save turns: the autosave countdown (restarted by typing, but never put off past one
//    delay after the first unsaved change), a manual save, a save while typing (the write under
//    way takes the new text with another pass instead of being cancelled), a failed write (shown,
//    the edits stay unsaved, no retry loop), a deleted document (never written again), Save As
//    with and without switching to the new file, leaving the document and quitting.
//
// A window that moves from one document to the next edits each through an OpenDocument of its
// own; the next one takes over what the window showed (takeOver), so moving on changes nothing
// but the document.
//
// The writes themselves are the library's (DocumentWriter: one write per document at a time,
// conflict checks, revision history; LibrarySaveAs: the panel and the chosen file). GUI thread only.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/LibraryRecords.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace mirefell {

class DocumentWriter;
class Clock;
class LibrarySaveAs;

class OpenDocument : public QObject {
    Q_OBJECT
public:
    // The answer to "Unsaved Changes" when autosave is off.
    enum class UnsavedChangesAnswer { save, dontSave, cancel };

    static inline const QString saveFailedFallback =
        QStringLiteral("Failed to save document. Your changes remain unsaved.");
    // A failed save is tried again on its own, first after this long, then after twice as long
    // each time it fails again, up to the longest wait; nothing is scheduled once the edits are
    // written (or there are none).
    static constexpr std::chrono::milliseconds firstRetryDelay{2000};
    static constexpr std::chrono::milliseconds longestRetryDelay{60000};

    // What the document needs from the library and its window.
    struct Services {
        DocumentWriter* writer = nullptr;
        LibrarySaveAs* saveAs = nullptr;
        Clock* clock = nullptr;
        std::function<bool()> autoSaveEnabled;
        std::function<double()> autoSaveInterval;
        // Deleted from the library (here or on another device): never written again.
        std::function<bool(const QUuid&)> isDeleted;
        // Asks the window's editor to hand over the typing it still holds, at once.
        std::function<void()> flushEditor;
    };

    explicit OpenDocument(Services services, QObject* parent = nullptr);
    ~OpenDocument() override;

    // The autosave delay for a text of `contentLength` UTF-16 units and the interval setting.
    static std::chrono::milliseconds autosaveDelay(int contentLength, double interval);

    // ---- state ------------------------------------------------------------------------------
    const std::optional<WritingDocument>& document() const { return m_document; }
    bool isOpen() const { return m_document.has_value(); }
    SaveStatus saveStatus() const { return m_saveStatus; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    // Counts the accepted edits; a save marks the count it wrote.
    quint64 editRevision() const { return m_editRevision; }
    // Counts the changes of the text (edits, a restore, another document), and nothing else: a
    // rename, a save or the saved state leave it. An editor that remembers the count it shows
    // knows whether a report of contentsChanged is news to it.
    quint64 contentRevision() const { return m_contentRevision; }
    // Moves the count past `revision` without telling anyone: a window that starts showing this
    // document after one of its own (counted up to `revision`) then finds its text news.
    void countContentPast(quint64 revision) { m_contentRevision = std::max(m_contentRevision, revision + 1); }
    // While a revision is restored the document takes no edits and starts no save of its own.
    void setHoldsSaves(bool holds) { m_holdsSaves = holds; }
    // Whether an editor showing the document `id` may change it now.
    bool acceptsEdits(const QUuid& id) const { return m_document && m_document->id == id && !m_holdsSaves; }
    // Whether a save (autosave countdown, manual save, close) is pending or running.
    bool hasSaveTask() const { return m_saveTask.has_value(); }
    void setSaveStatus(SaveStatus status);
    void setHasUnsavedChanges(bool value);

    // ---- the document itself ----------------------------------------------------------------
    // Another document (or none) takes the place of this one; the save state is the caller's.
    void replace(std::optional<WritingDocument> document);
    // Lets go of the document without saving: nothing pending, nothing unsaved.
    void release();
    // A revision restore wrote `restored`: it is shown, counted as one edit, and saved.
    enum class AfterRestore { staysSaved, backToIdle };
    void takeRestored(WritingDocument restored, AfterRestore after = AfterRestore::staysSaved);
    // Before it edits anything: carries on where `previous` (the one the same window edited its
    // last document through) stands: the save status with its countdowns, a save still due, the
    // revision counters (an editor's remembered content revision stays meaningful) and the page
    // figures. The document is not taken over, and the save still due starts only once replace
    // has given this one its document: it writes that document, never the previous one's.
    void takeOver(const OpenDocument& previous);

    // ---- edits --------------------------------------------------------------------------------
    // The new text from `origin` (an editor passes itself and so knows its own write when
    // contentsChanged reports it). A text equal to the one held is no change: nothing is
    // reported and false comes back. Bookkeeping is markModified's.
    bool setContent(const AttributedString& content, const QObject* origin = nullptr);
    // Changes any fields; contentsChanged and metadataChanged tell what actually changed.
    void edit(const std::function<void(WritingDocument&)>& change);
    // One accepted edit: counts it, marks the document unsaved and starts the autosave countdown.
    // `by`: the holder whose window made it (a pop-out window's session; none: the main
    // window's library), so that one window giving up its edits never gives up another's.
    void markModified(const QObject* by = nullptr);
    // The window's editor holds typing back that it has not handed over yet (the pages wait for
    // a pause). It counts towards the autosave as an edit does, so steady typing is saved at
    // least once per autosave delay after its first keystroke: the save that comes due takes
    // the held typing over (flushEditor) before it writes. Nothing is counted or marked here.
    void noteHeldEdit();

    // ---- saving -------------------------------------------------------------------------------
    // How a save that the author asks for shows when it finds nothing to write: the main
    // window's shows "Saving…" for a moment, a pop-out window's changes nothing.
    enum class NothingToSave { showsSaving, changesNothing };
    // The editor hands over its held-back typing, then the document is saved at once.
    void manualSave(NothingToSave nothing = NothingToSave::showsSaving);
    // Writes the document until a pass covers the latest edit. True when its edits are on disk
    // or there was nothing to write.
    QCoro::Task<bool> save(bool forRestore = false, CancelToken token = {});
    // Stops the pending save and writes unsaved edits now, whatever the autosave setting
    // (closing, quitting, letting go of a document); the status follows the outcome.
    QCoro::Task<bool> saveNow();
    void cancelPendingSave();
    // Before the document is left (the window closes, another document opens), once the editor
    // has handed its text over: with autosave on its edits are saved, with it off `ask` decides
    // (none: Cancel). True when the document may be left.
    // `leaver`: a window that goes away with its edits (a pop-out window's session). Its "Don't
    // Save" puts the text last written back, so every other window that shows the document
    // shows what is stored; when another holder edited it too since that write, nothing is
    // given up: the edits stay, unsaved, for that holder to save or be asked about. None: the
    // main window's library, which keeps showing the text it leaves.
    QCoro::Task<bool> settleBeforeLeaving(std::function<UnsavedChangesAnswer()> ask,
                                          const QObject* leaver = nullptr);
    // When "Saved" after a Save As goes back to the neutral status, 2 seconds on: whatever shows
    // then (the main window's library), or only while nothing is unsaved (a pop-out window).
    enum class AfterSaveAs { idleWhateverTheStatus, idleWhenNothingUnsaved };
    // Save As through the library's panel: switching to the new file makes the document follow
    // it (and saved when nothing was typed meanwhile); a copy leaves the edits to save here.
    void saveAs(AfterSaveAs after = AfterSaveAs::idleWhateverTheStatus);

    // ---- what the window's editor reports ---------------------------------------------------
    // The pages the editor lays the text out on (none in the continuous editor) and its zoom,
    // which the window's footer shows. They stay as reported when another document opens.
    std::optional<int> actualPageCount() const { return m_actualPageCount; }
    void setActualPageCount(std::optional<int> count);
    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double zoom);

signals:
    // The text changed; `origin` is who changed it (none: not an editor), `revision` the content
    // revision it now has.
    void contentsChanged(const QObject* origin, quint64 revision);
    // Another document, or a field other than the text (title, file, format, flags).
    void metadataChanged();
    void saveStatusChanged();
    void hasUnsavedChangesChanged();
    // A save wrote the latest edits; `bySaveAs`: a Save As that the document now follows.
    void saveSucceeded(bool bySaveAs);
    // The author chose "Don't Save": the edits are given up. `lastSaved` has the document's
    // fields as last written (its edit time put back); its text is still the one given up, so
    // whoever copied that text elsewhere takes the file's again.
    void changesGivenUp(const WritingDocument& lastSaved);
    // A write failed, in the words shown to the author.
    void saveFailed(const QString& message);
    // The page count or the zoom changed.
    void pageFiguresChanged();

private:
    struct SaveTask {
        CancelToken token;
        // Past its countdown and writing: a change made now is written by this task's next
        // pass, so the change leaves it running.
        bool writing = false;
        // Started on its own after a failed save.
        bool retry = false;
        // When its countdown ends (none: at once).
        std::optional<QDateTime> dueAt;
        // Started only to take what the editor still holds, with nothing unsaved: when it
        // finds nothing, it shows nothing.
        bool forHeldEdit = false;
        // Asked for by the author in a window whose save shows nothing when nothing is unsaved.
        bool quietWhenNothingToSave = false;
    };

    // The autosave countdown after a change: restarted, but never put off past one delay after
    // the first change that no save covers yet.
    void scheduleAutosave();
    CancelToken startSaveTask(std::optional<std::chrono::milliseconds> delay, bool retry = false,
                              bool quietWhenNothingToSave = false);
    // After a failed save: the next try, after the back-off's wait.
    void scheduleRetry();
    void resetRetry();
    QCoro::Task<void> runSaveTask(std::optional<std::chrono::milliseconds> delay, CancelToken token);
    // "Saved" goes back to the neutral status after `wait`.
    // `saved` turns to `idle` after the wait unless the author edited meanwhile; with
    // `whateverTheStatus` it turns to `idle` whatever shows then (after the main window's Save As).
    QCoro::Task<void> resetStatusAfterSave(std::chrono::milliseconds wait = std::chrono::seconds(2),
                                           bool whateverTheStatus = false);
    bool isCurrentSaveTask(const CancelToken& token) const { return m_saveTask && m_saveTask->token == token; }
    // The id, title and file location a write gave the document, kept while newer edits wait.
    void applyPersistenceMetadata(const WritingDocument& persisted, const WritingDocument& snapshot);
    void notePersisted(quint64 revision);
    bool autoSaveEnabled() const { return !m_services.autoSaveEnabled || m_services.autoSaveEnabled(); }
    void reportFailure(const LibraryError& error);

    Services m_services;
    std::optional<WritingDocument> m_document;
    SaveStatus m_saveStatus = SaveStatus::idle;
    bool m_hasUnsavedChanges = false;
    bool m_holdsSaves = false;
    std::optional<SaveTask> m_saveTask;
    // A save taken over from the previous object (takeOver), waiting for a document: when it is
    // due (none: at once) and whether it was a retry.
    struct TakenOverSave {
        std::optional<QDateTime> dueAt;
        bool retry = false;
    };
    std::optional<TakenOverSave> m_takenOverSave;
    // When the autosave of the changes not yet covered by a save is due: set by the first such
    // change (also one the editor still holds), so steady typing cannot put the save off for
    // longer than one autosave delay.
    std::optional<QDateTime> m_autosaveDueAt;
    // When the latest "Saved" goes back to the neutral status.
    std::optional<QDateTime> m_statusResetAt;
    // A status reset pending across a restore or a cancelled save leaves the status alone.
    quint64 m_statusResetGeneration = 0;
    quint64 m_editRevision = 0;
    quint64 m_contentRevision = 0;
    // The edit time of the document as last written (or as it came when nothing was written
    // since): what a "Don't Save" puts back.
    std::optional<QDateTime> m_savedLastModified;
    quint64 m_lastPersistedRevision = 0;
    bool m_hasPersistedRevision = false;
    // The text as last written (or as it came when nothing was written since): what a window's
    // "Don't Save" puts back.
    AttributedString m_savedContent;
    // The holders that made the edits no save covers yet (markModified's `by`).
    QList<const QObject*> m_unsavedEditors;
    // The wait before the next try of a failed save (zero: no save has failed since the last
    // one that went through) and the failure last told to the author.
    std::chrono::milliseconds m_retryDelay{0};
    QString m_lastFailure;
    std::optional<int> m_actualPageCount;
    double m_zoomLevel = 1.0;
    TaskScope m_scope;
};

} // namespace mirefell
