/*
 * Recognises questions about word and page counts by fixed patterns and writes the reply from
 * counted words. parse works on the normalised message and cuts out what the question is about;
 * select then matches that target with the whole series, a title or a book number. The patterns,
 * the target and the titles all have to go through the same normalisation, since they are compared
 * as plain strings. reply is separate from both and needs just the counts filled in by its caller.
 */
#include "services/ai/series/SeriesStatisticsQuestion.h"

#include "platform/text/IcuRegex.h"
#include "services/ai/series/SeriesChatRouting.h"

#include <QLocale>
#include <QSet>

namespace mirefell::ai {

namespace {

constexpr qint64 wordsPerPage = 250;

// `text` without every match of `pattern`.
QString removingMatches(const QString& text, const QString& pattern)
{
    const IcuRegex regex(pattern);
    QString result = text;
    const auto found = regex.matches(text);
    // Removal runs from the last match to the first, so the positions of the matches still to be
    // removed stay valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        result.remove(it->range().location, it->range().length);
    return result;
}

std::optional<IcuRegex::Match> firstOf(const QString& pattern, const QString& text)
{
    const IcuRegex regex(pattern);
    return regex.firstMatch(text);
}

// The singular is used for exactly 1, so zero reads "0 words, 0 estimated pages". The default
// locale decides how thousands are grouped.
QString statisticsCounts(qint64 words, qint64 pages)
{
    const QLocale locale;
    return locale.toString(words) + (words == 1 ? QStringLiteral(" word, ") : QStringLiteral(" words, "))
        + locale.toString(pages) + (pages == 1 ? QStringLiteral(" estimated page") : QStringLiteral(" estimated pages"));
}

} // namespace

std::optional<SeriesStatisticsQuestion> SeriesStatisticsQuestion::parse(const QString& message)
{
    const QString words = removingMatches(SeriesChatRouting::normalizedWords(message), QStringLiteral("^please | please$"));
    std::optional<QString> target;
    // What follows the match is the target: "how many words are in book 2" leaves "book 2", and
    // "what s the word count of my series" leaves "my series". The alternatives end in a space so
    // that the target starts on a word.
    const QString prefix = QStringLiteral(
        "^(?:how many (?:words(?: and (?:estimated )?pages)?|(?:estimated )?pages(?: and words)?) (?:are (?:there )?in|is|in) "
        "|how long (?:is|are) "
        "|(?:(?:what (?:is|are|s)|give me|show me) (?:the )?)?(?:total )?(?:word counts?|(?:estimated )?page counts?|word and "
        "(?:estimated )?page counts?) (?:for|of|in|across) )");
    if (const auto head = firstOf(prefix, words)) {
        // Here the target stands between two parts. In "how many words does the salt road have"
        // the head ends at 20 and " have" starts at 33, which leaves the 13 characters of "the
        // salt road".
        target = words.mid(head->range().end());
    } else if (const auto start = firstOf(QStringLiteral("^how many (?:words(?: and (?:estimated )?pages)?|(?:estimated )?pages"
                                                         "(?: and words)?) (?:do|does) "),
                                          words)) {
        const auto end = firstOf(QStringLiteral(" (?:have|contain)$"), words);
        // In "how many words does have" the two matches overlap on one space, 19 against 20. The
        // check keeps the length from going negative and leaves the target unset.
        if (end && end->range().location >= start->range().end())
            target = words.mid(start->range().end(), end->range().location - start->range().end());
    }
    if (!target) {
        // Last form, with the count named at the end: "the salt road s word count". The optional
        // lone "s" is what a possessive leaves behind once its apostrophe has become a space.
        const auto tail = firstOf(QStringLiteral(" (?:s )?(?:word count|(?:estimated )?page count)$"), words);
        if (!tail)
            return std::nullopt;
        target = removingMatches(words.left(tail->range().location), QStringLiteral("^what (?:is|s) "));
    }
    if (target->isEmpty())
        return std::nullopt;
    SeriesStatisticsQuestion question;
    question.target = *target;
    // "how long is the siege" may ask about the story as well as a book, so the caller is told of
    // the doubt. "how long is book 2" can only mean a book here.
    question.canBeStoryQuestion = words.startsWith(QStringLiteral("how long ")) && !target->startsWith(QStringLiteral("book "));
    return question;
}

SeriesStatisticsQuestion::Selection SeriesStatisticsQuestion::select(const QStringList& titles) const
{
    static const QSet<QString> wholeSeries = {
        QStringLiteral("series"), QStringLiteral("the series"), QStringLiteral("this series"), QStringLiteral("my series"),
        QStringLiteral("whole series"), QStringLiteral("the whole series"), QStringLiteral("the entire series"),
        QStringLiteral("the series as a whole"), QStringLiteral("the series in total"), QStringLiteral("all books"),
        QStringLiteral("all the books"), QStringLiteral("all books in the series"), QStringLiteral("all the books in the series"),
        QStringLiteral("each book"), QStringLiteral("each book in the series"), QStringLiteral("every book"),
        QStringLiteral("every book in the series")};
    if (wholeSeries.contains(target))
        return Selection::of(Selection::Kind::series);
    // Each form is cut from the one before. "book called the salt road in my series" gives "the
    // salt road in my series", then "the salt road", and the third is the same as the second.
    const QString c1 = removingMatches(target, QStringLiteral("^(?:the )?book (?:called|titled) "));
    const QString c2 = removingMatches(c1, QStringLiteral(" (?:of|in) (?:the|my|this) series$"));
    const QString c3 = removingMatches(c2, QStringLiteral(" (?:book|manuscript)$"));
    QStringList normalized;
    for (const QString& title : titles)
        normalized << SeriesChatRouting::normalizedWords(title);
    // The fullest form goes first, so a title that itself ends in "book", such as "The Guest
    // Book", is found before that word is cut off.
    for (const QString& candidate : {c1, c2, c3}) {
        std::vector<int> found;
        for (int i = 0; i < normalized.size(); ++i) {
            if (normalized[i] == candidate)
                found.push_back(i);
        }
        // Tried only when no title matches exactly: "salt road" finds "the salt road", whose first
        // four characters are skipped.
        if (found.empty()) {
            for (int i = 0; i < normalized.size(); ++i) {
                if (normalized[i].startsWith(QStringLiteral("the ")) && normalized[i].mid(4) == candidate)
                    found.push_back(i);
            }
        }
        if (found.size() == 1)
            return Selection::book(found.front());
        // Two books with the same title end the search as ambiguous; shorter forms could not tell
        // them apart.
        if (found.size() > 1)
            return Selection::of(Selection::Kind::ambiguous);
    }
    // Numbers come after titles, so a book actually titled "Book 3" wins over the third position.
    // "book 3 of the series" has already become "book 3" in the second form.
    const QStringList pieces = c2.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() == 2 && pieces[0] == QStringLiteral("book")) {
        // The digit test is needed because toLongLong also takes a sign. `ok` turns false on
        // overflow, and the range check rejects 0 and numbers beyond the last book; "book 3" gives
        // position 2.
        bool number = std::all_of(pieces[1].cbegin(), pieces[1].cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qint64 k = pieces[1].toLongLong(&ok);
        if (number && ok && k >= 1 && k <= titles.size())
            return Selection::book(int(k - 1));
    }
    return Selection::of(Selection::Kind::unknown);
}

std::optional<qint64> SeriesStatisticsResult::Book::estimatedPages() const
{
    if (!wordCount)
        return std::nullopt;
    // Adding 249 before the whole-number division rounds up: 0 words give 0 pages, 250 give 1 and
    // 251 give 2.
    return (*wordCount + wordsPerPage - 1) / wordsPerPage;
}

QString SeriesStatisticsResult::reply() const
{
    if (books.empty())
        return QStringLiteral("This series has no books to count.");
    // The pointers refer into `books`, which does not change while the reply is written.
    std::vector<const Book*> counted;
    QStringList missing;
    for (const Book& book : books) {
        if (book.wordCount)
            counted.push_back(&book);
        else
            missing << book.title;
    }
    QStringList blocks;
    if (!counted.empty()) {
        qint64 words = 0;
        qint64 pages = 0;
        QStringList lines;
        for (const Book* book : counted) {
            words += *book->wordCount;
            // Pages are summed after rounding each book, so the total agrees with the lines listed
            // below it. Two books of 251 words make 4 pages, where 502 words rounded once would
            // make 3.
            pages += *book->estimatedPages();
            lines << QStringLiteral("• ") + book->title + QStringLiteral(" — ") + statisticsCounts(*book->wordCount, *book->estimatedPages());
        }
        // A single book's line carries its title and gets no list. A series total changes its
        // label when drafts are missing, so it does not pass for the whole.
        const QString label = !isSeries ? counted.front()->title
            : missing.isEmpty()         ? QStringLiteral("Series total")
                                        : QStringLiteral("Available drafts total");
        blocks << label + QStringLiteral(" — ") + statisticsCounts(words, pages);
        if (isSeries)
            blocks << lines.join(u'\n');
        blocks << QStringLiteral("Based on the latest saved drafts. Page estimates use 250 words per page and round up for each book.");
    } else {
        blocks << QStringLiteral("No saved drafts were available to count.");
    }
    if (!missing.isEmpty())
        blocks << QStringLiteral("Couldn’t include ") + missing.join(QStringLiteral(", "))
                      + QStringLiteral(". A linked saved draft was unavailable for each.");
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace mirefell::ai
