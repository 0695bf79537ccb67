#pragma once
// The editor screen's exports of its document: "Export to PDF" with the pages the editor shows,
// and the submission manuscript as DOCX (written by the document itself), each to the place
// the author picks in a save panel, answering the two export commands for the screen's editor
// scope. The written PDF opens in the default application, the DOCX's folder in the file
// manager. It also builds what the submission layout sends to the editor: the options (from
// the submission settings) and the manuscript page setup.
// The screen's submission layout creates it and hands it what it needs through Host.

#include "platform/text/AttributedString.h"
#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/PageConfiguration.h"
#include "platform/Expected.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace mirefell {

class CommandCenter;
class EditableDocument;
class Settings;
struct CommandNotification;
struct WritingDocument;

class SubmissionExportController : public QObject {
    Q_OBJECT
public:
    struct Host {
        // The scope the export commands must name (the screen may be handed another document).
        std::function<QString()> editorScopeID;
        std::function<QString()> documentTitle;
        // Both editors' text into the document before an export reads it.
        std::function<void()> flushPendingEdits;
        // The text a PDF is made of and the pages it is laid out on, as the screen shows them.
        std::function<AttributedString()> exportedText;
        std::function<PageConfiguration()> pageConfiguration;
        // The document the screen edits (none: nothing to export); it writes its own
        // submission DOCX.
        std::function<EditableDocument*()> document;
        std::function<void(const QString&)> onShowError;
    };

    // `dialogParent` owns the controller and parents its panels and alerts.
    SubmissionExportController(Host host, Settings& settings, CommandCenter& commands, QWidget* dialogParent);
    ~SubmissionExportController() override;

    void exportToPDF();
    QCoro::Task<void> exportSubmissionDocX();

    // The options the submission layout sends with its formatting command: the stored contact
    // details (trimmed, placeholders for blanks) and this document's title; the layout always
    // makes the title page and never the end marker.
    ManuscriptSubmissionOptions resolvedSubmissionFormatOptions() const;
    // Letter pages with the submission running header (last name / title / page).
    PageConfiguration submissionPageConfiguration() const;

signals:
    void exportFinished(const QString& path);
    void exportFailed(const QString& message);

private:
    void handleCommand(const CommandNotification& n);
    // The chosen file, with `extension` whatever name was typed; empty when cancelled.
    QString saveLocation(const QString& title, const QString& proposed, const QString& filter, const QString& extension);

    Host m_host;
    Settings& m_settings;
    QPointer<QWidget> m_dialogParent;
    std::vector<QMetaObject::Connection> m_observers;
};

} // namespace mirefell
