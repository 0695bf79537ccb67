#pragma once
// WritingHistoryTrackingService: keeps one DailyWritingHistory record per calendar day up to
// date with the library's totals, the documents saved that day and the number of saves.
//
// The library calls it after every successful write of a document (recordSave) and when it
// is handed the model store (recordCatalogSnapshot). Totals are sums of per-document counts
// kept by content hash, so a recording counts only the documents whose text changed since
// they were last counted; that counting runs on the thread pool, and the record is written
// back here. Recordings are applied one after another in the order they were made.
//
// Failures are not reported to the caller (the author is never interrupted by the history):
// a failed fetch changes nothing and a failed save leaves the changes pending in the context;
// both are logged.

#include "models/writing/WritingDocument.h"
#include "platform/store/ModelContext.h"

#include <QDateTime>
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
    struct Options {
        // Where per-document counts are kept between runs; none: memory only.
        Settings* countStore = nullptr;
        // The clock; none: the system clock.
        std::function<QDateTime()> now;
        // The hash of a document's saved bytes as the library last read or wrote them. A
        // document whose hash is unchanged is not counted again. Without one (or when it
        // answers none) a document is keyed by a fingerprint of its text.
        std::function<std::optional<QString>(const QUuid&)> contentHash;
    };

    static WritingHistoryTrackingService& shared();

    explicit WritingHistoryTrackingService(QObject* parent = nullptr);
    explicit WritingHistoryTrackingService(Options options, QObject* parent = nullptr);
    ~WritingHistoryTrackingService() override;

    // Replaces the store the records go to; until a context is given, recordings do nothing.
    void configure(store::ModelContext* context);
    store::ModelContext* modelContext() const { return m_context; }
    void setContentHashProvider(std::function<std::optional<QString>(const QUuid&)> provider);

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
    // How many documents were counted (their text read) so far.
    qint64 countedDocuments() const { return m_countedDocuments; }

signals:
    // A recording was applied; `wrote` tells whether the day's record changed.
    void recorded(bool wrote);
    // The last queued recording was applied.
    void idle();

private:
    struct CountJob {
        QUuid id;
        QString key;
        QString text;
        DocumentCount result;
    };
    struct Recording {
        std::vector<std::pair<QUuid, std::optional<QString>>> documents; // id and key (none: unknown)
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
    void forgetMissing(const std::vector<std::pair<QUuid, std::optional<QString>>>& documents);
    QDateTime now() const;
    QString keyFor(const WritingDocument& document) const;

    Options m_options;
    QPointer<store::ModelContext> m_context;
    QHash<QUuid, DocumentCount> m_counts;
    std::deque<Recording> m_queue;
    QFutureWatcher<void>* m_watcher = nullptr;
    bool m_counting = false;
    qint64 m_countedDocuments = 0;
};

} // namespace mirefell
