#pragma once
// Uniform content types of document files ("public.rtf", "public.html", ...) and their
// conformance, decided from a file name's extension or a MIME type. The names are the ones
// stored documents and catalog data use for their kinds.

#include <QString>

namespace mirefell::contentTypes {

inline const QString rtf = QStringLiteral("public.rtf");
inline const QString html = QStringLiteral("public.html");
inline const QString plainText = QStringLiteral("public.plain-text");
inline const QString text = QStringLiteral("public.text");
inline const QString markdown = QStringLiteral("net.daringfireball.markdown");
inline const QString docx = QStringLiteral("org.openxmlformats.wordprocessingml.document");
inline const QString doc = QStringLiteral("com.microsoft.word.doc");
inline const QString data = QStringLiteral("public.data");

// The type for a MIME type name (also the types it inherits from); empty when unknown.
QString forMimeType(const QString& mimeType);
// Whether `type` is `parent` or is declared to conform to it.
bool conforms(const QString& type, const QString& parent);

} // namespace mirefell::contentTypes
