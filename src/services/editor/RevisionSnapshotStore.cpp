/*
 * Keeps past states of a document as numbered files, one folder per document id, and guards that
 * history while a restore runs. The public methods that touch the files post a task to a single
 * worker thread and hand back a future, so file work and the table of reservations need no lock of
 * their own. A new state is compared with the newest intact one, encoded, written under the next
 * number, and then older files are dropped by count and bytes. A restore goes through
 * prepareRestore, finishRestore and endRestore in that order; between the first and the last,
 * other writes and removal leave that document alone.
 */
#include "services/editor/RevisionSnapshotStore.h"

#include "platform/AppIdentity.h"
#include "platform/Check.h"
#include "platform/FileCoordinator.h"
#include "platform/Logging.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/EditorPreferences.h"

#include <QCoreApplication>
#include <QFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QThread>

#include <condition_variable>
#include <filesystem>
#include <system_error>
#include <deque>
#include <mutex>

#include <algorithm>
#include <limits>

namespace mirefell {

// The switch has no default, so a compiler can warn when an enumerator is added without a text. A
// value outside the enum falls through to the empty string.
QString RevisionSnapshotStore::description(HistoryError error)
{
    switch (error) {
    case HistoryError::retention:
        return QStringLiteral("History cannot retain both drafts. The manuscript was left unchanged.");
    case HistoryError::unavailable:
        return QStringLiteral("The selected revision is unavailable.");
    case HistoryError::changed:
        return QStringLiteral("The manuscript changed or is busy. Try again when the current operation finishes.");
    }
    return {};
}

RevisionSnapshotStore::Error RevisionSnapshotStore::Error::history(HistoryError error)
{
    return {historyDomain, int(error), RevisionSnapshotStore::description(error)};
}

// Folds the kinds of file failure into three codes: not found, read and write. Busy and TooLarge
// count as reading, Exists and Changed as writing. The path is dropped; only the message travels
// on.
RevisionSnapshotStore::Error RevisionSnapshotStore::Error::file(const FileError& error)
{
    int code = fileReadCode;
    switch (error.kind) {
    case FileError::Kind::NotFound: code = fileNotFoundCode; break;
    case FileError::Kind::ReadFailed:
    case FileError::Kind::Busy:
    case FileError::Kind::TooLarge: code = fileReadCode; break;
    case FileError::Kind::WriteFailed:
    case FileError::Kind::RemoveFailed:
    case FileError::Kind::Exists:
    case FileError::Kind::Changed: code = fileWriteCode; break;
    }
    return {fileDomain, code, error.message};
}

RevisionSnapshotStore::Error RevisionSnapshotStore::Error::format(const FormatError& error)
{
    return {error.domain, error.code, error.message};
}

// Carries the same code as a missing revision, so a caller that branches on historyError() treats
// both alike. Only the message tells them apart.
RevisionSnapshotStore::Error RevisionSnapshotStore::damagedRevision()
{
    return {Error::historyDomain, int(HistoryError::unavailable),
            QCoreApplication::translate("RevisionSnapshotStore",
                                        "This version is damaged: its file changed after it was saved, so it "
                                        "cannot be shown or restored.")};
}

// Reverses the cast made in history(). The range test comes before the cast, so a code such as 3
// gives nullopt rather than an enum value without a name.
std::optional<RevisionSnapshotStore::HistoryError> RevisionSnapshotStore::Error::historyError() const
{
    if (domain != historyDomain || code < 0 || code > 2)
        return std::nullopt;
    return HistoryError(code);
}

QString RevisionSnapshotStore::defaultDirectory()
{
    return QDir(AppIdentity::dataDirectory()).filePath(QStringLiteral("RevisionSnapshots"));
}

// ---- the store ---------------------------------------------------------------------------

namespace {

MIREFELL_LOG(lcRevisionSnapshots, "RevisionSnapshots")

using Store = RevisionSnapshotStore;
using Error = Store::Error;
using HistoryError = Store::HistoryError;

// One listed file. The size is the one seen when the folder was listed; the byte budget in
// readableFiles and the total in usage are reckoned from it without opening the file.
struct SnapshotFile {
    QString path;
    QString name;
    qint64 size = 0;
};

// One worker thread that runs tasks strictly one at a time, in the order submitted.
class SerialQueue {
public:
    SerialQueue()
        : m_thread(QThread::create([this] { run(); }))
    {
        // Named, so that a debugger or `top -H` tells the history's thread from the others.
        m_thread->setObjectName(QStringLiteral("com.korvath.Lorvane.revision-snapshots"));
        // Snapshot files are background work: below the interface's priority.
        m_thread->start(QThread::LowPriority);
    }
    // Runs what was submitted before, then stops.
    ~SerialQueue()
    {
        {
            // The flag changes under the mutex because the worker tests it there: set without the
            // lock, it could fall between the worker's test and its sleep, and the wake-up would
            // be lost.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        // Blocks until the tasks still waiting have run. A thread cannot wait for itself, so the
        // queue must not be destroyed from one of its own tasks.
        m_thread->wait();
    }
    void submit(std::function<void()> task)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }
    // Lets the steps that rely on running one at a time check that they were reached through the
    // queue.
    bool isCurrent() const { return QThread::currentThread() == m_thread.get(); }

private:
    void run()
    {
        for (;;) {
            // Declared inside the loop, so the task and what it captured are destroyed before the
            // worker waits again, and with the mutex released.
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                // An empty list after the wait can only mean stopping. While tasks remain the loop
                // goes on even with the flag set, which is how the destructor gets its work
                // finished.
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Runs without the mutex, so other threads can submit while a long task is busy, and a
            // task may submit another one.
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    // Must stay the last member: the constructor creates and starts the thread, and run() uses the
    // mutex, the condition and the list at once, so these have to exist before it.
    std::unique_ptr<QThread> m_thread;
};

// Marks a document whose restore is under way. It names the revision that must still be the newest
// when the restore finishes, and the count limit that held when it was prepared.
struct Reservation {
    QString recoveryID;
    int count = 1;
};

// Returns the bare error, which converts to a Result of whichever value type the calling method
// has.
Unexpected<Error> failure(HistoryError error) { return Unexpected(Error::history(error)); }

} // namespace

// What the tasks work on. They hold a plain pointer to it, which stays good because members are
// destroyed in reverse order: the queue goes first and finishes its tasks while the directory, the
// limits and the reservations still exist. A field that tasks use must therefore be declared
// before the queue.
struct RevisionSnapshotStore::State {
    QString directory;
    int countArgument = defaultMaximumCount;
    qint64 maximumBytes = defaultMaximumBytes;
    bool useDevicePreference = true;
    std::optional<QString> preferenceSuiteName;

    // Touched only by tasks on `queue`.
    QHash<QString, Reservation> reservations;

    // The serial queue: one thread, tasks in the order submitted.
    SerialQueue queue;

    int countLimit() const;
    // Joins the id to the root unchecked, so it must be given an id that canonicalDocumentID has
    // accepted.
    QString folder(const QString& documentID) const
    {
        return QDir(directory).filePath(documentID);
    }

    // Every step below runs on the queue. `documentID` is canonical.
    Result<std::vector<SnapshotFile>> files(const QString& documentID) const;
    Result<std::vector<SnapshotFile>> readableFiles(const QString& documentID);
    // The readable files of a document named by any spelling of its id, with the canonical id
    // (an id that is none is unavailable).
    struct ReadableHistory {
        QString documentID;
        std::vector<SnapshotFile> files;
    };
    Result<ReadableHistory> readableHistory(const QString& anyDocumentID);
    // A damaged snapshot decodes (with its mark); `intact` passes over it as well.
    Result<Snapshot> decode(const SnapshotFile& file, const QString& documentID) const;
    Result<Snapshot> intact(const SnapshotFile& file, const QString& documentID) const;
    Result<std::optional<Snapshot>> latest(const QString& documentID);
    // The canonical id of a document that no restore holds now.
    Result<QString> unreservedID(const QString& documentID) const;
    Result<void> write(const QByteArray& data, const QString& documentID, int count);
    Result<void> recordNow(const QString& documentID, const QDateTime& modifiedAt, const QString& format,
                           const QByteArray& content, const QString& text,
                           const std::optional<EditorPayload>& payload);
    void removeNow(const QString& documentID);

    // Runs `body` on the queue and hands its result to whoever awaits the future. (A thread
    // pool's future would let a waiting thread steal the task and run it out of order.)
    template <class Fn>
    auto onQueue(Fn body) -> QFuture<decltype(body())>
    {
        using T = decltype(body());
        // Shared because std::function needs a callable that can be copied, while QPromise can
        // only be moved.
        auto promise = std::make_shared<QPromise<T>>();
        // Must not be waited for inside another task of this queue: the only worker would then
        // wait for work that it has to do itself.
        QFuture<T> future = promise->future();
        promise->start();
        queue.submit([promise, body = std::move(body)]() mutable {
            if constexpr (std::is_void_v<T>) {
                body();
            } else {
                promise->addResult(body());
            }
            // Comes after the result is added, since a finished promise takes no more results. For
            // a void body this is the only signal the waiting side gets.
            promise->finish();
        });
        return future;
    }
};

namespace {

// Document ids name folders: only a real UUID, in canonical form, may become one, so no id can
// reach outside the history's root.
std::optional<QString> canonicalDocumentID(const QString& documentID)
{
    const QString canonical = Uuid::normalized(documentID);
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical;
}

// Compares only what the document holds. Dates, ids and the editor payload are left out, so a
// caller that cares about the payload, as recordNow does, has to compare it as well.
bool sameState(const Store::Snapshot& snapshot, const QString& format, const QByteArray& content,
               const QString& text)
{
    // QString equality compares UTF-16 code units, without normalisation.
    return snapshot.format == format && snapshot.content == content && snapshot.text == text;
}

} // namespace

// The common gate of the operations that start a change to the history and must not cut across a
// restore. An id that is no UUID gives unavailable, a document being restored gives changed. The
// answer holds for the rest of the task, because no other task can run in between.
Store::Result<QString> RevisionSnapshotStore::State::unreservedID(const QString& documentID) const
{
    MIREFELL_CHECK(queue.isCurrent());
    auto id = canonicalDocumentID(documentID);
    if (!id)
        return failure(HistoryError::unavailable);
    if (reservations.contains(*id))
        return failure(HistoryError::changed);
    return *id;
}

// Reads the preference at each call, so a changed setting counts from the next write on. With the
// preference in use, the constructor's count is ignored. The result is at least 1 when it comes
// from the argument.
int RevisionSnapshotStore::State::countLimit() const
{
    if (!useDevicePreference)
        return std::max(countArgument, 1);
    qint64 stored = 0;
    if (preferenceSuiteName && !preferenceSuiteName->isEmpty()) {
        auto suite = Settings::suite(*preferenceSuiteName);
        stored = EditorPreferences::revisionHistoryMaximumCount.value(*suite);
    } else {
        stored = EditorPreferences::revisionHistoryMaximumCount.value(Settings::standard());
    }
    // Only a listed choice is accepted. A stored number that is not among them, whether too small,
    // huge or left over, gives the default instead of deleting revisions by a stray limit.
    for (int choice : retentionChoices) {
        if (stored == choice)
            return choice;
    }
    return defaultMaximumCount;
}

Store::Result<std::vector<SnapshotFile>> RevisionSnapshotStore::State::files(const QString& documentID) const
{
    // Every step that reads or writes the snapshot files lists them here first; the queue alone
    // keeps those steps apart.
    MIREFELL_CHECK(queue.isCurrent());
    const QString path = folder(documentID);
    const QFileInfo info(path);
    // A document without a folder simply has no history yet; that is an empty list and no error,
    // so a first revision can be written.
    if (!info.exists())
        return std::vector<SnapshotFile>();
    if (!info.isDir())
        return Unexpected(Error::file({FileError::Kind::ReadFailed, path,
                                       QStringLiteral("The revision history folder is not a folder.")}));
    QDir dir(path);
    if (!dir.isReadable())
        return Unexpected(Error::file({FileError::Kind::ReadFailed, path,
                                       QStringLiteral("The revision history folder could not be read.")}));

    std::vector<SnapshotFile> result;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Foreign files in the folder are passed over here, so they are neither counted nor
        // deleted by the retention steps, which work from this list.
        if (!isSnapshotFileName(entry.fileName()))
            continue;
        result.push_back({entry.absoluteFilePath(), entry.fileName(), entry.size()});
    }
    // Name order (as text) is the order of writing for every name the store writes.
    std::sort(result.begin(), result.end(),
              [](const SnapshotFile& a, const SnapshotFile& b) { return a.name < b.name; });
    return result;
}

Store::Result<Store::Snapshot> RevisionSnapshotStore::State::decode(const SnapshotFile& file,
                                                                    const QString& documentID) const
{
    auto bytes = FileCoordinator::shared().read(file.path);
    if (!bytes)
        return Unexpected(Error::file(bytes.error()));
    auto snapshot = Snapshot::decode(*bytes);
    if (!snapshot)
        return Unexpected(snapshot.error());
    // The id inside the file must agree with the folder it lies in. A snapshot copied over from
    // another document's folder is refused, although it decodes.
    if (snapshot->documentID != documentID)
        return failure(HistoryError::unavailable);
    return snapshot;
}

// Like decode, but a damaged snapshot becomes an error. Used where the content will be compared,
// built upon or handed out as a good revision.
Store::Result<Store::Snapshot> RevisionSnapshotStore::State::intact(const SnapshotFile& file,
                                                                    const QString& documentID) const
{
    auto snapshot = decode(file, documentID);
    if (snapshot && snapshot->damaged)
        return Unexpected(damagedRevision());
    return snapshot;
}

// Lists the files oldest first and, when they exceed the byte limit, trims them on the way.
// Operations that look like plain reads, such as entries or usage, come through here and can
// therefore delete files. Under the limit nothing is decoded, so the list may hold files that do
// not decode; callers must allow for that.
Store::Result<std::vector<SnapshotFile>> RevisionSnapshotStore::State::readableFiles(const QString& documentID)
{
    auto listed = files(documentID);
    if (!listed)
        return listed;
    // A restore in progress owns the history: nothing is pruned under it.
    if (reservations.contains(documentID))
        return listed;

    qint64 total = 0;
    for (const SnapshotFile& file : *listed)
        total += file.size;
    if (total <= maximumBytes)
        return listed;

    // Over the byte limit: keep, newest first, what fits the budget and decodes as a snapshot of
    // this document (a damaged one too: it stays listed as damaged); delete the rest.
    std::vector<SnapshotFile> kept;
    // With a limit of 100 and sizes 40, 70, 50 from oldest to newest, the 50 is kept and leaves
    // 50, the 70 does not fit and is deleted, and the 40 fits and leaves 10. The result is 40, 50.
    qint64 budget = maximumBytes;
    // The index is unsigned, so it is tested before it is lowered: the loop runs from the last
    // element down to 0 and not at all for an empty list.
    for (std::size_t i = listed->size(); i-- > 0;) {
        const SnapshotFile& file = (*listed)[i];
        // The size is tested first, so a file that cannot fit is not read at all.
        if (file.size <= budget && decode(file, documentID)) {
            budget -= file.size;
            kept.push_back(file);
            continue;
        }
        auto removed = FileCoordinator::shared().remove(file.path);
        if (!removed && removed.error().kind != FileError::Kind::NotFound)
            return Unexpected(Error::file(removed.error()));
    }
    // The files were gathered newest first; callers expect oldest first, with the newest at the
    // back.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

Store::Result<RevisionSnapshotStore::State::ReadableHistory>
RevisionSnapshotStore::State::readableHistory(const QString& anyDocumentID)
{
    auto id = canonicalDocumentID(anyDocumentID);
    if (!id)
        return failure(HistoryError::unavailable);
    auto readable = readableFiles(*id);
    if (!readable)
        return Unexpected(readable.error());
    return ReadableHistory{*id, std::move(*readable)};
}

// Walks back from the newest file to the first that is intact, so one damaged or undecodable file
// at the end does not hide the history before it. An empty optional means that no intact revision
// exists; an error means that the files could not be listed or trimmed.
Store::Result<std::optional<Store::Snapshot>> RevisionSnapshotStore::State::latest(const QString& documentID)
{
    auto readable = readableFiles(documentID);
    if (!readable)
        return Unexpected(readable.error());
    for (std::size_t i = readable->size(); i-- > 0;) {
        if (auto snapshot = intact((*readable)[i], documentID))
            return std::optional<Snapshot>(std::move(*snapshot));
    }
    return std::optional<Snapshot>();
}

Store::Result<void> RevisionSnapshotStore::State::write(const QByteArray& data, const QString& documentID,
                                                        int count)
{
    // Listed before the new file is written, so the retention loop below sees older files only and
    // cannot delete the one just saved.
    auto listed = files(documentID);
    if (!listed)
        return Unexpected(listed.error());

    const QString path = folder(documentID);
    if (!QDir().mkpath(path))
        return Unexpected(Error::file({FileError::Kind::WriteFailed, path,
                                       QStringLiteral("The revision history folder could not be created.")}));

    // The next number follows the last name in the list: an empty folder starts at 1, and after
    // number 7 comes 8. Gaps left by deleted files are not filled, since a lower number would sort
    // the new revision among the older ones.
    const std::uint64_t last = listed->empty() ? 0 : sequenceNumber(listed->back().name).value_or(0);
    // Adding 1 to the largest value would wrap to 0, and the new file would no longer sort as the
    // newest.
    if (last == std::numeric_limits<std::uint64_t>::max())
        return Unexpected(Error::file({FileError::Kind::WriteFailed, path,
                                       QStringLiteral("No revision file number is left in this folder.")}));
    const QString target = QDir(path).filePath(fileName(last + 1));

    // Writing comes before deleting, so a failed write returns here with the older files still in
    // place.
    auto written = FileCoordinator::shared().write(target, data);
    if (!written)
        return Unexpected(Error::file(written.error()));

    // Retention, newest first: the new file is always kept. Count and sizes alone decide; a
    // deleted file changes neither, so an older, smaller file can stay after a newer, larger one
    // went, and once the count is reached every older file goes.
    int kept = 1;
    qint64 total = data.size();
    for (auto it = listed->rbegin(); it != listed->rend(); ++it) {
        const QFileInfo info(it->path);
        if (!info.exists()) // gone meanwhile: nothing to keep or delete
            continue;
        const qint64 size = info.size();
        // Subtracts rather than adds, which avoids overflow with a very large limit. With a limit
        // of 100, a new file of 40 and older ones of 50, 30 and 10 from newest to oldest, the 50
        // brings the total to 90, the 30 is deleted, and the 10 still fits and makes 100, provided
        // the count allows three files.
        if (kept < count && maximumBytes - total >= size) {
            total += size;
            ++kept;
            continue;
        }
        // A file that vanished between the check and the delete is as good as deleted, so NotFound
        // does not count as a failure.
        auto removed = FileCoordinator::shared().remove(it->path);
        if (!removed && removed.error().kind != FileError::Kind::NotFound)
            return Unexpected(Error::file(removed.error()));
    }
    return {};
}

// Success does not mean that a file was written: a state older than the newest revision, one
// identical to it, or one too large for the byte limit is passed over quietly. The document id
// must already be canonical.
Store::Result<void> RevisionSnapshotStore::State::recordNow(const QString& documentID, const QDateTime& modifiedAt,
                                                            const QString& format, const QByteArray& content,
                                                            const QString& text,
                                                            const std::optional<EditorPayload>& payload)
{
    if (reservations.contains(documentID))
        return failure(HistoryError::changed);

    // Every saved state keeps a revision of its own (an autosave's too): the state a save
    // replaces stays restorable until retention lets it go.
    auto newest = latest(documentID);
    if (!newest)
        return Unexpected(newest.error());
    // Points into the value held by `newest`, which has to stay alive and unmoved until the
    // snapshot is built.
    const Snapshot* base = *newest ? &**newest : nullptr;
    if (base) {
        // A save that arrives late must not become the newest revision. Equal times pass, so two
        // different states with the same time are both recorded.
        if (base->modifiedAt > modifiedAt)
            return {};
        // A change in the editor payload alone is enough for a new revision, even when format,
        // content and text are the same.
        if (sameState(*base, format, content, text) && base->editorPayload == payload)
            return {};
    }

    Snapshot snapshot;
    snapshot.id = Uuid::make();
    // A first revision, or one with no intact predecessor, has neither a previous id nor a change.
    if (base)
        snapshot.previousID = base->id;
    snapshot.documentID = documentID;
    snapshot.modifiedAt = modifiedAt;
    snapshot.format = format;
    snapshot.content = content;
    snapshot.text = text;
    if (base)
        snapshot.change = TextChange::from(base->text, text);
    snapshot.editorPayload = payload;

    auto encoded = snapshot.encode();
    if (!encoded)
        return Unexpected(encoded.error());
    // Checked before write(), which always keeps the new file: an oversized one would push out the
    // whole older history.
    if (encoded->size() > maximumBytes)
        return {};
    return write(*encoded, documentID, countLimit());
}

void RevisionSnapshotStore::State::removeNow(const QString& documentID)
{
    MIREFELL_CHECK(queue.isCurrent());
    // A restore holds the history: it is left as it is.
    if (reservations.contains(documentID))
        return;
    std::error_code error;
    // This overload reports file system failures through `error` instead of throwing, so they can
    // be logged here and do not escape into the worker thread.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder(documentID)).toStdString()), error);
    // A folder that is not there is no failure; any other is logged with its own code.
    if (error && error != std::errc::no_such_file_or_directory)
        qCCritical(lcRevisionSnapshots, "Could not remove local revision snapshots. Error code: %ld",
                   long(error.value()));
}

// ---- public operations -------------------------------------------------------------------

RevisionSnapshotStore::RevisionSnapshotStore(const QString& directory, int maximumCount, qint64 maximumBytes,
                                             bool useDevicePreference,
                                             const std::optional<QString>& preferenceSuiteName)
    : d(std::make_unique<State>())
{
    // The worker already runs at this point but has no task yet, so the fields can be set without
    // a lock. Tasks submitted later see them through the queue's mutex.
    d->directory = directory;
    d->countArgument = maximumCount;
    // At least one byte, so zero or a negative limit cannot reach the budget arithmetic. The count
    // is given its lower bound in countLimit().
    d->maximumBytes = std::max<qint64>(maximumBytes, 1);
    d->useDevicePreference = useDevicePreference;
    d->preferenceSuiteName = preferenceSuiteName;
}

// The queue finishes its work before the state it works on goes.
RevisionSnapshotStore::~RevisionSnapshotStore() = default;

QString RevisionSnapshotStore::directory() const { return d->directory; }
int RevisionSnapshotStore::maximumCount() const { return d->countLimit(); }
qint64 RevisionSnapshotStore::maximumBytes() const { return d->maximumBytes; }

// Answers on the calling thread and touches no file; the folder need not exist. An id that is no
// UUID gives an empty string.
QString RevisionSnapshotStore::folder(const QString& documentID) const
{
    auto id = canonicalDocumentID(documentID);
    return id ? d->folder(*id) : QString();
}

QFuture<Store::Result<void>> RevisionSnapshotStore::record(const QString& documentID, const QDateTime& modifiedAt,
                                                          const QString& format, const QByteArray& content,
                                                          const QString& text,
                                                          const std::optional<EditorPayload>& editorPayload)
{
    // The id is checked right away, but a bad one is still reported through the future and the
    // log, like any other failure.
    auto id = canonicalDocumentID(documentID);
    State* state = d.get();
    return state->onQueue([state, id, modifiedAt, format, content, text, editorPayload]() -> Result<void> {
        Result<void> result = id ? state->recordNow(*id, modifiedAt, format, content, text, editorPayload)
                                 : Result<void>(failure(HistoryError::unavailable));
        if (!result)
            qCCritical(lcRevisionSnapshots, "Could not record a local revision snapshot. Error code: %ld",
                       long(result.error().code));
        return result;
    });
}

// Saves a version that did not come through record. Unlike record, it does not drop a version for
// being older than the newest revision, and it reports one too large for the byte limit as a
// retention error, so the caller knows that nothing was kept.
QFuture<Store::Result<void>> RevisionSnapshotStore::preserveOutsideVersion(const QString& documentID,
                                                                          const QDateTime& modifiedAt,
                                                                          const QString& format,
                                                                          const QByteArray& content,
                                                                          const QString& text)
{
    State* state = d.get();
    return state->onQueue([=]() -> Result<void> {
        auto id = state->unreservedID(documentID);
        if (!id)
            return Unexpected(id.error());
        auto newest = state->latest(*id);
        if (!newest)
            return Unexpected(newest.error());
        if (*newest && sameState(**newest, format, content, text))
            return {};

        Snapshot snapshot;
        snapshot.id = Uuid::make();
        snapshot.documentID = *id;
        snapshot.modifiedAt = modifiedAt;
        if (*newest) {
            snapshot.previousID = (*newest)->id;
            // Keeps the times from running backwards along the history: if the newest revision
            // says 10:05 and this version 10:02, it is stored as 10:05.
            snapshot.modifiedAt = std::max(modifiedAt, (*newest)->modifiedAt);
            snapshot.change = TextChange::from((*newest)->text, text);
        }
        snapshot.format = format;
        snapshot.content = content;
        snapshot.text = text;
        auto encoded = snapshot.encode();
        if (!encoded)
            return Unexpected(encoded.error());
        if (encoded->size() > state->maximumBytes)
            return failure(HistoryError::retention);
        return state->write(*encoded, *id, state->countLimit());
    });
}

void RevisionSnapshotStore::remove(const QString& documentID)
{
    auto id = canonicalDocumentID(documentID);
    if (!id) // no folder can belong to it
        return;
    State* state = d.get();
    // The future is dropped, so the caller learns neither when the folder is gone nor whether a
    // restore prevented it. Records submitted earlier run first and are removed too; later ones
    // start a new history.
    state->onQueue([state, id = *id] { state->removeNow(id); });
}

// Returns the intact revisions oldest first, the reverse of entries(). Files that are damaged or
// do not decode are left out without an error.
QFuture<Store::Result<std::vector<Store::Snapshot>>> RevisionSnapshotStore::snapshots(const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, documentID]() -> Result<std::vector<Snapshot>> {
        auto history = state->readableHistory(documentID);
        if (!history)
            return Unexpected(history.error());
        std::vector<Snapshot> result;
        for (const SnapshotFile& file : history->files) {
            if (auto snapshot = state->intact(file, history->documentID))
                result.push_back(std::move(*snapshot));
        }
        return result;
    });
}

QFuture<Store::Result<std::vector<Store::Entry>>> RevisionSnapshotStore::entries(const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, documentID]() -> Result<std::vector<Entry>> {
        auto history = state->readableHistory(documentID);
        if (!history)
            return Unexpected(history.error());
        // Every readable file is one entry, newest first; a damaged one is listed with its mark.
        std::vector<Entry> result;
        for (auto file = history->files.rbegin(); file != history->files.rend(); ++file) {
            // Decodes the whole file for each entry, and leaves out those that do not decode.
            if (auto snapshot = state->decode(*file, history->documentID))
                result.push_back(Entry::from(*snapshot));
        }
        return result;
    });
}

QFuture<Store::Result<std::optional<Store::Snapshot>>> RevisionSnapshotStore::latestSnapshot(const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, documentID]() -> Result<std::optional<Snapshot>> {
        auto id = canonicalDocumentID(documentID);
        if (!id)
            return failure(HistoryError::unavailable);
        return state->latest(*id);
    });
}

QFuture<Store::Result<Store::Snapshot>> RevisionSnapshotStore::snapshot(const QString& snapshotID,
                                                                        const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, snapshotID, documentID]() -> Result<Snapshot> {
        // Ids are compared as text, so another spelling of the same UUID has to be normalized
        // first.
        const QString wanted = Uuid::normalized(snapshotID);
        if (wanted.isEmpty())
            return failure(HistoryError::unavailable);
        auto history = state->readableHistory(documentID);
        if (!history)
            return Unexpected(history.error());
        // Any intact copy of the revision serves; only copies that are all damaged refuse.
        bool damaged = false;
        for (auto file = history->files.rbegin(); file != history->files.rend(); ++file) {
            auto snapshot = state->decode(*file, history->documentID);
            if (!snapshot || snapshot->id != wanted)
                continue;
            if (!snapshot->damaged)
                return snapshot;
            damaged = true;
        }
        return damaged ? Result<Snapshot>(Unexpected(damagedRevision())) : failure(HistoryError::unavailable);
    });
}

// Adds up file sizes after any trimming by readableFiles. Files that do not decode count too, as
// long as they are still in the folder.
QFuture<Store::Result<qint64>> RevisionSnapshotStore::usage(const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, documentID]() -> Result<qint64> {
        auto history = state->readableHistory(documentID);
        if (!history)
            return Unexpected(history.error());
        qint64 total = 0;
        for (const SnapshotFile& file : history->files)
            total += file.size;
        return total;
    });
}

// Makes sure that the state about to be cleared is the newest intact revision, and that the limits
// leave room for the cleared state beside it. It does not write the cleared state.
QFuture<Store::Result<void>> RevisionSnapshotStore::preserveBeforeClearing(
    const QString& documentID, const QDateTime& modifiedAt, const QString& format, const QByteArray& content,
    const QString& text, const QByteArray& clearedContent)
{
    State* state = d.get();
    return state->onQueue([=]() -> Result<void> {
        auto id = state->unreservedID(documentID);
        if (!id)
            return Unexpected(id.error());

        auto newest = state->latest(*id);
        if (!newest)
            return Unexpected(newest.error());

        // If the newest revision already holds this state, it is reused with its own id and no
        // second copy is written.
        const bool matches = *newest && sameState(**newest, format, content, text);
        Snapshot preserved;
        if (matches) {
            preserved = **newest;
        } else {
            preserved.id = Uuid::make();
            if (*newest)
                preserved.previousID = (*newest)->id;
            preserved.documentID = *id;
            preserved.modifiedAt = *newest ? std::max(modifiedAt, (*newest)->modifiedAt) : modifiedAt;
            preserved.format = format;
            preserved.content = content;
            preserved.text = text;
            if (*newest)
                preserved.change = TextChange::from((*newest)->text, text);
        }

        // Built only to measure its encoded size; it is never stored here.
        Snapshot cleared;
        cleared.id = Uuid::make();
        cleared.previousID = preserved.id;
        cleared.documentID = *id;
        cleared.modifiedAt = preserved.modifiedAt;
        cleared.format = preserved.format;
        cleared.content = clearedContent;
        cleared.change = TextChange::from(text, QString());

        auto preservedData = preserved.encode();
        if (!preservedData)
            return Unexpected(preservedData.error());
        auto clearedData = cleared.encode();
        if (!clearedData)
            return Unexpected(clearedData.error());

        const int count = state->countLimit();
        const qint64 limit = state->maximumBytes;
        // Both must fit together. With a limit of 1000, a preserved size of 600 and a cleared size
        // of 450, only 400 remain, so the call is refused before anything is written. The second
        // test keeps the subtraction from going negative.
        if (count <= 1 || preservedData->size() > limit || limit - preservedData->size() < clearedData->size())
            return failure(HistoryError::retention);

        if (!matches) {
            auto written = state->write(*preservedData, *id, count);
            if (!written)
                return written;
        }
        // Reads the revision back from disk: success is reported only if it decodes, is undamaged
        // and is the newest intact one.
        auto check = state->latest(*id);
        if (!check)
            return Unexpected(check.error());
        if (!*check || (*check)->id != preserved.id)
            return failure(HistoryError::unavailable);
        return {};
    });
}

// First step of a restore: checks that the current state and the restored one fit together, makes
// sure the current one is the newest intact revision, then reserves the history. The restored
// snapshot is only measured here; finishRestore writes it. With recordRecovery false, the recovery
// revision must already be stored.
QFuture<Store::Result<void>> RevisionSnapshotStore::prepareRestore(const Snapshot& recovery, const Snapshot& restored,
                                                                   bool recordRecovery)
{
    State* state = d.get();
    return state->onQueue([=]() -> Result<void> {
        auto id = state->unreservedID(recovery.documentID);
        if (!id)
            return Unexpected(id.error());

        auto recoveryData = recovery.encode();
        if (!recoveryData)
            return Unexpected(recoveryData.error());
        auto restoredData = restored.encode();
        if (!restoredData)
            return Unexpected(restoredData.error());

        const int count = state->countLimit();
        const qint64 limit = state->maximumBytes;
        if (count <= 1 || recoveryData->size() > limit || limit - recoveryData->size() < restoredData->size())
            return failure(HistoryError::retention);

        if (recordRecovery) {
            auto written = state->write(*recoveryData, *id, count);
            if (!written)
                return written;
        }
        auto newest = state->latest(*id);
        if (!newest)
            return Unexpected(newest.error());
        // Passing this test also shows that the stored id equals the normalized one, which lets
        // finishRestore compare against the reservation directly.
        if (!*newest || (*newest)->id != Uuid::normalized(recovery.id))
            return failure(HistoryError::unavailable);

        // Set last, so a failure on the way leaves no reservation behind.
        state->reservations.insert(*id, Reservation{(*newest)->id, count});
        return {};
    });
}

// Second step: writes the restored state on top of the recovery revision. The reservation stays in
// place whether this succeeds or fails, so endRestore has to follow in both cases; until then
// record() answers with changed.
QFuture<Store::Result<void>> RevisionSnapshotStore::finishRestore(const Snapshot& restored)
{
    State* state = d.get();
    return state->onQueue([=]() -> Result<void> {
        auto id = canonicalDocumentID(restored.documentID);
        if (!id)
            return failure(HistoryError::unavailable);
        auto reservation = state->reservations.constFind(*id);
        if (reservation == state->reservations.constEnd())
            return failure(HistoryError::changed);
        // The restored snapshot must name the reserved recovery revision as its predecessor, which
        // ties it to the restore that was prepared.
        if (!restored.previousID || Uuid::normalized(*restored.previousID) != reservation->recoveryID)
            return failure(HistoryError::changed);
        const QString recoveryID = reservation->recoveryID;
        // The limit from the time of preparing is used again. If the preference were read anew and
        // had dropped to 1 meanwhile, write() would delete the recovery revision.
        const int count = reservation->count;

        auto newest = state->latest(*id);
        if (!newest)
            return Unexpected(newest.error());
        // Also stops a second finish: after the first one the newest revision is the restored one,
        // no longer the recovery.
        if (!*newest || (*newest)->id != recoveryID)
            return failure(HistoryError::changed);

        auto data = restored.encode();
        if (!data)
            return Unexpected(data.error());
        return state->write(*data, *id, count);
    });
}

// Last step, also the way to give up a prepared restore. It is queued, so it takes effect after a
// finishRestore submitted before it. Without a reservation it does nothing.
QFuture<void> RevisionSnapshotStore::endRestore(const QString& documentID)
{
    State* state = d.get();
    return state->onQueue([state, documentID] {
        auto id = canonicalDocumentID(documentID);
        if (!id)
            return;
        state->reservations.remove(*id);
    });
}

QFuture<void> RevisionSnapshotStore::drain()
{
    // An empty task finishes only after those submitted before it, so its future marks that point.
    // Work submitted later is not covered.
    return d->onQueue([] {});
}

} // namespace mirefell
