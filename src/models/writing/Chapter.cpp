/*
 * Builds a chapter, orders its scenes and supplies the methods that change its counts and
 * revisions, which also stamp `updatedAt` with the current UTC time.
 */
#include "models/writing/Chapter.h"

#include "models/writing/ManuscriptPart.h"

#include <QLocale>

namespace mirefell {

MIREFELL_RECORD_DEFINITIONS(Chapter)

Chapter::Chapter(const QString& title, qint64 number, qint64 order, const QString& fileId)
{
    // The parameters hide the fields of the same names, so `this->` is what makes these
    // assignments reach the record.
    this->title = title;
    this->number = number;
    this->order = order;
    this->fileId = fileId;
    createdAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

std::vector<ManuscriptScene*> Chapter::sortedScenes() const
{
    auto list = scenes();
    // Scenes with equal order keep the sequence the relation gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const ManuscriptScene* a, const ManuscriptScene* b) { return a->order() < b->order(); });
    return list;
}

QString Chapter::displayTitle() const
{
    return QStringLiteral("Chapter ") + QString::number(number()) + QStringLiteral(": ") + title();
}

QString Chapter::wordCountFormatted() const
{
    return formattedCount(wordCount());
}

void Chapter::updateWordCount(qint64 words, qint64 characters)
{
    wordCount = words;
    // A call that passes only the words sets this to 0, the parameter's default.
    characterCount = characters;
    updatedAt = QDateTime::currentDateTimeUtc();
}

void Chapter::markRevised()
{
    revisionCount = revisionCount() + 1;
    lastRevisionAt = QDateTime::currentDateTimeUtc();
    updatedAt = QDateTime::currentDateTimeUtc();
}

void Chapter::touch()
{
    updatedAt = QDateTime::currentDateTimeUtc();
}

QString formattedCount(qint64 count)
{
    const QString text = QLocale().toString(count);
    // An empty text from the locale falls back to plain digits without grouping.
    return text.isEmpty() ? QString::number(count) : text;
}

} // namespace mirefell
