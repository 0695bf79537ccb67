#pragma once
// Writes library documents to their files. The writes of one document take turns, first come
// first served (the turn and the queue live in the document's entry); encoding runs on the
// thread pool on a copy of the text. Two guards keep saved text:
//  - an empty save over a file that still holds text first keeps that text in the revision
//    history, and writes only while the file still holds exactly those bytes;
//  - a file in the cloud folder that changed elsewhere since it was loaded is never written
//    over: the save goes to a conflict copy, a new document of its own;
//  - any other file that another program changed since it was loaded or saved here first has
//    that version kept in the revision history (the author is told), and is replaced only
//    while it still holds exactly those bytes.
// A document deleted here or on another device is never written.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/LibraryRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mirefell {

class DocumentEntries;
class Clock;
class LibraryCloudFolder;
class LibraryFiles;
class LibraryStorageFolders;
class RevisionRestorer;

class DocumentWriter {
public:
    using SaveResult = Expected<WritingDocument, LibraryError>;
    // Replaces the write itself (tests, tools); the guards before the turn still apply.
    using PersistenceOverride = std::function<QCoro::Task<SaveResult>(WritingDocument)>;

    struct Config {
        PersistenceOverride persistenceOverride;
        // Builds the canonical package a revision carries; none: no package.
        RevisionSnapshotStore::EditorPayload::PackageEncoder encodePackage;
    };
    // What the writer tells the library, on the GUI thread.
    struct Listener {
        // A write landed: the records take the saved document, the hash of its bytes and the
        // file they went to.
        std::function<void(const WritingDocument& saved, const QString& contentHash, const QString& path)> saved;
        // The file changed elsewhere: the records take the document as the file holds it now.
        std::function<void(const WritingDocument& theirs)> changedElsewhere;
        // A message for the author that does not end the save.
        std::function<void(const QString& message)> notice;
        // News of a save that went through and did something the author should know of.
        std::function<void(const QString& message)> information;
    };

    struct Collaborators {
        const LibraryStorageFolders& folders;
        const LibraryFiles& files;
        DocumentEntries& entries;
        const LibraryCloudFolder& cloud;
        RevisionRestorer& revisions;
        Clock& clock;
    };

    DocumentWriter(Config config, Collaborators collaborators, Listener listener);

    // Writes `document` in its saved format: its outside file when it has one (falling back to
    // the library's storage when that fails and the text is not empty), else the library file.
    // With `restoreData` these exact bytes are written, as the restore of a revision. Every
    // other successful write adds a revision of its own to the history.
    QCoro::Task<SaveResult> persistDocumentSnapshot(
        WritingDocument document, std::optional<QByteArray> restoreData = std::nullopt, CancelToken token = {});
    // Returns once no write of the document runs, or once `token` is cancelled.
    QCoro::Task<void> drainSaves(QUuid id, CancelToken token = {});

    // "<title> (Conflict copy - <device> yyyy-MM-dd HH.mm)"; "Untitled" for an empty title.
    static QString conflictCopyTitle(const QString& title, const QDateTime& now);

private:
    QCoro::Task<bool> takeWriteTurn(QUuid id);
    void releaseWriteTurn(const QUuid& id);
    void endWrite(const QUuid& id);
    std::optional<LibraryError> turnChecks(const QUuid& id, const CancelToken& token) const;
    QCoro::Task<SaveResult> writeDocument(WritingDocument working, std::optional<QByteArray> restoreData,
                                          CancelToken token);
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> preserveSavedContentBeforeClearing(
        WritingDocument document, QString path, QByteArray newData, bool isRestore);
    QCoro::Task<Expected<std::optional<QString>, LibraryError>> keepOutsideVersionIfChanged(
        WritingDocument document, QString path, QByteArray newData);
    Expected<std::optional<WritingDocument>, LibraryError> resolveConflictDocumentIfNeeded(
        const WritingDocument& document, const QByteArray& pendingSaveData);

    Config m_config;
    Collaborators m_with;
    Listener m_listener;
    TaskScope m_scope;
};

} // namespace mirefell
