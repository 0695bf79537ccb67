#pragma once
// Turns the bytes of a file the author chose into a new WritingDocument: detects the kind of
// file from its bytes, content type and extension, reads it with that kind's reader, marks the
// manual page breaks and picks the title; says what the author should know of the result. Also the readers and writers of plain text, HTML and
// Markdown that the document value and the library use. Stateless; runs on the caller's thread.

#include "models/writing/WritingDocument.h"
#include "platform/text/HtmlFormat.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/PlainTextFormat.h"

#include <QString>

namespace mirefell {

class DocumentImportService {
public:
    enum class DetectedFileFormat { docx, doc, rtf, html, markdown, plainText, unrecognized };

    // The content type Markdown files have (plain text where the system does not know it).
    static QString markdownType();

    // `sourcePath` names the file: its content type, extension and fallback title.
    static Expected<WritingDocument, FormatError> importDocument(const QByteArray& data, const QString& sourcePath);

    // An import as the library stores it.
    struct ImportedFile {
        WritingDocument document;
        // The draft's first file: the file's own bytes when they read back in the draft's format
        // as they were read here, else the draft's text written in that format (text of a kind
        // not recognised, which is stored as RTF).
        QByteArray storedData;
    };
    static Expected<ImportedFile, FormatError> importFile(const QByteArray& data, const QString& sourcePath);
    // What a file of no kind the importer knows gets when it holds neither RTF nor text.
    static FormatError unrecognizedKindError();
    static DetectedFileFormat detectFileFormat(const QByteArray& data, const QString& sourcePath);

    static Expected<QString, FormatError> decodePlainText(const QByteArray& data) { return PlainTextFormat::decode(data); }
    static Expected<HtmlFormat::ReadResult, FormatError> readHTML(const QByteArray& data) { return HtmlFormat::read(data); }
    static Expected<MarkdownFormat::ReadResult, FormatError> readMarkdown(const QByteArray& data) { return MarkdownFormat::read(data); }
    static Expected<QByteArray, FormatError> serializeHTML(const AttributedString& text) { return HtmlFormat::serialize(text); }
    static Expected<QByteArray, FormatError> serializeMarkdown(const AttributedString& text) { return MarkdownFormat::serialize(text); }
    static Expected<QByteArray, FormatError> serializePlainText(const AttributedString& text) { return PlainTextFormat::serialize(text); }

    // The file name without its last extension ("Chapter 3.docx" -> "Chapter 3").
    static QString fallbackTitle(const QString& sourcePath);
};

} // namespace mirefell
