#pragma once

// The paginated editor's "Export to PDF": a save dialog proposes "<title>.pdf"; once the author
// confirms a place, the PDF is drawn from the editor's pages on a worker thread into a private
// temporary folder and then put at the chosen place (replacing a file there), so a failed
// export never leaves a half-written file. The completion runs on the GUI thread, and not at all
// when the author cancels or `context` is gone.

#include "models/writing/PageConfiguration.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "services/export/PDFExportService.h"

#include <QString>

#include <functional>

class QFileDialog;
class QObject;
class QWidget;

namespace mirefell {

namespace PDFSavePanel {

// Success carries the chosen path, failure the text to show.
using Completion = std::function<void(Expected<QString, QString>)>;

// Opens the dialog window-modal over `parent` and returns at once; the dialog deletes itself
// when closed.
QFileDialog* exportWithSavePanel(QWidget* parent, const AttributedString& attributedText,
                                 const PageConfiguration& configuration,
                                 const PDFExportService::ExportOptions& options, Completion completion);

// What follows a confirmed dialog: export and install on a worker thread, `completion` on the
// GUI thread while `context` lives.
void exportTo(QObject* context, const QString& destination, const AttributedString& attributedText,
              const PageConfiguration& configuration, const PDFExportService::ExportOptions& options,
              Completion completion);

} // namespace PDFSavePanel

} // namespace mirefell
