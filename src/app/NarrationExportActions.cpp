#include "app/NarrationExportActions.h"

#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/ExportStatusCenter.h"
#include "services/library/DocumentManager.h"

#include "views/export/ExportFolder.h"
#include "views/export/ExportSavePanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace mirefell {

namespace {

// Moves a finished export from its temporary folder to the destination, replacing a file there.
// Runs off the GUI thread. Returns an error text, or an empty string on success.
QString installExport(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    if (QFileInfo(source).canonicalFilePath() == target.canonicalFilePath() && target.exists())
        return {};
    if (!QFileInfo(source).isFile())
        return QObject::tr("The completed export could not be read as a file.");
    if (target.isDir())
        return QObject::tr("The selected export destination is a folder.");
    // Copy beside the destination first, then rename over it, so a failure never leaves half a file.
    const QString staging = destination + QStringLiteral(".mirefell-partial");
    QFile::remove(staging);
    if (!QFile::copy(source, staging)) {
        QFile::remove(staging);
        return QObject::tr("The export could not be written to %1.").arg(QDir::toNativeSeparators(destination));
    }
    if (QFile::exists(destination) && !QFile::remove(destination)) {
        QFile::remove(staging);
        return QObject::tr("The existing file at %1 could not be replaced.").arg(QDir::toNativeSeparators(destination));
    }
    if (!QFile::rename(staging, destination)) {
        QFile::remove(staging);
        return QObject::tr("The export could not be written to %1.").arg(QDir::toNativeSeparators(destination));
    }
    return {};
}

void removeExportFolder(const QString& output)
{
    const QDir folder = QFileInfo(output).dir();
    if (folder.dirName().startsWith(QStringLiteral("Mirefell_AudioExport_")))
        QDir(folder).removeRecursively();
}

QCoro::Task<void> runExport(QPointer<QMainWindow> window, QPointer<DocumentManager> libraryPointer,
                            AudioNarrationFileFormat format)
{
    if (!libraryPointer)
        co_return;
    auto& library = *libraryPointer;
    // The copy the export works on holds what the author typed a moment ago.
    library.flushOpenEditor();
    auto& service = AudioNarrationExportService::shared();
    const auto& current = library.currentDocument();
    auto showError = [window](const QString& message) {
        QMessageBox::warning(window, QObject::tr("Error"), QObject::tr("Export failed: ") + message);
    };
    if (!current || !current->isContentLoaded()) {
        showError(QObject::tr("No document is open."));
        co_return;
    }
    if (service.isExporting()) {
        showError(AudioExportError::of(AudioExportError::Kind::exportInProgress).description());
        co_return;
    }
    const WritingDocument document = *current;
    const QString extension = fileExtension(format);
    const QString suggested =
        ExportFolder::startPath(AudioNarrationExportService::sanitizeFilename(document.title) + u'.' + extension);
    const QString filter = format == AudioNarrationFileFormat::audiobook ? QObject::tr("Audiobook (*.m4b)")
                                                                          : QObject::tr("Audio Narration (*.m4a)");
    const QString destination = ExportSavePanel::ask(window, QObject::tr("Export"), suggested, filter, {extension});
    ExportFolder::remember(destination);
    if (destination.isEmpty() || !window)
        co_return;

    // The export reports to the shared status the header shows, as every other export does: its
    // share done, a Cancel while it runs, and the finished file with any warning the export left.
    auto& status = ExportStatusCenter::shared();
    const QString label = exportformat::displayName(format == AudioNarrationFileFormat::audiobook
                                                        ? DocumentExportFormat::audiobook
                                                        : DocumentExportFormat::audioNarration);
    // Shared with the cancel action, which the status centre can still hold after this export has
    // ended, so the flag outlives the export's own frame.
    const auto cancelled = std::make_shared<bool>(false);
    status.beginExport(label, ExportStatusCenter::ExportKind::audioNarration, true, [&service, cancelled] {
        *cancelled = true;
        service.cancelExport();
    });

    AudioNarrationExportService::Result result = Unexpected(AudioExportError::of(AudioExportError::Kind::cancelled));
    if (format == AudioNarrationFileFormat::audiobook) {
        // The file's author tag carries the author's name; a surname alone when no full name is stored.
        QString author = SubmissionPreferences::authorName.value(Settings::standard()).trimmed();
        if (author.isEmpty())
            author = SubmissionPreferences::authorLastName.value(Settings::standard()).trimmed();
        const AudiobookExportOptions options{document.title, author, std::nullopt};
        result = co_await service.exportAudiobook(document, options);
    } else {
        result = co_await service.exportDocument(document);
    }
    if (!result) {
        status.clear();
        if (!result.error().isCancellation() && !*cancelled && window)
            showError(result.error().description());
        co_return;
    }
    const QString output = result->filePath;
    if (*cancelled) {
        removeExportFolder(output);
        status.clear();
        co_return;
    }
    // The future is a named local, never a lambda written inside the co_await: g++ 12 destroys
    // such a closure twice, which frees the strings it captured while this frame still holds them.
    QFuture<QString> installing = QtConcurrent::run([output, destination] {
        const QString error = installExport(output, destination);
        removeExportFolder(output);
        return error;
    });
    const QString installError = co_await installing;
    if (!installError.isEmpty()) {
        status.clear();
        if (window)
            showError(installError);
        co_return;
    }
    status.completeExport(label, destination,
                          result->warning.isEmpty() ? std::nullopt : std::optional<QString>(result->warning));
}

} // namespace

void addNarrationExportActions(QMainWindow* window, QMenu* fileMenu, DocumentManager& library)
{
    QPointer<QMainWindow> target(window);
    QPointer<DocumentManager> lib(&library);
    auto* narration = fileMenu->addAction(QObject::tr("Export Audio Narration (.m4a)…"));
    narration->setObjectName(QStringLiteral("exportAudioNarrationAction"));
    QObject::connect(narration, &QAction::triggered, window,
                     [target, lib] { runExport(target, lib, AudioNarrationFileFormat::narration); });
    auto* audiobook = fileMenu->addAction(QObject::tr("Export Audiobook (.m4b)…"));
    audiobook->setObjectName(QStringLiteral("exportAudiobookAction"));
    QObject::connect(audiobook, &QAction::triggered, window,
                     [target, lib] { runExport(target, lib, AudioNarrationFileFormat::audiobook); });
    // Only one audio export runs at a time.
    auto& service = AudioNarrationExportService::shared();
    QObject::connect(&service, &AudioNarrationExportService::isExportingChanged, narration,
                     [narration, audiobook](bool exporting) {
                         narration->setEnabled(!exporting);
                         audiobook->setEnabled(!exporting);
                     });
}

} // namespace mirefell
