#include "services/editor/PageBreakFormatter.h"

#include "platform/text/TextAttributeKeys.h"

namespace mirefell {

const QString PageBreakFormatter::token = QStringLiteral("\f");
const QString PageBreakFormatter::markerAttributeKey = attributeKeys::manualPageBreak;
const QString PageBreakFormatter::markerAttributeValue = attributeKeys::manualPageBreakValue;
const QString PageBreakFormatter::plainTextMarker = QStringLiteral("\n<!-- mirefell: page-break -->\n");

namespace {

bool isMarkerValue(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString() == attributeKeys::manualPageBreakValue;
}

} // namespace

bool PageBreakFormatter::isMarker(const AttributedString& text, int index)
{
    if (index < 0 || index >= text.length())
        return false;
    if (text.string()[index] == QChar(0x0C))
        return true;
    return isMarkerValue(text.attributes(index).value(markerAttributeKey));
}

std::vector<TextRange> PageBreakFormatter::markerRanges(const AttributedString& text)
{
    // One pass over the runs: a run tagged as a marker contributes every character, others
    // only their form feeds.
    std::vector<TextRange> ranges;
    const QString& s = text.string();
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange r) {
        const bool tagged = isMarkerValue(a.value(markerAttributeKey));
        for (int i = r.location; i < r.end(); ++i) {
            if (tagged || s[i] == QChar(0x0C))
                ranges.push_back(TextRange{i, 1});
        }
    });
    return ranges;
}

void PageBreakFormatter::normalizeMarkers(AttributedString& text)
{
    const QString s = text.string();
    for (qsizetype i = s.indexOf(QChar(0x0C)); i >= 0; i = s.indexOf(QChar(0x0C), i + 1))
        text.addAttribute({int(i), 1}, markerAttributeKey, markerAttributeValue);
}

AttributedString PageBreakFormatter::removingMarkers(const AttributedString& text)
{
    AttributedString copy = text;
    const auto ranges = markerRanges(text);
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        copy.deleteCharacters(*it);
    return copy;
}

QString PageBreakFormatter::plainTextMarkerized(const QString& text)
{
    return QString(text).replace(QChar(0x0C), plainTextMarker);
}

QString PageBreakFormatter::plainTextMarkerized(const AttributedString& text)
{
    return plainTextMarkerized(text.string());
}

} // namespace mirefell
