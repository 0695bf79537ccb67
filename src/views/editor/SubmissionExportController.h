#pragma once
// The editor screen's exports of its document: "Export to PDF" with the pages the editor shows,
// and the submission manuscript as DOCX, each through a save panel, answering the two export
// commands for the screen's editor scope. It also builds what the submission layout sends to
// the editor: the options (from the submission settings) and the manuscript page setup.
// The screen creates it, hands it what it needs through Host, and forwards its signals.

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
        // The whole document as it stands, for the library's submission export.
        std::function<std::optional<WritingDocument>()> documentSnapshot;
        // Writes the submission DOCX somewhere temporary; absent: the library exports documentSnapshot().
        std::function<QCoro::Task<Expected<QString, QString>>()> exportSubmissionDocXAction;
        // (dialog title, proposed file name, filter) -> path or ""; absent: a save panel.
        std::function<QString(const QString&, const QString&, const QString&)> chooseSaveLocation;
        // Absent: the default application (PDF) or the file manager (DOCX) opens the export.
        std::function<void(const QString&)> openExportedFile;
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
    QString saveLocation(const QString& title, const QString& proposed, const QString& filter);

    Host m_host;
    Settings& m_settings;
    QPointer<QWidget> m_dialogParent;
    std::vector<QMetaObject::Connection> m_observers;
};

} // namespace mirefell
