#pragma once
// The six file formats a document comes from and is written back in.

#include <QString>

#include <optional>

namespace mirefell {

enum class DocumentFormat { docx, doc, rtf, html, markdown, plainText };

// "docx", "doc", "rtf", "html", "markdown", "plainText"; an unknown raw value is no format.
QString toRaw(DocumentFormat format);
std::optional<DocumentFormat> fromRaw(const QString& raw);

// "docx", "doc", "rtf", "html", "md", "txt".
QString fileExtension(DocumentFormat format);
// The uniform content type (contentTypes:: names).
QString utType(DocumentFormat format);

// The format of a stored file by its extension (case-insensitive): "docx", "doc", "html"/"htm",
// "md"/"markdown", "txt"/"plaintext"/"plaintextdocument"; anything else, "rtf" included, is RTF.
DocumentFormat documentFormatForFileExtension(const QString& extension);

// The format a document of `format` is saved in. A .doc document is written as RTF, so it is
// saved as RTF under a ".rtf" name; RTF bytes never go into a file named .doc.
DocumentFormat savedFormat(DocumentFormat format);

} // namespace mirefell
