#pragma once
// Reads library documents from their files: the outside file a bookmark names (copied into the
// cloud folder when there is one) or the library's own file, decoded by the document's format.
// Records the loaded hash and availability in the document's entry and the file's signature.
// At a catalog build it lists unchanged files from their records without reading them, and
// reads the files that must be read on the thread pool, all at once.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "services/library/LibraryDocumentContent.h"
#include "services/library/LibraryRecords.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace mirefell {

class DocumentEntries;
class LibraryCloudFolder;
class LibraryFileSignatures;
class LibraryFiles;
class LibraryStorageFolders;

class LibraryDocumentLoader {
public:
    struct Collaborators {
        const LibraryStorageFolders& folders;
        const LibraryFiles& files;
        DocumentEntries& entries;
        LibraryCloudFolder& cloud;
        LibraryFileSignatures& signatures;
    };
    // Told when an outside file could not be copied into the cloud folder.
    using SyncError = std::function<void(const QString& message)>;

    // Told when a document's file is refused for its size (once per file and size).
    using Refusal = std::function<void(const QString& message)>;

    LibraryDocumentLoader(Collaborators collaborators, SyncError syncError, Refusal refusal = {});

    // The document with its text; with `allowPlaceholder` a document whose file cannot be found
    // comes back without text and is marked unavailable, and one whose file is there but
    // damaged comes back listed without its text (never written) and is marked unreadable. A
    // file of no bytes reads as empty text (marked emptyFile). None for a deleted document, a
    // file too large to read, or a damaged file without `allowPlaceholder`.
    std::optional<WritingDocument> loadDocumentFromDisk(const QUuid& id, const DocumentCatalogMetadata& metadata,
                                                        bool allowPlaceholder);
    // The document listed from its record, without its text, when its file is unchanged since
    // this library last read or wrote it.
    std::optional<WritingDocument> trustedCatalogDocument(const DocumentCatalogMetadata& record);
    // Reads the files of the records (two or more) on the thread pool; the loads that follow
    // use them until clearPrefetched.
    void prefetch(const std::vector<DocumentCatalogMetadata>& records);
    void clearPrefetched() { m_prefetched.clear(); }

    // The file loadDocumentFromDisk would read for the record; `copiesIntoCloud` tells whether
    // that read would copy it into the cloud folder.
    std::optional<QString> fileReadForLoading(const QUuid& id, const DocumentCatalogMetadata& record,
                                              bool& copiesIntoCloud) const;

private:

    Collaborators m_with;
    SyncError m_syncError;
    Refusal m_refusal;
    QSet<QString> m_refusedFiles;
    PrefetchedDocumentFiles m_prefetched;
};

} // namespace mirefell
