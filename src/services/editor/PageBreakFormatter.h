#pragma once
// Manual page breaks: one form feed (U+000C) in the text, tagged with "MirefellManualPageBreak"
// = "page-break-before". Finds them, tags untagged form feeds (after import, before
// pagination), removes them, and writes them as a marker line in plain-text forms.

#include "platform/text/AttributedString.h"
#include "services/editor/FormatterEdit.h"

#include <vector>

namespace mirefell {

class PageBreakFormatter {
public:
    static const QString token;                 // "\f"
    static const QString markerAttributeKey;    // "MirefellManualPageBreak"
    static const QString markerAttributeValue;  // "page-break-before"
    static const QString plainTextMarker;       // "\n<!-- mirefell: page-break -->\n"

    using Edit = FormatterEdit; // no typing attributes

    // A tagged form feed at the caret (never at the very start, never before another marker).
    static std::optional<Edit> insertionEdit(const AttributedString& text, TextRange selectedRange);
    // Removes the marker at the caret, else the one just before it.
    static std::optional<Edit> removalEdit(const AttributedString& text, TextRange selectedRange);
    // Deletes generated chapter spacers and puts a tagged form feed before every detected
    // chapter heading group not at the start; running it again adds nothing.
    static void applyDetectedChapterBreaks(AttributedString& text);

    // True when the character at `index` is a form feed; false outside the text. The marker
    // attribute on any other character does not make it a break.
    static bool isMarker(const AttributedString& text, int index);
    // One-character ranges of every form feed, ascending.
    static std::vector<TextRange> markerRanges(const AttributedString& text);
    // Takes the marker attribute off every character that is not a form feed.
    static void removeStrayMarkerAttributes(AttributedString& text);
    // Whether a line may end with `c` beyond its width: a form feed or a breaking blank.
    static bool isTrailingBlank(QChar c);
    // The first form feed among the blanks that end the line [lineStart, lineEnd) of a
    // paragraph's text, or -1. Form feeds that open the line are breaks before it, not after.
    static int breakEndingLine(const QString& paragraph, int lineStart, int lineEnd);
    // Tags every form feed with the marker attribute; nothing else is touched.
    static void normalizeMarkers(AttributedString& text);
    // A copy without any marker characters.
    static AttributedString removingMarkers(const AttributedString& text);
    // The plain string with every form feed written as the marker line.
    static QString plainTextMarkerized(const AttributedString& text);
    static QString plainTextMarkerized(const QString& text);
};

// Chapter, part, prologue and similar heading lines.
class ChapterBreakFormatter {
public:
    static const QString headingPattern;
    static const QString spacerAttributeKey; // "MirefellChapterBreakSpacer"

    struct HeadingGroup {
        std::vector<TextRange> headingRanges;
    };

    static std::vector<TextRange> chapterParagraphRanges(const AttributedString& text);
    static std::vector<HeadingGroup> headingGroups(const AttributedString& text);

    // Whole-manuscript tidy-up of the blank lines around headings: deletes zero-width spaces and
    // (with a key) the runs of generated spacing, takes away the blank paragraphs directly before
    // every heading not at the start, and leaves exactly one empty line between the headings of
    // a group. A blank paragraph that holds a page break is the author's and stays.
    static void normalizeExistingSpacing(AttributedString& text,
                                         const std::optional<QString>& spacerAttributeKey = std::nullopt);
};

} // namespace mirefell
