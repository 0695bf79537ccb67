#pragma once
// The eleven formats a document can be exported in, with what the export sheet shows of each
// (label, symbol, one-line description) and what the file is (extension, MIME type, content type).

#include "platform/RawEnum.h"

#include <QString>

#include <optional>
#include <vector>

namespace mirefell {

enum class DocumentExportFormat {
    epub,
    pdf,
    docx,
    submissionManuscript,
    html,
    markdown,
    plainText,
    rtf,
    finalDraft,
    audioNarration,
    audiobook,
};

template <>
struct EnumTable<DocumentExportFormat> {
    static constexpr EnumCase<DocumentExportFormat> cases[] = {
        {DocumentExportFormat::epub, "ePUB", "ePUB", "book.fill"},
        {DocumentExportFormat::pdf, "PDF", "PDF", "doc.fill"},
        {DocumentExportFormat::docx, "Word Document", "Word Document", "doc.richtext.fill"},
        {DocumentExportFormat::submissionManuscript, "Submission Manuscript", "Submission Manuscript",
         "doc.text.fill"},
        {DocumentExportFormat::html, "HTML", "HTML", "globe"},
        {DocumentExportFormat::markdown, "Markdown", "Markdown", "text.alignleft"},
        {DocumentExportFormat::plainText, "Plain Text", "Plain Text", "doc.text"},
        {DocumentExportFormat::rtf, "Rich Text", "Rich Text", "doc.richtext"},
        {DocumentExportFormat::finalDraft, "Final Draft", "Final Draft", "film.fill"},
        {DocumentExportFormat::audioNarration, "Audio Narration", "Audio Narration (.m4a)", "waveform"},
        {DocumentExportFormat::audiobook, "Audiobook", "Audiobook (.m4b)", "book.closed.fill"},
    };
};

namespace exportformat {

std::vector<DocumentExportFormat> allCases();
// The raw value, which is also the format's id.
QString id(DocumentExportFormat format);
std::optional<DocumentExportFormat> fromId(const QString& raw);
QString displayName(DocumentExportFormat format);
QString icon(DocumentExportFormat format);
QString description(DocumentExportFormat format);
// Without the dot: "epub", "md", "m4b", ...
QString fileExtension(DocumentExportFormat format);
QString mimeType(DocumentExportFormat format);
// The content type the save dialog filters by ("org.idpf.epub-container", "public.html", ...).
QString utType(DocumentExportFormat format);
// The two formats spoken by the narration service.
bool isAudio(DocumentExportFormat format);
// The format whose file extension `extension` is (without the dot; first in catalogue order).
std::optional<DocumentExportFormat> forFileExtension(const QString& extension);

} // namespace exportformat

} // namespace mirefell
