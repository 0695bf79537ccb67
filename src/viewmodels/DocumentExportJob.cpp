/*
 * Carries an export from a request to a file at its destination: a producer writes a temporary
 * file, a worker thread installs it, and the temporary folder is removed. The format decides the
 * producer: a replaceable function for PDF, the library for the submission manuscript, the export
 * service for the rest. run() is one coroutine that holds the request for its whole life and
 * watches the services through guarded pointers, since they may be destroyed while it is
 * suspended. start() wraps it for callers that do not await. Failures pass through one local
 * helper that clears the status and, unless silent, shows the library's alert.
 */
#include "viewmodels/DocumentExportJob.h"

#include "services/audio/AudioNarrationExportService.h"
#include "services/export/DocumentExportService.h"
#include "services/export/ExportFileInstaller.h"
#include "services/export/ExportStatusCenter.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryDocumentExports.h"
#include "services/library/LibraryExporter.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace mirefell {

namespace {

DocumentExportJob::PdfProducer& storedPdfProducer()
{
    // One producer for the whole process, created on first use. An empty function means that none
    // was set, so passing an empty one to setPdfProducer() brings back the default.
    static DocumentExportJob::PdfProducer producer;
    return producer;
}

QString tr(const char* text)
{
    // The class is no QObject and has no tr() of its own, so this one looks texts up under the
    // context "DocumentExportSheet".
    return QCoreApplication::translate("DocumentExportSheet", text);
}

// The temporary file of a finished export goes with its folder once installed.
void removeTemporaryFolder(const QString& file)
{
    const QDir folder = QFileInfo(file).dir();
    const QString name = folder.dirName();
    // Both tests must hold before anything is deleted recursively: the folder's name has the
    // prefix, and the folder lies directly in the private temporary root. With a file at
    // root/Mirefell_x/a.pdf the folder Mirefell_x goes; with a file at root/a.pdf the folder is
    // the root itself, which is not its own parent, so it stays.
    if (name.startsWith(QStringLiteral("Mirefell_")) && QFileInfo(folder.path()).absolutePath() == QFileInfo(privateTemporaryRootPath()).absoluteFilePath())
        QDir(folder).removeRecursively();
}

// Shared by run() and the cancel action, which the status center may hold longer than the job
// lives. The flag is a plain bool, so both sides have to use it on the same thread.
struct CancelState {
    bool cancelled = false;
};

} // namespace

void DocumentExportJob::setPdfProducer(PdfProducer producer)
{
    storedPdfProducer() = std::move(producer);
}

DocumentExportJob::PdfProducer DocumentExportJob::pdfProducer(DocumentManager* library)
{
    // A producer that was set wins, and `library` is then ignored.
    if (storedPdfProducer())
        return storedPdfProducer();
    // The library's PDF exporter on the sheet's own document (never the library's current one).
    // Laid out and written on a worker thread: a whole book never stalls the window.
    return [library = QPointer<DocumentManager>(library)](WritingDocument document) -> QCoro::Task<Expected<QString, QString>> {
        // Checked when the PDF is made, not when the producer is created, so a library destroyed
        // in between gives an error text instead of a dangling pointer.
        if (!library)
            co_return Unexpected(tr("The document library is not available."));
        QCoro::Task<LibraryExporter::ExportResult> exporting = library->exports().exportAsPDF(std::move(document));
        const LibraryExporter::ExportResult written = co_await std::move(exporting);
        if (!written)
            co_return Unexpected(written.error().description());
        co_return *written;
    };
}

DocumentExportJob::Services DocumentExportJob::sharedServices(DocumentManager* library)
{
    return {&DocumentExportService::shared(), &ExportStatusCenter::shared(), library};
}

void DocumentExportJob::start(DocumentExportRequest request, Services services, std::function<void(bool)> finished)
{
    [](DocumentExportRequest request, Services services, std::function<void(bool)> finished) -> QCoro::Task<void> {
        // Request and callback are parameters, so they live in the coroutine's frame until the
        // end. The task starts at once and runs to its first suspension inside start(); a job that
        // fails before suspending, such as a submission manuscript without a library, calls
        // `finished(false)` before start() returns.
        QCoro::Task<bool> job = run(std::move(request), services);
        const bool ok = co_await std::move(job);
        if (finished)
            finished(ok);
    }(std::move(request), services, std::move(finished));
}

QCoro::Task<bool> DocumentExportJob::run(DocumentExportRequest request, Services services)
{
    const DocumentExportFormat format = request.format;
    const QString label = exportformat::displayName(format);
    const bool audio = exportformat::isAudio(format);
    QPointer<ExportStatusCenter> status(services.statusCenter);
    QPointer<DocumentExportService> exporter(services.exportService);
    QPointer<DocumentManager> library(services.library);
    auto cancel = std::make_shared<CancelState>();

    std::function<void()> cancelAction;
    // Other formats pass an empty action and leave `cancelled` false to the end.
    if (audio) {
        cancelAction = [cancel, exporter] {
            cancel->cancelled = true;
            AudioNarrationExportService::shared().cancelExport();
            if (exporter)
                exporter->cancel();
        };
    }
    // Begun while another export runs, this one takes over the status row and its cancel action.
    if (status)
        status->beginExport(label, audio ? ExportStatusCenter::ExportKind::audioNarration : ExportStatusCenter::ExportKind::generic,
                            audio, cancelAction);

    // It captures locals of this coroutine by reference, so it must not be kept beyond run(). A
    // silent failure still clears the status row.
    const auto fail = [&](const QString& message, bool silent) {
        if (status)
            status->clear();
        if (!silent && library)
            library->showErrorMessage(tr("Export failed: ") + message);
    };

    // 1. The temporary file.
    QString produced;
    QStringList warnings;
    if (audio && request.coverWarning && !request.coverWarning->isEmpty())
        warnings << *request.coverWarning;
    if (format == DocumentExportFormat::pdf) {
        // The producer outlives its task: a coroutine lambda keeps its captures in the lambda.
        const PdfProducer producer = pdfProducer(library);
        QCoro::Task<Expected<QString, QString>> task = producer(request.document);
        const Expected<QString, QString> pdf = co_await std::move(task);
        if (!pdf) {
            fail(pdf.error(), false);
            co_return false;
        }
        produced = *pdf;
    } else if (format == DocumentExportFormat::submissionManuscript) {
        if (!library) {
            fail(tr("The document library is not available."), false);
            co_return false;
        }
        QCoro::Task<LibraryExporter::ExportResult> task =
            library->exports().exportAsSubmissionDocX(request.document, request.submissionOptions);
        const LibraryExporter::ExportResult docx = co_await std::move(task);
        if (!docx) {
            fail(docx.error().description(), false);
            co_return false;
        }
        produced = *docx;
    } else {
        if (!exporter) {
            fail(tr("The export service is not available."), false);
            co_return false;
        }
        QCoro::Task<DocumentExportService::Result> task = exporter->exportDocument(
            request.document, format, request.metadata,
            format == DocumentExportFormat::audiobook ? request.audiobookOptions : std::nullopt);
        const DocumentExportService::Result file = co_await std::move(task);
        if (!file) {
            // Only the cancellation itself ends quietly: another failure the stopped service
            // reports is the author's to see.
            fail(file.error().description(), file.error().isCancellation());
            co_return false;
        }
        produced = *file;
    }
    // Catches a cancel that came too late to stop the producer, which then delivered a file all
    // the same. This is the last check of the flag before installation.
    if (cancel->cancelled) {
        // The file is removed by itself first, because removeTemporaryFolder() leaves a folder
        // alone that fails its tests.
        QFile::remove(produced);
        removeTemporaryFolder(produced);
        fail({}, true);
        co_return false;
    }

    // 2. Install it at the destination, off the GUI thread.
    const QString destination = request.destination;
    QFuture<Expected<void, ExportFileInstaller::InstallError>> installing =
        QtConcurrent::run(QThreadPool::globalInstance(), [produced, destination] {
            return ExportFileInstaller().install(produced, destination);
        });
    const Expected<void, ExportFileInstaller::InstallError> installed = co_await installing;
    if (!installed) {
        QFile::remove(produced);
        removeTemporaryFolder(produced);
        fail(installed.error().description(), false);
        co_return false;
    }
    removeTemporaryFolder(produced);
    // Reported only after installation, so a completed status means the file is at the
    // destination. A cover warning goes along with the success and does not turn it into a
    // failure.
    if (status)
        status->completeExport(label, destination,
                               warnings.isEmpty() ? std::nullopt : std::optional<QString>(warnings.join(u' ')));
    co_return true;
}

} // namespace mirefell
