#include "viewmodels/HomeSummaryRefresher.h"

#include "models/writing/DocumentCodec.h"
#include "platform/Uuid.h"
#include "services/insights/WritingHistoryTrackingService.h"
#include "services/library/DocumentEntry.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryCatalogStore.h"
#include "services/library/LibraryDocumentLoader.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/LibraryDocumentContent.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

namespace {

// The figures the library kept for the file, while it still has the signature they go with.
std::optional<HomeDocumentSummary> rememberedSummary(const HomeSummaryRefresher::Source& source)
{
    if (!source.remembered || !source.remembered->home)
        return std::nullopt;
    const auto current = LibraryFileSignatures::of(source.path);
    if (!current || !current->sameFile(*source.remembered))
        return std::nullopt;
    // A preview remembered by an earlier version may still hold page breaks as they stand.
    HomeDocumentSummary summary = *source.remembered->home;
    summary.preview = HomeDocumentSummary::withPageBreaksAsSpaces(summary.preview, summary.preview.size());
    return summary;
}

} // namespace

HomeSummaryRefresher::HomeSummaryRefresher(QObject* parent) : QObject(parent) {}

HomeSummaryRefresher::~HomeSummaryRefresher()
{
    if (m_cancel)
        *m_cancel = true;
}

QString HomeSummaryRefresher::refreshID(const std::vector<WritingDocument>& documents)
{
    QStringList parts;
    parts.reserve(qsizetype(documents.size()));
    for (const WritingDocument& document : documents) {
        const qsizetype length = document.isContentLoaded() ? document.content.string().size()
                                                            : -1 - document.pendingContentPreview->size();
        parts.push_back(Uuid::canonical(document.id) + u':' + QString::number(document.lastModified.toMSecsSinceEpoch())
                        + u':' + QString::number(length));
    }
    return parts.join(u'|');
}

void HomeSummaryRefresher::refresh(DocumentManager& library)
{
    // A catalog still loading is no empty library: the figures wait for it (the library tells
    // its change when it is in).
    if (!library.isCatalogLoaded())
        return;
    const auto& documents = library.documentCatalog();
    QString key = refreshID(documents);
    if (m_hasKey && key == m_key)
        return;
    const auto& tracker = WritingHistoryTrackingService::shared();
    std::vector<Source> sources;
    sources.reserve(documents.size());
    for (const WritingDocument& document : documents) {
        Source source;
        source.id = document.id;
        source.lastModified = document.lastModified;
        // A file the library could not find stands in the lists as a placeholder with no text:
        // it is no empty draft.
        const bool missing = !library.documentEntries().isUnreadable(document.id)
                             && library.documentEntries().isUnavailable(document.id)
                             && document.content.string().isEmpty();
        if (missing) {
            source.missing = true;
        } else if (document.isContentLoaded()) {
            source.text = document.content.string();
        } else {
            // The file the book opens from: after Save As onto a file of its own that is that
            // file, not the library's older copy.
            bool copiesIntoCloud = false;
            const auto opensFrom = library.catalogStore().loader().fileReadForLoading(
                document.id, DocumentCatalogMetadata::from(document), copiesIntoCloud);
            source.path = opensFrom ? *opensFrom : library.storageFolders().documentFile(document);
            source.format = document.originalFormat;
            source.storedPreview = *document.pendingContentPreview;
            source.damaged = library.documentEntries().isUnreadable(document.id);
            if (auto counted = tracker.cachedCount(document.id))
                source.knownWordCount = counted->words;
            if (auto remembered = library.catalogStore().rememberedFile(document.id);
                remembered && remembered->path == QDir::cleanPath(source.path))
                source.remembered = std::move(remembered);
        }
        sources.push_back(std::move(source));
    }
    refresh(key, std::move(sources), QDateTime::currentDateTime());
    m_library = &library;
}

void HomeSummaryRefresher::refresh(const QString& key, std::vector<Source> sources, QDateTime now)
{
    if (m_hasKey && key == m_key)
        return;
    m_key = key;
    m_hasKey = true;
    m_library = nullptr;
    if (m_cancel)
        *m_cancel = true;
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    const quint64 generation = ++m_generation;
    m_running = true;

    auto counted = std::make_shared<std::vector<Counted>>();
    auto* watcher = new QFutureWatcher<HomeSummaries>(this);
    connect(watcher, &QFutureWatcher<HomeSummaries>::finished, this, [this, watcher, cancel, generation, counted] {
        watcher->deleteLater();
        // An overtaken pass is dropped, whatever it found.
        if (*cancel || generation != m_generation)
            return;
        m_running = false;
        m_summaries = watcher->result();
        if (m_library)
            for (const Counted& file : *counted)
                m_library->catalogStore().rememberHomeSummary(file.id, file.seen, file.summary);
        emit summariesChanged();
    });
    watcher->setFuture(QtConcurrent::run([sources = std::move(sources), now, cancel, counted] {
        return compute(sources, now, *cancel, counted.get());
    }));
}

HomeSummaries HomeSummaryRefresher::compute(const std::vector<Source>& sources, const QDateTime& now,
                                            const std::atomic_bool& cancelled, std::vector<Counted>* counted)
{
    HomeSummaries result;
    const QDateTime weekAgo = now.addDays(-7);
    for (const Source& source : sources) {
        if (cancelled)
            break;
        HomeDocumentSummary summary;
        if (source.text) {
            summary = HomeDocumentSummary(*source.text);
        } else if (source.damaged) {
            summary = HomeDocumentSummary::damaged();
        } else if (source.missing) {
            summary = HomeDocumentSummary::missing();
        } else if (const std::optional<HomeDocumentSummary> known = rememberedSummary(source)) {
            summary = *known;
        } else {
            // Every format is counted from its file: a document not opened in this run (an
            // imported DOCX, a Markdown file) has words too.
            const auto before = source.remembered ? LibraryFileSignatures::of(source.path) : std::nullopt;
            std::optional<QString> text;
            QFile file(source.path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                // An empty file holds no words (the draft opens empty); other bytes are decoded.
                text = bytes.isEmpty() ? std::optional<QString>(QString()) : plainTextOffTheGuiThread(bytes, source.format);
            }
            if (text) {
                summary = HomeDocumentSummary(*text);
                // Figures are kept only from a file that is the one the library remembers and
                // that did not change around the read, nor just before it.
                const auto after = before ? LibraryFileSignatures::of(source.path) : std::nullopt;
                if (counted && after && before->sameFile(*source.remembered) && after->sameFile(*before)
                    && !LibraryFileSignatures::isRecent(*before))
                    counted->push_back({source.id, *before, summary});
            } else {
                summary = HomeDocumentSummary(source.storedPreview);
                summary.wordCount = source.knownWordCount.value_or(0);
            }
        }
        result.documents.insert(source.id, summary);
        result.totalWordCount += summary.wordCount;
        if (weekAgo.isValid() && source.lastModified < weekAgo)
            result.lastWeekWordCount += summary.wordCount;
    }
    return result;
}

} // namespace mirefell
