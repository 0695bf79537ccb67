#pragma once
// RtfdDirectory: attributed text as a directory of named files — "TXT.rtf" holding the text as
// RTF, and one file per attachment holding the attachment's bytes, which the RTF refers to by
// `\NeXTGraphic name` (RtfWriter/RtfReader). It is the form the canonical rich-text package
// stores (CanonicalDocumentContent).

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <map>

namespace mirefell {

struct RtfdDirectory {
    static inline const QString textFileName = QStringLiteral("TXT.rtf");

    std::map<QString, QByteArray> files;

    // The directory of `text`: attachment files are named after the attachment's own file name
    // when it is a plain one, else "Attachment" with the picture's extension, made unique by a
    // number ("Attachment 2.png").
    static RtfdDirectory of(const AttributedString& text);

    // The size of the directory flattened into one byte string (names, sizes and contents).
    qint64 flattenedSize() const;

    // Reads "TXT.rtf" with the attachment files resolved by name. A directory without
    // "TXT.rtf" is not a rich-text directory; RTF errors are passed on.
    Expected<AttributedString, FormatError> read() const;

    static FormatError missingTextError();
};

} // namespace mirefell
