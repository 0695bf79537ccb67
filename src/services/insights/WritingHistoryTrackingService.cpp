/*
 * Keeps the current day's DailyWritingHistory record in step with the library: word and character
 * totals, documents edited and number of saves. A snapshot or a save becomes a Recording in
 * m_queue; plan prepares its jobs, processQueue runs them on the thread pool, finishCounting
 * collects the results and apply writes the record. One Recording is handled at a time, in order
 * of arrival, so older totals cannot overwrite newer ones. Each document's counts are kept under a
 * key made from its content, which lets unchanged text skip the counting.
 */
#include "services/insights/WritingHistoryTrackingService.h"

#include "models/editor/DailyWritingHistory.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "platform/text/WordCount.h"

#include <QCryptographicHash>
#include <QFile>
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
    // Anything but three elements with a text key and two non-negative numbers is refused. The
    // constructor then skips the entry, and the document is simply counted again.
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

QString digest(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A loaded text's key: a digest of its code units.
QString textKey(const QString& text)
{
    // A code unit is two bytes, hence the doubled size: "abc" hashes 6 bytes. The prefix keeps
    // these keys apart from those of file bytes, so a count made from loaded text is never taken
    // for one made from a file.
    return QStringLiteral("t:") + digest(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

// Reads and counts one document off the GUI thread. A file whose bytes are those last counted
// keeps its counts; a file that cannot be read or decoded keeps the counts last kept for it.
void runCountJob(WritingHistoryTrackingService::CountJob& job)
{
    // Without a stored file the text came along in the job. The kept counts are reused only when
    // the digest matches, which costs a hash but no word count.
    if (!job.stored) {
        const QString key = textKey(job.text);
        if (job.kept && job.kept->key == key) {
            job.result = *job.kept;
            job.text.clear();
            return;
        }
        auto counted = WritingHistoryTrackingService::countText(job.text);
        counted.key = key;
        job.result = counted;
        // Marks the counts as new. finishCounting remembers only such results, so reused and
        // fallback counts are not stored again.
        job.analysed = true;
        // Gives up the job's share of the text at once, as the job itself stays in its list until
        // the whole batch is done.
        job.text.clear();
        return;
    }
    // analysed stays false here, so the old counts keep their old key and the file is tried again
    // next time. A document never counted before adds zero.
    const auto fallBack = [&job] {
        job.result = job.kept.value_or(WritingHistoryTrackingService::DocumentCount{});
    };
    QFile file(job.stored->path);
    if (!file.open(QIODevice::ReadOnly)) {
        fallBack();
        return;
    }
    const QByteArray bytes = file.readAll();
    // The format is part of the key because the same bytes can yield different text when read as
    // another format.
    const QString key = QStringLiteral("f:") + job.stored->format + u':' + digest(bytes);
    if (job.kept && job.kept->key == key) {
        job.result = *job.kept;
        return;
    }
    // An empty file is taken as empty text without asking the decoder, so it counts as zero words
    // instead of falling back to the counts from before it was emptied.
    const std::optional<QString> text = bytes.isEmpty() ? std::optional<QString>(QString()) : job.stored->decode(bytes);
    if (!text) {
        fallBack();
        return;
    }
    auto counted = WritingHistoryTrackingService::countText(*text);
    counted.key = key;
    job.result = counted;
    job.analysed = true;
}

QDateTime startOfDay(const QDateTime& instant)
{
    // The day is that of the system's time zone, so a UTC instant is converted first: 23:30 UTC is
    // already the next day one hour further east. The day's start is asked of Qt because a clock
    // change can skip midnight.
    const QDate day = instant.toTimeZone(QTimeZone::systemTimeZone()).date();
    return day.startOfDay(QTimeZone::systemTimeZone());
}

} // namespace

WritingHistoryTrackingService& WritingHistoryTrackingService::shared()
{
    // Neither object is ever destroyed. The service holds only a plain pointer to the settings, so
    // they are released from their owner to stay valid as long as it does.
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
            // Keys that are not UUIDs parse to a null id and are passed over.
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
    // Pool threads work directly on the jobs inside m_queue, so they must be finished before the
    // members are destroyed.
    if (m_watcher)
        m_watcher->waitForFinished();
}

void WritingHistoryTrackingService::configure(store::ModelContext* context)
{
    // A null context turns recording off: enqueue then ignores requests, and apply reports false
    // for those already waiting.
    m_context = context;
}

void WritingHistoryTrackingService::setStoredTextProvider(
    std::function<std::optional<StoredText>(const WritingDocument&)> provider)
{
    // The provider itself is called by plan on the caller's thread, but the decode function it
    // returns runs on a pool thread and must not touch GUI state.
    m_options.storedText = std::move(provider);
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
    // A snapshot names no edited document and adds no save; it only brings the totals up to date.
    enqueue(documents, std::nullopt, false);
}

void WritingHistoryTrackingService::recordSave(const WritingDocument& saved, const std::vector<WritingDocument>& documents)
{
    enqueue(documents, Uuid::canonical(saved.id), true);
}

WritingHistoryTrackingService::DocumentCount WritingHistoryTrackingService::countText(const QString& text)
{
    // The key is left empty here; runCountJob fills it in from the content it counted.
    return {QString(), wordcount::scalarWords(text), wordcount::textStats(text).characterCount};
}

// Gives every document a slot in counts, in the given order, and a job to each whose content has
// to be looked at. The job's index leads back to its slot: the third document has index 2. No
// counting happens here.
void WritingHistoryTrackingService::plan(const std::vector<WritingDocument>& documents,
                                         std::vector<std::pair<QUuid, DocumentCount>>& counts,
                                         std::vector<CountJob>& jobs) const
{
    counts.reserve(documents.size());
    for (const WritingDocument& document : documents) {
        const std::size_t index = counts.size();
        counts.emplace_back(document.id, DocumentCount{});
        const auto kept = m_counts.constFind(document.id);
        std::optional<DocumentCount> known;
        if (kept != m_counts.constEnd())
            known = *kept;
        if (document.isContentLoaded()) {
            // Its text is compared with the one last counted on the pool too (the copy is shared).
            jobs.push_back({index, document.id, document.content.string(), std::nullopt, known, {}, false});
            continue;
        }
        // Not loaded: its file is read on the pool (the counts kept for it stand only for the
        // same bytes).
        std::optional<StoredText> stored = m_options.storedText ? m_options.storedText(document) : std::nullopt;
        // With no file to read there is no job: the counts last kept stand, or zero when there are
        // none.
        if (!stored) {
            if (known)
                counts.back().second = *known;
            continue;
        }
        jobs.push_back({index, document.id, QString(), std::move(stored), known, {}, false});
    }
}

void WritingHistoryTrackingService::enqueue(const std::vector<WritingDocument>& documents,
                                            std::optional<QString> editedID, bool countSave)
{
    if (!m_context)
        return; // unconfigured: no history is kept
    Recording recording;
    recording.editedDocumentID = std::move(editedID);
    recording.countSaveEvent = countSave;
    // Loaded texts are captured now, so a waiting recording counts them as they stood when it was
    // requested. Files of documents not loaded are read only when its turn comes.
    plan(documents, recording.documents, recording.jobs);
    m_queue.push_back(std::move(recording));
    // A recording stays in the queue until it has been applied. With others ahead, processing is
    // already under way and will reach this one, and a request made from a slot of recorded() does
    // not enter the loop a second time.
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
            // The jobs are changed in place by the pool, so the head and its job list must be left
            // alone until the watcher reports the end. m_counting holds the queue back meanwhile.
            m_watcher->setFuture(QtConcurrent::map(head.jobs, [](CountJob& job) { runCountJob(job); }));
            return;
        }
        // Reached when nothing had to be counted, or when finishCounting has filled in the results
        // and cleared the jobs.
        apply(head);
        m_queue.pop_front();
    }
    if (m_queue.empty() && !m_counting)
        emit idle();
}

// Called through the watcher's signal on the service's own thread, so m_counts can be changed
// without a lock. The front of the queue is still the recording that was being counted.
void WritingHistoryTrackingService::finishCounting()
{
    m_counting = false;
    if (m_queue.empty())
        return;
    Recording& head = m_queue.front();
    for (const CountJob& job : head.jobs) {
        head.documents[job.index].second = job.result;
        if (job.analysed) {
            remember(job.id, job.result);
            ++m_countedDocuments;
        }
    }
    // An empty job list is what tells processQueue that the head is ready to apply; with the jobs
    // left in, it would count them again without end.
    head.jobs.clear();
    processQueue();
}

// Stands apart from the queue: it writes no history and remembers no new counts. A slot that has a
// job stays at zero, so adding the slots and the job results takes in each document once.
QFuture<qint64> WritingHistoryTrackingService::countWords(const std::vector<WritingDocument>& documents) const
{
    std::vector<std::pair<QUuid, DocumentCount>> counts;
    std::vector<CountJob> jobs;
    plan(documents, counts, jobs);
    return QtConcurrent::run([counts = std::move(counts), jobs = std::move(jobs)]() mutable {
        qint64 words = 0;
        for (const auto& entry : counts)
            words += entry.second.words;
        for (CountJob& job : jobs) {
            runCountJob(job);
            words += job.result.words;
        }
        return words;
    });
}

void WritingHistoryTrackingService::remember(const QUuid& id, const DocumentCount& count)
{
    // The list stored below has to keep the order decodeCount reads: key, words, characters.
    m_counts.insert(id, count);
    // Only counts of a file's bytes are of use to a later run (its documents are listed before
    // their text is loaded).
    if (m_options.countStore && count.key.startsWith(QLatin1String("f:")))
        m_options.countStore->setValue(Uuid::canonical(id), QVariantList{count.key, count.words, count.characters});
}

void WritingHistoryTrackingService::forgetMissing(const std::vector<std::pair<QUuid, DocumentCount>>& documents)
{
    if (qsizetype(documents.size()) >= m_counts.size())
        return; // nothing can be missing
    QSet<QUuid> listed;
    listed.reserve(qsizetype(documents.size()));
    for (const auto& entry : documents)
        listed.insert(entry.first);
    // erase returns the next position, so the iterator is advanced by hand only for entries that
    // stay.
    for (auto it = m_counts.begin(); it != m_counts.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // Removed from the store as well, or the constructor would bring the entry back in the
        // next run.
        if (m_options.countStore)
            m_options.countStore->remove(Uuid::canonical(it.key()));
        it = m_counts.erase(it);
    }
}

void WritingHistoryTrackingService::apply(Recording& recording)
{
    // The context may have been taken away by configure() while the counting was still running.
    if (!m_context) {
        emit recorded(false);
        return;
    }
    qint64 words = 0;
    qint64 characters = 0;
    for (const auto& entry : recording.documents) {
        words += entry.second.words;
        characters += entry.second.characters;
    }
    forgetMissing(recording.documents);
    const bool wrote = upsertHistoryEntry(words, characters, qint64(recording.documents.size()),
                                          recording.editedDocumentID, recording.countSaveEvent);
    emit recorded(wrote);
}

// Returns false when the day's record cannot be read or already says the same. In the second case
// nothing is saved and lastRecordedAt keeps its value.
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
    // Only the edited documents and the save count are taken from the merged view of the day's
    // records; the totals are replaced by the fresh ones.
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
        // Among several records for the day the one recorded last survives, and on a tie the first
        // found. The others are removed at the end, which by itself is reason enough to save.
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

    // Records are found by day key, so one whose dayStart differs is still matched and gets its
    // start corrected here.
    if (kept->dayStart() != dayStart) {
        kept->dayStart = dayStart;
        changed = true;
    }
    // Each total is compared before it is set, so that a snapshot of an unchanged library leaves
    // changed false and causes no write.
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

    // A set has no fixed order, so the ids are sorted before being stored or compared; otherwise
    // an equal list could look different.
    const QStringList base = snapshot ? snapshot->editedDocumentIDs : kept->editedDocumentIDs();
    QSet<QString> ids(base.cbegin(), base.cend());
    // With a and c on record, saving b stores a, b, c and a count of 3. Saving b again takes the
    // other branch, which writes only if the kept record differs from the merged list.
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

    // Starts from the merged count when there is one: 4 saves so far become 5 for a save and stay
    // 4 for a snapshot.
    qint64 saves = snapshot ? snapshot->saveEventCount : kept->saveEventCount();
    if (countSaveEvent)
        ++saves;
    if (saves == kept->saveEventCount() && !changed)
        return false;
    if (saves != kept->saveEventCount())
        kept->saveEventCount = saves;
    kept->lastRecordedAt = now();
    // A new record is handed over only now, with its fields filled in. It cannot be lost to the
    // early return above, since creating it set changed.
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
