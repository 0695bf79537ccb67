/*
 * Works in two stages: reload() takes a snapshot of every event and era in the store, and
 * refilter() narrows it to the chosen scope, derives the era lookups and announces the result. A
 * scope change repeats only the second stage, while a relevant save or a finished transfer repeats
 * both. The writes address events by row in the filtered list and undo their own change when
 * saving fails. After a successful write they leave the refresh to the store's didSave signal. The
 * creation functions at the end work directly on a context and need no view state.
 */
#include "viewmodels/story/TimelineViewState.h"

#include "models/story/TimelineEvent.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/RecordType.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"
#include "viewmodels/story/StoryBibleSaves.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirefell {

namespace {

std::optional<QString> seriesIdOf(WritingSeries* series)
{
    return series ? std::optional<QString>(series->id()) : std::nullopt;
}

} // namespace

TimelineViewState::TimelineViewState(store::ModelContext& context, std::optional<QString> documentId,
                                     std::optional<QString> seriesId, QObject* parent)
    : StoryListState(context, std::move(documentId), std::move(seriesId), StoryTransferAdapters::timelineEvents(context),
                     ScopeTransferController::timelineEventTexts(), parent)
{
    // Re-read only when a save touched what the timeline shows or the scope it stands in: the
    // editor's saves of a long manuscript leave the window alone.
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        const auto named = [&changes](const store::RecordType& type) { return changes.contains(type.name()); };
        if (named(TimelineEvent::staticType()) || named(HistoricalEra::staticType())
            || named(Manuscript::staticType()) || named(WritingSeries::staticType()))
            reload();
    });
    // Both connections name this object as context, so Qt drops them when it is destroyed.
    connect(m_transfers, &ScopeTransferController::transferred, this, [this] { reload(); });
    // No signal has arrived yet, so the first read is made by hand. It comes before the scope
    // correction, which consults the scope that reload() rebuilds.
    reload();
    correctScopeOnAppearing();
}

void TimelineViewState::reload()
{
    // The scope has to be current before refilter() tests rows against it.
    rebuildScope();
    m_allEvents.clear();
    m_allEras.clear();
    // A failed fetch skips its block, and since both snapshots were cleared first, that list ends
    // up empty instead of showing old rows. Ids are copied into the rows so that refiltering need
    // not ask the records for them again.
    if (const auto all = m_context.fetch<TimelineEvent>({}, {store::sortBy(&TimelineEvent::timelinePosition)})) {
        m_allEvents.reserve(all->size());
        for (TimelineEvent* e : *all)
            m_allEvents.push_back({e, e->documentId(), seriesIdOf(e->series())});
    }
    if (const auto all = m_context.fetch<HistoricalEra>({}, {store::sortBy(&HistoricalEra::timelineOrder)})) {
        m_allEras.reserve(all->size());
        for (HistoricalEra* era : *all)
            m_allEras.push_back({era, era->documentId(), seriesIdOf(era->series()), era->linkedEventIds()});
    }
    refilter();
}

void TimelineViewState::refilter()
{
    m_events.clear();
    m_eras.clear();
    // The snapshot may still hold records removed since it was taken, so deletion is checked on
    // every pass. Snapshot order is kept, which makes an index into m_events also a rank on the
    // timeline.
    for (const EventRow& row : m_allEvents)
        if (!row.event->isDeleted() && m_scope.isVisible(row.documentId, row.seriesId, m_filter))
            m_events.push_back(row.event);
    // Which events each era holds and the first era of each event, once per change: the
    // rows, nodes, bands and cards only look them up.
    QHash<QString, int> indexById;
    indexById.reserve(int(m_events.size()));
    for (int i = 0; i < int(m_events.size()); ++i)
        indexById.insert(m_events[std::size_t(i)]->id(), i);
    m_membership.clear();
    m_firstEraKind.clear();
    for (const EraRow& row : m_allEras) {
        if (row.era->isDeleted() || !m_scope.isVisible(row.documentId, row.seriesId, m_filter))
            continue;
        m_eras.push_back(row.era);
        std::vector<int> members;
        // Linked ids with no visible event are dropped here. Sorting the indexes then gives
        // timeline order and brings duplicates together: with events a, b, c at 0, 1, 2, the links
        // c, a, c become 2, 0, 2 and finally 0, 2.
        for (const QString& id : row.linkedIds)
            if (const auto found = indexById.constFind(id); found != indexById.cend())
                members.push_back(*found);
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        // The lookup creates an entry even for an era without visible events. The reference is
        // used only until the next era is handled, because a later insertion into the QHash may
        // invalidate it.
        std::vector<TimelineEvent*>& list = m_membership[row.era];
        list.reserve(members.size());
        const EraType kind = row.era->eraType();
        for (int index : members) {
            TimelineEvent* e = m_events[std::size_t(index)];
            list.push_back(e);
            // Eras arrive by timeline order, so the first one to link an event decides its kind
            // and later ones are ignored.
            if (!m_firstEraKind.contains(e))
                m_firstEraKind.insert(e, kind);
        }
    }
    // The transfer controller gets the new records before listChanged goes out, so listeners find
    // both in step.
    m_transfers->setVisibleRecords(std::vector<store::Record*>(m_events.begin(), m_events.end()));
    emit listChanged();
}

TimelineEvent* TimelineViewState::event(const QString& id) const
{
    for (TimelineEvent* e : m_events)
        if (e->id() == id)
            return e;
    return nullptr;
}

// Compares addresses without reading the event, and gives -1 for null or for an event outside the
// current filter.
int TimelineViewState::rowOf(const TimelineEvent* event) const
{
    const auto found = std::find(m_events.begin(), m_events.end(), event);
    return found == m_events.end() ? -1 : int(found - m_events.begin());
}

void TimelineViewState::setSelectedScope(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refilter();
}

void TimelineViewState::correctScopeOnAppearing()
{
    // Corrects only the combination of no book and the this-book filter; any other choice is left
    // as it was.
    if (!m_scope.documentId() && showsScopePicker() && m_filter == Filter::thisBook)
        setSelectedScope(Filter::combined);
}

void TimelineViewState::setViewMode(TimelineViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode != TimelineViewMode::list)
        m_transfers->endBatchSelection();
    emit modeChanged();
}

void TimelineViewState::setShowEras(bool on)
{
    if (on == m_showEras)
        return;
    m_showEras = on;
    emit modeChanged();
}

std::optional<QString> TimelineViewState::sourceLabel(const TimelineEvent& event) const
{
    return m_scope.sourceLabel(event.documentId(), seriesIdOf(event.series()));
}

// The result refers into m_membership, or to a shared empty list for an era that is not shown. It
// must not be kept across a refilter(), which clears the map.
const std::vector<TimelineEvent*>& TimelineViewState::eventsInEra(const HistoricalEra& era) const
{
    static const std::vector<TimelineEvent*> none;
    const auto found = m_membership.constFind(&era);
    return found == m_membership.cend() ? none : *found;
}

std::optional<EraType> TimelineViewState::eraKindForEvent(const TimelineEvent& event) const
{
    // The switch only hides the answer; the lookup stays filled, so turning eras back on needs no
    // recomputation.
    if (!m_showEras)
        return std::nullopt;
    const auto found = m_firstEraKind.constFind(&event);
    return found == m_firstEraKind.cend() ? std::nullopt : std::optional<EraType>(*found);
}

QString TimelineViewState::eraColorName(EraType type)
{
    switch (type) {
    case EraType::mythological: return QStringLiteral("purple");
    case EraType::ancient: return QStringLiteral("brown");
    case EraType::classical: return QStringLiteral("orange");
    case EraType::medieval: return QStringLiteral("gray");
    case EraType::renaissance: return QStringLiteral("yellow");
    case EraType::industrial: return QStringLiteral("darkGray");
    case EraType::modern: return QStringLiteral("blue");
    case EraType::futuristic: return QStringLiteral("cyan");
    case EraType::apocalyptic: return QStringLiteral("red");
    case EraType::postApocalyptic: return QStringLiteral("green");
    case EraType::golden: return QStringLiteral("yellow");
    case EraType::dark: return QStringLiteral("darkGray");
    case EraType::wartime: return QStringLiteral("red");
    case EraType::peacetime: return QStringLiteral("green");
    case EraType::transitional: return QStringLiteral("orange");
    case EraType::other: return QStringLiteral("gray");
    }
    // Reached only by a value outside the listed enumerators.
    return QStringLiteral("gray");
}

std::optional<QString> TimelineViewState::deleteEvents(const std::vector<int>& rows)
{
    std::vector<TimelineEvent*> doomed;
    // Sorted without duplicates, so a row given twice is removed once; rows out of range are
    // ignored below.
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && row < int(m_events.size()))
            doomed.push_back(m_events[std::size_t(row)]);
    if (doomed.empty())
        return std::nullopt;
    std::vector<store::ModelContext::RemovalNote> notes;
    for (TimelineEvent* e : doomed)
        if (!e->isDeleted())
            notes.push_back(m_context.removeNoting(e));
    // Removals are undone last to first, so each undo meets the state its own removal left behind.
    // The reload afterwards rebuilds the lists from the restored store.
    if (const auto saved = m_context.save(); !saved) {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            m_context.undoRemoval(*it);
        reload();
        return saved.error().description();
    }
    return std::nullopt;
}

std::optional<QString> TimelineViewState::moveEvents(const std::vector<int>& rows, int destination)
{
    const int count = int(m_events.size());
    std::vector<int> moving = rows;
    std::sort(moving.begin(), moving.end());
    moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
    std::erase_if(moving, [count](int row) { return row < 0 || row >= count; });
    if (moving.empty())
        return std::nullopt;
    // The destination counts rows as they stood before the move, with the count itself meaning the
    // end.
    destination = std::clamp(destination, 0, count);

    // The move as a list view makes it: the dragged rows, in order, before the row that was at
    // `destination`.
    std::vector<TimelineEvent*> reordered;
    std::vector<TimelineEvent*> dragged;
    QSet<int> movingSet(moving.begin(), moving.end());
    for (int row : moving)
        dragged.push_back(m_events[std::size_t(row)]);
    // Runs one step past the last row so that a destination at the end is met too. With five
    // events, rows 1 and 3 and destination 4, the order becomes 0, 2, 1, 3, 4.
    for (int row = 0; row <= count; ++row) {
        if (row == destination)
            reordered.insert(reordered.end(), dragged.begin(), dragged.end());
        if (row < count && !movingSet.contains(row))
            reordered.push_back(m_events[std::size_t(row)]);
    }

    // The shown events are numbered 0, 1, 2, … in their new order; hidden events keep their
    // positions, so shown and hidden ones may then coincide or interleave.
    std::vector<double> positions;
    positions.reserve(reordered.size());
    for (std::size_t i = 0; i < reordered.size(); ++i)
        positions.push_back(double(i));

    story::StoreRollback rollback(m_context);
    for (std::size_t i = 0; i < reordered.size(); ++i) {
        if (reordered[i]->timelinePosition() == positions[i])
            continue;
        // The record is handed to the rollback before its position changes, so that the old value
        // is the one kept. Events already at their number are skipped and stay out of the save.
        rollback.keep(reordered[i]);
        reordered[i]->timelinePosition = positions[i];
    }
    if (const auto saved = rollback.save(); !saved) {
        reload();
        return saved.error().description();
    }
    // A save of unchanged values reports nothing; the store's signal re-reads otherwise.
    return std::nullopt;
}

std::optional<QString> TimelineViewState::saveEdits(store::ModelContext& context)
{
    if (const auto saved = context.save(); !saved)
        return saved.error().description();
    return std::nullopt;
}

// ---- creation ------------------------------------------------------------------------------------

std::optional<qint64> TimelineEventCreation::parseChapterNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int start = 0;
    if (text.front() == u'+' || text.front() == u'-')
        start = 1;
    if (start == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong also tolerates surrounding whitespace. "+12" gives 12,
    // while " 12", "12a" and a lone sign give nothing.
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // toLongLong accepts a leading "+" and refuses what does not fit in 64 bits.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

double TimelineEventCreation::nextPosition(store::ModelContext& context)
{
    const auto all = context.fetch<TimelineEvent>();
    if (!all || all->empty())
        return 0.0;
    // Starting at minus infinity lets negative positions count: for -5 and -2 the next position is
    // -1.
    double highest = -std::numeric_limits<double>::infinity();
    for (const TimelineEvent* e : *all)
        highest = std::max(highest, e->timelinePosition());
    return highest + 1.0;
}

std::optional<QString> TimelineEventCreation::add(store::ModelContext& context, const Draft& draft,
                                                  const std::optional<QString>& documentId, WritingSeries* series,
                                                  TimelineEvent** created)
{
    auto event = std::make_unique<TimelineEvent>(draft.title, draft.type, std::nullopt);
    const bool inBible = draft.scope == story::SeriesCreationScope::sharedSeries;
    // An event is filed under a book or under a series, never both.
    event->documentId = inBible ? std::nullopt : documentId;
    event->series = inBible ? series : nullptr;
    if (!draft.storyDate.isEmpty())
        event->storyDate = std::optional<QString>(draft.storyDate);
    if (!draft.description.isEmpty())
        event->eventDescription = std::optional<QString>(draft.description);
    event->isFlashback = draft.isFlashback;
    event->chapterNumber = parseChapterNumber(draft.chapterNumber);
    // Taken before the insertion, so the new event's own position plays no part in the maximum.
    event->timelinePosition = nextPosition(context);
    store::Record* inserted = nullptr;
    const auto failed = StoryBibleSaves::insert(context, std::move(event), &inserted);
    if (created)
        *created = static_cast<TimelineEvent*>(inserted);
    return failed;
}

} // namespace mirefell
