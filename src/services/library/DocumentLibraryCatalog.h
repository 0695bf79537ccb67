#pragma once
// What the navigation shows of the author's work: one section per series with its books, and
// the books that belong to no series. Plain values; the manuscripts and series they point at
// belong to the caller's model context. Built by buildDocumentLibraryCatalog.

#include "models/writing/WritingDocument.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace mirefell {

class Manuscript;
class WritingSeries;
enum class ManuscriptStatus;

// One book: a document with the manuscript bound to it and the series it is placed in.
struct LibraryDocumentItem {
    WritingDocument document;
    Manuscript* manuscript = nullptr;
    WritingSeries* series = nullptr;

    LibraryDocumentItem(WritingDocument document, Manuscript* manuscript, WritingSeries* series)
        : document(std::move(document)), manuscript(manuscript), series(series)
    {
    }

    QUuid id() const { return document.id; }
    // The document id as upper-case UUID text.
    QString documentId() const;
    // The document's trimmed title; else the manuscript's trimmed title; else the stored title.
    QString title() const;
    std::optional<QString> seriesId() const;
    std::optional<QString> seriesTitle() const;
    std::optional<qint64> seriesOrder() const;
    // The manuscript's last edit, else the document's modification time.
    QDateTime lastModified() const;
    std::optional<ManuscriptStatus> status() const;
    std::optional<qint64> currentWordCount() const;
    // Looks at the series id, not the series: a book naming an unknown series is not standalone.
    bool isStandalone() const { return !seriesId().has_value(); }
};

struct LibrarySeriesSection {
    WritingSeries* series = nullptr;
    std::vector<LibraryDocumentItem> books;

    QString id() const;
};

struct DocumentLibraryCatalog {
    std::vector<LibrarySeriesSection> seriesSections;
    std::vector<LibraryDocumentItem> standaloneBooks;

    // Every section's books, section by section, then the standalone books.
    std::vector<LibraryDocumentItem> allBooks() const;
    // The same books in the sidebar's alphabetical order (series and books by title, numbers
    // in titles compared by value).
    DocumentLibraryCatalog sidebarOrdered() const;

private:
    friend class DocumentManager;
    static bool sidebarTitlePrecedes(const LibraryDocumentItem& a, const LibraryDocumentItem& b);
};

} // namespace mirefell
