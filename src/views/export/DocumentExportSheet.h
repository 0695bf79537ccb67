#pragma once
// The sheet in which the author exports one document: the eleven formats in two groups, a note
// on what happens next, the options of the EPUB, audiobook and submission formats (with a live
// submission preview), a summary of the document, and the button that asks where to save and
// starts the export in the background.

#include "services/export/DocumentExportFormat.h"
#include "viewmodels/DocumentExportSheetState.h"

#include <QDialog>

#include <functional>
#include <map>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace mirefell {

class ActivitySpinner;
class DocumentManager;
class Settings;
class SubmissionPreviewView;
class WorkspaceAssetStore;
class WritingDocument;

namespace store {
class ModelContext;
}

class DocumentExportSheet : public QDialog {
    Q_OBJECT
public:
    // `library` writes the submission manuscript and the PDF and shows a failed export's alert;
    // `assets` holds the files of the audiobook's cover.
    DocumentExportSheet(const WritingDocument& document, DocumentExportFormat initialFormat,
                        const WorkspaceAssetStore& assets, QWidget* parent = nullptr, Settings* settings = nullptr,
                        store::ModelContext* context = nullptr, DocumentManager* library = nullptr);

    DocumentExportSheetState& state() { return *m_state; }

    // Asks for the destination; the chosen path starts the export and closes the sheet.
    void showSaveDialog();
    void performExportToLocation(const QString& destination);

    // Replaces the save dialog (tests): answers the chosen path, or none when cancelled.
    using SavePanel = std::function<std::optional<QString>(const QString& proposedName, const QString& filter)>;
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }

    QWidget* formatRow(DocumentExportFormat format) const;
    QPushButton* exportButton() const { return m_exportButton; }
    QWidget* epubOptionsSection() const { return m_epubSection; }
    QWidget* audiobookOptionsSection() const { return m_audiobookSection; }
    QWidget* submissionSections() const { return m_submissionSection; }
    SubmissionPreviewView* submissionPreview() const { return m_preview; }
    QComboBox* coverPicker() const { return m_coverPicker; }
    QWidget* coverHint() const { return m_coverHint; }

private:
    QWidget* buildFormatSection(const QString& header, const std::vector<DocumentExportFormat>& formats,
                                const QString& footer);
    QWidget* buildGuidanceSection();
    QWidget* buildEpubSection();
    QWidget* buildAudiobookSection();
    QWidget* buildSubmissionSection();
    QWidget* buildInfoSection();
    void refresh();
    void refreshCoverPicker();
    void refreshPreview();
    void reloadAssets();

    DocumentExportSheetState* m_state = nullptr;
    store::ModelContext* m_context = nullptr;
    DocumentManager* m_library = nullptr;
    const WorkspaceAssetStore& m_assets;
    SavePanel m_savePanel;
    std::map<DocumentExportFormat, QWidget*> m_rows;
    QLabel* m_noteLabel = nullptr;
    QLabel* m_noteIcon = nullptr;
    QWidget* m_noteRow = nullptr;
    QWidget* m_epubSection = nullptr;
    QWidget* m_audiobookSection = nullptr;
    QWidget* m_submissionSection = nullptr;
    QLineEdit* m_epubAuthor = nullptr;
    QLineEdit* m_audiobookAuthor = nullptr;
    QComboBox* m_coverPicker = nullptr;
    QWidget* m_coverHint = nullptr;
    SubmissionPreviewView* m_preview = nullptr;
    QComboBox* m_wordCountPicker = nullptr;
    QLabel* m_outputFormatValue = nullptr;
    QPushButton* m_exportButton = nullptr;
    ActivitySpinner* m_spinner = nullptr;
};

} // namespace mirefell
