/*
 * Turns the two export commands into files on disk. Both exports flush pending text, ask for a
 * destination, mark the shared status as running, do the work asynchronously, then settle that
 * status and announce the result by signal. The PDF is rendered on a worker thread with a future
 * watcher reporting back; the DOCX is a coroutine that awaits the document's own export and then
 * an install step. Two const methods build the options and page setup of the submission layout
 * from the settings and the host's title.
 */
#include "views/editor/SubmissionExportController.h"

#include "models/writing/SubmissionPreferences.h"
#include "models/writing/WritingDocument.h"
#include "platform/FileManagerReveal.h"
#include "platform/Settings.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/ExportFileInstaller.h"
#include "services/export/ExportStatusCenter.h"
#include "services/export/PDFExportService.h"
#include "services/library/EditableDocument.h"

#include <QDesktopServices>
#include "views/export/ExportFolder.h"
#include "views/export/ExportSavePanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

// `document` and `onShowError` may be left empty, since they are tested before use; the other host
// functions are called unchecked and must be set. The settings are kept by reference and have to
// outlive the controller.
SubmissionExportController::SubmissionExportController(Host host, Settings& settings, CommandCenter& commands,
                                                       QWidget* dialogParent)
    : QObject(dialogParent), m_host(std::move(host)), m_settings(settings), m_dialogParent(dialogParent)
{
    for (QLatin1String name : {CommandNames::exportToPDF, CommandNames::exportSubmissionDocX})
        m_observers.push_back(commands.observe(name, this, [this](const CommandNotification& n) { handleCommand(n); }));
}

SubmissionExportController::~SubmissionExportController()
{
    // Each observer's lambda captures `this`, so the connections made in the constructor are
    // dropped here.
    for (const auto& c : m_observers)
        CommandCenter::removeObserver(c);
}

void SubmissionExportController::handleCommand(const CommandNotification& n)
{
    // Only the editor the command names exports.
    const QString scope = m_host.editorScopeID();
    // An empty scope is turned away before the match, so a screen without a scope answers neither
    // command.
    if (scope.isEmpty() || !ActiveDocumentEditorScopeStore::matches(n, scope))
        return;
    if (n.name == CommandNames::exportToPDF)
        exportToPDF();
    else if (n.name == CommandNames::exportSubmissionDocX)
        exportSubmissionDocX();
}

ManuscriptSubmissionOptions SubmissionExportController::resolvedSubmissionFormatOptions() const
{
    ManuscriptSubmissionOptions options = SubmissionPreferences::resolved(m_settings);
    // A blank title falls back to the one a default-constructed options object carries.
    options.manuscriptTitle =
        SubmissionPreferences::resolvedField(m_host.documentTitle(), ManuscriptSubmissionOptions().manuscriptTitle);
    // The layout command is what lays out the first-page title sheet, whatever the export sheet's
    // choices for exported files are.
    options.includeTitlePage = true;
    options.appendTheEnd = false;
    return options;
}

PageConfiguration SubmissionExportController::submissionPageConfiguration() const
{
    // A blank last name gets the same kind of fallback as the title in the options above.
    const QString last = SubmissionPreferences::resolvedField(SubmissionPreferences::authorLastName.value(m_settings),
                                                              ManuscriptSubmissionOptions().authorLastName);
    return PageConfiguration::submissionManuscript(HeaderContent::submissionManuscript(last, m_host.documentTitle()));
}

QString SubmissionExportController::saveLocation(const QString& title, const QString& proposed, const QString& filter,
                                                 const QString& extension)
{
    const QString start = ExportFolder::startPath(proposed);
    const QString chosen = ExportSavePanel::ask(m_dialogParent ? m_dialogParent->window() : nullptr, title, start,
                                                filter, {extension});
    ExportFolder::remember(chosen);
    return chosen;
}

void SubmissionExportController::exportToPDF()
{
    // Has to come before the title and the text are read, or the export could miss what was typed
    // last.
    m_host.flushPendingEdits();
    const QString documentTitle = m_host.documentTitle();
    const QString title = documentTitle.isEmpty() ? tr("Untitled") : documentTitle;
    const QString destination = saveLocation(tr("Export to PDF"), title + QStringLiteral(".pdf"), tr("PDF (*.pdf)"),
                                                   QStringLiteral("pdf"));
    // Leaving before beginExport means a cancelled panel has no running status to take back.
    if (destination.isEmpty())
        return;
    PDFExportService::ExportOptions options;
    options.title = title;
    // Unlike in the running header, no placeholder is substituted here for a blank last name.
    options.author = SubmissionPreferences::authorLastName.value(m_settings).trimmed();
    const PageConfiguration configuration = m_host.pageConfiguration();
    options.includePageNumbers = configuration.showPageNumbers;
    options.includeHeaders = true;
    options.includeFooters = true;
    options.compressionQuality = 0.8;
    const AttributedString content = m_host.exportedText();
    // The header shows the export running and then its file, as for every other export.
    const QString label = exportformat::displayName(DocumentExportFormat::pdf);
    ExportStatusCenter::shared().beginExport(label, ExportStatusCenter::ExportKind::generic, false);
    // The watcher is a child of the controller and the handler's context is the controller too, so
    // the handler cannot run on a destroyed one.
    auto* watcher = new QFutureWatcher<PDFExportService::ExportResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, label] {
        watcher->deleteLater();
        const auto result = watcher->result();
        if (!result) {
            ExportStatusCenter::shared().clear();
            const QString message = PDFExportService::description(result.error());
            emit exportFailed(message);
            QMessageBox box(QMessageBox::Warning, tr("Export Failed"), tr("Export Failed"), QMessageBox::Ok,
                            m_dialogParent);
            box.setInformativeText(message);
            box.exec();
            return;
        }
        ExportStatusCenter::shared().completeExport(label, *result);
        emit exportFinished(*result);
        QDesktopServices::openUrl(QUrl::fromLocalFile(*result));
    });
    // Set only after connecting, so that a quick export cannot finish unnoticed. The lambda holds
    // copies, so the worker touches neither the controller nor the host.
    watcher->setFuture(QtConcurrent::run([content, configuration, options, destination] {
        return PDFExportService::exportToPDF(content, configuration, options, destination);
    }));
}

QCoro::Task<void> SubmissionExportController::exportSubmissionDocX()
{
    m_host.flushPendingEdits();
    // The coroutine does not keep the controller alive, so `self` is tested after each co_await
    // before a member is used again. The label and destination are locals of the coroutine and
    // stay valid either way.
    QPointer<SubmissionExportController> self(this);
    const QString documentTitle = m_host.documentTitle();
    const QString title = documentTitle.isEmpty() ? tr("Untitled") : documentTitle;
    const QString destination =
        saveLocation(tr("Export Submission DOCX"), title + QStringLiteral("-submission.docx"), tr("Word Document (*.docx)"),
                     QStringLiteral("docx"));
    if (destination.isEmpty())
        co_return;
    const QString label = exportformat::displayName(DocumentExportFormat::submissionManuscript);
    ExportStatusCenter::shared().beginExport(label, ExportStatusCenter::ExportKind::generic, false);
    // Starting from an error lets a missing document take the ordinary failure path below, which
    // also clears the status begun above.
    Expected<QString, QString> written = Unexpected(tr("No document is currently open."));
    // This screen's document, as the editor shows it: never another window's draft.
    if (EditableDocument* document = m_host.document ? m_host.document() : nullptr) {
        auto exporting = document->exportSubmissionDocX();
        written = co_await std::move(exporting);
    }
    // The status is shared and outlives the controller, so it is cleared even then; the manuscript
    // is not installed at the destination.
    if (!self) {
        ExportStatusCenter::shared().clear();
        co_return;
    }
    if (!written) {
        ExportStatusCenter::shared().clear();
        emit exportFailed(written.error());
        if (m_host.onShowError)
            m_host.onShowError(tr("Submission export failed: ") + written.error());
        co_return;
    }
    const QString source = *written;
    // The document returned the path it wrote; a worker thread now installs that file at the
    // chosen destination. An empty string stands for success, other text is the error.
    QFuture<QString> installing = QtConcurrent::run([source, destination] {
        const auto r = ExportFileInstaller().install(source, destination);
        return r ? QString() : r.error().description();
    });
    const QString installed = co_await std::move(installing);
    // The install has already run by now, so its outcome still goes into the shared status; only
    // the signals, the error message and the folder view are skipped.
    if (!self) {
        if (installed.isEmpty())
            ExportStatusCenter::shared().completeExport(label, destination);
        else
            ExportStatusCenter::shared().clear();
        co_return;
    }
    if (!installed.isEmpty()) {
        ExportStatusCenter::shared().clear();
        emit exportFailed(installed);
        if (m_host.onShowError)
            m_host.onShowError(tr("Submission export failed: ") + installed);
        co_return;
    }
    ExportStatusCenter::shared().completeExport(label, destination);
    emit exportFinished(destination);
    // The new file shown selected in its folder (its folder alone where no file manager answers).
    FileManagerReveal::showItem(destination);
}

} // namespace mirefell
