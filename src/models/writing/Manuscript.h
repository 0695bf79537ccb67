#pragma once

#include "models/story/ContinuityIssue.h"
#include "models/story/EntityProfile.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/ManuscriptPart.h"
#include "platform/KeyedJson.h"

namespace mirefell {

class WritingSeries;

enum class ManuscriptStatus { planning, drafting, revising, editing, complete, archived };

template <>
struct EnumTable<ManuscriptStatus> {
    static constexpr EnumCase<ManuscriptStatus> cases[] = {
        {ManuscriptStatus::planning, "planning", "Planning", "lightbulb"},
        {ManuscriptStatus::drafting, "drafting", "Drafting", "pencil"},
        {ManuscriptStatus::revising, "revising", "Revising", "arrow.triangle.2.circlepath"},
        {ManuscriptStatus::editing, "editing", "Editing", "doc.text.magnifyingglass"},
        {ManuscriptStatus::complete, "complete", "Complete", "checkmark.circle"},
        {ManuscriptStatus::archived, "archived", "Archived", "archivebox"},
    };
};

// Per-book settings, stored as one JSON object in `Manuscript.settingsData`.
struct ManuscriptSettings {
    bool autoExtractEntities = true;
    bool continuityCheckOnSave = true;
    bool showInlineWarnings = true;
    bool trackWordCountGoals = true;
    std::optional<qint64> dailyWordGoal;
    bool autoDetectChapters = true;
    qint64 minWordsBetweenChapters = 100;

    static ManuscriptSettings defaults() { return {}; }
    MIREFELL_JSON_FIELDS(ManuscriptSettings, autoExtractEntities, continuityCheckOnSave, showInlineWarnings,
                         trackWordCountGoals, dailyWordGoal, autoDetectChapters, minWordsBetweenChapters)
};

// One book: its descriptive fields, word counts, status, place in a series, and the parts,
// profiles and continuity issues it owns (deleted with it).
//
// Timeline events (another record kind) join as one more owned list: include its header and add
//     store::ToMany<TimelineEvent> timelineEvents{this, "timelineEvents", "manuscript", store::DeleteRule::Cascade};
class Manuscript final : public store::Record {
    MIREFELL_RECORD(Manuscript)
public:
    explicit Manuscript(const QString& title = QStringLiteral("Untitled Manuscript"), const QString& author = QString());

    store::Field<QString> title{this, "title", QStringLiteral("Untitled Manuscript")};
    store::Field<std::optional<QString>> subtitle{this, "subtitle"};
    store::Field<QString> author{this, "author"};
    store::Field<std::optional<QString>> genre{this, "genre"};
    store::Field<std::optional<qint64>> targetWordCount{this, "targetWordCount"};
    store::Field<qint64> currentWordCount{this, "currentWordCount", 0};
    store::Field<std::optional<QString>> seriesId{this, "seriesId"};
    store::Field<std::optional<qint64>> seriesOrder{this, "seriesOrder"};
    store::ToOne<WritingSeries> series{this, "series"};
    store::Field<std::optional<QString>> documentId{this, "documentId"};
    store::ToMany<ManuscriptPart> parts{this, "parts", "manuscript", store::DeleteRule::Cascade};
    store::ToMany<EntityProfile> entityProfiles{this, "entityProfiles", "manuscript", store::DeleteRule::Cascade};
    // Only events linked through `manuscript` go with the book; events that carry just its
    // document id stay.
    store::ToMany<TimelineEvent> timelineEvents{this, "timelineEvents", "manuscript", store::DeleteRule::Cascade};
    store::ToMany<ContinuityIssue> continuityIssues{this, "continuityIssues", "manuscript", store::DeleteRule::Cascade};
    store::Field<QString> statusRaw{this, "statusRaw", QStringLiteral("drafting")};
    store::Field<QDateTime> startedAt{this, "startedAt", QDateTime::currentDateTimeUtc()};
    store::Field<QDateTime> lastEditedAt{this, "lastEditedAt", QDateTime::currentDateTimeUtc()};
    store::Field<std::optional<QDateTime>> completedAt{this, "completedAt"};
    store::Field<std::optional<QByteArray>> settingsData{this, "settingsData"};

    ManuscriptStatus status() const { return rawOr(statusRaw(), ManuscriptStatus::drafting); }
    void setStatus(ManuscriptStatus value) { statusRaw = toRaw(value); }
    ManuscriptSettings settings() const { return store::decodedOr(settingsData(), ManuscriptSettings::defaults()); }
    void setSettings(const ManuscriptSettings& value) { settingsData = store::encoded(value); }

    // Every chapter of the book in reading order: parts by order, then each part's chapters by
    // order (both stable).
    std::vector<Chapter*> allChapters() const;
    qint64 chapterCount() const { return qint64(allChapters().size()); }
    // Progress toward the word goal as a fraction from 0 to 1.
    double progressPercentage() const;
    QString wordCountFormatted() const { return formattedCount(currentWordCount()); }
    void recalculateWordCount();
    void touch();
    ManuscriptPart* addPart(const QString& title);
};

} // namespace mirefell
