#pragma once
// Plain-text files: decoding with encoding detection, and writing as UTF-8 with manual page
// breaks as a marker line.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

namespace mirefell {

class PlainTextFormat {
public:
    // The comment line that stands for a manual page break in plain-text and Markdown files,
    // and the form it is written in (with a line feed before and after).
    static const QString pageBreakComment;   // "<!-- mirefell: page-break -->"
    static const QString pageBreakLine;      // "\n<!-- mirefell: page-break -->\n"

    enum class Encoding { utf16, utf16BigEndian, utf16LittleEndian, utf8, windows1252, ascii };

    // Tries the probable UTF-16 encodings, then UTF-8, Windows-1252 and ASCII, each strictly;
    // "\r\n" becomes "\n" (a lone "\r" stays). Empty data is the empty string.
    static Expected<QString, FormatError> decode(const QByteArray& data);
    static std::vector<Encoding> probableUTF16Encodings(const QByteArray& data);
    static FormatError decodingError();

    // Every form feed written as the page-break line, then strict UTF-8.
    static Expected<QByteArray, FormatError> serialize(const AttributedString& text);
    static Expected<QByteArray, FormatError> encodeUtf8Strict(const QString& text);
};

} // namespace mirefell
