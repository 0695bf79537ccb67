#pragma once
// Word-count and page-count questions about a book series, answered without a model: the
// question is recognised and its target matched against the series' titles, and the reply is
// written from the counted words of the books' latest saved drafts, at 250 words a page.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell::ai {

class SeriesStatisticsQuestion {
public:
    struct Selection {
        enum class Kind { book, series, ambiguous, unknown };
        Kind kind = Kind::unknown;
        int position = -1; // with `book`

        static Selection book(int at) { return {Kind::book, at}; }
        static Selection of(Kind kind) { return {kind, -1}; }
        bool operator==(const Selection&) const = default;
    };

    // None when the message is no statistics question.
    static std::optional<SeriesStatisticsQuestion> parse(const QString& message);
    Selection select(const QStringList& titles) const;

    QString target;
    bool canBeStoryQuestion = false;
};

struct SeriesStatisticsBook {
    QString title;
    std::optional<QUuid> documentID;
};

struct SeriesStatisticsResult {
    struct Book {
        QString title;
        std::optional<qint64> wordCount;
        // Rounded up, 250 words a page.
        std::optional<qint64> estimatedPages() const;
    };

    std::vector<Book> books;
    bool isSeries = false;

    QString reply() const;
};

} // namespace mirefell::ai
