#pragma once
// The search terms of an author's question about a book series and the rating of a paragraph
// for them: a small keyword scorer. Words of the question weigh four times as much as words
// that only come from the surrounding context (the selected text and the previous question),
// and two question words side by side earn a bonus where the paragraph has them side by side.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirefell {

class SeriesPassageQuery {
public:
    SeriesPassageQuery() = default;
    SeriesPassageQuery(const QString& question, const std::optional<QString>& previousQuestion = std::nullopt,
                       const std::optional<QString>& selectedText = std::nullopt);

    QSet<QString> terms;
    QSet<QString> primaryTerms;
    QSet<QString> contextTerms;
    // "first second" for each pair of neighbouring primary question words, in question order.
    QStringList phrases;

    // 4 for each primary term among the text's words, 1 for each context term, 6 for each
    // phrase found in the folded text.
    int score(const QString& text) const;

    // Lower case without diacritics ("Café" -> "cafe").
    static QString fold(const QString& text);
    // The maximal runs of letters and numbers of the folded text.
    static QStringList words(const QString& text);
    static const QSet<QString>& commonWords();

private:
    static QStringList splitFolded(const QString& folded);
};

} // namespace mirefell
