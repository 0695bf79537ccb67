#pragma once
// The one word-counting module. Every count of words or characters in the system comes from
// here, so a status bar, a series feature and an export never disagree about a text.
//
// White space is the white-space-and-line-break set: Unicode category Zs, U+0009, U+000A to
// U+000D, U+0085, U+2028 and U+2029.

#include <QString>

namespace mirefell::wordcount {

bool isWhiteSpace(char32_t scalar);

struct TextStats {
    qint64 characterCount = 0; // user-perceived characters (extended grapheme clusters)
    qint64 wordCount = 0;
    bool operator==(const TextStats&) const = default;
};

// The system's rule: characters are extended grapheme clusters; a character is white space when
// every scalar in it is; a word is a maximal run of characters that are not white space.
TextStats textStats(const QString& text);
qint64 words(const QString& text);
// The stats of `after`, given those of `before`, a text it was edited from: only the
// paragraphs between the two texts' common start and common end are counted (no character
// and no word runs across a line feed), so an edit in a long book costs about its paragraphs.
TextStats textStatsAfterEdit(const QString& before, const TextStats& beforeStats, const QString& after);

// The home card's rule: a word is a maximal run of Unicode scalars that are not white space
// (so a combining mark after a space begins a word of its own).
qint64 scalarWords(const QString& text);

// Where the first `count` user-perceived characters of `text` end (the whole text when it has
// fewer). Only as much of the text as they need is segmented, so a preview of a long book costs
// what a preview of a short one does.
qsizetype leadingCharactersEnd(QStringView text, int count);

} // namespace mirefell::wordcount
