#pragma once
// WritingHistoryTrackingService: keeps one DailyWritingHistory record per calendar day up to
// date with the library's totals, the documents saved that day and the number of saves.
//
// The library calls it after every successful write of a document (recordSave) and when it
// is handed the model store (recordCatalogSnapshot). Totals are sums over the plain text of
// every listed document: a document whose text is loaded is counted from it, one that is not
// is read from its file. A count is reused only for the very same text (a digest of the text,
// or of the file's bytes), so the totals are always those of the texts; the reading and
// counting run on the thread pool, and the record is written back here. Recordings are applied
// one after another in the order they were made.
//
// Failures are not reported to the caller (the author is never interrupted by the history):
// a failed fetch changes nothing and a failed save leaves the changes pending in the context;
// both are logged.

#include "models/writing/WritingDocument.h"
#include "platform/store/ModelContext.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <typename T> class QFutureWatcher;

namespace mirefell {

class Settings;

class WritingHistoryTrackingService : public QObject {
    Q_OBJECT
public:
    // A document's file and how to turn its bytes into plain text; `decode` runs on the pool
    // and answers none when the bytes cannot be read as the document's format.
    struct StoredText {
        QString path;
        QString format; // names the decoding: the same bytes with another format differ
        std::function<std::optional<QString>(const QByteArray&)> decode;
    };

    struct Options {
        // Where per-document counts are kept between runs; none: memory only.
        Settings* countStore = nullptr;
        // The clock; none: the system clock.
        std::function<QDateTime()> now;
        // Where the text of a listed document that is not loaded comes from (asked on this
        // thread, read on the pool). Without one, or when it answers none, such a document
        // counts the counts last kept for it, or nothing.
        std::function<std::optional<StoredText>(const WritingDocument&)> storedText;
    };

    static WritingHistoryTrackingService& shared();

    explicit WritingHistoryTrackingService(QObject* parent = nullptr);
    explicit WritingHistoryTrackingService(Options options, QObject* parent = nullptr);
    ~WritingHistoryTrackingService() override;

    // Replaces the store the records go to; until a context is given, recordings do nothing.
    void configure(store::ModelContext* context);
    store::ModelContext* modelContext() const { return m_context; }
    void setStoredTextProvider(std::function<std::optional<StoredText>(const WritingDocument&)> provider);

    // The library's totals as they stand, without counting a save.
    void recordCatalogSnapshot(const std::vector<WritingDocument>& documents);
    // One save of `saved` (its id joins the day's edited documents) with the library's totals.
    void recordSave(const WritingDocument& saved, const std::vector<WritingDocument>& documents);

    // Whether every recording made so far has been applied.
    bool isIdle() const { return m_queue.empty(); }

    struct DocumentCount {
        QString key;
        qint64 words = 0;
        qint64 characters = 0;
    };
    // The counts kept for a document, if any (for tests and diagnostics).
    std::optional<DocumentCount> cachedCount(const QUuid& id) const;
    // How many documents were counted (their text analysed) so far.
    qint64 countedDocuments() const { return m_countedDocuments; }

    // The words of every listed document's text by the history's rule, counted on the pool as
    // a recording counts them (for a figure shown while no day has been recorded).
    QFuture<qint64> countWords(const std::vector<WritingDocument>& documents) const;

    // The history's rule for one text: words are the non-empty pieces between white-space
    // characters (scalars), characters the user-perceived characters.
    static DocumentCount countText(const QString& text);

signals:
    // A recording was applied; `wrote` tells whether the day's record changed.
    void recorded(bool wrote);
    // The last queued recording was applied.
    void idle();

private:
public:
    // One document to count off this thread: its loaded text (keyed by `key`), or its file.
    struct CountJob {
        std::size_t index = 0; // the document's place in its recording
        QUuid id;
        QString text;
        std::optional<StoredText> stored;
        std::optional<DocumentCount> kept; // the counts kept for the id when the job was made
        DocumentCount result;
        bool analysed = false; // a text was counted (not taken from `kept`)
    };

private:
    struct Recording {
        std::vector<std::pair<QUuid, DocumentCount>> documents;
        std::vector<CountJob> jobs;
        std::optional<QString> editedDocumentID;
        bool countSaveEvent = false;
    };

    void enqueue(const std::vector<WritingDocument>& documents, std::optional<QString> editedID, bool countSave);
    void processQueue();
    void finishCounting();
    void apply(Recording& recording);
    bool upsertHistoryEntry(qint64 words, qint64 characters, qint64 documents,
                            const std::optional<QString>& editedDocumentID, bool countSaveEvent);
    void remember(const QUuid& id, const DocumentCount& count);
    void forgetMissing(const std::vector<std::pair<QUuid, DocumentCount>>& documents);
    QDateTime now() const;
    // The documents of a list as counts already known and jobs to run.
    void plan(const std::vector<WritingDocument>& documents, std::vector<std::pair<QUuid, DocumentCount>>& counts,
              std::vector<CountJob>& jobs) const;

    Options m_options;
    QPointer<store::ModelContext> m_context;
    QHash<QUuid, DocumentCount> m_counts;
    std::deque<Recording> m_queue;
    QFutureWatcher<void>* m_watcher = nullptr;
    bool m_counting = false;
    qint64 m_countedDocuments = 0;
};

} // namespace mirefell
