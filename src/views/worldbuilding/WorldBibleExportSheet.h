#pragma once
// "Export World Bible…" of the worldbuilding window: the world this window shows (its world
// setting and every record the world scope admits, characters included) as one Markdown
// document, HTML page or PDF. The author picks the format and the title, then the file; the
// records are read on the GUI thread into the Markdown text, and the page or PDF is made and
// written on a worker while the sheet shows its progress. A written file is shown in the
// export share sheet; a failure is reported with its reason and nothing is left half written.

#include "services/portability/WorldbuildingExportService.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace mirefell {

class WorldbuildingDashboardState;

class WorldBibleExportSheet : public QDialog {
    Q_OBJECT
public:
    explicit WorldBibleExportSheet(WorldbuildingDashboardState& state, QWidget* parent = nullptr);

    QComboBox* formatPicker() const { return m_format; }
    QLineEdit* titleField() const { return m_title; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    bool isExporting() const { return m_running; }

    WorldbuildingExportFormat format() const;
    // The proposed file name: the title with characters file systems refuse replaced, and the
    // format's extension.
    static QString fileName(const QString& title, WorldbuildingExportFormat format);

    void reject() override;

signals:
    // Emitted once the file is written, with its path.
    void exported(const QString& path);

private:
    void chooseFile();
    void exportTo(const QString& path);
    void setRunning(bool running);
    void showFailure(const QString& reason);

    WorldbuildingDashboardState& m_state;
    QComboBox* m_format;
    QLineEdit* m_title;
    QCheckBox* m_contents;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QPushButton* m_export;
    bool m_running = false;
};

} // namespace mirefell
