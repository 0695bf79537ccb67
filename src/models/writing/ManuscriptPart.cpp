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
    // The next chapter is numbered by count, not by the highest number in use: after a removal a
    // number may repeat, and nothing renumbers the chapters that remain.
    const qint64 count = qint64(chapters().size());
    auto* chapter = adopt(std::make_unique<Chapter>(title, count + 1, count, fileId));
    chapter->part = this;
    updatedAt = QDateTime::currentDateTimeUtc();
    return chapter;
}

void ManuscriptPart::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

} // namespace mirefell
