/*
 * Keeps the palette's query, results and selection in step and turns a choice into calls on the
 * host's callbacks. New text runs through updateFilteredItems, which asks the index for results
 * from m_sources and puts the selection on the first one; keys then move m_selectedIndex or hand
 * the selected item to selectItem. The grouped view carries each item's index in m_filteredItems,
 * so the grouped rows and the keyboard share one numbering. Choosing a result, a recent document
 * or a quick action calls the host first and closes the palette last.
 */
#include "viewmodels/SearchPaletteState.h"

#include "models/writing/WritingDocument.h"
#include "platform/Uuid.h"

#include <QCoreApplication>

namespace mirefell {

namespace {

// An empty std::function throws when called, so this test is what lets the host leave a callback
// unset.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}
void call(const std::function<void(const QString&)>& f, const QString& id)
{
    if (f)
        f(id);
}

constexpr int recentEntryLimit = 3;
} // namespace

// No search runs here: the result list stays empty until appeared() or a text change. The state
// starts out presented, so a first setPresented(true) emits nothing. The index is held by
// reference and must outlive this object.
SearchPaletteState::SearchPaletteState(SearchPaletteIndex& index, const std::vector<WritingDocument>& recentDocuments,
                                       const std::optional<QString>& currentDocument,
                                       QHash<QString, QString> documentNameMap, SearchPaletteCallbacks callbacks,
                                       QObject* parent)
    : QObject(parent), m_index(index), m_callbacks(std::move(callbacks))
{
    m_sources = sourcesOf(recentDocuments, currentDocument, std::move(documentNameMap));
}

SearchPaletteSources SearchPaletteState::sourcesOf(const std::vector<WritingDocument>& recentDocuments,
                                                   const std::optional<QString>& currentDocument,
                                                   QHash<QString, QString> documentNameMap)
{
    SearchPaletteSources sources;
    sources.recentDocuments.reserve(recentDocuments.size());
    for (const WritingDocument& d : recentDocuments)
        sources.recentDocuments.push_back({Uuid::canonical(d.id), d.title});
    // The recent ids are written by Uuid::canonical, while this one is kept as the host passed it.
    // recentEntries() compares the two as plain text, so the host must use the same spelling for
    // the open draft to be marked.
    sources.currentDocumentId = currentDocument;
    sources.documentNameMap = std::move(documentNameMap);
    return sources;
}

// The listed results still come from the earlier search, but selectItem() checks them against the
// new sources from here on.
void SearchPaletteState::setDocuments(const std::vector<WritingDocument>& recentDocuments,
                                      const std::optional<QString>& currentDocument,
                                      QHash<QString, QString> documentNameMap)
{
    // The start page follows; the results change only when the text does.
    m_sources = sourcesOf(recentDocuments, currentDocument, std::move(documentNameMap));
    emit documentsChanged();
}

void SearchPaletteState::setPresented(bool presented)
{
    // A callback may already have closed the palette before selectItem() closes it again; the
    // second call then emits nothing.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    emit isPresentedChanged(presented);
}

void SearchPaletteState::appeared()
{
    // Records edited moments ago may not be saved yet; the palette shows them all the same.
    m_index.refresh(true);
    updateFilteredItems(QString());
}

void SearchPaletteState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Listeners to this signal still see the results of the previous text; the new ones arrive
    // with filteredItemsChanged.
    emit searchTextChanged(text);
    updateFilteredItems(text);
}

void SearchPaletteState::clearSearch()
{
    m_filteredItems.clear();
    emit filteredItemsChanged();
    // setSearchText() returns early when the text is unchanged, so an already empty query has its
    // selection reset here. Otherwise the search for the empty text runs, announces the results a
    // second time and resets the selection itself.
    if (m_searchText.isEmpty())
        setSelectedIndex(0);
    else
        setSearchText(QString());
}

const std::function<void()>& SearchPaletteState::navigationCallback(const QString& navigationId) const
{
    // The function returns a reference, so the empty callback for an unknown id has to be static;
    // a local one would be gone before the caller tests it.
    static const std::function<void()> none;
    if (navigationId == u"characters")
        return m_callbacks.onNavigateToCharacters;
    if (navigationId == u"timeline")
        return m_callbacks.onNavigateToTimeline;
    if (navigationId == u"relationships")
        return m_callbacks.onNavigateToRelationships;
    if (navigationId == u"worldbuilding")
        return m_callbacks.onNavigateToWorldbuilding;
    if (navigationId == u"home")
        return m_callbacks.onNavigateToHome;
    if (navigationId == u"library")
        return m_callbacks.onNavigateToRecent;
    return none;
}

void SearchPaletteState::updateFilteredItems(const QString& text)
{
    m_filteredItems = m_index.search(text, m_sources);
    emit filteredItemsChanged();
    // Every search puts the selection back on the first result, even when it stands there.
    m_selectedIndex = -2;
    // The odd value set before only has to differ from 0: setSelectedIndex() then gets past its
    // equality test and emits the signal.
    setSelectedIndex(0);
}

void SearchPaletteState::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged(index);
}

std::vector<SearchPaletteState::Group> SearchPaletteState::groupedFilteredItems() const
{
    static constexpr SearchCategory order[] = {SearchCategory::documents, SearchCategory::characters,
                                               SearchCategory::timeline,  SearchCategory::chapters,
                                               SearchCategory::scenes,    SearchCategory::commands,
                                               SearchCategory::worldbuilding};
    std::vector<Group> groups;
    for (SearchCategory category : order) {
        Group group{category, {}};
        // Scans the whole list once per category, which keeps the search order inside a group.
        // Results of kinds timeline, documents, timeline become documents with index 1, then
        // timeline with indexes 0 and 2.
        for (int i = 0; i < int(m_filteredItems.size()); ++i) {
            if (m_filteredItems[i]->category() == category)
                group.items.push_back({i, m_filteredItems[i]});
        }
        if (!group.items.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

SearchPaletteState::ContentState SearchPaletteState::contentState() const
{
    // The text decides before the results do: with an empty query the start page shows even if the
    // empty search returned items.
    if (m_filteredItems.empty() && !m_searchText.isEmpty())
        return ContentState::noResults;
    if (!m_searchText.isEmpty())
        return ContentState::results;
    return ContentState::startPage;
}

bool SearchPaletteState::handleKey(Key key)
{
    const int count = int(m_filteredItems.size());
    switch (key) {
    case Key::escape:
        setPresented(false);
        return true;
    case Key::up:
        // Stops at the first row, and brings a selection of -1 back to 0.
        setSelectedIndex(std::max(m_selectedIndex - 1, 0));
        return true;
    case Key::down:
        // With no results this leaves the selection at -1: no row is selected.
        setSelectedIndex(std::min(m_selectedIndex + 1, count - 1));
        return true;
    case Key::enter:
        // The index can be -1 after a key press on an empty list, or 0 while there are no results,
        // so both ends are checked before the list is read. Enter counts as handled even when
        // nothing is chosen.
        if (count > 0 && m_selectedIndex >= 0 && m_selectedIndex < count) {
            const SearchItemPointer item = m_filteredItems[m_selectedIndex]; // kept alive through the callbacks
            selectItem(*item);
        }
        return true;
    case Key::other:
        break;
    }
    return false;
}

void SearchPaletteState::openDocument(const QString& id)
{
    if (m_callbacks.onOpenDocument)
        m_callbacks.onOpenDocument(id);
}

void SearchPaletteState::selectItem(const SearchableItem& item)
{
    // A profile or event of another document opens that document before its tool. A document
    // result that is not the open one is thus asked for twice; the host ignores the repeat.
    if (const auto documentId = item.documentId();
        documentId && (!m_sources.currentDocumentId || *m_sources.currentDocumentId != *documentId))
        openDocument(*documentId);

    const QString id = item.id();
    switch (item.category()) {
    case SearchCategory::characters:
        call(m_callbacks.onSelectCharacter, id);
        m_selectedCharacterId = id;
        break;
    case SearchCategory::timeline:
        call(m_callbacks.onSelectEvent, id);
        m_selectedEventId = id;
        break;
    case SearchCategory::documents:
        if (const auto* document = dynamic_cast<const DocumentSearchItem*>(&item)) {
            // A writing document is asked for here only while it is among the recent documents of
            // m_sources; a manuscript is asked for without that check.
            if (document->documentType() == u"writingdoc") {
                const bool recent = std::any_of(m_sources.recentDocuments.begin(), m_sources.recentDocuments.end(),
                                                [&id](const PaletteDocument& d) { return d.id == id; });
                if (recent)
                    openDocument(id);
            } else if (document->documentType() == u"manuscript") {
                openDocument(id);
            }
        }
        break;
    case SearchCategory::chapters:
        call(m_callbacks.onSelectChapter, id);
        break;
    case SearchCategory::scenes:
        call(m_callbacks.onSelectScene, id);
        break;
    case SearchCategory::commands:
        // A command without a navigation id becomes the empty string, which matches no
        // destination, so nothing is called and the palette still closes.
        call(navigationCallback(item.navigationId().value_or(QString())));
        break;
    case SearchCategory::worldbuilding:
        // These results have no callback of their own; opening their document above is all they
        // do.
        break;
    }
    setPresented(false);
}

std::vector<SearchPaletteState::RecentEntry> SearchPaletteState::recentEntries() const
{
    std::vector<RecentEntry> entries;
    for (const PaletteDocument& d : m_sources.recentDocuments) {
        // Takes the first entries in the host's order and does not pull the open draft forward: if
        // it is fourth of five, it is not listed.
        if (int(entries.size()) == recentEntryLimit)
            break;
        const bool current = m_sources.currentDocumentId && *m_sources.currentDocumentId == d.id;
        entries.push_back({d.id, d.title, current ? tr("Current draft") : tr("Open this draft"),
                           current ? QStringLiteral("doc.text.fill") : QStringLiteral("doc.fill")});
    }
    return entries;
}

void SearchPaletteState::openRecent(const QString& documentId)
{
    if (m_callbacks.onOpenDocument)
        m_callbacks.onOpenDocument(documentId);
    setPresented(false);
}

std::vector<SearchPaletteState::QuickActionRow> SearchPaletteState::quickActions()
{
    return {
        {QuickAction::home, tr("Go Home"), tr("Return to your writing workspace"), QStringLiteral("house.fill")},
        {QuickAction::library, tr("Open Library"), tr("Browse every tracked draft"), QStringLiteral("clock.fill")},
        {QuickAction::characters, tr("Characters"), tr("Jump to your cast and profiles"), QStringLiteral("person.3.fill")},
        {QuickAction::timeline, tr("Timeline"), tr("Review beats and story events"),
         QStringLiteral("calendar.day.timeline.left")},
        {QuickAction::relationships, tr("Relationships"), tr("Review character connections and conflicts"),
         QStringLiteral("point.3.connected.trianglepath.dotted")},
        {QuickAction::worldbuilding, tr("Worldbuilding"), tr("Jump to places, lore, and setting details"),
         QStringLiteral("globe.europe.africa.fill")},
    };
}

const std::function<void()>& SearchPaletteState::quickActionCallback(QuickAction action) const
{
    // A quick action goes where the command of the same destination goes.
    switch (action) {
    case QuickAction::home: return navigationCallback(QStringLiteral("home"));
    case QuickAction::library: return navigationCallback(QStringLiteral("library"));
    case QuickAction::characters: return navigationCallback(QStringLiteral("characters"));
    case QuickAction::timeline: return navigationCallback(QStringLiteral("timeline"));
    case QuickAction::relationships: return navigationCallback(QStringLiteral("relationships"));
    case QuickAction::worldbuilding: return navigationCallback(QStringLiteral("worldbuilding"));
    }
    // Reached only by a value outside the enumeration; the empty id gives the empty callback,
    // which call() skips.
    return navigationCallback(QString());
}

void SearchPaletteState::runQuickAction(QuickAction action)
{
    // An action whose callback the host left unset still closes the palette.
    call(quickActionCallback(action));
    setPresented(false);
}

} // namespace mirefell
