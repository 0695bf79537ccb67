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

    // Whether the reader may load what the HTML names (style sheets, images), or nothing at all,
    // for HTML that came from outside without a file of its own, such as a paste.
    enum class Resources { loaded, none };

    static Expected<ReadResult, FormatError> read(const QByteArray& data, Resources resources = Resources::loaded);
    static Expected<QByteArray, FormatError> serialize(const AttributedString& text);
    static std::optional<QString> extractTitleElement(const QByteArray& data);
};

} // namespace mirefell
