#include "services/insights/WritingHistoryTrackingService.h"

#include "models/editor/DailyWritingHistory.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"

#include <QFutureWatcher>
#include <QSet>
#include <QTimeZone>
#include <QtConcurrent>

#include <algorithm>

MIREFELL_LOG(lcWritingHistory, "WritingHistory")

namespace mirefell {

namespace {

// Counts kept between runs: one entry per document id, [key, words, characters].
std::optional<WritingHistoryTrackingService::DocumentCount> decodeCount(const QVariant& stored)
{
    const QVariantList list = stored.toList();
    if (list.size() != 3 || list[0].typeId() != QMetaType::QString)
        return std::nullopt;
    bool wordsOk = false;
    bool charactersOk = false;
    WritingHistoryTrackingService::DocumentCount count;
    count.key = list[0].toString();
    count.words = list[1].toLongLong(&wordsOk);
    count.characters = list[2].toLongLong(&charactersOk);
    if (!wordsOk || !charactersOk || count.key.isEmpty() || count.words < 0 || count.characters < 0)
        return std::nullopt;
    return count;
}

QDateTime startOfDay(const QDateTime& instant)
{
    const QDate day = instant.toTimeZone(QTimeZone::systemTimeZone()).date();
    return day.startOfDay(QTimeZone::systemTimeZone());
}

} // namespace

WritingHistoryTrackingService& WritingHistoryTrackingService::shared()
{
    static Settings* counts = Settings::suite(QStringLiteral("WritingHistoryCounts")).release();
    static auto* service = new WritingHistoryTrackingService(Options{counts, {}, {}});
    return *service;
}

WritingHistoryTrackingService::WritingHistoryTrackingService(QObject* parent)
    : WritingHistoryTrackingService(Options{}, parent)
{
}

WritingHistoryTrackingService::WritingHistoryTrackingService(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    if (Settings* store = m_options.countStore) {
        for (const QString& key : store->keys()) {
            const QUuid id(key);
            if (id.isNull())
                continue;
            if (auto count = decodeCount(store->object(key)))
                m_counts.insert(id, *count);
        }
    }
}

WritingHistoryTrackingService::~WritingHistoryTrackingService()
{
    if (m_watcher)
        m_watcher->waitForFinished();
}

void WritingHistoryTrackingService::configure(store::ModelContext* context)
{
    m_context = context;
}

void WritingHistoryTrackingService::setContentHashProvider(std::function<std::optional<QString>(const QUuid&)> provider)
{
    m_options.contentHash = std::move(provider);
}

std::optional<WritingHistoryTrackingService::DocumentCount> WritingHistoryTrackingService::cachedCount(const QUuid& id) const
{
    const auto it = m_counts.constFind(id);
    if (it == m_counts.constEnd())
        return std::nullopt;
    return *it;
}

QDateTime WritingHistoryTrackingService::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

void WritingHistoryTrackingService::recordCatalogSnapshot(const std::vector<WritingDocument>& documents)
{
    enqueue(documents, std::nullopt, false);
}

void WritingHistoryTrackingService::recordSave(const WritingDocument& saved, const std::vector<WritingDocument>& documents)
{
    enqueue(documents, Uuid::canonical(saved.id), true);
}

// The key a document's counts are kept under: the library's hash of its saved bytes, or else
// a fingerprint of the text (length and hash), which costs one pass but no Unicode analysis.
QString WritingHistoryTrackingService::keyFor(const WritingDocument& document) const
{
    if (m_options.contentHash) {
        if (auto hash = m_options.contentHash(document.id); hash && !hash->isEmpty())
            return QStringLiteral("h:") + *hash;
    }
    if (!document.isContentLoaded())
        return {};
    const QString& text = document.content.string();
    return QStringLiteral("t:%1:%2").arg(text.size()).arg(qHash(text, 0x5eed), 0, 16);
}

void WritingHistoryTrackingService::enqueue(const std::vector<WritingDocument>& documents,
                                            std::optional<QString> editedID, bool countSave)
{
    if (!m_context)
        return; // unconfigured: no history is kept
    Recording recording;
    recording.editedDocumentID = std::move(editedID);
    recording.countSaveEvent = countSave;
    recording.documents.reserve(documents.size());
    QSet<QUuid> queued;
    for (const WritingDocument& document : documents) {
        const QString key = keyFor(document);
        if (key.isEmpty()) {
            // Listed but not read yet and with no known hash: the counts kept for it stand.
            recording.documents.emplace_back(document.id, std::nullopt);
            continue;
        }
        recording.documents.emplace_back(document.id, key);
        const auto cached = m_counts.constFind(document.id);
        if (cached != m_counts.constEnd() && cached->key == key)
            continue;
        if (!document.isContentLoaded()) {
            // A new hash for text not read yet: the old counts stand until it is read.
            recording.documents.back().second.reset();
            continue;
        }
        if (queued.contains(document.id))
            continue;
        queued.insert(document.id);
        recording.jobs.push_back({document.id, key, document.content.string(), {}});
    }
    m_queue.push_back(std::move(recording));
    if (m_queue.size() == 1)
        processQueue();
}

void WritingHistoryTrackingService::processQueue()
{
    while (!m_queue.empty() && !m_counting) {
        Recording& head = m_queue.front();
        if (!head.jobs.empty()) {
            m_counting = true;
            if (!m_watcher) {
                m_watcher = new QFutureWatcher<void>(this);
                connect(m_watcher, &QFutureWatcher<void>::finished, this, &WritingHistoryTrackingService::finishCounting);
            }
            m_watcher->setFuture(QtConcurrent::map(head.jobs, [](CountJob& job) {
                const auto stats = wordcount::textStats(job.text);
                job.result = {job.key, stats.wordCount, stats.characterCount};
                job.text.clear();
            }));
            return;
        }
        apply(head);
        m_queue.pop_front();
    }
    if (m_queue.empty() && !m_counting)
        emit idle();
}

void WritingHistoryTrackingService::finishCounting()
{
    m_counting = false;
    if (m_queue.empty())
        return;
    Recording& head = m_queue.front();
    for (const CountJob& job : head.jobs)
        remember(job.id, job.result);
    m_countedDocuments += qint64(head.jobs.size());
    head.jobs.clear();
    processQueue();
}

void WritingHistoryTrackingService::remember(const QUuid& id, const DocumentCount& count)
{
    m_counts.insert(id, count);
    if (m_options.countStore && count.key.startsWith(QLatin1String("h:")))
        m_options.countStore->setValue(Uuid::canonical(id), QVariantList{count.key, count.words, count.characters});
}

void WritingHistoryTrackingService::forgetMissing(const std::vector<std::pair<QUuid, std::optional<QString>>>& documents)
{
    if (qsizetype(documents.size()) >= m_counts.size())
        return; // nothing can be missing
    QSet<QUuid> listed;
    listed.reserve(qsizetype(documents.size()));
    for (const auto& entry : documents)
        listed.insert(entry.first);
    for (auto it = m_counts.begin(); it != m_counts.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        if (m_options.countStore)
            m_options.countStore->remove(Uuid::canonical(it.key()));
        it = m_counts.erase(it);
    }
}

void WritingHistoryTrackingService::apply(Recording& recording)
{
    if (!m_context) {
        emit recorded(false);
        return;
    }
    qint64 words = 0;
    qint64 characters = 0;
    for (const auto& [id, key] : recording.documents) {
        const auto cached = m_counts.constFind(id);
        if (cached == m_counts.constEnd())
            continue; // never read: counts nothing until it is
        words += cached->words;
        characters += cached->characters;
    }
    forgetMissing(recording.documents);
    const bool wrote = upsertHistoryEntry(words, characters, qint64(recording.documents.size()),
                                          recording.editedDocumentID, recording.countSaveEvent);
    emit recorded(wrote);
}

bool WritingHistoryTrackingService::upsertHistoryEntry(qint64 words, qint64 characters, qint64 documents,
                                                       const std::optional<QString>& editedDocumentID,
                                                       bool countSaveEvent)
{
    store::ModelContext& context = *m_context;
    const QDateTime current = now();
    const QDateTime dayStart = startOfDay(current);
    const QString key = mirefell::dayKey(dayStart);

    auto fetched = context.fetch<DailyWritingHistory>([&key](const DailyWritingHistory& r) { return r.dayKey() == key; });
    if (!fetched) {
        qCWarning(lcWritingHistory).noquote() << "history-update failed: the day's record could not be read:"
                                              << fetched.error().description();
        return false;
    }
    const std::vector<DailyWritingHistory*>& records = *fetched;
    std::optional<DailyWritingHistorySnapshot> snapshot;
    if (!records.empty()) {
        auto merged = DailyWritingHistory::mergedSummaries(records);
        if (auto it = merged.find(key); it != merged.end())
            snapshot = it->second;
    }

    DailyWritingHistory* kept = nullptr;
    std::unique_ptr<DailyWritingHistory> created;
    std::vector<DailyWritingHistory*> duplicates;
    bool changed = false;
    if (!records.empty()) {
        kept = records.front();
        for (DailyWritingHistory* record : records)
            if (record->lastRecordedAt() > kept->lastRecordedAt())
                kept = record;
        for (DailyWritingHistory* record : records)
            if (record != kept && record->id() != kept->id())
                duplicates.push_back(record);
        changed = !duplicates.empty();
    } else {
        created = std::make_unique<DailyWritingHistory>(dayStart, key, current);
        kept = created.get();
        changed = true;
    }

    if (kept->dayStart() != dayStart) {
        kept->dayStart = dayStart;
        changed = true;
    }
    if (kept->totalTrackedWords() != words) {
        kept->totalTrackedWords = words;
        changed = true;
    }
    if (kept->totalTrackedCharacters() != characters) {
        kept->totalTrackedCharacters = characters;
        changed = true;
    }
    if (kept->totalDocuments() != documents) {
        kept->totalDocuments = documents;
        changed = true;
    }

    const QStringList base = snapshot ? snapshot->editedDocumentIDs : kept->editedDocumentIDs();
    QSet<QString> ids(base.cbegin(), base.cend());
    if (editedDocumentID && !ids.contains(*editedDocumentID)) {
        ids.insert(*editedDocumentID);
        QStringList sorted(ids.cbegin(), ids.cend());
        std::sort(sorted.begin(), sorted.end());
        kept->setEditedDocumentIDs(sorted);
        kept->editedDocumentCount = qint64(sorted.size());
        changed = true;
    } else {
        QStringList sorted(ids.cbegin(), ids.cend());
        std::sort(sorted.begin(), sorted.end());
        if (kept->editedDocumentIDs() != sorted) {
            kept->setEditedDocumentIDs(sorted);
            changed = true;
        }
        if (kept->editedDocumentCount() != qint64(sorted.size())) {
            kept->editedDocumentCount = qint64(sorted.size());
            changed = true;
        }
    }

    qint64 saves = snapshot ? snapshot->saveEventCount : kept->saveEventCount();
    if (countSaveEvent)
        ++saves;
    if (saves == kept->saveEventCount() && !changed)
        return false;
    if (saves != kept->saveEventCount())
        kept->saveEventCount = saves;
    kept->lastRecordedAt = now();
    if (created)
        context.insert(std::move(created));
    for (DailyWritingHistory* duplicate : duplicates)
        context.remove(duplicate);
    if (auto saved = context.save(); !saved)
        qCWarning(lcWritingHistory).noquote() << "history-update failed: the day's record could not be saved:"
                                              << saved.error().description();
    return true;
}

} // namespace mirefell
