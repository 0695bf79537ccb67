#pragma once

#include "models/writing/Chapter.h"

namespace mirefell {

class Manuscript;

// One part of a book: a titled, ordered group of chapters.
class ManuscriptPart final : public store::Record {
    MIREFELL_RECORD(ManuscriptPart)
public:
    explicit ManuscriptPart(const QString& title = QStringLiteral("Part 1"), qint64 order = 0);

    store::Field<QString> title{this, "title", QStringLiteral("Part 1")};
    store::Field<qint64> order{this, "order", 0};
    store::Field<std::optional<QString>> synopsis{this, "synopsis"};
    store::ToOne<Manuscript> manuscript{this, "manuscript"};
    store::ToMany<Chapter> chapters{this, "chapters", "part", store::DeleteRule::Cascade};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    // The chapters by `order`, ties in list order; a fresh sorted copy each time.
    std::vector<Chapter*> sortedChapters() const;
    qint64 wordCount() const;
    qint64 chapterCount() const { return qint64(chapters.size()); }
    // Appends the next chapter: number the part's chapter count + 1 (after a removal a number may
    // repeat; nothing is renumbered), order the part's chapter count.
    Chapter* addChapter(const QString& title, const QString& fileId);
    void touch();
};

} // namespace mirefell
