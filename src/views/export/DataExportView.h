#pragma once
// The "Export Data" screen: the author picks a format and the kinds of data, sees how many
// records each kind holds, and exports the whole library. While an export runs the export button
// shows a spinner and "Exporting..."; a finished export opens the share sheet, a failed one the
// "Export Error" alert. The options start afresh every time the screen opens.

#include "services/portability/DataPortabilityService.h"
#include "theme/StyledButton.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace mirefell {

class DataExportShareSheet;
class DocumentManager;
class ActivitySpinner;
class SelectableCardButton;
class WorkspaceAssetStore;
namespace store {
class ModelContext;
}

class DataExportView : public QDialog {
    Q_OBJECT
public:
    // What the screen reads: the store, the library, where exports go and the asset store.
    struct Environment {
        store::ModelContext* context = nullptr;
        DocumentManager* library = nullptr;
        QString exportDirectory;       // empty: <Documents>/Mirefell Exports
        PortabilityHooks hooks;
        WorkspaceAssetStore* assetStore = nullptr; // required: the screen is built with one
        // The program's exporter. Without one the screen makes its own, which lives on with the
        // application so that an export started here still ends after the screen closes.
        DataPortabilityService* service = nullptr;
    };
    // The application's environment, set once at start-up.
    static void setDefaultEnvironment(Environment environment);

    explicit DataExportView(QWidget* parent = nullptr);
    DataExportView(Environment environment, QWidget* parent = nullptr);
    ~DataExportView() override;

    PortableExportFormat selectedFormat() const { return m_format; }
    bool isExporting() const { return m_exporting; }
    const QString& errorMessage() const { return m_errorMessage; }

    // Controls, for assistive tools and tests.
    SelectableCardButton* formatCard(PortableExportFormat format) const { return m_cards.at(format); }
    QCheckBox* documentsToggle() const { return m_documents; }
    QCheckBox* profilesToggle() const { return m_profiles; }
    QCheckBox* timelineToggle() const { return m_timeline; }
    QCheckBox* worldbuildingToggle() const { return m_worldbuilding; }
    QCheckBox* assetsToggle() const { return m_assets; }
    QCheckBox* obsidianLinksToggle() const { return m_obsidian; }
    QCheckBox* frontmatterToggle() const { return m_frontmatter; }
    QGroupBox* markdownOptionsSection() const { return m_markdownOptions; }
    QLabel* formatFooter() const { return m_formatFooter; }
    QPushButton* exportButton() const { return m_exportButton; }
    ActivitySpinner* exportSpinner() const { return m_spinner; }
    QLabel* exportingLabel() const { return m_exportingLabel; }
    QPushButton* doneButton() const { return m_done; }
    QMessageBox* errorAlert() const { return m_errorAlert; }
    DataExportShareSheet* shareSheet() const { return m_shareSheet; }
    QLabel* summaryCount(int column) const { return m_summary[column]; }
    QLabel* summaryLabel(int column) const { return m_summaryLabels[column]; }

    // The counts shown: documents of the catalog, profiles, events, worldbuilding, assets.
    std::array<qint64, 5> counts() const;
    // Whether an enabled section has something in it.
    bool hasDataToExport() const;

public slots:
    void performExport();

signals:
    void exportFinished(const QString& path);
    void exportFailed(const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void selectFormat(PortableExportFormat format);
    void refreshCounts();
    void refreshExporting();
    void showError(const QString& message);
    QCoro::Task<void> runExport(PortableExportFormat format, DataExportOptions options);
    void exportEnded(quint64 generation, const Expected<QString, ExportError>& result);
    void failBeforeStart(quint64 generation, const QString& message);

    Environment m_env;
    DataPortabilityService* m_service = nullptr;
    PortableExportFormat m_format = PortableExportFormat::fullBackup;
    bool m_exporting = false;
    std::optional<QString> m_exportedPath;
    QString m_errorMessage;
    quint64 m_generation = 0;

    std::map<PortableExportFormat, SelectableCardButton*> m_cards;
    std::map<PortableExportFormat, QLabel*> m_cardIcons;
    std::map<PortableExportFormat, QLabel*> m_cardChecks;
    QLabel* m_formatFooter = nullptr;
    QCheckBox* m_documents = nullptr;
    QCheckBox* m_profiles = nullptr;
    QCheckBox* m_timeline = nullptr;
    QCheckBox* m_worldbuilding = nullptr;
    QCheckBox* m_assets = nullptr;
    std::array<QLabel*, 5> m_countLines{};
    QCheckBox* m_obsidian = nullptr;
    QCheckBox* m_frontmatter = nullptr;
    QGroupBox* m_markdownOptions = nullptr;
    std::array<QLabel*, 5> m_summary{};
    std::array<QLabel*, 5> m_summaryLabels{};
    StyledButton* m_exportButton = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_exportingLabel = nullptr;
    QPushButton* m_done = nullptr;
    QMessageBox* m_errorAlert = nullptr;
    DataExportShareSheet* m_shareSheet = nullptr;
};

} // namespace mirefell
