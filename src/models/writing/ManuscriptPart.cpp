#include "models/writing/ManuscriptPart.h"

#include "models/writing/Manuscript.h"

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(ManuscriptPart)

ManuscriptPart::ManuscriptPart(const QString& title, qint64 order)
{
    this->title = title;
    this->order = order;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

std::vector<Chapter*> ManuscriptPart::sortedChapters() const
{
    auto list = chapters();
    std::stable_sort(list.begin(), list.end(), [](const Chapter* a, const Chapter* b) { return a->order() < b->order(); });
    return list;
}

qint64 ManuscriptPart::wordCount() const
{
    qint64 total = 0;
    for (const Chapter* c : chapters())
        total += c->wordCount();
    return total;
}

Chapter* ManuscriptPart::addChapter(const QString& title, const QString& fileId)
{
    const auto list = chapters();
    const qint64 count = qint64(list.size());
    // Counting alone repeats a number after a removal; one above the highest never does, and
    // for chapters numbered 1..n it is still n + 1.
    qint64 highest = count;
    for (const Chapter* c : list)
        highest = std::max(highest, c->number());
    auto* chapter = adopt(std::make_unique<Chapter>(title, highest + 1, count, fileId));
    chapter->part = this;
    updatedAt = QDateTime::currentDateTimeUtc();
    return chapter;
}

void ManuscriptPart::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
