#include "services/library/DocumentWriter.h"

#include "models/writing/DocumentCodec.h"
#include "platform/Uuid.h"
#include "services/library/DocumentEntry.h"
#include "platform/Clock.h"
#include "services/library/WriteTurnGate.h"
#include "services/library/LibraryCloudFolder.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/RevisionRestorer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace mirefell {

using namespace std::chrono_literals;

DocumentWriter::DocumentWriter(Config config, Collaborators collaborators, Listener listener)
    : m_config(std::move(config)), m_with(collaborators), m_listener(std::move(listener))
{
}

// ---- the write turn ------------------------------------------------------------------------

QCoro::Task<bool> DocumentWriter::takeWriteTurn(QUuid id)
{
    if (!m_with.entries[id].writeTurnTaken) {
        m_with.entries.edit(id, [](DocumentEntry& e) { e.writeTurnTaken = true; });
        co_return true;
    }
    auto gate = std::make_shared<WriteTurnGate>();
    m_with.entries.edit(id, [&gate](DocumentEntry& e) { e.writeQueue.push_back(gate); });
    co_await m_scope(qCoro(gate.get(), &WriteTurnGate::opened));
    co_return true;
}

void DocumentWriter::releaseWriteTurn(const QUuid& id)
{
    if (!m_with.entries[id].writeTurnTaken)
        return;
    std::shared_ptr<WriteTurnGate> gate;
    m_with.entries.edit(id, [&gate](DocumentEntry& e) {
        if (e.writeQueue.empty()) {
            e.writeTurnTaken = false;
            return;
        }
        // The turn passes straight to the next writer: it stays taken.
        gate = e.writeQueue.front();
        e.writeQueue.pop_front();
    });
    if (!gate)
        return;
    // Handed on from the event loop, so the releasing write finishes its own exit first.
    QMetaObject::invokeMethod(gate.get(), [gate] { emit gate->opened(); }, Qt::QueuedConnection);
}

void DocumentWriter::endWrite(const QUuid& id)
{
    if (m_with.entries[id].activeWrites > 0)
        m_with.entries.edit(id, [](DocumentEntry& e) { --e.activeWrites; });
}

QCoro::Task<void> DocumentWriter::drainSaves(QUuid id, CancelToken token)
{
    while (m_with.entries[id].activeWrites > 0 && !isCancelled(token))
        co_await m_scope(m_with.clock.sleep(20ms));
}

std::optional<LibraryError> DocumentWriter::turnChecks(const QUuid& id, const CancelToken& token) const
{
    if (isCancelled(token) || m_with.entries.isDeleted(id))
        return LibraryError::cancelled();
    if (m_with.cloud.isDeletedInCloud(id))
        return LibraryError::cloudDocumentDeleted();
    return std::nullopt;
}

// ---- persisting ----------------------------------------------------------------------------

QCoro::Task<DocumentWriter::SaveResult> DocumentWriter::persistDocumentSnapshot(WritingDocument document,
                                                                                   std::optional<QByteArray> restoreData,
                                                                                   CancelToken token)
{
    const QUuid id = document.id;
    if (m_with.entries.isDeleted(id))
        co_return Unexpected(LibraryError::cancelled());
    if (m_with.cloud.isDeletedInCloud(id))
        co_return Unexpected(LibraryError::cloudDocumentDeleted());
    if (!restoreData && m_with.entries[id].restorePhase == RestorePhase::restoring)
        co_return Unexpected(LibraryError::historyChanged());
    if (m_with.entries.isUnavailable(id))
        co_return Unexpected(LibraryError::missingFile());
    // A document listed before its file was read carries no text: writing it would empty the file.
    if (!document.isContentLoaded())
        co_return Unexpected(LibraryError::other(QStringLiteral("The document’s text has not been read from its file yet.")));
    if (isCancelled(token))
        co_return Unexpected(LibraryError::cancelled());

    m_with.entries.edit(id, [](DocumentEntry& e) { ++e.activeWrites; });
    const bool holding = co_await m_scope(takeWriteTurn(id));
    if (!holding)
        co_return Unexpected(LibraryError::cancelled());
    auto result = co_await m_scope(writeDocument(std::move(document), std::move(restoreData), token));
    releaseWriteTurn(id);
    endWrite(id);
    co_return result;
}

QCoro::Task<DocumentWriter::SaveResult> DocumentWriter::writeDocument(WritingDocument working,
                                                                        std::optional<QByteArray> restoreData,
                                                                        CancelToken token)
{
    const QUuid id = working.id;
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);

    if (m_config.persistenceOverride) {
        auto overridden = co_await m_scope(m_config.persistenceOverride(working));
        if (!overridden)
            co_return overridden;
        if (m_with.entries.isDeleted(id))
            co_return Unexpected(LibraryError::cancelled());
        if (m_with.cloud.isDeletedInCloud(id))
            co_return Unexpected(LibraryError::cloudDocumentDeleted());
        co_return overridden;
    }

    // A .doc document keeps its format and file name; its bytes are RTF (serializeContent).
    const AttributedString contentCopy = working.content;
    QByteArray data;
    std::optional<RevisionSnapshotStore::EditorPayload> payload;
    if (restoreData) {
        data = *restoreData;
    } else {
        const WritingDocument encoder = working;
        QFuture<std::pair<Expected<QByteArray, FormatError>, std::optional<RevisionSnapshotStore::EditorPayload>>> future =
            QtConcurrent::run([encoder, contentCopy, encodePackage = m_config.encodePackage] {
                auto bytes = encoder.serializeContent(contentCopy);
                std::optional<RevisionSnapshotStore::EditorPayload> captured;
                if (bytes)
                    captured = RevisionRestorer::capturePayload(contentCopy, encoder.originalFormat, encodePackage);
                return std::make_pair(std::move(bytes), std::move(captured));
            });
        auto encoded = co_await m_scope(future);
        if (!encoded.first)
            co_return Unexpected(LibraryError::fromFormat(encoded.first.error()));
        data = std::move(*encoded.first);
        payload = std::move(encoded.second);
    }
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);

    // The bytes a write is tied to: those the emptying guard read, else those of a version kept
    // from another program.
    const auto bound = [](const std::optional<QString>& preserved, const std::optional<QString>& outside) {
        return preserved ? preserved : outside;
    };
    const auto expectedFor = [&](const std::optional<QString>& preserved) -> std::optional<QString> {
        return restoreData ? m_with.entries.loadedContentHash(id) : preserved;
    };
    const auto succeed = [&](const WritingDocument& saved, const QString& path) {
        m_listener.saved(saved, LibraryFiles::contentHash(data), path);
        // A restored draft's history is written by the restore itself.
        if (!restoreData)
            m_with.revisions.recordRevision(saved, data, payload);
    };

    // A: the author's own file outside the library.
    bool fellBack = false;
    if (working.originalFileBookmark) {
        std::optional<LibraryError> failure;
        const auto outside = bookmarkPath(*working.originalFileBookmark);
        const QString path = outside.value_or(QString::fromUtf8(*working.originalFileBookmark));
        // The author's file (or its folder) gone is a location that no longer resolves: the
        // words go to the library instead of a file and folders made anew where they were.
        if (!outside || !QFileInfo(*outside).isFile()) {
            failure = LibraryError::fromFile({FileError::Kind::NotFound, path, {}});
        } else {
            std::optional<QString> outsideKept;
            if (!restoreData) {
                auto kept = co_await m_scope(keepOutsideVersionIfChanged(working, path, data));
                // The author's file holds a version that could not be kept: it is not replaced,
                // and the save does not move to the library's storage either.
                if (!kept)
                    co_return Unexpected(kept.error());
                outsideKept = *kept;
            }
            auto preserved = co_await m_scope(
                preserveSavedContentBeforeClearing(working, path, data, restoreData.has_value()));
            if (!preserved) {
                failure = preserved.error();
            } else if (auto again = turnChecks(id, token)) {
                failure = *again;
            } else if (auto written = m_with.files.write(data, path, expectedFor(bound(*preserved, outsideKept)));
                       !written) {
                failure = written.error();
            } else {
                working.originalFileURL = QUrl::fromLocalFile(path);
                succeed(working, path);
                co_return working;
            }
        }
        const bool fallBack = !restoreData && !contentCopy.isEmpty() && !failure->isCancellation()
                              && failure->kind != LibraryError::Kind::cloudDocumentDeleted;
        if (!fallBack)
            co_return Unexpected(*failure);
        // The failure's own description may end its sentence already.
        QString cause = failure->description();
        while (cause.endsWith(u'.'))
            cause.chop(1);
        m_listener.notice(QStringLiteral("Could not access original file location: ") + cause
                         + QStringLiteral(". Saving to app storage instead."));
        working.originalFileBookmark.reset();
        working.originalFileURL.reset();
        fellBack = true;
    }

    // B: the library's own storage.
    auto conflict = resolveConflictDocumentIfNeeded(working, data);
    if (!conflict)
        co_return Unexpected(conflict.error());
    if (*conflict) {
        if (restoreData)
            co_return Unexpected(LibraryError::historyChanged());
        working = **conflict;
    }
    const QString path = m_with.folders.documentFile(working);
    std::optional<QString> outsideKept;
    // After a fallback the hash last loaded or written is the outside file's: a library file
    // left from before the document moved out is this library's own older copy, not a version
    // another program wrote.
    if (!restoreData && !fellBack) {
        auto kept = co_await m_scope(keepOutsideVersionIfChanged(working, path, data));
        if (!kept)
            co_return Unexpected(kept.error());
        outsideKept = *kept;
    }
    auto preserved = co_await m_scope(preserveSavedContentBeforeClearing(working, path, data, restoreData.has_value()));
    if (!preserved)
        co_return Unexpected(preserved.error());
    if (auto failure = turnChecks(id, token))
        co_return Unexpected(*failure);
    if (auto written = m_with.files.write(data, path, expectedFor(bound(*preserved, outsideKept))); !written)
        co_return Unexpected(written.error());
    m_with.files.dateAsDraft(path, working.lastModified);
    succeed(working, path);
    co_return working;
}

// ---- the guards ----------------------------------------------------------------------------

QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentWriter::preserveSavedContentBeforeClearing(
    WritingDocument document, QString path, QByteArray newData, bool isRestore)
{
    if (isRestore || !document.content.isEmpty() || !QFileInfo(path).isFile())
        co_return std::optional<QString>();
    auto bytes = m_with.files.read(path);
    if (!bytes)
        co_return Unexpected(bytes.error());
    auto decoded = documentcodec::readText(*bytes, document.originalFormat);
    if (!decoded)
        co_return Unexpected(LibraryError::fromFormat(decoded.error()));
    const QString hash = LibraryFiles::contentHash(*bytes);
    if (decoded->isEmpty())
        co_return std::optional<QString>(hash);
    // Without a history to keep the old text in, nothing is cleared.
    RevisionSnapshotStore* store = m_with.revisions.revisionSnapshots();
    if (!store)
        co_return Unexpected(LibraryError::historyUnavailable());
    const QString idText = Uuid::canonical(document.id);
    const QString formatText = toRaw(document.originalFormat);
    const QString text = decoded->string();
    auto preserved = co_await m_scope(
        store->preserveBeforeClearing(idText, document.lastModified, formatText, *bytes, text, newData));
    if (!preserved)
        co_return Unexpected(RevisionRestorer::historyError(preserved.error()));
    // The write that follows must still find exactly these bytes.
    co_return std::optional<QString>(hash);
}

// A file that holds neither what this library last read or wrote nor what it is about to write
// was changed by another program. Its version becomes the newest revision before the save
// replaces it, and the write that follows must still find exactly those bytes. Without a place
// in the history the file is left as it is and the save fails.
QCoro::Task<Expected<std::optional<QString>, LibraryError>> DocumentWriter::keepOutsideVersionIfChanged(
    WritingDocument document, QString path, QByteArray newData)
{
    const auto loaded = m_with.entries.loadedContentHash(document.id);
    const QFileInfo info(path);
    if (!loaded || !info.isFile())
        co_return std::optional<QString>();
    auto bytes = m_with.files.read(path);
    if (!bytes)
        co_return Unexpected(bytes.error());
    const QString current = LibraryFiles::contentHash(*bytes);
    if (current == *loaded || current == LibraryFiles::contentHash(newData))
        co_return std::optional<QString>();

    const QString name = document.title.trimmed().isEmpty() ? QStringLiteral("Untitled") : document.title.trimmed();
    const auto notKept = [&name](const QString& reason) {
        return Unexpected(LibraryError::other(
            QCoreApplication::translate("DocumentWriter",
                                        "“%1” was changed by another program, and that version could not be kept in "
                                        "the version history, so it was left as it is: %2")
                .arg(name, reason)));
    };
    RevisionSnapshotStore* store = m_with.revisions.revisionSnapshots();
    if (!store)
        co_return notKept(LibraryError::historyUnavailable().description());
    // The other program's bytes are kept as they are; their text is what the history shows.
    const auto decoded = documentcodec::readText(*bytes, document.originalFormat);
    const QString text = decoded ? decoded->string() : QString();
    // Dated when the other program wrote it, but never after the author's own version.
    QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid() || modified > document.lastModified)
        modified = document.lastModified;
    auto kept = co_await m_scope(store->preserveOutsideVersion(Uuid::canonical(document.id), modified,
                                                               toRaw(document.originalFormat), *bytes, text));
    if (!kept)
        co_return notKept(RevisionRestorer::historyError(kept.error()).description());
    // The save goes through: the author hears news, not a failure.
    if (m_listener.information)
        m_listener.information(QCoreApplication::translate("DocumentWriter",
                                                           "“%1” was changed by another program since Mirefell last "
                                                           "read or saved it. That version is kept in the version "
                                                           "history, and your version replaces it.")
                                   .arg(name));
    co_return std::optional<QString>(current);
}

QString DocumentWriter::conflictCopyTitle(const QString& title, const QDateTime& now)
{
    QString base = title.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Untitled");
    return base + QStringLiteral(" (Conflict copy - ") + LibraryCloudFolder::currentDeviceName() + u' '
           + QLocale().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm")) + u')';
}

Expected<std::optional<WritingDocument>, LibraryError> DocumentWriter::resolveConflictDocumentIfNeeded(
    const WritingDocument& document, const QByteArray& pendingSaveData)
{
    if (!m_with.folders.cloudDocumentsDirectory() || document.originalFileBookmark)
        return std::optional<WritingDocument>();
    const auto loaded = m_with.entries.loadedContentHash(document.id);
    const QString path = m_with.folders.documentFile(document);
    if (!loaded || !QFileInfo(path).isFile())
        return std::optional<WritingDocument>();
    auto bytes = m_with.files.read(path);
    if (!bytes)
        return Unexpected(bytes.error());
    const QString current = LibraryFiles::contentHash(*bytes);
    if (current == *loaded || current == LibraryFiles::contentHash(pendingSaveData))
        return std::optional<WritingDocument>();

    const std::optional<SyncedDocumentMetadata> metadata = m_with.cloud.syncedMetadata(document.id);
    WritingDocument theirs = document;
    theirs.originalFormat = metadata ? metadata->originalFormat : document.originalFormat;
    auto content = documentcodec::readText(*bytes, theirs.originalFormat);
    if (!content)
        return Unexpected(LibraryError::fromFormat(content.error()));
    theirs.content = *content;
    if (metadata) {
        theirs.title = metadata->title;
        theirs.lastModified = metadata->lastModified;
    } else if (const QDateTime modified = QFileInfo(path).lastModified(); modified.isValid()) {
        theirs.lastModified = modified.toUTC();
    }
    m_listener.changedElsewhere(theirs);

    WritingDocument copy = document;
    copy.id = QUuid::createUuid();
    const QDateTime now = m_with.clock.now();
    copy.title = conflictCopyTitle(document.title, now);
    copy.lastModified = now;
    copy.originalFileBookmark.reset();
    copy.originalFileURL.reset();
    return std::optional<WritingDocument>(copy);
}

} // namespace mirefell
