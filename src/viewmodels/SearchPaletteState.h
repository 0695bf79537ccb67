#pragma once

// The state of one presentation of the search palette, without widgets: the query, the result
// list and its grouping, the keyboard selection, what choosing a result does, the start page's
// entries, and closing. The host builds a new state each time it shows the palette, hands in its
// documents and callbacks, and learns of a choice only through those callbacks; the palette
// closes itself by setting `isPresented` to false.

#include "services/search/SearchPaletteIndex.h"

#include <QObject>

#include <functional>

namespace mirefell {

class WritingDocument;

struct SearchPaletteCallbacks {
    std::function<void(const QString&)> onSelectCharacter;
    std::function<void(const QString&)> onSelectEvent;
    std::function<void(const std::optional<QString>&)> onOpenDocument;
    std::function<void()> onNavigateToCharacters;
    std::function<void()> onNavigateToTimeline;
    std::function<void()> onNavigateToRelationships;
    std::function<void()> onNavigateToWorldbuilding;
    std::function<void()> onNavigateToHome;
    std::function<void()> onNavigateToRecent;
    std::function<void(const QString&)> onSelectChapter;
    std::function<void(const QString&)> onSelectScene;
};

class SearchPaletteState : public QObject {
    Q_OBJECT
public:
    // The documents as the host passes them: the recent documents in its order, the
    // open document's id and a map of document ids to titles.
    SearchPaletteState(SearchPaletteIndex& index, const std::vector<WritingDocument>& recentDocuments,
                       const std::optional<QString>& currentDocument, QHash<QString, QString> documentNameMap,
                       SearchPaletteCallbacks callbacks, QObject* parent = nullptr);

    // ---- presentation ----------------------------------------------------------------------
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    // Runs the empty search; the view calls it when it comes on screen.
    void appeared();
    // New documents from the host (its recent documents changed while the palette is shown): the
    // start page shows them; the results stay as they are until the text changes.
    void setDocuments(const std::vector<WritingDocument>& recentDocuments, const std::optional<QString>& currentDocument,
                      QHash<QString, QString> documentNameMap);

    // The ids written when a profile or an event is chosen (the host's selected ids).
    const std::optional<QString>& selectedCharacterId() const { return m_selectedCharacterId; }
    const std::optional<QString>& selectedEventId() const { return m_selectedEventId; }

    // ---- query and results -------------------------------------------------------------------
    const QString& searchText() const { return m_searchText; }
    // Runs the search with the new text at once.
    void setSearchText(const QString& text);
    // The clear button: empties the text and the results.
    void clearSearch();

    const std::vector<SearchItemPointer>& filteredItems() const { return m_filteredItems; }
    int selectedIndex() const { return m_selectedIndex; }

    struct GroupEntry {
        int index; // position in filteredItems
        SearchItemPointer item;
    };
    struct Group {
        SearchCategory category;
        std::vector<GroupEntry> items;
    };
    // The results grouped by kind in display order, empty groups left out.
    std::vector<Group> groupedFilteredItems() const;

    enum class ContentState { noResults, results, startPage };
    ContentState contentState() const;

    // ---- keyboard and choosing -----------------------------------------------------------------
    enum class Key { escape, up, down, enter, other };
    // Returns whether the key was handled.
    bool handleKey(Key key);
    // Acts on a chosen result: opens its document when it belongs to another one, calls the
    // callback of its kind, then closes the palette.
    void selectItem(const SearchableItem& item);

    // ---- start page ---------------------------------------------------------------------------
    struct RecentEntry {
        QString id;
        QString title;
        QString subtitle;
        QString icon;
    };
    // The first three documents, the open one marked "Current draft".
    std::vector<RecentEntry> recentEntries() const;
    void openRecent(const QString& documentId);

    enum class QuickAction { home, library, characters, timeline, relationships, worldbuilding };
    struct QuickActionRow {
        QuickAction action;
        QString title;
        QString subtitle;
        QString icon;
    };
    static std::vector<QuickActionRow> quickActions();
    void runQuickAction(QuickAction action);

signals:
    void isPresentedChanged(bool presented);
    void searchTextChanged(const QString& text);
    void filteredItemsChanged();
    void documentsChanged();
    void selectedIndexChanged(int index);

private:
    static SearchPaletteSources sourcesOf(const std::vector<WritingDocument>& recentDocuments,
                                          const std::optional<QString>& currentDocument,
                                          QHash<QString, QString> documentNameMap);
    void updateFilteredItems(const QString& text);
    // The host's callback for a command's navigation id; empty when the host offers none.
    const std::function<void()>& navigationCallback(const QString& navigationId) const;
    const std::function<void()>& quickActionCallback(QuickAction action) const;
    void setSelectedIndex(int index);
    void openDocument(const QString& id);

    SearchPaletteIndex& m_index;
    SearchPaletteSources m_sources;
    SearchPaletteCallbacks m_callbacks;
    bool m_isPresented = true;
    std::optional<QString> m_selectedCharacterId;
    std::optional<QString> m_selectedEventId;
    QString m_searchText;
    std::vector<SearchItemPointer> m_filteredItems;
    int m_selectedIndex = 0;
};

} // namespace mirefell
