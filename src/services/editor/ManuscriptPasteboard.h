#pragma once
// What the editors paste: the richest usable form on the clipboard (RTF, then HTML, then plain
// text), with font sizes that converters blew up scaled back to the size the source declared.
//
// HTML is outside data: it is read into a document that loads nothing, so a paste never reads a
// file or touches the network, whatever the HTML names. The constructs that would fetch
// something (stylesheet links, @import, url(...), images, frames, objects) are removed before.

#include "platform/text/AttributedString.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

class QMimeData;

namespace mirefell {

class RichPasteFontSizeNormalizer {
public:
    static std::optional<double> declaredHTMLSize(const QByteArray& html);
    static std::optional<double> declaredRTFSize(const QByteArray& rtf);
    static std::optional<double> dominantSize(const AttributedString& text);
    // Scales every font so the dominant size matches the first candidate that the converted
    // text exceeds by a factor between 1.2 and 4; the input unchanged otherwise.
    static AttributedString normalized(const AttributedString& text, const std::vector<std::optional<double>>& candidates);
    static AttributedString normalizedRTFImport(const AttributedString& text, const QByteArray& rtfData,
                                                const std::optional<QByteArray>& fallbackHTMLData);
    static AttributedString normalizedHTMLImport(const AttributedString& text, const QByteArray& htmlData);
};

class ManuscriptPasteboard {
public:
    // The MIME types the editors read, richest first.
    static const QStringList& supportedTypes();
    static bool hasSupportedType(const QMimeData& data);
    // The first form that reads to non-empty text; plain text carries `typingAttributes`.
    static std::optional<AttributedString> content(const QMimeData& data, const TextAttributes& typingAttributes);
    // HTML with every resource reference removed (see above).
    static QByteArray withoutResourceReferences(const QByteArray& html);
    // Writes `text` to `data` as text/plain, text/html and text/rtf.
    static void write(const AttributedString& text, QMimeData& data);
};

} // namespace mirefell
