/*
 * Declares the stored record of a chapter, which sits between the part that holds it and the
 * scenes it owns. Values live in store fields that are read with a call and written with an
 * assignment. Status and featured characters are stored in raw form, and their getters and setters
 * do the conversion, so those pairs, not the raw fields, are the way in.
 */
#pragma once

#include "models/writing/ManuscriptScene.h"

namespace mirefell {

class ManuscriptPart;

enum class ChapterStatus { outline, draft, revised, polished, final };

template <>
struct EnumTable<ChapterStatus> {
    // The first text is what `statusRaw` stores, so changing one makes chapters saved with the old
    // text read as drafts.
    static constexpr EnumCase<ChapterStatus> cases[] = {
        {ChapterStatus::outline, "outline", "Outline", "list.bullet", "gray"},
        {ChapterStatus::draft, "draft", "Draft", "pencil", "orange"},
        {ChapterStatus::revised, "revised", "Revised", "arrow.triangle.2.circlepath", "blue"},
        {ChapterStatus::polished, "polished", "Polished", "sparkles", "purple"},
        {ChapterStatus::final, "final", "Final", "checkmark.seal", "green"},
    };
};

// One chapter of a part: number and position, counts, story-bible ids, status and revisions.
class Chapter final : public store::Record {
    MIREFELL_RECORD(Chapter)
public:
    // `number` is the figure shown to the reader and starts at 1, while `order` is a sorting
    // position and starts at 0. The defaults display as "Chapter 1: Chapter 1".
    explicit Chapter(const QString& title = QStringLiteral("Chapter 1"), qint64 number = 1, qint64 order = 0,
                     const QString& fileId = Uuid::make());

    store::Field<QString> fileId{this, "fileId", Uuid::make()};
    store::Field<QString> title{this, "title", QStringLiteral("Chapter 1")};
    store::Field<qint64> number{this, "number", 1};
    store::Field<qint64> order{this, "order", 0};
    store::Field<qint64> wordCount{this, "wordCount", 0};
    store::Field<qint64> characterCount{this, "characterCount", 0};
    store::Field<qint64> sceneCount{this, "sceneCount", 0};
    store::Field<std::optional<QString>> povCharacterId{this, "povCharacterId"};
    store::Field<std::optional<QString>> primaryLocationId{this, "primaryLocationId"};
    // Holds the id list in encoded form; data that cannot be decoded reads as an empty list.
    store::Field<std::optional<QByteArray>> featuredCharacterIdsData{this, "featuredCharacterIdsData"};
    store::Field<QString> statusRaw{this, "statusRaw", QStringLiteral("draft")};
    store::Field<std::optional<QString>> synopsis{this, "synopsis"};
    store::Field<std::optional<QString>> notes{this, "notes"};
    store::Field<qint64> revisionCount{this, "revisionCount", 0};
    store::Field<std::optional<QDateTime>> lastRevisionAt{this, "lastRevisionAt"};
    store::ToOne<ManuscriptPart> part{this, "part"};
    // The cascade rule deletes a chapter's scenes along with it; "chapter" names the scene's side
    // of the relation.
    store::ToMany<ManuscriptScene> scenes{this, "scenes", "chapter", store::DeleteRule::Cascade};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    ChapterStatus status() const { return rawOr(statusRaw(), ChapterStatus::draft); }
    // Sets the status text only; touch() is what stamps `updatedAt`.
    void setStatus(ChapterStatus value) { statusRaw = toRaw(value); }
    QStringList featuredCharacterIds() const { return store::decodedOr<QStringList>(featuredCharacterIdsData(), {}); }
    void setFeaturedCharacterIds(const QStringList& ids) { featuredCharacterIdsData = store::encoded(ids); }

    std::vector<ManuscriptScene*> sortedScenes() const;
    QString displayTitle() const;
    QString wordCountFormatted() const;
    void updateWordCount(qint64 words, qint64 characters = 0);
    void markRevised();
    void touch();
};

// A count written with the current locale's digit grouping ("12,345" in US English).
QString formattedCount(qint64 count);

} // namespace mirefell
