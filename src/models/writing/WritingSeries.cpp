/*
 * Totals the words of a series and lists its manuscripts and shared characters in a settled order.
 * Both lists are sorted as local copies of pointers, so sorting leaves the records themselves
 * unchanged.
 */
#include "models/writing/WritingSeries.h"

#include <QCollator>

#include <limits>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(WritingSeries)

WritingSeries::WritingSeries(const QString& title)
{
    this->title = title;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

qint64 WritingSeries::totalWordCount() const
{
    qint64 total = 0;
    for (const Manuscript* m : manuscripts())
        total += m->currentWordCount();
    return total;
}

bool WritingSeries::precedesInReadingOrder(const Manuscript& a, const Manuscript& b)
{
    // A manuscript without a position counts as the largest one and so sorts last: positions 2,
    // none and 1 come out as 1, 2, none.
    constexpr qint64 unpositioned = std::numeric_limits<qint64>::max();
    const qint64 pa = a.seriesOrder().value_or(unpositioned);
    const qint64 pb = b.seriesOrder().value_or(unpositioned);
    if (pa != pb)
        return pa < pb;
    // Equal positions, or two missing ones, fall back to the most recently edited first. The
    // strict comparison makes an item never precede itself, which the sort requires.
    return a.lastEditedAt() > b.lastEditedAt();
}

std::vector<Manuscript*> WritingSeries::orderedManuscripts() const
{
    auto list = manuscripts();
    // Stable, so manuscripts equal in both position and edit time keep the order manuscripts()
    // gave.
    std::stable_sort(list.begin(), list.end(),
                     [](const Manuscript* a, const Manuscript* b) { return precedesInReadingOrder(*a, *b); });
    return list;
}

std::vector<EntityProfile*> WritingSeries::sharedCharacterProfiles() const
{
    std::vector<EntityProfile*> list;
    for (EntityProfile* p : sharedProfiles())
        if (p->type() == EntityType::character)
            list.push_back(p);
    // Collation compares names by language rules instead of character codes; names differing only
    // in case tie and keep their incoming order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const EntityProfile* a, const EntityProfile* b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
    return list;
}

void WritingSeries::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
