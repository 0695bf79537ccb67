#pragma once

// What the search palette searches, kept in memory: the store's entity profiles, timeline
// events, chapters, scenes and books, each with its compared fields already lower-cased, and
// the palette's fixed command table. A query scans these copies instead of the records, so a
// keystroke costs one pass over short strings however large the store is.
//
// The copies follow the store: a save that names a kind marks that kind stale, and it is read
// again on the next query (or by refresh()), never while nothing asks for it.

#include "models/writing/SearchItems.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

namespace store {
class ModelContext;
struct SavedChanges;
} // namespace store

using SearchItemPointer = std::shared_ptr<const SearchableItem>;

// A document the palette knows by id and title (a recent or catalog document).
struct PaletteDocument {
    QString id; // canonical upper-case UUID text
    QString title;
};

// What a query is asked against besides the store: the host's documents.
struct SearchPaletteSources {
    std::vector<PaletteDocument> recentDocuments;
    std::optional<QString> currentDocumentId;
    QHash<QString, QString> documentNameMap;
};

class SearchPaletteIndex : public QObject {
    Q_OBJECT
public:
    // At most this many results per searched source; the commands are all shown when they match.
    static constexpr int perSourceLimit = 5;

    explicit SearchPaletteIndex(store::ModelContext& context, QObject* parent = nullptr);
    ~SearchPaletteIndex() override;

    // The results for `query`, in section order (documents, characters, timeline, chapters,
    // scenes, commands). Empty when the query is only spaces and tabs.
    std::vector<SearchItemPointer> search(const QString& query, const SearchPaletteSources& sources);

    // The document that holds the text of the book a result stands for, by the result's id (a
    // book's own id): none when no book has that id or the book has no document.
    std::optional<QString> bookDocumentId(const QString& resultId) const;

    // Reads every stale kind again now. With `includingUnsaved`, kinds are also read again when
    // the context holds changes that are not saved yet (the palette calls this when it opens).
    void refresh(bool includingUnsaved = false);

    // How many times the records were read, per kind, for tests.
    int reloadCount() const { return m_reloads; }

    // The subtitle of a command by its navigation id.
    static QString commandSubtitle(const QString& navigationId);

private:
    struct Profile;
    struct Event;
    struct ChapterEntry;
    struct SceneEntry;
    struct Book;
    enum Kind { profiles = 1, events = 2, chapters = 4, scenes = 8, books = 16, all = 31 };

    void storeDidSave(const store::SavedChanges& changes);
    void reload(int kinds);

    store::ModelContext& m_context;
    int m_stale = all;
    int m_reloads = 0;
    std::vector<Profile> m_profiles;
    std::vector<Event> m_events;
    std::vector<ChapterEntry> m_chapters;
    std::vector<SceneEntry> m_scenes;
    std::vector<Book> m_books;
};

} // namespace mirefell
