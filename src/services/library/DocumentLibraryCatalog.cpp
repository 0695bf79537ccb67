/*
 * Resolves the values shown for a book and puts a catalog into the alphabetical order of the
 * sidebar. The item getters choose between the document, its manuscript and its series, each of
 * the two pointers being allowed to be null. Sorting rests on those getters: titles and positions
 * are read through them and compared by StandardComparison, with ids settling equal titles.
 * Nothing is cached on the items, so a change to a manuscript or series shows in the next call,
 * while an already sorted catalog keeps its old order.
 */
#include "services/library/DocumentLibraryCatalog.h"

#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"

#include <QCollator>

#include <algorithm>
#include <limits>

namespace mirefell {

namespace {

// The order a file browser gives names: locale-aware and case-insensitive, with runs of digits
// compared by their value ("Book 9" before "Book 10"). The collator's own numeric mode is not
// available everywhere (not in the C locale, for one), so digit runs are compared here.
class StandardComparison {
public:
    StandardComparison() { m_collator.setCaseSensitivity(Qt::CaseInsensitive); }

    // Walks both texts run by run, a run being all digits or all non-digits, and stops at the
    // first pair that differs. "Book 9" and "Book 10" tie on "Book ", then 9 against 10 gives -1.
    // A digit run facing a non-digit run goes to the collator.
    int compare(const QString& a, const QString& b) const
    {
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < a.size() && j < b.size()) {
            const bool digitA = a.at(i).isDigit();
            const bool digitB = b.at(j).isDigit();
            const qsizetype endA = runEnd(a, i, digitA);
            const qsizetype endB = runEnd(b, j, digitB);
            int result = 0;
            if (digitA && digitB)
                result = compareNumbers(QStringView(a).mid(i, endA - i), QStringView(b).mid(j, endB - j));
            else
                result = m_collator.compare(QStringView(a).mid(i, endA - i), QStringView(b).mid(j, endB - j));
            if (result != 0)
                return result;
            i = endA;
            j = endB;
        }
        // All shared runs were equal, so the text with something left sorts later: "Book" comes
        // before "Book 2".
        if (i < a.size())
            return 1;
        if (j < b.size())
            return -1;
        return 0;
    }

private:
    static qsizetype runEnd(const QString& text, qsizetype from, bool digits)
    {
        while (from < text.size() && text.at(from).isDigit() == digits)
            ++from;
        return from;
    }
    // Compares without converting to an integer, so a run of any length cannot overflow. Once
    // leading zeros are gone, the longer run is the larger number; equal lengths are decided by
    // the first differing digit. "007" and "7" compare equal, and "000" keeps one zero.
    static int compareNumbers(QStringView a, QStringView b)
    {
        while (a.size() > 1 && a.front() == u'0')
            a = a.mid(1);
        while (b.size() > 1 && b.front() == u'0')
            b = b.mid(1);
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (qsizetype k = 0; k < a.size(); ++k)
            if (a.at(k).digitValue() != b.at(k).digitValue())
                return a.at(k).digitValue() < b.at(k).digitValue() ? -1 : 1;
        return 0;
    }

    QCollator m_collator;
};

// A book without a position gets the largest value and so sorts after the numbered ones.
qint64 seriesPosition(const LibraryDocumentItem& item)
{
    return item.seriesOrder().value_or(std::numeric_limits<qint64>::max());
}

} // namespace

QString LibraryDocumentItem::documentId() const
{
    return Uuid::canonical(document.id);
}

QString LibraryDocumentItem::title() const
{
    const QString own = document.title.trimmed();
    if (!own.isEmpty())
        return own;
    if (manuscript) {
        const QString theirs = manuscript->title().trimmed();
        if (!theirs.isEmpty())
            return theirs;
    }
    // Both trimmed titles are empty here, so this can be empty or nothing but spaces.
    return document.title;
}

std::optional<QString> LibraryDocumentItem::seriesId() const
{
    if (series)
        return series->id();
    // The manuscript may name a series that was not resolved to an object; such a book has a
    // series id but no series title.
    if (manuscript)
        return manuscript->seriesId();
    return std::nullopt;
}

std::optional<QString> LibraryDocumentItem::seriesTitle() const
{
    if (series)
        return series->title();
    return std::nullopt;
}

std::optional<qint64> LibraryDocumentItem::seriesOrder() const
{
    if (manuscript)
        return manuscript->seriesOrder();
    return std::nullopt;
}

QDateTime LibraryDocumentItem::lastModified() const
{
    return manuscript ? manuscript->lastEditedAt() : document.lastModified;
}

std::optional<ManuscriptStatus> LibraryDocumentItem::status() const
{
    if (manuscript)
        return manuscript->status();
    return std::nullopt;
}

std::optional<qint64> LibraryDocumentItem::currentWordCount() const
{
    if (manuscript)
        return manuscript->currentWordCount();
    return std::nullopt;
}

QString LibrarySeriesSection::id() const
{
    return series ? series->id() : QString();
}

std::vector<LibraryDocumentItem> DocumentLibraryCatalog::allBooks() const
{
    std::vector<LibraryDocumentItem> books;
    for (const auto& section : seriesSections)
        books.insert(books.end(), section.books.begin(), section.books.end());
    books.insert(books.end(), standaloneBooks.begin(), standaloneBooks.end());
    return books;
}

bool DocumentLibraryCatalog::sidebarTitlePrecedes(const LibraryDocumentItem& a, const LibraryDocumentItem& b)
{
    // QCollator is reentrant but not thread-safe, so each thread builds its own on first use and
    // keeps it.
    static thread_local const StandardComparison collator;
    const int byTitle = collator.compare(a.title(), b.title());
    if (byTitle != 0)
        return byTitle < 0;
    // Titles such as "Book 7" and "book 07" compare equal; the id gives them a fixed order.
    return a.documentId() < b.documentId();
}

DocumentLibraryCatalog DocumentLibraryCatalog::sidebarOrdered() const
{
    const StandardComparison collator;
    // Sorts a copy, leaving this catalog as it was; the copied items still point at the same
    // manuscripts and series.
    DocumentLibraryCatalog ordered = *this;
    std::stable_sort(ordered.seriesSections.begin(), ordered.seriesSections.end(),
                     [&collator](const LibrarySeriesSection& a, const LibrarySeriesSection& b) {
                         // Comparing sections reads their series directly, so every section needs
                         // a non-null one here, although id() accepts null.
                         const int byTitle = collator.compare(a.series->title(), b.series->title());
                         if (byTitle != 0)
                             return byTitle < 0;
                         return a.series->id() < b.series->id();
                     });
    for (auto& section : ordered.seriesSections) {
        std::stable_sort(section.books.begin(), section.books.end(),
                         [](const LibraryDocumentItem& a, const LibraryDocumentItem& b) {
                             const qint64 left = seriesPosition(a);
                             const qint64 right = seriesPosition(b);
                             if (left != right)
                                 return left < right;
                             return sidebarTitlePrecedes(a, b);
                         });
    }
    std::stable_sort(ordered.standaloneBooks.begin(), ordered.standaloneBooks.end(), sidebarTitlePrecedes);
    return ordered;
}

} // namespace mirefell
