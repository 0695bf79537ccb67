#pragma once
// HTML files, through QTextDocument's HTML reader and writer. The title comes from the
// document's title as the reader reports it, else from the page's <title> element.
//
// The reader loads nothing the HTML names: no image, no style sheet, whatever the spelling of
// the reference (absolute path, file URL, or a path relative to the working folder, where Qt's
// own loader would look). A page imported from outside must not make us read other local
// files. Pictures of an HTML file were never kept as attachments, so nothing is lost.
//
// A large page is given to Qt's reader in pieces cut before the blocks of its body (see
// HtmlInputBounds::boundInPieces), each behind the page's head, and the pieces are joined as
// the whole would have been read: Qt's reader takes seconds on a page of many short paragraphs
// read at once.

#include "platform/Expected.h"
#include "platform/text/AttributedString.h"
#include "platform/text/FormatError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace mirefell {

class HtmlFormat {
public:
    struct ReadResult {
        AttributedString content;
        std::optional<QString> title;
    };

    static Expected<ReadResult, FormatError> read(const QByteArray& data);
    // The same with pieces of at least `pieceCharacters` (read() uses 4 K); a size larger than
    // the page reads it whole. Tests compare the two.
    static Expected<ReadResult, FormatError> read(const QByteArray& data, qsizetype pieceCharacters);
    // The same with long lists cut every `listSegmentItems` items (see HtmlInputBounds).
    static Expected<ReadResult, FormatError> read(const QByteArray& data, qsizetype pieceCharacters,
                                                  int listSegmentItems);
    static Expected<QByteArray, FormatError> serialize(const AttributedString& text);
    static std::optional<QString> extractTitleElement(const QByteArray& data);
};

} // namespace mirefell
