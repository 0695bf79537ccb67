#pragma once
// The revision history of the library's documents: the revision store (decided on first use),
// a revision recorded after each save, the history queries, and the guarded restore of a stored
// revision. A restore goes select, (the caller flushes, drains and saves), restore, end
// preparation; each document's place in it is its entry's restore phase, and a document with a
// write running is never restored over.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/RevisionSnapshotStore.h"
#include "services/library/DocumentEntry.h"
#include "platform/Clock.h"
#include "services/library/LibraryRecords.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class RevisionRestorer {
public:
    using Snapshot = RevisionSnapshotStore::Snapshot;
    using SaveResult = Expected<WritingDocument, LibraryError>;
    using PackageDecoder =
        std::function<Expected<AttributedString, FormatError>(const QByteArray& package, const QString& plainText)>;
    // Writes the restored draft over the document's file with exactly these bytes, as a save of
    // the document (its write turn and its guards).
    using RestoreWriter = std::function<QCoro::Task<SaveResult>(WritingDocument, QByteArray, CancelToken)>;

    struct Config {
        // A revision store in this folder (10 revisions, 32 MiB per document, no device preference).
        std::optional<QString> directory;
        // Without a folder: whether the history lives in the application's data folder (else none).
        bool historyInApplicationData = true;
        // Builds the canonical package of a text with attachments; none: no package.
        RevisionSnapshotStore::EditorPayload::PackageEncoder encodePackage;
        // Rebuilds rich text from a canonical package and the plain text; none: a revision that
        // carries a package is unavailable.
        PackageDecoder decodePackage;
    };
    struct RestoreResult {
        WritingDocument document;
        std::optional<QString> warning;
    };
    static inline const QString restoredHistoryWarning = QStringLiteral(
        "The restored draft was saved, but its history entry could not be written. History needs repair.");

    RevisionRestorer(Config config, DocumentEntries& entries, Clock& clock, RestoreWriter write);
    ~RevisionRestorer();

    // Told, on this thread, whether the snapshot of a save was written (no error) or not.
    using RecordObserver = std::function<void(const WritingDocument& saved, const std::optional<LibraryError>& error)>;
    void setRecordObserver(RecordObserver observer) { m_recordObserver = std::move(observer); }

    // The revision store, decided on first use and kept (also when there is none).
    RevisionSnapshotStore* revisionSnapshots();
    // The store when one was made; never makes one.
    RevisionSnapshotStore* existingRevisionSnapshots() const { return m_revisionSnapshots.get(); }
    // Queues a snapshot of a saved state; nothing without a store. A snapshot that cannot be
    // written is logged by the store and reported to the record observer.
    void recordRevision(const WritingDocument& document, const QByteArray& data,
                        const std::optional<RevisionSnapshotStore::EditorPayload>& editorPayload);
    // The payload a revision of `text` in `format` carries; a capture that fails is logged and
    // the revision goes without one (a payload is never a reason not to save).
    static std::optional<RevisionSnapshotStore::EditorPayload> capturePayload(
        const AttributedString& text, DocumentFormat format,
        const RevisionSnapshotStore::EditorPayload::PackageEncoder& encodePackage);
    static LibraryError historyError(const RevisionSnapshotStore::Error& error);
    Expected<AttributedString, LibraryError> decodeRevision(const Snapshot& snapshot) const;

    // History queries.
    QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, LibraryError>> revisionHistoryEntries(QUuid documentID);
    QCoro::Task<Expected<std::vector<Snapshot>, LibraryError>> revisionHistory(QUuid documentID);
    QCoro::Task<Expected<QString, LibraryError>> revisionText(QString revisionID, QUuid documentID);
    QCoro::Task<Expected<AttributedString, LibraryError>> previewRevision(QString revisionID, QUuid documentID);
    QCoro::Task<Expected<qint64, LibraryError>> revisionHistoryUsage(QUuid documentID);

    // The restore protocol.
    QCoro::Task<Expected<Snapshot, LibraryError>> selectRestoreRevision(QString revisionID, QUuid documentID);
    void endRestorePreparation(const QUuid& documentID);
    bool isRestoreInProgress(const QUuid& documentID) const;
    QCoro::Task<Expected<RestoreResult, LibraryError>> restoreRevision(Snapshot snapshot, WritingDocument replacing,
                                                                       std::function<bool()> isCurrent,
                                                                       CancelToken token = {});

private:
    // One question to the store about a document; without a store the history is unavailable.
    template <class Answer, class Query>
    QCoro::Task<Expected<Answer, LibraryError>> askStore(QUuid documentID, Query query);
    QCoro::Task<Expected<Snapshot, LibraryError>> revisionSnapshot(QString revisionID, QUuid documentID);

    Config m_config;
    DocumentEntries& m_entries;
    Clock& m_clock;
    RestoreWriter m_write;
    QCoro::Task<void> reportRecordOutcome(QFuture<RevisionSnapshotStore::Result<void>> recorded,
                                          WritingDocument saved);

    RecordObserver m_recordObserver;
    std::unique_ptr<RevisionSnapshotStore> m_revisionSnapshots;
    bool m_revisionSnapshotsDecided = false;
    TaskScope m_scope;
};

} // namespace mirefell
