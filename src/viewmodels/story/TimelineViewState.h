#pragma once
// The Timeline screen without its widgets: the events and eras of the scope it was opened for
// (narrowed in memory when the store reports a save or the scope choice changes, never per
// paint), the view mode and the era backdrop switch, which events each era holds and the era
// colour of each event (worked out once per change), and the screen's writes: deleting and
// reordering events and retitling one. Each write saves at once and, when the save fails, takes
// its change back out and gives the error text.

#include "models/story/StoryEventType.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "viewmodels/story/StoryListState.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace mirefell {
class TimelineEvent;
class WritingSeries;
namespace store {
class ModelContext;
}

enum class TimelineViewMode { list, visual, eras };

template <>
struct EnumTable<TimelineViewMode> {
    static constexpr EnumCase<TimelineViewMode> cases[] = {
        {TimelineViewMode::list, "list", QT_TRANSLATE_NOOP("TimelineViewMode", "List"), "list.bullet"},
        {TimelineViewMode::visual, "visual", QT_TRANSLATE_NOOP("TimelineViewMode", "Visual"), "timeline.selection"},
        {TimelineViewMode::eras, "eras", QT_TRANSLATE_NOOP("TimelineViewMode", "Eras"), "rectangle.stack"},
    };
};

class TimelineViewState : public StoryListState {
    Q_OBJECT
public:
    TimelineViewState(store::ModelContext& context, std::optional<QString> documentId, std::optional<QString> seriesId,
                      QObject* parent = nullptr);

    // The scope's events by timeline position (ties in store order) and eras by timeline order.
    const std::vector<TimelineEvent*>& events() const { return m_events; }
    const std::vector<HistoricalEra*>& eras() const { return m_eras; }
    TimelineEvent* event(const QString& id) const;
    int rowOf(const TimelineEvent* event) const;

    // Whether the scope picker and the batch bar may show (a current series id exists).
    bool showsScopePicker() const { return m_scope.currentSeriesId().has_value(); }
    void setSelectedScope(Filter filter);
    // Each time the screen comes on screen: a series window left on "This Book" shows all.
    void correctScopeOnAppearing();

    TimelineViewMode viewMode() const { return m_mode; }
    // Leaving the list ends batch selection and forgets its ticks.
    void setViewMode(TimelineViewMode mode);
    bool showEras() const { return m_showEras; }
    void setShowEras(bool on);

    // Where an event comes from: nothing without a current series; "Series Bible" for the
    // current series' bible; the title of another book; else nothing.
    std::optional<QString> sourceLabel(const TimelineEvent& event) const;
    // The scope's events an era links (by exact id), in timeline order, each once.
    const std::vector<TimelineEvent*>& eventsInEra(const HistoricalEra& era) const;
    // The kind of the first era (by timeline order) that links the event; none while the
    // backdrop is off or when no era of the scope links it.
    std::optional<EraType> eraKindForEvent(const TimelineEvent& event) const;
    // The colour name of an era kind on the timeline ("darkGray" for the platform's dark gray).
    static QString eraColorName(EraType type);

    story::SeriesCreationScope defaultCreationScope() const { return m_scope.defaultCreationScope(m_filter); }

    // Deletes the events at these rows of events() in one save.
    std::optional<QString> deleteEvents(const std::vector<int>& rows);
    // Moves the rows (kept in their order) before the row at `destination` (events().size() for
    // the end) and saves. The shown events trade their own positions among themselves, so the
    // events outside the scope keep their place in the whole timeline.
    std::optional<QString> moveEvents(const std::vector<int>& rows, int destination);
    // Writes the store's pending changes (an event's title changes in the record as it is typed);
    // on failure they stay pending, so the next save still holds them.
    static std::optional<QString> saveEdits(store::ModelContext& context);

    void reload() override;

signals:
    void modeChanged();

private:
    struct EventRow {
        TimelineEvent* event;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
    };
    struct EraRow {
        HistoricalEra* era;
        std::optional<QString> documentId;
        std::optional<QString> seriesId;
        QStringList linkedIds;
    };
    void refilter() override;

    std::vector<EventRow> m_allEvents;
    std::vector<EraRow> m_allEras;
    std::vector<TimelineEvent*> m_events;
    std::vector<HistoricalEra*> m_eras;
    QHash<const HistoricalEra*, std::vector<TimelineEvent*>> m_membership;
    QHash<const TimelineEvent*, EraType> m_firstEraKind;
    TimelineViewMode m_mode = TimelineViewMode::list;
    bool m_showEras = true;
};

// Creating an event from the add sheet's fields.
namespace TimelineEventCreation {
// A decimal whole number: an optional sign and digits only, within 64 bits; anything else none.
std::optional<qint64> parseChapterNumber(const QString& text);
// One past the highest position of every event in the store; 0 for an empty store.
double nextPosition(store::ModelContext& context);

struct Draft {
    QString title;
    StoryEventType type = StoryEventType::other;
    QString storyDate;
    QString description;
    bool isFlashback = false;
    QString chapterNumber;
    story::SeriesCreationScope scope = story::SeriesCreationScope::thisBook;
};
// Inserts the event in the chosen scope after every other event and saves; on failure the event
// is taken out again and the error text is returned.
std::optional<QString> add(store::ModelContext& context, const Draft& draft, const std::optional<QString>& documentId,
                           WritingSeries* series, TimelineEvent** created = nullptr);
} // namespace TimelineEventCreation

} // namespace mirefell
