#include "viewmodels/story/StoryMemorySectionState.h"

#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "platform/store/ModelContext.h"
#include "services/story/StoreRollback.h"

#include <algorithm>

namespace mirefell {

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
    c.allowsSeriesScope = false;
    return c;
}

StoryMemorySectionState::StoryMemorySectionState(store::ModelContext& context, Configuration configuration,
                                                 QObject* parent)
    : QObject(parent), m_context(context), m_configuration(std::move(configuration))
{
    // A change saved anywhere (another window, the assistant) shows at once.
    connect(&m_context, &store::ModelContext::didSave, this, [this](const store::SavedChanges& changes) {
        if (changes.contains(StoryMemoryEntry::staticType().name()) || changes.contains(StoryMemorySuggestion::staticType().name()))
            emit changed();
    });
}

std::vector<StoryMemoryEntry*> StoryMemorySectionState::entries() const
{
    // Newest first, then the panel's order; the sort is stable, so ties keep the newest first.
    auto all = m_context.fetch<StoryMemoryEntry>(
        [this](const StoryMemoryEntry& e) { return m_configuration.descriptor.matches(e); },
        {store::sortBy(&StoryMemoryEntry::updatedAt, store::SortOrder::Reverse)});
    if (!all)
        return {};
    std::vector<StoryMemoryEntry*> kept = std::move(*all);
    std::stable_sort(kept.begin(), kept.end(), [](const StoryMemoryEntry* a, const StoryMemoryEntry* b) {
        return story::StoryMemoryService::entryPrecedes(*a, *b);
    });
    return kept;
}

std::vector<StoryMemorySuggestion*> StoryMemorySectionState::suggestions() const
{
    // The service orders by creation (newest first), then title without regard to case.
    auto ordered = story::StoryMemoryService::scopedSuggestions(m_context, m_configuration.descriptor);
    return ordered ? *ordered : std::vector<StoryMemorySuggestion*>{};
}

int StoryMemorySectionState::categorySortIndex(StoryMemoryCategory category)
{
    return int(caseIndex(category));
}

std::vector<StoryMemorySectionState::Group> StoryMemorySectionState::groups() const
{
    std::vector<Group> groups;
    const auto shown = entries();
    for (const auto& c : EnumTable<StoryMemoryCategory>::cases) {
        std::vector<StoryMemoryEntry*> members;
        for (StoryMemoryEntry* entry : shown)
            if (entry->category() == c.value)
                members.push_back(entry);
        if (!members.empty())
            groups.emplace_back(c.value, std::move(members));
    }
    return groups;
}

StoryMemoryEditorState StoryMemorySectionState::newEditorState() const
{
    StoryMemoryEditorState state;
    state.mode = StoryMemoryEditorState::Mode::newEntry;
    state.scope = m_configuration.defaultScope;
    state.documentId = m_configuration.defaultDocumentId;
    state.seriesId = m_configuration.defaultSeriesId;
    return state;
}

bool StoryMemorySectionState::offersScopeChoice(const StoryMemoryEditorState& state) const
{
    return m_configuration.allowsSeriesScope
        && idFor(StoryMemoryScope::manuscript, state.documentId, state.seriesId, false)
        && idFor(StoryMemoryScope::series, state.documentId, state.seriesId, true);
}

std::optional<QString> StoryMemorySectionState::idFor(StoryMemoryScope, const std::optional<QString>& documentId,
                                                      const std::optional<QString>& seriesId, bool series) const
{
    // A record switched to the other scope often lacks that scope's id: the panel's own is used,
    // so the memory stays visible here and in the assistant's context.
    if (series)
        return seriesId ? seriesId : m_configuration.defaultSeriesId;
    return documentId ? documentId : m_configuration.defaultDocumentId;
}

bool StoryMemorySectionState::finish(bool ok, const char* failure)
{
    if (ok)
        m_errorMessage.reset();
    else
        m_errorMessage = tr(failure);
    emit changed();
    return ok;
}

bool StoryMemorySectionState::accept(StoryMemorySuggestion& suggestion)
{
    story::StoreRollback rollback(m_context);
    rollback.keep(&suggestion);
    const bool series = suggestion.scope() == StoryMemoryScope::series;
    rollback.inserted(m_context.create<StoryMemoryEntry>(
        suggestion.scope(), series ? std::nullopt : suggestion.documentId(), series ? suggestion.seriesId() : std::nullopt,
        suggestion.category(), suggestion.title(), suggestion.body(), StoryMemorySource::aiSuggested, suggestion.isPinned()));
    suggestion.markAccepted();
    return finish(bool(rollback.save()), QT_TR_NOOP("Couldn't accept this memory suggestion."));
}

bool StoryMemorySectionState::dismiss(StoryMemorySuggestion& suggestion)
{
    story::StoreRollback rollback(m_context);
    rollback.keep(&suggestion);
    suggestion.markDismissed();
    return finish(bool(rollback.save()), QT_TR_NOOP("Couldn't dismiss this memory suggestion."));
}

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
    StoryMemoryEntry* entry = std::exchange(m_pendingArchive, nullptr);
    emit pendingArchiveChanged();
    if (!entry)
        return false;
    story::StoreRollback rollback(m_context);
    rollback.keep(entry);
    entry->archive();
    return finish(bool(rollback.save()), QT_TR_NOOP("Couldn't archive this memory."));
}

bool StoryMemorySectionState::save(const StoryMemoryEditedValues& values)
{
    const bool series = values.scope == StoryMemoryScope::series;
    const std::optional<QString> documentId =
        series ? std::nullopt : idFor(values.scope, values.documentId, values.seriesId, false);
    const std::optional<QString> seriesId = series ? idFor(values.scope, values.documentId, values.seriesId, true)
                                                   : std::nullopt;
    story::StoreRollback rollback(m_context);
    switch (values.mode) {
    case StoryMemoryEditorState::Mode::editEntry: {
        StoryMemoryEntry* entry = values.entry;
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
        entry->updatedAt = QDateTime::currentDateTimeUtc();
        break;
    }
    case StoryMemoryEditorState::Mode::newEntry:
        rollback.inserted(m_context.create<StoryMemoryEntry>(values.scope, documentId, seriesId, values.category,
                                                             values.title, values.body, StoryMemorySource::manual,
                                                             values.isPinned));
        break;
    case StoryMemoryEditorState::Mode::editSuggestion: {
        StoryMemorySuggestion* suggestion = values.suggestion;
        if (!suggestion || suggestion->isDeleted())
            return finish(false, QT_TR_NOOP("Couldn't save Story Memory."));
        rollback.keep(suggestion);
        suggestion->setScope(values.scope);
        suggestion->documentId = documentId;
        suggestion->seriesId = seriesId;
        rollback.inserted(m_context.create<StoryMemoryEntry>(suggestion->scope(), suggestion->documentId(),
                                                             suggestion->seriesId(), values.category, values.title,
                                                             values.body, StoryMemorySource::aiSuggested,
                                                             values.isPinned));
        suggestion->markAccepted();
        break;
    }
    }
    return finish(bool(rollback.save()), QT_TR_NOOP("Couldn't save Story Memory."));
}

} // namespace mirefell
