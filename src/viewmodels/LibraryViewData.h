#pragma once
// The data side of the library screen: every tracked book (deleted ones left out) in one list,
// most recently changed first, narrowed by the header's search text; the standalone and series
// counts of the whole library; and the badge text of each entry.

#include "services/library/DocumentLibraryCatalog.h"

#include <QString>

#include <vector>

namespace mirefell {

class DocumentManager;
class Manuscript;
class WritingSeries;
namespace store {
class ModelContext;
}

class LibraryViewData {
public:
    enum class BadgeKind { series, standalone, inSeries };
    struct Badge {
        BadgeKind kind;
        QString text;
    };

    const DocumentManager* library = nullptr;
    std::vector<WritingSeries*> allSeries;
    std::vector<Manuscript*> manuscripts;
    QString searchQuery;

    void fetch(store::ModelContext& context);
    // Builds the catalog from the current inputs (call after they change).
    void update();

    const DocumentLibraryCatalog& catalog() const { return m_catalog; }
    // Entries whose title holds the search text (case-insensitive), newest first; entries
    // changed at the same instant by title, A to Z, then in catalog order.
    std::vector<LibraryDocumentItem> libraryBooks() const;
    // The counts of the whole library, whatever the search.
    qint64 standaloneCount() const { return qint64(m_catalog.standaloneBooks.size()); }
    qint64 seriesCount() const;
    static Badge libraryBadge(const LibraryDocumentItem& item);

private:
    DocumentLibraryCatalog m_catalog;
};

} // namespace mirefell
