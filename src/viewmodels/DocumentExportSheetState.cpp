/*
 * Holds what the user picks in an export sheet and derives from it the texts, cover choices,
 * metadata and file name the sheet needs. The state lives in two places: format, author,
 * publisher, chapter option and cover are members that end with the sheet, while submission
 * settings are read from and written to Settings on each call. Derived values are not cached, so a
 * view has to read them again when the matching signal arrives. The cover is kept as an id and
 * looked up in the current asset list on demand.
 */
#include "viewmodels/DocumentExportSheetState.h"

#include "models/workspace/WorkspaceAsset.h"
#include "models/writing/SubmissionPreferences.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "services/audio/AudiobookCoverArtValidator.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace mirefell {

// `settings` is kept as a reference and must outlive the sheet state.
DocumentExportSheetState::DocumentExportSheetState(WritingDocument document, DocumentExportFormat initialFormat,
                                                   Settings& settings, QObject* parent)
    : QObject(parent), m_document(std::move(document)), m_settings(settings), m_selectedFormat(initialFormat)
{
}

std::vector<DocumentExportFormat> DocumentExportSheetState::commonFormats()
{
    // This list and publishingFormats() do not overlap and together hold the eleven formats
    // formatColor() knows. A new format has to be added to one of them to be offered through these
    // lists.
    return {DocumentExportFormat::docx, DocumentExportFormat::submissionManuscript, DocumentExportFormat::pdf,
            DocumentExportFormat::rtf, DocumentExportFormat::markdown};
}

std::vector<DocumentExportFormat> DocumentExportSheetState::publishingFormats()
{
    return {DocumentExportFormat::epub, DocumentExportFormat::finalDraft, DocumentExportFormat::html,
            DocumentExportFormat::plainText, DocumentExportFormat::audioNarration, DocumentExportFormat::audiobook};
}

QString DocumentExportSheetState::formatColor(DocumentExportFormat format)
{
    switch (format) {
    case DocumentExportFormat::docx: return QStringLiteral("blue");
    case DocumentExportFormat::submissionManuscript: return QStringLiteral("indigo");
    // Colours do not identify a format: indigo stands for both the submission manuscript and Final
    // Draft.
    case DocumentExportFormat::pdf: return QStringLiteral("red");
    case DocumentExportFormat::rtf: return QStringLiteral("teal");
    case DocumentExportFormat::markdown: return QStringLiteral("green");
    case DocumentExportFormat::epub: return QStringLiteral("purple");
    case DocumentExportFormat::finalDraft: return QStringLiteral("indigo");
    case DocumentExportFormat::html: return QStringLiteral("orange");
    case DocumentExportFormat::plainText: return QStringLiteral("gray");
    case DocumentExportFormat::audioNarration: return QStringLiteral("mint");
    case DocumentExportFormat::audiobook: return QStringLiteral("brown");
    }
    return QStringLiteral("gray");
}

void DocumentExportSheetState::setSelectedFormat(DocumentExportFormat format)
{
    if (m_selectedFormat == format)
        return;
    // Button title, note, icon, suffix, proposed name and the shows…Options() answers all follow
    // from this field, and selectedFormatChanged is the one signal for them.
    m_selectedFormat = format;
    emit selectedFormatChanged();
}

void DocumentExportSheetState::setExporting(bool exporting)
{
    if (m_isExporting == exporting)
        return;
    m_isExporting = exporting;
    emit isExportingChanged();
}

void DocumentExportSheetState::setAuthor(const QString& author)
{
    if (m_author == author)
        return;
    m_author = author;
    emit optionsChanged();
}

void DocumentExportSheetState::setPublisher(const QString& publisher)
{
    if (m_publisher == publisher)
        return;
    m_publisher = publisher;
    emit optionsChanged();
}

void DocumentExportSheetState::setUseHeadingsAsChapters(bool use)
{
    if (m_useHeadingsAsChapters == use)
        return;
    m_useHeadingsAsChapters = use;
    emit optionsChanged();
}

void DocumentExportSheetState::setSelectedAudiobookCoverAssetID(const std::optional<QString>& id)
{
    // An empty id becomes "no cover", so that state has a single form: setting "" when nothing is
    // chosen counts as no change and emits nothing.
    const std::optional<QString> value = id && id->isEmpty() ? std::nullopt : id;
    if (m_coverAssetID == value)
        return;
    m_coverAssetID = value;
    emit optionsChanged();
}

void DocumentExportSheetState::setWorkspaceAssets(std::vector<WorkspaceAsset*> assets)
{
    // The pointers are not owned, and the list must be replaced before any of its assets is freed.
    // There is no comparison with the old list, because the same pointers may carry changed
    // contents. The chosen cover id stays, so a cover that is missing from one list and back in
    // the next is selected again.
    m_assets = std::move(assets);
    emit workspaceAssetsChanged();
}

std::vector<WorkspaceAsset*> DocumentExportSheetState::eligibleAudiobookCoverAssets() const
{
    // Documents are matched by comparing strings, so the id has to be in the canonical form first.
    const QString documentId = Uuid::canonical(m_document.id);
    std::vector<WorkspaceAsset*> result;
    for (WorkspaceAsset* asset : m_assets) {
        // The null test must come first, as the following filters dereference the asset.
        if (!asset || asset->isDeleted())
            continue;
        if (asset->scopeRaw() == QLatin1String("series"))
            continue;
        // An asset tied to no document is left out as well, not offered to every document.
        if (!asset->documentId() || *asset->documentId() != documentId)
            continue;
        // An asset of kind "cover" qualifies by its kind alone; any other must be image backed.
        // The result keeps the order of the list that was set.
        if (asset->kindRaw() == QLatin1String("cover") || AudiobookCoverArtValidator::isImageBacked(*asset))
            result.push_back(asset);
    }
    return result;
}

WorkspaceAsset* DocumentExportSheetState::selectedAudiobookCoverAsset() const
{
    if (!m_coverAssetID)
        return nullptr;
    // The search runs over the eligible assets, not over the whole list, so a chosen cover that
    // has since been deleted or moved to another document answers null although its id is still
    // stored.
    for (WorkspaceAsset* asset : eligibleAudiobookCoverAssets())
        if (asset->id() == *m_coverAssetID)
            return asset;
    return nullptr;
}

QString DocumentExportSheetState::exportButtonTitle() const
{
    return tr("Continue with %1").arg(exportformat::displayName(m_selectedFormat));
}

std::optional<QString> DocumentExportSheetState::selectedFormatNote() const
{
    switch (m_selectedFormat) {
    case DocumentExportFormat::submissionManuscript:
        return tr("Submission Manuscript prepares a standard manuscript DOCX with a configurable title page, running "
                  "header, and manuscript-friendly spacing.");
    case DocumentExportFormat::epub:
        return tr("ePUB includes a title page, table of contents, and chapter detection from your manuscript formatting.");
    case DocumentExportFormat::finalDraft:
        return tr("Final Draft exports keep screenplay-friendly structure for script handoff and editing.");
    case DocumentExportFormat::audioNarration:
        return tr("Audio narration can take longer than the other exports. You can cancel it from the progress banner "
                  "while it runs.");
    case DocumentExportFormat::audiobook:
        return tr("Audiobook export creates an .m4b file for Apple Books-oriented workflows. Chapter and cover "
                  "display should be verified in Apple Books before relying on them for release copy.");
    // No note for plain formats such as PDF or Markdown. The five formats with a note are the same
    // five that have an icon in selectedFormatNoteIcon(); a new note needs an entry in both.
    default:
        return std::nullopt;
    }
}

QString DocumentExportSheetState::selectedFormatNoteIcon() const
{
    switch (m_selectedFormat) {
    case DocumentExportFormat::submissionManuscript: return QStringLiteral("doc.text");
    case DocumentExportFormat::epub: return QStringLiteral("book");
    case DocumentExportFormat::finalDraft: return QStringLiteral("film");
    case DocumentExportFormat::audioNarration: return QStringLiteral("waveform");
    case DocumentExportFormat::audiobook: return QStringLiteral("book.closed");
    default: return {};
    }
}

qint64 DocumentExportSheetState::wordCount() const
{
    // A word is a run of characters between separators, counted where it starts. "a well-known
    // tale" gives 3: the hyphen does not split, and the second of the two spaces finds inWord
    // already false and adds nothing. A dash standing between spaces counts as a word, and empty
    // text gives 0.
    const QString& text = m_document.content.string();
    qint64 count = 0;
    bool inWord = false;
    for (QChar c : text) {
        // The Unicode line separator, paragraph separator and next-line character end a word just
        // as a space does.
        const bool separator = c.isSpace() || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
        if (!separator && !inWord)
            ++count;
        inWord = !separator;
    }
    return count;
}

QString DocumentExportSheetState::storedText(const Preference<QString>& preference) const
{
    // Read from Settings each time, so a value changed elsewhere shows up at the next call.
    // submissionSettingsChanged, however, reports just the changes made through this object.
    return preference.value(m_settings);
}

void DocumentExportSheetState::setStoredText(const Preference<QString>& preference, const QString& value)
{
    // Text equal to what storedText() already answers is neither written nor announced, so a text
    // field that writes back what it was just given causes no loop.
    if (storedText(preference) == value)
        return;
    preference.setValue(m_settings, value);
    emit submissionSettingsChanged();
}

bool DocumentExportSheetState::storedFlag(const Preference<bool>& preference) const
{
    return preference.value(m_settings);
}

void DocumentExportSheetState::setStoredFlag(const Preference<bool>& preference, bool value)
{
    // Unlike setStoredText(), this writes and signals even when the value is the same, as
    // setWordCountMode() does. A slot on submissionSettingsChanged should therefore not call it
    // unconditionally.
    preference.setValue(m_settings, value);
    emit submissionSettingsChanged();
}

ManuscriptSubmissionWordCountMode DocumentExportSheetState::wordCountMode() const
{
    return SubmissionPreferences::wordCountMode(m_settings);
}

void DocumentExportSheetState::setWordCountMode(ManuscriptSubmissionWordCountMode mode)
{
    SubmissionPreferences::setWordCountMode(m_settings, mode);
    emit submissionSettingsChanged();
}

ManuscriptSubmissionOptions DocumentExportSheetState::submissionExportOptions() const
{
    // As stored, empty texts included: the export completes them with their placeholders.
    return SubmissionPreferences::stored(m_settings, m_document.title);
}

EPUBMetadata DocumentExportSheetState::epubMetadata() const
{
    // Starts from the defaults for the title and replaces just three fields; the others keep what
    // defaultFor() gave them. An author or publisher left empty is copied too and overrides any
    // default.
    EPUBMetadata metadata = EPUBMetadata::defaultFor(m_document.title);
    metadata.author = m_author;
    metadata.publisher = m_publisher;
    metadata.useHeadingsAsChapters = m_useHeadingsAsChapters;
    return metadata;
}

QString DocumentExportSheetState::proposedFileName() const
{
    // The title as it stands, except for the characters no file name may hold ("/" and NUL).
    QString title = m_document.title;
    // Replaced one for one, so the length stays the same: "Either/Or" becomes "Either_Or". Only
    // the local copy changes, not the document's title.
    title.replace(u'/', u'_').replace(QChar(0), u'_');
    // The submission manuscript has a fixed ending in place of the format's own extension:
    // "Either/Or" gives "Either_Or-submission.docx", which sets it apart from an ordinary DOCX
    // export of the same document.
    if (m_selectedFormat == DocumentExportFormat::submissionManuscript)
        return title + QStringLiteral("-submission.docx");
    return title + u'.' + exportformat::fileExtension(m_selectedFormat);
}

} // namespace mirefell
