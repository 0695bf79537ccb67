/*
 * Keeps the story memory entries and suggestions that match one panel's descriptor, and carries
 * out the panel's writes on them. Reads pass through order() and prepare(), which sort and fetch
 * only when m_ordered or m_prepared has been cleared. A write changes its records under a
 * StoreRollback, saves through saveWrite(), puts the touched records back into the lists with
 * place() on success, and ends in finish(), which sets or clears the error and emits changed().
 * Saves made elsewhere arrive through didSave and make the next read fetch again; m_writing and
 * m_writtenIds let that handler recognise the panel's own save.
 */
#include "viewmodels/story/StoryMemorySectionState.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

#include <algorithm>

namespace mirefell {

// The editor works on copies of the values and holds the entry only by pointer, so the entry stays
// as it is until save() receives the edited values.
StoryMemoryEditorState StoryMemoryEditorState::edit(StoryMemoryEntry& entry)
{
    StoryMemoryEditorState state;
    state.mode = Mode::editEntry;
    state.entry = &entry;
    state.title = entry.title();
    state.body = entry.body();
    state.category = entry.category();
    state.scope = entry.scope();
    state.documentId = entry.documentId();
    state.seriesId = entry.seriesId();
    state.isPinned = entry.isPinned();
    return state;
}

StoryMemoryEditorState StoryMemoryEditorState::editSuggestion(StoryMemorySuggestion& suggestion)
{
    StoryMemoryEditorState state;
    // This mode makes save() create a new entry from the edited values and mark the suggestion
    // accepted, instead of updating an existing entry.
    state.mode = Mode::editSuggestion;
    state.suggestion = &suggestion;
    state.title = suggestion.title();
    state.body = suggestion.body();
    state.category = suggestion.category();
    state.scope = suggestion.scope();
    state.documentId = suggestion.documentId();
    state.seriesId = suggestion.seriesId();
    state.isPinned = suggestion.isPinned();
    return state;
}

StoryMemorySectionState::Configuration StoryMemorySectionState::Configuration::manuscript(
    const QString& documentId, const std::optional<QString>& seriesId)
{
    Configuration c;
    c.title = tr("Story Memory");
    c.subtitle = seriesId
        ? tr("Approved manuscript memory plus inherited series memory that AI should respect.")
        : tr("Approved canon, constraints, direction, and open questions for this manuscript.");
    c.descriptor = story::StoryMemoryScopeDescriptor::manuscript(documentId, seriesId);
    c.defaultScope = StoryMemoryScope::manuscript;
    c.defaultDocumentId = documentId;
    c.defaultSeriesId = seriesId;
    // Without a series id there is no series to move a memory to, so offersScopeChoice() answers
    // false for this panel.
    c.allowsSeriesScope = seriesId.has_value();
    return c;
}

StoryMemorySectionState::Configuration StoryMemorySectionState::Configuration::series(const QString& seriesId)
{
    Configuration c;
    c.title = tr("Story Memory");
    c.subtitle = tr("Approved series canon, constraints, direction, and open questions shared across books.");
    c.descriptor = story::StoryMemoryScopeDescriptor::series(seriesId);
    c.defaultScope = StoryMemoryScope::series;
    c.defaultSeriesId = seriesId;
    // This turns off the scope choice even for a record that carries both a document id and a
    // series id.
    c.allowsSeriesScope = false;
    return c;
}

StoryMemorySectionState::StoryMemorySectionState(store::ModelContext& context, Configuration configuration,
                                                 QObject* parent)
    : QObject(parent), m_context(context), m_configuration(std::move(configuration))
{
    // A change saved anywhere (another window, the assistant) shows at once. The panel's own
    // writes keep its records up to date themselves and report once they are done.
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        // Saves that touch neither record type end here, so work on other records causes no new
        // fetch and no changed().
        const QString entryType = StoryMemoryEntry::staticType().name();
        const QString suggestionType = StoryMemorySuggestion::staticType().name();
        if (!changes.contains(entryType) && !changes.contains(suggestionType))
            return;
        // No changed() is sent from this branch, because finish() sends it after place() has run.
        // If the panel saves entry A and the same save carries entry B, B's id is not in
        // m_writtenIds, so m_prepared is cleared: place() then does nothing, and the next read
        // fetches both.
        if (m_writing) {
            // The save of a write of this panel may carry other memory changes made meanwhile.
            for (const auto& row : changes.rows)
                if ((row.type == entryType || row.type == suggestionType) && !m_writtenIds.contains(row.id))
                    m_prepared = false;
            return;
        }
        m_prepared = false;
        emit changed();
    });
}

// Const because the getters call it: the two lists are caches of what the store holds. It returns
// at once while they are current, and a fresh fetch clears m_ordered because the fetched rows
// still have to be sorted.
void StoryMemorySectionState::prepare() const
{
    if (m_prepared)
        return;
    m_entries.clear();
    m_suggestions.clear();
    const auto& descriptor = m_configuration.descriptor;
    if (auto all = m_context.fetch<StoryMemoryEntry>([&](const StoryMemoryEntry& e) { return descriptor.matches(e); }))
        m_entries = std::move(*all);
    if (auto all = m_context.fetch<StoryMemorySuggestion>([&](const StoryMemorySuggestion& s) { return descriptor.matches(s); }))
        m_suggestions = std::move(*all);
    m_prepared = true;
    m_ordered = false;
}

void StoryMemorySectionState::order() const
{
    prepare();
    if (m_ordered)
        return;
    // Newest first (ties in the order stored), then the panel's order; the sort is stable, so
    // ties keep the newest first.
    std::sort(m_entries.begin(), m_entries.end(), [](const StoryMemoryEntry* a, const StoryMemoryEntry* b) {
        if (a->updatedAt() != b->updatedAt())
            return a->updatedAt() > b->updatedAt();
        return a->storeKey() < b->storeKey();
    });
    // This order has the final say; the sort above only decides between entries that entryPrecedes
    // ranks as equal. Two such entries updated at 10:00 and 12:00 come out with the 12:00 one
    // first.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const StoryMemoryEntry* a, const StoryMemoryEntry* b) {
        return story::StoryMemoryService::entryPrecedes(*a, *b);
    });
    // Newest first, then title without regard to case (as the service orders them).
    std::sort(m_suggestions.begin(), m_suggestions.end(), [](const StoryMemorySuggestion* a, const StoryMemorySuggestion* b) {
        if (a->createdAt() != b->createdAt())
            return a->createdAt() > b->createdAt();
        if (const int c = story::StoryMemoryService::titleOrder(a->title(), b->title()))
            return c < 0;
        // std::sort does not keep equal elements in place, so the store key settles equal dates
        // and titles and the rows do not swap between reads.
        return a->storeKey() < b->storeKey();
    });
    m_ordered = true;
}

// Brings one entry up to date in the list without a fetch, and is called only after a successful
// save. Erasing first prevents a duplicate, and testing the descriptor again drops an entry whose
// new scope or state no longer belongs here. While m_prepared is false there is nothing to do,
// since the next read fetches everything.
void StoryMemorySectionState::place(StoryMemoryEntry* entry)
{
    if (!m_prepared || !entry)
        return;
    std::erase(m_entries, entry);
    if (!entry->isDeleted() && m_configuration.descriptor.matches(*entry))
        m_entries.push_back(entry);
    m_ordered = false;
}

void StoryMemorySectionState::place(StoryMemorySuggestion* suggestion)
{
    if (!m_prepared || !suggestion)
        return;
    std::erase(m_suggestions, suggestion);
    if (!suggestion->isDeleted() && m_configuration.descriptor.matches(*suggestion))
        m_suggestions.push_back(suggestion);
    m_ordered = false;
}

std::vector<StoryMemoryEntry*> StoryMemorySectionState::entries() const
{
    order();
    return m_entries;
}

std::vector<StoryMemorySuggestion*> StoryMemorySectionState::suggestions() const
{
    order();
    return m_suggestions;
}

// Entries are dealt into one bucket per category in their sorted order, then the buckets are read
// in the order of the enum table, leaving out empty ones. With A and C in the third category and B
// in the first, the result is first: B, then third: A, C.
std::vector<StoryMemorySectionState::Group> StoryMemorySectionState::groups() const
{
    order();
    std::vector<std::vector<StoryMemoryEntry*>> byCategory(std::size(EnumTable<StoryMemoryCategory>::cases));
    for (StoryMemoryEntry* entry : m_entries)
        byCategory[caseIndex(entry->category())].push_back(entry);
    std::vector<Group> groups;
    for (const auto& c : EnumTable<StoryMemoryCategory>::cases)
        if (auto& members = byCategory[caseIndex(c.value)]; !members.empty())
            groups.emplace_back(c.value, std::move(members));
    return groups;
}

// The ids come from the panel, so a new memory belongs to the manuscript or series the panel was
// opened for.
StoryMemoryEditorState StoryMemorySectionState::newEditorState() const
{
    StoryMemoryEditorState state;
    state.mode = StoryMemoryEditorState::Mode::newEntry;
    state.scope = m_configuration.defaultScope;
    state.documentId = m_configuration.defaultDocumentId;
    state.seriesId = m_configuration.defaultSeriesId;
    return state;
}

// Both scopes must resolve to an id, from the record or from the panel. In a manuscript panel with
// a series, an entry that has only a document id still gets the choice, because the panel's series
// id fills the gap.
bool StoryMemorySectionState::offersScopeChoice(const StoryMemoryEditorState& state) const
{
    return m_configuration.allowsSeriesScope
        && idFor(StoryMemoryScope::manuscript, state.documentId, state.seriesId, false)
        && idFor(StoryMemoryScope::series, state.documentId, state.seriesId, true);
}

// The series flag alone picks the id; the scope argument is not read. The result is empty when
// neither the record nor the panel has an id of that kind.
std::optional<QString> StoryMemorySectionState::idFor(StoryMemoryScope, const std::optional<QString>& documentId,
                                                      const std::optional<QString>& seriesId, bool series) const
{
    // A record switched to the other scope often lacks that scope's id: the panel's own is used,
    // so the memory stays visible here and in the assistant's context.
    if (series)
        return seriesId ? seriesId : m_configuration.defaultSeriesId;
    return documentId ? documentId : m_configuration.defaultDocumentId;
}

// The ids must be collected and m_writing set before the save, because the didSave handler reads
// both while the save is running. Null records are skipped, so save() can pass a suggestion that
// is not there.
bool StoryMemorySectionState::saveWrite(story::StoreRollback& rollback, std::initializer_list<const store::Record*> written)
{
    m_writtenIds.clear();
    for (const store::Record* record : written)
        if (record)
            m_writtenIds << record->id();
    m_writing = true;
    const bool ok = bool(rollback.save());
    m_writing = false;
    return ok;
}

// The callers mark the failure text with QT_TR_NOOP so that it can be collected for translation,
// and tr() looks it up here. changed() goes out on success and on failure alike, so an old error
// disappears as reliably as a new one shows.
bool StoryMemorySectionState::finish(bool ok, const char* failure)
{
    if (ok)
        m_errorMessage.reset();
    else
        m_errorMessage = tr(failure);
    emit changed();
    return ok;
}

// Creates the entry and marks the suggestion accepted in a single save, so neither is stored
// without the other. The entry takes only the id that goes with its scope: the series id for
// series memory, otherwise the document id.
bool StoryMemorySectionState::accept(StoryMemorySuggestion& suggestion)
{
    story::StoreRollback rollback(m_context);
    rollback.keep(&suggestion);
    const bool series = suggestion.scope() == StoryMemoryScope::series;
    auto* entry = rollback.inserted(m_context.create<StoryMemoryEntry>(
        suggestion.scope(), series ? std::nullopt : suggestion.documentId(), series ? suggestion.seriesId() : std::nullopt,
        suggestion.category(), suggestion.title(), suggestion.body(), StoryMemorySource::aiSuggested, suggestion.isPinned()));
    suggestion.markAccepted();
    const bool ok = saveWrite(rollback, {entry, &suggestion});
    // After a failed save the rollback has already undone both changes, so the lists are left as
    // they were.
    if (ok) {
        place(entry);
        place(&suggestion);
    }
    return finish(ok, QT_TR_NOOP("Couldn't accept this memory suggestion."));
}

bool StoryMemorySectionState::dismiss(StoryMemorySuggestion& suggestion)
{
    story::StoreRollback rollback(m_context);
    rollback.keep(&suggestion);
    suggestion.markDismissed();
    const bool ok = saveWrite(rollback, {&suggestion});
    if (ok)
        place(&suggestion);
    return finish(ok, QT_TR_NOOP("Couldn't dismiss this memory suggestion."));
}

// Only remembers the entry and announces it; nothing is written until confirmArchive(). Passing
// null withdraws the request.
void StoryMemorySectionState::requestArchive(StoryMemoryEntry* entry)
{
    m_pendingArchive = entry;
    emit pendingArchiveChanged();
}

void StoryMemorySectionState::cancelArchive()
{
    requestArchive(nullptr);
}

bool StoryMemorySectionState::confirmArchive()
{
    // The request is cleared before the write, so it is gone whether or not the save succeeds, and
    // a second confirmation finds nothing and returns false.
    StoryMemoryEntry* entry = std::exchange(m_pendingArchive, nullptr);
    emit pendingArchiveChanged();
    if (!entry)
        return false;
    story::StoreRollback rollback(m_context);
    rollback.keep(entry);
    entry->archive();
    const bool ok = saveWrite(rollback, {entry});
    if (ok)
        place(entry);
    return finish(ok, QT_TR_NOOP("Couldn't archive this memory."));
}

// Writes the editor's values in one of three ways: onto an existing entry, as a new entry, or as a
// new entry made from a suggestion. All three share the id resolution above the switch and the
// save below it.
bool StoryMemorySectionState::save(const StoryMemoryEditedValues& values)
{
    const bool series = values.scope == StoryMemoryScope::series;
    // Only the id of the chosen scope is kept. Values with document D1 and series S1 saved as
    // series memory give an empty document id and S1; saved as manuscript memory they give D1 and
    // an empty series id.
    const std::optional<QString> documentId =
        series ? std::nullopt : idFor(values.scope, values.documentId, values.seriesId, false);
    const std::optional<QString> seriesId = series ? idFor(values.scope, values.documentId, values.seriesId, true)
                                                   : std::nullopt;
    story::StoreRollback rollback(m_context);
    StoryMemoryEntry* written = nullptr;
    switch (values.mode) {
    case StoryMemoryEditorState::Mode::editEntry: {
        StoryMemoryEntry* entry = values.entry;
        // A record can be deleted while its editor is open, so this is checked before anything is
        // changed, and the user gets the ordinary save error.
        if (!entry || entry->isDeleted())
            return finish(false, QT_TR_NOOP("Couldn't save Story Memory."));
        rollback.keep(entry);
        entry->setScope(values.scope);
        entry->documentId = documentId;
        entry->seriesId = seriesId;
        entry->setCategory(values.category);
        entry->title = StoryMemoryEntry::normalizedTitle(values.title);
        entry->body = values.body.trimmed();
        entry->isPinned = values.isPinned;
        // The fresh time puts the edited entry ahead of others that entryPrecedes ranks as equal.
        entry->updatedAt = QDateTime::currentDateTimeUtc();
        written = entry;
        break;
    }
    case StoryMemoryEditorState::Mode::newEntry:
        written = rollback.inserted(m_context.create<StoryMemoryEntry>(values.scope, documentId, seriesId, values.category,
                                                             values.title, values.body, StoryMemorySource::manual,
                                                             values.isPinned));
        break;
    case StoryMemoryEditorState::Mode::editSuggestion: {
        StoryMemorySuggestion* suggestion = values.suggestion;
        if (!suggestion || suggestion->isDeleted())
            return finish(false, QT_TR_NOOP("Couldn't save Story Memory."));
        rollback.keep(suggestion);
        // The suggestion takes the chosen scope and ids first and the new entry reads them back
        // from it, so the two agree. The edited title, body and category go to the entry alone.
        suggestion->setScope(values.scope);
        suggestion->documentId = documentId;
        suggestion->seriesId = seriesId;
        written = rollback.inserted(m_context.create<StoryMemoryEntry>(suggestion->scope(), suggestion->documentId(),
                                                             suggestion->seriesId(), values.category, values.title,
                                                             values.body, StoryMemorySource::aiSuggested,
                                                             values.isPinned));
        suggestion->markAccepted();
        break;
    }
    }
    const bool ok = saveWrite(rollback, {written, values.suggestion});
    if (ok) {
        place(written);
        place(values.suggestion);
    }
    return finish(ok, QT_TR_NOOP("Couldn't save Story Memory."));
}

} // namespace mirefell
