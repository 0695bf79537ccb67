// The revision history of the library's documents: recording a revision after each save, the
// history queries, and the guarded restore of a stored revision.
#include "services/library/RevisionRestorer.h"

#include "models/writing/DocumentCodec.h"
#include "services/library/CanonicalDocumentContent.h"

#include "platform/Logging.h"
#include "platform/Uuid.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

// Keeps the saved states of documents in a revision store, answers questions about them and writes
// an old one back over the current draft. Queries go through askStore, which turns store errors
// into library errors with historyError; the text of a revision comes from decodeRevision, which
// preview and restore share. A restore runs selectRestoreRevision, restoreRevision and
// endRestorePreparation in that order, and the shared document entry carries its phase between
// these calls. Inside restoreRevision the store is prepared first, the file is written through
// m_write second, and the new history entry is finished last. Waiting is done through m_scope,
// whose token also guards the cleanup of a restore.
Q_DECLARE_LOGGING_CATEGORY(lcDocumentLibrary)

namespace {

using HistoryError = RevisionSnapshotStore::HistoryError;

// Returns the bare Unexpected rather than a full result, so that functions with different Expected
// value types can all return it directly.
Unexpected<LibraryError> restoreChanged()
{
    return Unexpected(LibraryError::historyChanged());
}

Unexpected<LibraryError> unavailable()
{
    return Unexpected(LibraryError::historyUnavailable());
}

// What the restore's encoding step hands back: both drafts as file bytes and their payloads.
struct RestoreEncoding {
    QByteArray currentBytes;
    // Used twice: written to the document's file and stored as the content of the restored
    // snapshot, so the two hold the same bytes.
    QByteArray restoredBytes;
    std::optional<RevisionSnapshotStore::EditorPayload> currentPayload;
    std::optional<RevisionSnapshotStore::EditorPayload> restoredPayload;
};

} // namespace

// ---- the store -----------------------------------------------------------------------------

RevisionRestorer::RevisionRestorer(Config config, DocumentEntries& entries, Clock& clock, RestoreWriter write)
    : m_config(std::move(config)), m_entries(entries), m_clock(clock), m_write(std::move(write))
{
}

RevisionRestorer::~RevisionRestorer() = default;

// The first call settles the answer for the lifetime of this object. A configured directory wins
// over historyInApplicationData, and with neither the result is null, so callers must check the
// pointer.
RevisionSnapshotStore* RevisionRestorer::revisionSnapshots()
{
    if (!m_revisionSnapshotsDecided) {
        // Set before the choice is made, so the answer "no store" is remembered too and later
        // calls don't decide again.
        m_revisionSnapshotsDecided = true;
        if (m_config.directory)
            m_revisionSnapshots = std::make_unique<RevisionSnapshotStore>(
                *m_config.directory, RevisionSnapshotStore::defaultMaximumCount,
                RevisionSnapshotStore::defaultMaximumBytes, false);
        else if (m_config.historyInApplicationData)
            m_revisionSnapshots = std::make_unique<RevisionSnapshotStore>(RevisionSnapshotStore::defaultDirectory());
    }
    return m_revisionSnapshots.get();
}

// Translates a store error for callers of the library. Errors that carry a history kind map to the
// matching library error; anything else, such as an ordinary I/O failure, goes through as "other"
// with its own description.
LibraryError RevisionRestorer::historyError(const RevisionSnapshotStore::Error& error)
{
    if (const auto history = error.historyError()) {
        switch (*history) {
        case HistoryError::retention:
            return LibraryError::historyRetention();
        case HistoryError::unavailable:
            // A damaged revision shares the unavailable kind with other causes, so it is told
            // apart by comparing the whole error. It keeps its own description, while the kind
            // stays historyUnavailable for callers that branch on it.
            if (error == RevisionSnapshotStore::damagedRevision())
                return {LibraryError::Kind::historyUnavailable, error.description()};
            return LibraryError::historyUnavailable();
        case HistoryError::changed:
            return LibraryError::historyChanged();
        }
    }
    return LibraryError::other(error.description());
}

std::optional<RevisionSnapshotStore::EditorPayload> RevisionRestorer::capturePayload(
    const AttributedString& text, DocumentFormat format,
    const RevisionSnapshotStore::EditorPayload::PackageEncoder& encodePackage)
{
    // The capture's error ends here and becomes an empty payload. restoreRevision doesn't use this
    // helper, because there a failed capture has to stop the restore.
    auto captured = RevisionSnapshotStore::EditorPayload::capture(text, format, encodePackage);
    if (captured)
        return *captured;
    // The file itself is what must be saved; its revision then simply carries no payload.
    qCWarning(lcDocumentLibrary).noquote()
        << QStringLiteral("Could not capture the editor payload of a revision; it is kept without one. Error code: %1")
               .arg(captured.error().code);
    return std::nullopt;
}

void RevisionRestorer::recordRevision(const WritingDocument& document, const QByteArray& data,
                                     const std::optional<RevisionSnapshotStore::EditorPayload>& editorPayload)
{
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        return;
    // The snapshot is queued whether or not an observer is set; the returned future only matters
    // for reporting the outcome. The caller isn't held up until the write ends.
    auto recorded = store->record(Uuid::canonical(document.id), document.lastModified,
                                  toRaw(document.originalFormat), data, document.content.string(), editorPayload);
    if (m_recordObserver) {
        WritingDocument saved = document;
        saved.content = AttributedString(); // only its name and id are needed
        // The task is started and not awaited, so recordRevision returns while the outcome is
        // still pending.
        reportRecordOutcome(std::move(recorded), std::move(saved));
    }
}

// Both parameters are taken by value because recordRevision has usually returned by the time the
// future finishes; references to its locals would dangle after the first suspension.
QCoro::Task<void> RevisionRestorer::reportRecordOutcome(QFuture<RevisionSnapshotStore::Result<void>> recorded,
                                                        WritingDocument saved)
{
    const RevisionSnapshotStore::Result<void> result = co_await m_scope(recorded);
    // The observer is looked up again after the wait, since setRecordObserver may have cleared or
    // replaced it meanwhile. The one set now gets the report.
    if (!m_recordObserver)
        co_return;
    if (result)
        m_recordObserver(saved, std::nullopt);
    else
        m_recordObserver(saved, historyError(result.error()));
}

// Turns a stored revision back into rich text. The richest source wins: first the payload's
// package, then the payload's rtf, then the saved file bytes. A format name that fromRaw doesn't
// know makes the revision unavailable, even if its payload could be read.
Expected<AttributedString, LibraryError> RevisionRestorer::decodeRevision(const Snapshot& snapshot) const
{
    const auto format = fromRaw(snapshot.format);
    if (!format)
        return unavailable();
    if (const auto& payload = snapshot.editorPayload) {
        if (payload->package) {
            // A package is never passed over in favour of the plainer saved bytes: without a
            // decoder the result is an error, so a restore can't silently drop what only the
            // package holds.
            if (!m_config.decodePackage)
                return unavailable();
            auto decoded = m_config.decodePackage(*payload->package, snapshot.text);
            if (!decoded)
                return Unexpected(LibraryError::fromFormat(decoded.error()));
            return *decoded;
        }
        // The snapshot's plain text keeps the line breaks as they were; rich text that tells
        // another text is refused.
        auto decoded = CanonicalDocumentContent::decode(payload->rtf ? *payload->rtf : snapshot.content,
                                                        snapshot.text, std::nullopt);
        if (!decoded)
            return Unexpected(LibraryError::fromFormat(decoded.error()));
        return *decoded;
    }
    // A revision holds the saved bytes, so a legacy Word revision is RTF.
    auto decoded = documentcodec::readText(snapshot.content, savedFormat(*format));
    if (!decoded)
        return Unexpected(LibraryError::fromFormat(decoded.error()));
    return *decoded;
}

// ---- queries -------------------------------------------------------------------------------

template <class Answer, class Query>
QCoro::Task<Expected<Answer, LibraryError>> RevisionRestorer::askStore(QUuid documentID, Query query)
{
    // The store is looked up on the calling thread before anything is awaited, and a null store
    // ends the query at once.
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    // Held as a local of the coroutine because the query receives it by reference, so it stays
    // alive while the answer is awaited.
    const QString idText = Uuid::canonical(documentID);
    auto answer = co_await m_scope(query(*store, idText));
    if (!answer)
        co_return Unexpected(historyError(answer.error()));
    co_return Answer(std::move(*answer));
}

QCoro::Task<Expected<std::vector<RevisionSnapshotStore::Entry>, LibraryError>>
RevisionRestorer::revisionHistoryEntries(QUuid documentID)
{
    return askStore<std::vector<RevisionSnapshotStore::Entry>>(
        documentID, [](RevisionSnapshotStore& store, const QString& id) { return store.entries(id); });
}

QCoro::Task<Expected<std::vector<RevisionRestorer::Snapshot>, LibraryError>> RevisionRestorer::revisionHistory(QUuid documentID)
{
    return askStore<std::vector<Snapshot>>(
        documentID, [](RevisionSnapshotStore& store, const QString& id) { return store.snapshots(id); });
}

QCoro::Task<Expected<RevisionRestorer::Snapshot, LibraryError>> RevisionRestorer::revisionSnapshot(QString revisionID,
                                                                                                QUuid documentID)
{
    // The lambda copies revisionID, as this function isn't a coroutine and its parameters are gone
    // once it returns. askStore keeps the lambda by value in its own frame.
    return askStore<Snapshot>(documentID, [revisionID](RevisionSnapshotStore& store, const QString& id) {
        return store.snapshot(revisionID, id);
    });
}

QCoro::Task<Expected<QString, LibraryError>> RevisionRestorer::revisionText(QString revisionID, QUuid documentID)
{
    auto snapshot = co_await m_scope(revisionSnapshot(std::move(revisionID), documentID));
    if (!snapshot)
        co_return Unexpected(snapshot.error());
    co_return snapshot->text;
}

QCoro::Task<Expected<AttributedString, LibraryError>> RevisionRestorer::previewRevision(QString revisionID,
                                                                                      QUuid documentID)
{
    auto snapshot = co_await m_scope(revisionSnapshot(std::move(revisionID), documentID));
    if (!snapshot)
        co_return Unexpected(snapshot.error());
    // Decoding happens after the wait, with the same function a restore uses, so the preview shows
    // the text that a restore would put into the document.
    co_return decodeRevision(*snapshot);
}

QCoro::Task<Expected<qint64, LibraryError>> RevisionRestorer::revisionHistoryUsage(QUuid documentID)
{
    return askStore<qint64>(documentID, [](RevisionSnapshotStore& store, const QString& id) { return store.usage(id); });
}

// ---- the restore protocol ------------------------------------------------------------------

bool RevisionRestorer::isRestoreInProgress(const QUuid& documentID) const
{
    return m_entries.isRestoreInProgress(documentID);
}

// Gives up a document chosen by selectRestoreRevision. A restore that is already writing keeps its
// restoring phase; only the note to return to preparing is cleared. If this is called in the
// middle of restoreRevision, that call therefore ends in none instead of preparing. Calling it
// with no preparation under way leaves the phase as it is.
void RevisionRestorer::endRestorePreparation(const QUuid& documentID)
{
    m_entries.edit(documentID, [](DocumentEntry& e) {
        if (e.restorePhase == RestorePhase::preparing)
            e.restorePhase = RestorePhase::none;
        e.returnsToPreparation = false;
    });
}

// Reserves the document and fetches the chosen revision. On success the document stays in the
// preparing phase, so the caller must later call endRestorePreparation, also after restoreRevision
// has finished. On failure the phase is already reset here.
QCoro::Task<Expected<RevisionRestorer::Snapshot, LibraryError>> RevisionRestorer::selectRestoreRevision(QString revisionID,
                                                                                                       QUuid documentID)
{
    // One restore at a time: a document already chosen for one, or being written by one, is held.
    if (m_entries.isRestoreInProgress(documentID))
        co_return restoreChanged();
    // Set before the first wait, so a second selection for the same document is refused while the
    // snapshot is still being read.
    m_entries.edit(documentID, [](DocumentEntry& e) { e.restorePhase = RestorePhase::preparing; });
    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store) {
        endRestorePreparation(documentID);
        co_return unavailable();
    }
    const QString idText = Uuid::canonical(documentID);
    auto snapshot = co_await m_scope(store->snapshot(revisionID, idText));
    if (!snapshot) {
        endRestorePreparation(documentID);
        co_return Unexpected(historyError(snapshot.error()));
    }
    co_return *snapshot;
}

// Replaces the draft in `replacing` with the text of `snapshot`, and keeps the replaced draft in
// the history. The preparing phase is accepted but not required; a running write or another
// restore is refused. `isCurrent` is asked again after waits, because the draft may have changed
// during them. Errors before m_write succeeds leave the history entry of the restored draft
// unfinished; after that, the restore counts as done.
QCoro::Task<Expected<RevisionRestorer::RestoreResult, LibraryError>> RevisionRestorer::restoreRevision(
    Snapshot snapshot, WritingDocument replacing, std::function<bool()> isCurrent, CancelToken token)
{
    const QUuid id = replacing.id;
    const QString idText = Uuid::canonical(id);
    // The reference into the shared entries is only read in the check below, before anything is
    // awaited; later changes go through edit().
    const DocumentEntry& entry = m_entries[id];
    if (isCancelled(token) || entry.activeWrites > 0 || entry.restorePhase == RestorePhase::restoring)
        co_return restoreChanged();
    m_entries.edit(id, [](DocumentEntry& e) {
        // Read before the next line overwrites the phase. From preparing, the document returns to
        // preparing; from none, it returns to none.
        e.returnsToPreparation = e.restorePhase == RestorePhase::preparing;
        e.restorePhase = RestorePhase::restoring;
    });
    // Every way out from here leaves the restore phase as it was before.
    struct Leave {
        DocumentEntries* entries;
        CancelToken ended;
        QUuid id;
        ~Leave()
        {
            // The destructor also runs if the suspended coroutine is destroyed. Once the scope has
            // ended, the entries are left untouched, as they may no longer be there.
            if (!isCancelled(ended))
                entries->edit(id, [](DocumentEntry& e) {
                    e.restorePhase = e.returnsToPreparation ? RestorePhase::preparing : RestorePhase::none;
                    e.returnsToPreparation = false;
                });
        }
    } leave{&m_entries, m_scope.token(), id};

    RevisionSnapshotStore* store = revisionSnapshots();
    if (!store)
        co_return unavailable();
    // The newest snapshot is read before encoding, because it decides below whether the current
    // draft still has to be recorded and what the new snapshots link to.
    auto latest = co_await m_scope(store->latestSnapshot(idText));
    if (!latest)
        co_return Unexpected(historyError(latest.error()));
    // A snapshot of another document is refused here, before anything is written, so its text
    // can't end up in this one.
    if (Uuid::normalized(snapshot.documentID) != idText || !fromRaw(snapshot.format))
        co_return unavailable();
    auto revisionText = decodeRevision(snapshot);
    if (!revisionText)
        co_return Unexpected(revisionText.error());

    WritingDocument restored = replacing;
    restored.content = *revisionText;
    // The restored draft is always dated later than the one it replaces, even if the clock stands
    // still or has gone back. With a last change at 12:00:00.500 and a clock at 12:00:00.200, it
    // gets 12:00:00.501.
    restored.lastModified = std::max(m_clock.now(), replacing.lastModified.addMSecs(1));

    // Both drafts are serialised off the GUI thread, on copies that share nothing with the editor.
    const AttributedString currentCopy = replacing.content;
    const AttributedString restoredCopy = *revisionText;
    // The worker captures copies, including the package encoder, and doesn't touch this object or
    // its entries. The encoder therefore runs on a worker thread and must be able to.
    QFuture<Expected<RestoreEncoding, LibraryError>> encoding = QtConcurrent::run(
        [replacing, restored, snapshot, currentCopy, restoredCopy,
         encodePackage = m_config.encodePackage]() -> Expected<RestoreEncoding, LibraryError> {
            RestoreEncoding result;
            auto current = replacing.serializeContent(currentCopy);
            if (!current)
                return Unexpected(LibraryError::fromFormat(current.error()));
            result.currentBytes = std::move(*current);
            // When the formats match, the stored bytes are reused unchanged, so the file gets
            // exactly what was saved then. Otherwise the decoded text is serialised anew in the
            // document's present format, which `restored` took over from `replacing`.
            if (snapshot.format == toRaw(restored.originalFormat)) {
                result.restoredBytes = snapshot.content;
            } else {
                auto bytes = restored.serializeContent(restoredCopy);
                if (!bytes)
                    return Unexpected(LibraryError::fromFormat(bytes.error()));
                result.restoredBytes = std::move(*bytes);
            }
            // Both payloads belong to the snapshots the restore writes: a capture that fails ends
            // the restore before anything is written, with the capture's own error.
            auto currentPayload = RevisionSnapshotStore::EditorPayload::capture(currentCopy, replacing.originalFormat,
                                                                                encodePackage);
            if (!currentPayload)
                return Unexpected(LibraryError::fromFormat(currentPayload.error()));
            result.currentPayload = std::move(*currentPayload);
            auto restoredPayload = RevisionSnapshotStore::EditorPayload::capture(restoredCopy, restored.originalFormat,
                                                                                 encodePackage);
            if (!restoredPayload)
                return Unexpected(LibraryError::fromFormat(restoredPayload.error()));
            result.restoredPayload = std::move(*restoredPayload);
            return result;
        });
    auto encoded = co_await m_scope(encoding);
    if (!encoded)
        co_return Unexpected(encoded.error());

    // The recovery snapshot keeps the draft being replaced; the newest snapshot serves when it
    // already is that draft.
    const QString currentText = currentCopy.string();
    const QString currentFormat = toRaw(replacing.originalFormat);
    Snapshot recovery;
    bool recordRecovery = true;
    // Format, bytes, text and payload must all match before the newest snapshot may stand in for
    // the draft. A difference in one of them, such as a payload with equal text, records a new
    // recovery snapshot, so nothing of the draft is lost.
    if (*latest && (*latest)->format == currentFormat && (*latest)->content == encoded->currentBytes
        && (*latest)->text == currentText && (*latest)->editorPayload == encoded->currentPayload) {
        recovery = **latest;
        recordRecovery = false;
    } else {
        recovery.id = Uuid::make();
        // Keeps the chain unbroken. If the newest snapshot is A and the draft differs from it,
        // recovery B points to A and the restored snapshot C points to B. If the draft equals A, A
        // itself is the recovery and C points to A. With an empty history, B has no predecessor
        // and no change.
        if (*latest)
            recovery.previousID = (*latest)->id;
        recovery.documentID = idText;
        recovery.modifiedAt = replacing.lastModified;
        recovery.format = currentFormat;
        recovery.content = encoded->currentBytes;
        recovery.text = currentText;
        if (*latest)
            recovery.change = RevisionSnapshotStore::TextChange::from((*latest)->text, currentText);
        recovery.editorPayload = encoded->currentPayload;
    }
    Snapshot restoredSnapshot;
    restoredSnapshot.id = Uuid::make();
    restoredSnapshot.previousID = recovery.id;
    restoredSnapshot.documentID = idText;
    restoredSnapshot.modifiedAt = restored.lastModified;
    restoredSnapshot.format = toRaw(restored.originalFormat);
    restoredSnapshot.content = encoded->restoredBytes;
    restoredSnapshot.text = restoredCopy.string();
    // The change is measured against the draft being replaced, which is the predecessor in the
    // chain, and not against the older revision the text came from.
    restoredSnapshot.change = RevisionSnapshotStore::TextChange::from(recovery.text, restoredSnapshot.text);
    restoredSnapshot.editorPayload = encoded->restoredPayload;

    // Encoding took place while the GUI thread was free, so the draft may have been edited or the
    // restore cancelled. Nothing is reserved yet, and returning is enough.
    if (isCancelled(token) || !isCurrent())
        co_return restoreChanged();
    // Comes before the file is written, so that the replaced draft is in the store's hands before
    // its file is overwritten. recordRecovery is false when the newest snapshot already holds that
    // draft.
    auto prepared = co_await m_scope(store->prepareRestore(recovery, restoredSnapshot, recordRecovery));
    if (!prepared)
        co_return Unexpected(historyError(prepared.error()));

    // From here the store holds a reservation that every way out releases.
    if (isCancelled(token) || !isCurrent()) {
        co_await m_scope(store->endRestore(idText));
        co_return restoreChanged();
    }
    auto saved = co_await m_scope(m_write(restored, encoded->restoredBytes, token));

    // When the write fails, finishRestore is skipped and only the reservation is released. The
    // caller gets the writer's error.
    if (!saved) {
        co_await m_scope(store->endRestore(idText));
        co_return Unexpected(saved.error());
    }
    std::optional<QString> warning;
    auto finished = co_await m_scope(store->finishRestore(restoredSnapshot));
    // The file already holds the restored draft, so a failure here becomes a warning in a
    // successful result. Returning an error would tell the caller that the draft had not been
    // replaced.
    if (!finished) {
        qCWarning(lcDocumentLibrary).noquote()
            << QStringLiteral("The restored draft's history entry could not be written. Error code: %1")
                   .arg(finished.error().code);
        warning = restoredHistoryWarning;
    }
    // Reached whether or not finishRestore succeeded, and only after it, since finishing belongs
    // to the reservation that is released here.
    co_await m_scope(store->endRestore(idText));
    // Hands back the document as the writer returned it, rather than the local `restored`, so the
    // caller goes on with the state that was saved.
    co_return RestoreResult{*saved, warning};
}

} // namespace mirefell
