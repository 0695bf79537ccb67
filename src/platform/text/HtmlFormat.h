#pragma once
// HTML files, through QTextDocument's HTML reader and writer. The title comes from the
// document's title as the reader reports it, else from the page's <title> element.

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
    static Expected<QByteArray, FormatError> serialize(const AttributedString& text);
    static std::optional<QString> extractTitleElement(const QByteArray& data);
};

} // namespace mirefell
