#pragma once

#include "models/story/StoryEventType.h"
#include "platform/store/Record.h"

#include <QStringList>

namespace mirefell {

class Manuscript;
class WritingSeries;

// One happening of the story in the bible of a book or of a series. A book's event carries the
// book's document id (and, where a caller attaches it, the `manuscript` link, whose list deletes
// it with the book); a series bible's event links the series (whose list only clears the link).
// The record never checks or derives these fields. Participants and the location are profile ids
// held as text; nothing keeps them in step with the profiles.
class TimelineEvent final : public store::Record {
    MIREFELL_RECORD(TimelineEvent)
public:
    explicit TimelineEvent(const QString& title = QString(), StoryEventType type = StoryEventType::other,
                           const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> title{this, "title"};
    store::Field<std::optional<QString>> eventDescription{this, "eventDescription"};
    store::Field<QString> typeRaw{this, "typeRaw", QStringLiteral("other")};
    // Free text in the story's own chronology, shown as written and never parsed.
    store::Field<std::optional<QString>> storyDate{this, "storyDate"};
    store::Field<std::optional<QString>> duration{this, "duration"};
    // Ordering key of the timeline, compared only; events may share a position.
    store::Field<double> timelinePosition{this, "timelinePosition", 0.0};
    store::Field<bool> isFlashback{this, "isFlashback", false};
    store::Field<std::optional<QString>> locationId{this, "locationId"};
    store::Field<std::optional<QByteArray>> participantIdsData{this, "participantIdsData"};
    store::Field<std::optional<QByteArray>> causesData{this, "causesData"};
    store::Field<std::optional<QByteArray>> consequencesData{this, "consequencesData"};
    store::Field<std::optional<qint64>> chapterNumber{this, "chapterNumber"};
    store::Field<std::optional<qint64>> lineNumber{this, "lineNumber"};
    store::Field<std::optional<QString>> textSnippet{this, "textSnippet"};
    store::ToOne<Manuscript> manuscript{this, "manuscript"};
    store::ToOne<WritingSeries> series{this, "series"};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::Field<QDateTime> createdAt{this, "createdAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> updatedAt{this, "updatedAt", QDateTime::currentDateTimeUtc()};

    StoryEventType type() const { return rawOr(typeRaw(), StoryEventType::other); }
    void setType(StoryEventType value) { typeRaw = toRaw(value); }

    // JSON arrays of strings, order and repeats kept. Absent or unreadable bytes read as an empty
    // list and stay stored until the list is written; an empty list is stored as "[]".
    QStringList participantIds() const { return store::decodedOr<QStringList>(participantIdsData(), {}); }
    void setParticipantIds(const QStringList& ids) { participantIdsData = store::encoded(ids); }
    QStringList causes() const { return store::decodedOr<QStringList>(causesData(), {}); }
    void setCauses(const QStringList& list) { causesData = store::encoded(list); }
    QStringList consequences() const { return store::decodedOr<QStringList>(consequencesData(), {}); }
    void setConsequences(const QStringList& list) { consequencesData = store::encoded(list); }

    void touch();
};

} // namespace mirefell
