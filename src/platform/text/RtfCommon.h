#pragma once
// Shared by RtfWriter and RtfReader.

#include <QByteArray>
#include <QString>

namespace mirefell::rtf {

// Ignorable destinations that carry what other RTF readers have no words for.
inline constexpr const char* characterExtension = "mirefellattrs";
inline constexpr const char* paragraphExtension = "mirefellpara";

// Decodes bytes of a Windows/Mac code page; invalid or unknown code pages fall back to 1252.
QString decodeCodePage(const QByteArray& bytes, int codePage);
// The code page of an RTF \fcharset value, or 0 for "the document's".
int codePageForCharset(int charset);

} // namespace mirefell::rtf
