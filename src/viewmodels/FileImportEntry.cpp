/*
 * Carries an import through a chain of coroutines on the GUI thread, with only the file work on a
 * worker thread. handleFileImport() counts the running imports and passes the first path to
 * importFile(), which waits for readAndConvert(), asks the library to leave the current document,
 * stores and opens the new one, and posts commands for a waiting series and for navigation. Each
 * step runs only if the one before it succeeded. The failing exits clear the pending series, so
 * that a later import does not join a series chosen for this one.
 */
#include "viewmodels/FileImportEntry.h"

#include "platform/Logging.h"
#include "platform/Uuid.h"
#include "platform/docx/DocXError.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/NavigationDestination.h"
#include "services/import/DocumentImportService.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/LibraryViewState.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

MIREFELL_LOG(lcFileImport, "FileImport")

namespace mirefell {

namespace {

const QStringList importableSuffixes{QStringLiteral("rtf"),      QStringLiteral("docx"), QStringLiteral("doc"),
                                     QStringLiteral("html"),     QStringLiteral("htm"),  QStringLiteral("md"),
                                     QStringLiteral("markdown"), QStringLiteral("txt"),  QStringLiteral("text")};

// Calls tr() through the class so that this free function's text is looked up in the same
// translation context as the rest.
QString failed(const QString& reason)
{
    return FileImportEntry::tr("Failed to import document: %1").arg(reason);
}

} // namespace

FileImportEntry::FileImportEntry(DocumentManager& library, CommandCenter& commands, QObject* parent)
    : QObject(parent), m_library(library), m_commands(commands)
{
}

QString FileImportEntry::fileDialogFilter()
{
    QStringList patterns;
    for (const QString& suffix : importableSuffixes)
        patterns << QStringLiteral("*.") + suffix;
    // Besides the formats read as such, any text file (a .log, .csv, source code...): every
    // file type the system counts as plain text, which the import reads as plain text.
    const QMimeDatabase types;
    for (const QMimeType& type : types.allMimeTypes()) {
        if (!type.inherits(QStringLiteral("text/plain")))
            continue;
        // In a name filter spaces separate the patterns and a closing parenthesis ends them, so a
        // glob that contains either would spoil the whole filter. Globs already listed, such as
        // "*.txt", are not added twice.
        for (const QString& glob : type.globPatterns())
            if (!patterns.contains(glob) && !glob.contains(u' ') && !glob.contains(u')'))
                patterns << glob;
    }
    return tr("Documents (%1)").arg(patterns.join(u' '));
}

// Uses no object state, which is what lets importFile() run it on a worker. The outcome holds
// either a document with its bytes or an error message, and the caller tells them apart by the
// document.
FileImportEntry::ReadOutcome FileImportEntry::readAndConvert(const QString& path)
{
    ReadOutcome outcome;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only a regular file: a device or a pipe could be read forever.
    if (!info.exists() || !info.isFile()) {
        outcome.errorMessage = failed(tr("The file “%1” couldn’t be opened because there is no such file.").arg(name));
        return outcome;
    }
    if (info.size() > maximumFileBytes) {
        outcome.errorMessage = failed(tr("The file “%1” is %2, larger than the %3 Mirefell can import.")
                                          .arg(name, QLocale().formattedDataSize(info.size()),
                                               QLocale().formattedDataSize(maximumFileBytes)));
        return outcome;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.errorMessage = failed(tr("The file “%1” couldn’t be opened because you don’t have permission to view it.")
                                          .arg(name));
        return outcome;
    }
    // The size may have grown since it was checked: never read past the limit.
    QByteArray bytes = file.read(maximumFileBytes + 1);
    // A read that fails midway can still return the bytes it got, so the error is tested before
    // they are used; otherwise a cut-off file could be imported as if it were whole.
    if (file.error() != QFileDevice::NoError) {
        outcome.errorMessage = failed(tr("The file “%1” couldn’t be read.").arg(name));
        return outcome;
    }
    // The read asks for one byte beyond the limit so that this test can tell a full-sized file
    // from a larger one. With a limit of 10, a file of 10 bytes passes, while one of 12 yields 11
    // bytes and is refused.
    if (bytes.size() > maximumFileBytes) {
        outcome.errorMessage = failed(tr("The file “%1” is larger than the %2 Mirefell can import.")
                                          .arg(name, QLocale().formattedDataSize(maximumFileBytes)));
        return outcome;
    }
    auto imported = DocumentImportService::importFile(bytes, path);
    if (!imported) {
        const FormatError& error = imported.error();
        outcome.errorMessage = error.domain == DocXError::domain ? error.description() : failed(error.description());
        return outcome;
    }
    outcome.document = std::move(imported->document);
    outcome.bytes = std::move(imported->storedData);
    return outcome;
}

void FileImportEntry::clearPendingSeries()
{
    // A library may have no view state, and then there is no pending series to clear.
    if (LibraryViewState* view = LibraryViewState::of(m_library))
        view->pendingSeriesAttachmentID.reset();
}

QCoro::Task<bool> FileImportEntry::handleFileImport(QStringList chosenFiles)
{
    if (chosenFiles.isEmpty()) {
        clearPendingSeries();
        co_return false;
    }
    // A counter and not a flag, since calls can overlap: with two imports running, only the start
    // of the first and the end of the last emit the signal. The count changes before the signal,
    // so isImporting() already agrees with it.
    if (m_importing++ == 0)
        emit isImportingChanged(true);
    // When this object goes away during the import, the wait ends the coroutine without
    // touching it again.
    auto importing = importFile(chosenFiles.first());
    const bool imported = co_await m_scope(std::move(importing));
    if (--m_importing == 0)
        emit isImportingChanged(false);
    co_return imported;
}

QCoro::Task<bool> FileImportEntry::importFile(QString path)
{
    ++m_reading;
    // The path is captured by value because the worker may outlive this coroutine and its
    // parameters.
    QFuture<ReadOutcome> reading = QtConcurrent::run([path] { return readAndConvert(path); });
    ReadOutcome outcome = co_await m_scope(std::move(reading));
    // The read is over here although the import goes on: isReading() can be false while
    // isImporting() is still true.
    --m_reading;
    if (!outcome.document) {
        clearPendingSeries();
        qCWarning(lcFileImport).noquote() << "import refused:" << outcome.errorMessage;
        emit importFailed(outcome.errorMessage);
        co_return false;
    }

    // Asked only after the conversion, so a file that cannot be read leaves the current document
    // undisturbed. A refusal emits no importFailed, as it says nothing about the file.
    auto leaving = m_library.prepareForDocumentTransition();
    if (!co_await m_scope(std::move(leaving))) {
        clearPendingSeries();
        co_return false;
    }
    auto stored = m_library.storeImportedDocument(*outcome.document, outcome.bytes);
    if (!stored) {
        clearPendingSeries();
        emit importFailed(tr("Could not save the imported document: %1").arg(stored.error().description()));
        co_return false;
    }
    const WritingDocument document = *stored;
    const QString documentId = Uuid::canonical(document.id);
    m_library.openDocument(document);
    const LibraryViewState* view = LibraryViewState::of(m_library);
    // Takes a copy of the series id, and posts the command before clearPendingSeries() resets the
    // original. The series therefore applies to this one import.
    if (const auto series = view ? view->pendingSeriesAttachmentID : std::nullopt) {
        m_commands.post(CommandNames::attachDocumentToSeries, QVariant(),
                        QVariantMap{{QStringLiteral("seriesID"), *series}, {QStringLiteral("documentID"), documentId}});
        clearPendingSeries();
    }
    m_commands.post(CommandNames::navigateTo, QVariant(),
                    QVariantMap{{QStringLiteral("destination"),
                                 NavigationDestination::manuscriptWorkspace(documentId).toVariant()}});
    co_return true;
}

} // namespace mirefell
