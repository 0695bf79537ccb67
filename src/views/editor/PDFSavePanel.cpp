/*
 * Turns a copy of the text into a PDF file in two stages, a dialog that yields a path and a
 * background job that writes to it. The dialog's accepted path goes straight to exportTo, which
 * can also be called without any dialog. The job works on its own copies of its inputs, so later
 * edits do not reach it. Its one result, a path or an error text, is posted back through the
 * application's event loop.
 */
#include "views/editor/PDFSavePanel.h"

#include "platform/PrivateFolder.h"
#include "services/export/ExportFileInstaller.h"
#include "views/export/ExportSavePanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

namespace {

// Runs on the worker thread. The result starts as the destination, and a failing step replaces it
// with its error text.
Expected<QString, QString> exportAndInstall(const QString& destination, const AttributedString& text,
                                            const PageConfiguration& configuration,
                                            const PDFExportService::ExportOptions& options)
{
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_PDFSave_"));
    if (folder.isEmpty())
        return Unexpected(QObject::tr("The temporary folder for the export could not be created."));
    Expected<QString, QString> result = destination;
    const auto written =
        PDFExportService::exportToPDF(text, configuration, options, QDir(folder).filePath(QStringLiteral("export.pdf")));
    if (!written) {
        result = Unexpected(PDFExportService::description(written.error()));
    } else {
        const auto installed = ExportFileInstaller().install(*written, destination);
        if (!installed)
            result = Unexpected(installed.error().description());
    }
    // Both failure branches fall through to here, so an early return added above would leave the
    // folder behind.
    QDir(folder).removeRecursively(); // whatever happened; a failure here is of no concern
    return result;
}

} // namespace

QFileDialog* PDFSavePanel::exportWithSavePanel(QWidget* parent, const AttributedString& attributedText,
                                                const PageConfiguration& configuration,
                                                const PDFExportService::ExportOptions& options, Completion completion)
{
    // Characters no file name may hold become "_"; the rest of the title stays as written.
    QString name = options.title;
    // A slash would otherwise be read as a folder: "Part 1/2" is proposed as "Part 1_2.pdf" in the
    // home folder.
    name.replace(u'/', u'_').replace(QChar(0), u'_');
    auto* dialog = new ExportSavePanel(parent, QObject::tr("Export to PDF"),
                                       QDir::home().filePath(name + QStringLiteral(".pdf")),
                                       QObject::tr("PDF documents (*.pdf)"), {QStringLiteral("pdf")});
    dialog->setObjectName(QStringLiteral("ExportToPDFDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> context(parent);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [context, text = attributedText, configuration, options, completion](const QString& path) {
                         // A null parent also stops here, so nothing is exported without one.
                         if (path.isEmpty() || !context)
                             return;
                         exportTo(context, path, text, configuration, options, completion);
                     });
    dialog->open();
    return dialog;
}

void PDFSavePanel::exportTo(QObject* context, const QString& destination, const AttributedString& attributedText,
                            const PageConfiguration& configuration, const PDFExportService::ExportOptions& options,
                            Completion completion)
{
    // The guard holds back only the completion: if the context goes away, the export still runs
    // and the file is still installed.
    QPointer<QObject> guard(context);
    (void)QtConcurrent::run([guard, destination, text = attributedText, configuration, options, completion] {
        auto result = exportAndInstall(destination, text, configuration, options);
        QMetaObject::invokeMethod(
            qApp,
            [guard, completion, result = std::move(result)] {
                // Tested here rather than on the worker, because a widget is destroyed on this
                // thread and cannot vanish between the test and the call.
                if (guard && completion)
                    completion(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace mirefell
