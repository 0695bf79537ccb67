#pragma once
// WritingDocument: one document's identity, title, modification time and attributed text, the
// format it came from, and the conversions between it and file bytes. A plain value; two
// documents are equal when their ids are.

#include "models/writing/DocumentFormat.h"
#include "models/writing/ManuscriptSubmissionOptions.h"
#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace mirefell {

class WritingDocument {
public:
    static constexpr int defaultAIContextPreviewLimit = 50000;
    static constexpr int aiChatContextTransferLimit = 2000000;

    // What a file read gives: the file's bytes (none when the file has no regular contents)
    // and its content type (contentTypes:: names).
    struct ReadConfiguration {
        std::optional<QByteArray> contents;
        QString contentType;
    };

    QUuid id = QUuid::createUuid();
    QString title = QStringLiteral("Untitled");
    QDateTime lastModified = QDateTime::currentDateTimeUtc();
    AttributedString content;
    bool wasImportedFromDocX = false;
    bool needsInitialSave = false;
    DocumentFormat originalFormat = DocumentFormat::rtf;
    std::optional<QByteArray> originalFileBookmark;
    std::optional<QUrl> originalFileURL;
    // Set while the text has not been read from the document's file yet (the library lists
    // documents from their stored records and reads a file on first use): `content` is then
    // empty and this holds the stored preview. A document in this state is never written.
    std::optional<QString> pendingContentPreview;
    bool isContentLoaded() const { return !pendingContentPreview.has_value(); }

    // A new empty document titled "Untitled".
    WritingDocument() = default;
    WritingDocument(AttributedString content, QString title);
    // An empty text with the given title.
    explicit WritingDocument(QString title) : WritingDocument(AttributedString(), std::move(title)) {}

    // Builds a document from a file: each format by its own reader (see the .cpp for the
    // order). Any reader error is returned unchanged and no document is made.
    static Expected<WritingDocument, FormatError> read(const ReadConfiguration& configuration);

    // File bytes in the document's `originalFormat` (RTF for .doc; see savedFormat()).
    Expected<QByteArray, FormatError> serializeContent(const std::optional<AttributedString>& text = {}) const;
    // The whole file as written; the bytes always follow `originalFormat`.
    Expected<QByteArray, FormatError> fileContents() const { return serializeContent(); }
    // The format of those bytes, and so of the file name they are saved under.
    DocumentFormat savedFormat() const { return mirefell::savedFormat(originalFormat); }

    // The text the AI assistant sees.
    QString aiContextSourceText() const { return content.string(); }
    QString aiContextFingerprint() const { return aiContextFingerprint(aiContextSourceText()); }
    static QString aiContextFingerprint(const QString& text);
    static QString normalizedAIContextText(const QString& text);
    QString aiContextPreview(int limit = defaultAIContextPreviewLimit) const;
    static QString aiContextPreview(const AttributedString& text, int limit = defaultAIContextPreviewLimit);
    QString aiChatContextTransferText(int limit = aiChatContextTransferLimit) const;
    static QString aiChatContextTransferText(const AttributedString& text, int limit = aiChatContextTransferLimit);

    // The text (the document's own when none is given) as a DOCX package: the images are
    // checked first, the writer gets the text without attachments and page-break markers, then
    // paragraph spacing and page breaks are restored and the images embedded from the source.
    Expected<QByteArray, FormatError> exportAsDocX(const std::optional<AttributedString>& text = {}) const;
    // The text laid out as a submission manuscript (title page, body style, optional
    // "THE END"), exported as DOCX with the running header "Last / Title / page". These two are
    // defined beside the submission formatter (services/editor/WritingDocumentSubmissionExport.cpp).
    Expected<QByteArray, FormatError> exportAsSubmissionDocX(const std::optional<AttributedString>& text,
                                                             const ManuscriptSubmissionOptions& options) const;
    Expected<QByteArray, FormatError> exportAsSubmissionDocX(const std::optional<AttributedString>& text = {},
                                                             const QString& authorLastName = QStringLiteral("[Last Name]"),
                                                             bool includeTitlePage = true,
                                                             bool appendTheEnd = false) const;

    bool operator==(const WritingDocument& other) const { return id == other.id; }
};

} // namespace mirefell
