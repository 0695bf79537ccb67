/*
 * Defines the stored record for a scene and the table that ties each scene type to its raw string.
 * The type and the character list are held as raw text and encoded bytes, and the typed accessors
 * convert on every read and write. The line count is worked out from the stored span, while the
 * word count is a field of its own that nothing here derives.
 */
#pragma once

#include "platform/RawEnum.h"
#include "platform/store/Record.h"

namespace mirefell {

// Declaring the class is enough for the link below; the .cpp includes the full Chapter.
class Chapter;

enum class ManuscriptSceneType { action, dialogue, exposition, flashback, dream, montage, transition, climax };

template <>
struct EnumTable<ManuscriptSceneType> {
    // The first string of a row is what `typeRaw` stores, so renaming one makes scenes saved under
    // the old string read back as `action`.
    static constexpr EnumCase<ManuscriptSceneType> cases[] = {
        {ManuscriptSceneType::action, "action", "Action", "bolt.fill"},
        {ManuscriptSceneType::dialogue, "dialogue", "Dialogue", "bubble.left.and.bubble.right"},
        {ManuscriptSceneType::exposition, "exposition", "Exposition", "doc.text"},
        {ManuscriptSceneType::flashback, "flashback", "Flashback", "clock.arrow.circlepath"},
        {ManuscriptSceneType::dream, "dream", "Dream", "moon.stars"},
        {ManuscriptSceneType::montage, "montage", "Montage", "square.stack.3d.up"},
        {ManuscriptSceneType::transition, "transition", "Transition", "arrow.right"},
        {ManuscriptSceneType::climax, "climax", "Climax", "star.fill"},
    };
};

// One scene of a chapter: its line span, summary, type, counts, place and story time.
class ManuscriptScene final : public store::Record {
    MIREFELL_RECORD(ManuscriptScene)
public:
    explicit ManuscriptScene(qint64 order = 0, qint64 startLine = 0, qint64 endLine = 0);

    store::Field<qint64> order{this, "order", 0};
    store::Field<qint64> startLine{this, "startLine", 0};
    store::Field<qint64> endLine{this, "endLine", 0};
    store::Field<std::optional<QString>> summary{this, "summary"};
    store::Field<QString> typeRaw{this, "typeRaw", QStringLiteral("action")};
    store::Field<qint64> wordCount{this, "wordCount", 0};
    store::Field<std::optional<QString>> locationId{this, "locationId"};
    // Absent until `setCharacterIds` is first called; `characterIds` reads an absent value as an
    // empty list.
    store::Field<std::optional<QByteArray>> characterIdsData{this, "characterIdsData"};
    store::Field<std::optional<QString>> storyDate{this, "storyDate"};
    store::Field<std::optional<QString>> duration{this, "duration"};
    store::ToOne<Chapter> chapter{this, "chapter"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    ManuscriptSceneType type() const { return rawOr(typeRaw(), ManuscriptSceneType::action); }
    void setType(ManuscriptSceneType value) { typeRaw = toRaw(value); }
    QStringList characterIds() const { return store::decodedOr<QStringList>(characterIdsData(), {}); }
    void setCharacterIds(const QStringList& ids) { characterIdsData = store::encoded(ids); }
    // Lines spanned, both ends included; 0 when the end lies before the start.
    qint64 lineCount() const;
};

} // namespace mirefell
