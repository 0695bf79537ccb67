#pragma once
// Counts of a document's text that the footer's statistics show beside the word count:
// characters without white space, paragraphs (non-empty lines) and sentences. Computed from the
// text itself, on any thread; a 200,000-word book takes a few milliseconds.

#include <QString>

namespace mirefell {

struct DocumentTextStatistics {
    qint64 characters = 0;
    qint64 charactersWithoutSpaces = 0;
    qint64 paragraphs = 0;
    qint64 sentences = 0;

    static DocumentTextStatistics count(const QString& text);
    bool operator==(const DocumentTextStatistics&) const = default;
};

} // namespace mirefell
