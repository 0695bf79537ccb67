#pragma once
// Counts the words of every tracked document and cuts its preview, off the GUI thread. A run
// is keyed by the documents' ids, modification times and text lengths: asking again with the
// same key does nothing, a new key cancels the running pass and starts another, and only the
// newest run's result is ever published. The pass works on copies of the texts (documents
// whose text the library has not read yet are read from their files there) and touches no
// shared state.

#include "services/library/LibraryFileSignatures.h"
#include "viewmodels/HomeDashboardData.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace mirefell {

class DocumentManager;

class HomeSummaryRefresher : public QObject {
    Q_OBJECT
public:
    // What the pass needs of one document, copied on the GUI thread.
    struct Source {
        QUuid id;
        QDateTime lastModified;
        std::optional<QString> text; // none: read `path` in `format`
        QString path{};
        DocumentFormat format = DocumentFormat::rtf;
        // For a file that cannot be read or decoded off the GUI thread: the stored preview and
        // the writing-history tracker's count, when it has one.
        QString storedPreview{};
        std::optional<qint64> knownWordCount = std::nullopt;
        // The library found the file damaged: the card says so, with no words counted.
        bool damaged = false;
        // The library found no file for it: the card says so, with no words counted.
        bool missing = false;
        // What the library remembers of the file: while the file still has this signature, its
        // figures (when they were counted before) are taken without reading it.
        std::optional<LibraryFileSignatures::Signature> remembered = std::nullopt;
    };
    // Figures counted from a file that still had its remembered signature around the read.
    struct Counted {
        QUuid id;
        LibraryFileSignatures::Signature seen;
        HomeDocumentSummary summary;
    };

    explicit HomeSummaryRefresher(QObject* parent = nullptr);
    ~HomeSummaryRefresher() override;

    // The change key of the library's tracked documents.
    static QString refreshID(const std::vector<WritingDocument>& documents);
    // Starts a pass for the library's documents unless the last one had the same key; none
    // while the library's catalog is still loading.
    // Figures counted from files go back to the library, for the next start.
    void refresh(DocumentManager& library);
    // Starts a pass over prepared sources under `key` (the same rules).
    void refresh(const QString& key, std::vector<Source> sources, QDateTime now);

    // The newest finished pass; none before the first one ends.
    const std::optional<HomeSummaries>& summaries() const { return m_summaries; }
    bool isRunning() const { return m_running; }

    // The pass itself: stops early, with what it has, once `cancelled` is set.
    // `counted` collects the figures read from files whose remembered signature held.
    static HomeSummaries compute(const std::vector<Source>& sources, const QDateTime& now,
                                 const std::atomic_bool& cancelled, std::vector<Counted>* counted = nullptr);

signals:
    void summariesChanged();

private:
    QString m_key;
    bool m_hasKey = false;
    quint64 m_generation = 0;
    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::optional<HomeSummaries> m_summaries;
    QPointer<DocumentManager> m_library; // of the running pass
};

} // namespace mirefell
