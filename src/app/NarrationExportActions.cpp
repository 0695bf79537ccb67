#include "app/NarrationExportActions.h"

#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/library/DocumentManager.h"

#include "views/components/ExportFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QStatusBar>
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

QCoro::Task<void> runExport(QPointer<QMainWindow> window, AudioNarrationFileFormat format)
{
    auto& library = DocumentManager::shared();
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
    QString destination = QFileDialog::getSaveFileName(window, QObject::tr("Export"), suggested, filter);
    ExportFolder::remember(destination);
    if (destination.isEmpty() || !window)
        co_return;
    if (QFileInfo(destination).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        destination += u'.' + extension;

    auto* progress = new QProgressDialog(format == AudioNarrationFileFormat::audiobook
                                             ? QObject::tr("Exporting Audiobook (.m4b)…")
                                             : QObject::tr("Exporting Audio Narration (.m4a)…"),
                                         QObject::tr("Cancel"), 0, 100, window);
    progress->setObjectName(QStringLiteral("NarrationExportProgress"));
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    QPointer<QProgressDialog> guard(progress);
    // Shared with the Cancel handler, which can still run after this export has ended (the
    // dialog is deleted later), so the flag outlives the export's own frame.
    const auto cancelled = std::make_shared<bool>(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [&service, cancelled] {
        *cancelled = true;
        service.cancelExport();
    });
    const auto connection = QObject::connect(&service, &AudioNarrationExportService::exportProgressChanged, progress,
                                             [progress](double value) { progress->setValue(int(value * 100)); });
    progress->show();

    AudioNarrationExportService::Result result = Unexpected(AudioExportError::of(AudioExportError::Kind::cancelled));
    if (format == AudioNarrationFileFormat::audiobook) {
        const AudiobookExportOptions options{
            document.title, SubmissionPreferences::authorLastName.value(Settings::standard()), std::nullopt};
        result = co_await service.exportAudiobook(document, options);
    } else {
        result = co_await service.exportDocument(document);
    }
    QObject::disconnect(connection);
    if (!result) {
        if (guard)
            guard->deleteLater();
        if (!result.error().isCancellation() && window)
            showError(result.error().description());
        co_return;
    }
    const QString output = result->filePath;
    if (*cancelled) {
        removeExportFolder(output);
        if (guard)
            guard->deleteLater();
        co_return;
    }
    if (guard) {
        guard->setLabelText(QObject::tr("Saving…"));
        guard->setCancelButton(nullptr);
    }
    // The future is a named local, never a lambda written inside the co_await: g++ 12 destroys
    // such a closure twice, which frees the strings it captured while this frame still holds them.
    QFuture<QString> installing = QtConcurrent::run([output, destination] {
        const QString error = installExport(output, destination);
        removeExportFolder(output);
        return error;
    });
    const QString installError = co_await installing;
    if (guard)
        guard->deleteLater();
    if (!window)
        co_return;
    if (!installError.isEmpty()) {
        showError(installError);
        co_return;
    }
    if (!result->warning.isEmpty())
        QMessageBox::information(window, QObject::tr("Export"), result->warning);
    window->statusBar()->showMessage(QObject::tr("Exported %1").arg(QFileInfo(destination).fileName()), 8000);
}

} // namespace

void addNarrationExportActions(QMainWindow* window, QMenu* fileMenu)
{
    QPointer<QMainWindow> target(window);
    auto* narration = fileMenu->addAction(QObject::tr("Export Audio Narration (.m4a)…"));
    narration->setObjectName(QStringLiteral("exportAudioNarrationAction"));
    QObject::connect(narration, &QAction::triggered, window,
                     [target] { runExport(target, AudioNarrationFileFormat::narration); });
    auto* audiobook = fileMenu->addAction(QObject::tr("Export Audiobook (.m4b)…"));
    audiobook->setObjectName(QStringLiteral("exportAudiobookAction"));
    QObject::connect(audiobook, &QAction::triggered, window,
                     [target] { runExport(target, AudioNarrationFileFormat::audiobook); });
    // Only one audio export runs at a time.
    auto& service = AudioNarrationExportService::shared();
    QObject::connect(&service, &AudioNarrationExportService::isExportingChanged, narration,
                     [narration, audiobook](bool exporting) {
                         narration->setEnabled(!exporting);
                         audiobook->setEnabled(!exporting);
                     });
}

} // namespace mirefell
