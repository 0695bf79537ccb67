#pragma once
// The one scan of the library's folders, used at start-up and by every refresh: the metadata
// files and deletion markers of the synced metadata folder, and the document files of the
// documents folder. Reads files through the file coordinator, logs files it cannot decode, and
// titles a document file by its name. Reads storage only, so it may run on any thread.

#include "models/writing/WritingDocument.h"
#include "services/library/LibraryRecords.h"

#include <QCollator>
#include <QSet>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <vector>

namespace mirefell {

class FileCoordinator;

// The title generated for a document known only by its storage file.
inline const QString generatedStorageFallbackTitle = QStringLiteral("Untitled Draft");
// Whether `title`, trimmed, is the id's text (any letter case).
bool isStorageIdentifierTitle(const QString& title, const QUuid& id);
// A file's name without its extension, or "Untitled Draft" when that is the id (or no file).
QString storageFallbackTitle(const QUuid& id, const std::optional<QString>& filePath);
// The document titled by `preferredTitle` when its own title is the generated "Untitled Draft"
// and the preferred one is neither empty nor the id's text.
std::optional<WritingDocument> documentWithPreferredTitleIfNeeded(std::optional<WritingDocument> document,
                                                                  const std::optional<QString>& preferredTitle);

struct LibraryFolderScan {
    std::vector<DocumentCatalogMetadata> metadataRecords; // from "<id>.json" files
    std::vector<DocumentCatalogMetadata> documentFiles;   // from "<id>.<extension>" files
    QSet<QUuid> deletionMarkers;                          // from "<id>.deleted" files

    static LibraryFolderScan read(FileCoordinator& coordinator, const QString& documentsDirectory,
                                  const std::optional<QString>& metadataDirectory);

    // Merges a scanned record into an existing one: a newer scan brings its format and, unless
    // generated from the storage name, its title; a missing or older preview is replaced; the
    // later date wins; bookmark and fallback flag stay the existing record's.
    static DocumentCatalogMetadata merge(const std::optional<DocumentCatalogMetadata>& existing,
                                         DocumentCatalogMetadata scanned);
    // The persisted records (a repeated id keeps its last entry) with the metadata records and
    // then the document files merged in, in catalog order; records found only in storage follow
    // the persisted ones before sorting, by id.
    std::vector<DocumentCatalogMetadata> mergedInto(const std::vector<DocumentCatalogMetadata>& persisted) const;
};

// Catalog order: newest first, then by title without regard to case; a stable order. For
// records and documents alike.
template <class T>
void sortInCatalogOrder(std::vector<T>& items)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&collator](const T& a, const T& b) {
        if (a.lastModified != b.lastModified)
            return a.lastModified > b.lastModified;
        return collator.compare(a.title, b.title) < 0;
    });
}

} // namespace mirefell
