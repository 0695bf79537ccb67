#pragma once
// The saved state of manuscripts for series chat, the paragraph index and citations: never an
// editor's unsaved text, never a draft under restore. Files are read off the GUI thread; the
// library's state is asked again after every wait, since a save, an edit or a restore may
// begin meanwhile.

#include "models/writing/WritingDocument.h"
#include "platform/Expected.h"
#include "platform/TaskScope.h"
#include "services/editor/IndexedManuscript.h"
#include "services/editor/ManuscriptParagraphIndex.h"
#include "services/library/DocumentEntry.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/SeriesCitationResolution.h"

#include <QDateTime>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mirefell {

class ParagraphIndexDatabase;

// A document's saved bytes and their hash (at namespace scope, so the library's header can name
// it without this one).
struct SavedManuscriptBytes {
    QByteArray data;
    QString contentHash;
};

class SavedManuscriptSource {
public:
    using SavedManuscriptBytes = mirefell::SavedManuscriptBytes;
    using SavedBytesResult = Expected<std::optional<SavedManuscriptBytes>, LibraryError>;

    // What the source asks of the library, at the moment it asks.
    struct LibraryState {
        // The document as last saved: the open one, else its catalog entry, else (when asked)
        // its recent entry.
        std::function<std::optional<WritingDocument>(const QUuid& id, bool includeRecents)> savedEntry;
        std::function<bool()> isRestoringRevision;
        // The open document, when it is `id`: its date and whether it has unsaved edits.
        struct OpenDraft {
            QDateTime lastModified;
            bool hasUnsavedChanges = false;
        };
        std::function<std::optional<OpenDraft>(const QUuid& id)> openDraft;
    };

    SavedManuscriptSource(const LibraryStorageFolders& folders, const LibraryFiles& files,
                          const DocumentEntries& entries, LibraryState library);

    // The bytes of the document's saved file (its outside file, else its library file); none
    // when there is no such file.
    QCoro::Task<SavedBytesResult> savedManuscriptBytes(WritingDocument document, CancelToken token = {});
    // The content hash of that file alone, none when there is no such file. A file whose size,
    // dates and file number are as when it was last hashed is not read again.
    using FingerprintResult = Expected<std::optional<QString>, LibraryError>;
    // The hashes of the files read so far, by path, with what the file system said of each then
    // (shared with the reads off the GUI thread).
    struct FingerprintCache;
    QCoro::Task<FingerprintResult> savedManuscriptFingerprint(WritingDocument document, CancelToken token = {});
    QCoro::Task<Expected<std::optional<qint64>, LibraryError>> savedManuscriptWordCount(QUuid id, CancelToken token = {});
    QCoro::Task<bool> matchesSeriesSource(IndexedManuscript manuscript, CancelToken token = {});
    QCoro::Task<SeriesCitationResolution> resolveSeriesCitation(SeriesPassageCitation citation, CancelToken token = {});

    // An up-to-date index entry for the document's saved file. A cancelled token ends it with
    // the cancellation error before the index is asked and before the file is decoded.
    QCoro::Task<Expected<std::optional<IndexedManuscript>, LibraryError>> paragraphIndexSource(
        QUuid documentID, ParagraphIndexDatabase& database, CancelToken token = {});
    // Whether a passage found in the index still describes `document` and its file.
    QCoro::Task<bool> matchesIndexedPassage(ManuscriptParagraphIndex::Passage passage, WritingDocument document);

private:
    // Restoring, or the open document with unsaved edits: no saved state to offer.
    bool savedStateUnavailable(const QUuid& id) const;

    const LibraryStorageFolders& m_folders;
    LibraryFiles m_files;
    const DocumentEntries& m_entries;
    LibraryState m_library;
    std::shared_ptr<FingerprintCache> m_fingerprints;
    TaskScope m_scope;
};

} // namespace mirefell
