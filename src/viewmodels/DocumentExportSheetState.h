#pragma once
// The state of one export sheet: the document it was given, the chosen format, the options of
// the EPUB, audiobook and submission sections, and what the sheet derives from them. The nine
// submission settings are stored in Settings at once, so the editor's submission export reads
// the same values.

#include "models/writing/ManuscriptSubmissionOptions.h"
#include "models/writing/WritingDocument.h"
#include "services/export/DocumentExportFormat.h"
#include "services/export/EPUBMetadata.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

class Settings;
template <class T>
class Preference;
class WorkspaceAsset;

class DocumentExportSheetState : public QObject {
    Q_OBJECT
public:
    DocumentExportSheetState(WritingDocument document, DocumentExportFormat initialFormat, Settings& settings,
                             QObject* parent = nullptr);

    const WritingDocument& document() const { return m_document; }
    Settings& settings() const { return m_settings; }

    static std::vector<DocumentExportFormat> commonFormats();
    static std::vector<DocumentExportFormat> publishingFormats();
    // The named colour of a format's row ("blue", "indigo", ...).
    static QString formatColor(DocumentExportFormat format);

    DocumentExportFormat selectedFormat() const { return m_selectedFormat; }
    void setSelectedFormat(DocumentExportFormat format);
    bool isExporting() const { return m_isExporting; }
    void setExporting(bool exporting);

    const QString& author() const { return m_author; }
    void setAuthor(const QString& author);
    const QString& publisher() const { return m_publisher; }
    void setPublisher(const QString& publisher);
    bool useHeadingsAsChapters() const { return m_useHeadingsAsChapters; }
    void setUseHeadingsAsChapters(bool use);
    void setSelectedAudiobookCoverAssetID(const std::optional<QString>& id);

    // The live list of workspace assets, most recently updated first.
    void setWorkspaceAssets(std::vector<WorkspaceAsset*> assets);
    std::vector<WorkspaceAsset*> eligibleAudiobookCoverAssets() const;
    WorkspaceAsset* selectedAudiobookCoverAsset() const;

    QString exportButtonTitle() const;
    std::optional<QString> selectedFormatNote() const;
    QString selectedFormatNoteIcon() const;
    bool showsEpubOptions() const { return m_selectedFormat == DocumentExportFormat::epub; }
    bool showsAudiobookOptions() const { return m_selectedFormat == DocumentExportFormat::audiobook; }
    bool showsSubmissionOptions() const { return m_selectedFormat == DocumentExportFormat::submissionManuscript; }

    qint64 wordCount() const;
    qint64 characterCount() const { return m_document.content.length(); }
    QString outputFormatText() const { return u'.' + exportformat::fileExtension(m_selectedFormat); }

    // Stored submission settings (the preferences of SubmissionPreferences).
    QString storedText(const Preference<QString>& preference) const;
    void setStoredText(const Preference<QString>& preference, const QString& value);
    bool storedFlag(const Preference<bool>& preference) const;
    void setStoredFlag(const Preference<bool>& preference, bool value);
    ManuscriptSubmissionWordCountMode wordCountMode() const;
    void setWordCountMode(ManuscriptSubmissionWordCountMode mode);
    ManuscriptSubmissionOptions submissionExportOptions() const;

    // What the export takes from the sheet.
    EPUBMetadata epubMetadata() const;
    // The name the save dialog proposes: the title and the format's suffix.
    QString proposedFileName() const;

signals:
    void selectedFormatChanged();
    void isExportingChanged();
    void optionsChanged();
    void workspaceAssetsChanged();
    void submissionSettingsChanged();

private:
    WritingDocument m_document;
    Settings& m_settings;
    DocumentExportFormat m_selectedFormat;
    bool m_isExporting = false;
    QString m_author;
    QString m_publisher;
    bool m_useHeadingsAsChapters = true;
    std::optional<QString> m_coverAssetID;
    std::vector<WorkspaceAsset*> m_assets;
};

} // namespace mirefell
