#pragma once
// Manual page breaks: one form feed (U+000C) in the text, tagged with "MirefellManualPageBreak"
// = "page-break-before". Finds them, tags untagged form feeds (after import, before
// pagination), removes them, and writes them as a marker line in plain-text forms.

#include "platform/text/AttributedString.h"

#include <vector>

namespace mirefell {

class PageBreakFormatter {
public:
    static const QString token;                 // "\f"
    static const QString markerAttributeKey;    // "MirefellManualPageBreak"
    static const QString markerAttributeValue;  // "page-break-before"
    static const QString plainTextMarker;       // "\n<!-- mirefell: page-break -->\n"

    // True when the character at `index` is a form feed or carries the marker attribute with
    // the value "page-break-before"; false outside the text.
    static bool isMarker(const AttributedString& text, int index);
    // One-character ranges of every marker, ascending.
    static std::vector<TextRange> markerRanges(const AttributedString& text);
    // Tags every form feed with the marker attribute; nothing else is touched.
    static void normalizeMarkers(AttributedString& text);
    // A copy without any marker characters.
    static AttributedString removingMarkers(const AttributedString& text);
    // The plain string with every form feed written as the marker line.
    static QString plainTextMarkerized(const AttributedString& text);
    static QString plainTextMarkerized(const QString& text);
};

} // namespace mirefell
