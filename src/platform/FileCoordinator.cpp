/*
 * Reads, writes and removes files under a lock per path, held first against other threads and then
 * against other processes. A Lock object enters the path in the shared State, waits for its turn,
 * and takes a ProcessFileLock without keeping the State mutex. Writes go to a hidden sibling file
 * that is synced and then renamed over the target, with a verified in-place copy when the rename
 * is refused. The lock is re-entrant on one thread, so an operation can call another on the same
 * path. Failures come back as FileError values.
 */
#include "platform/FileCoordinator.h"

#include "platform/Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

MIREFELL_LOG(lcFileCoordination, "FileCoordination")

namespace mirefell {

namespace {

// Declared ahead because DescriptorWriter and ProcessFileLock call it before its definition in the
// later unnamed namespace, which is the same namespace within this source file.
bool writeAllFd(int fd, const char* data, qint64 size);

QString osError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The temporary file as writers see it: every write goes straight to the descriptor, and a
// refused one keeps the system's reason ("No space left on device"), which a QFile opened on a
// descriptor reports only as "Unknown error".
class DescriptorWriter : public QIODevice {
public:
    // Unbuffered, so a full disk is reported by the very write that hits it and not by a later
    // flush.
    explicit DescriptorWriter(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // All or nothing: the device reports either the full size or -1, never a short count.
        // writeAllFd leaves errno as the failing call set it, so it is read at once.
        if (!writeAllFd(m_fd, data, size)) {
            setErrorString(osError(errno));
            return -1;
        }
        return size;
    }

private:
    // Borrowed: closing the device leaves the descriptor open, which lets writeLocked still set
    // permissions and sync through it before closing it.
    int m_fd;
};

// The key under which a path is locked: its absolute form with symbolic links resolved,
// so two spellings of one file share one lock.
QString lockKey(const QString& path)
{
    QFileInfo info(path);
    // Empty when the file does not exist, which is why the folder is resolved next. A new file
    // thus gets the same key before and after it is created, provided its name is not a link.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there yet: resolve the folder, which usually exists.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

// The file a write should replace: the final target of a symbolic link, or the path itself.
QString writeTarget(const QString& path)
{
    QFileInfo info(path);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        // A dangling link: create the file it points to.
        return info.symLinkTarget();
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

// Processes exclude each other only if they arrive at the same folder here, so a change to this
// path separates a new build from ones already running.
QString lockFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("mirefell-locks"));
}

// A rename or an unlink changes the folder, not the file, so it is sure to survive a power cut
// only once the folder itself is synced. Callers ignore the result, since the change has already
// taken effect by then.
bool fsyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A new, empty temporary file beside `target`, hidden so folder scans pass over it.
QString createSiblingTemporary(const QString& target, int& fd, QString& error)
{
    QFileInfo info(target);
    const QString folder = info.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        Q_UNUSED(attempt)
        const QString name = QStringLiteral(".%1.mirefell-%2")
                                 .arg(info.fileName())
                                 .arg(QString::number(QRandomGenerator::global()->generate64(), 36));
        const QString candidate = QDir(folder).filePath(name);
        // O_EXCL makes the call fail if the name is taken, so an existing file is never opened or
        // emptied. Only that failure (EEXIST) is worth another random name; others, such as a
        // read-only folder, would repeat and end the search at once.
        fd = ::open(QFile::encodeName(candidate).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return candidate;
        if (errno != EEXIST) {
            error = osError(errno);
            return {};
        }
    }
    error = QStringLiteral("no temporary file name was free");
    return {};
}

// The lock another process of ours sees: an advisory lock (flock) on a file in the lock folder.
// The kernel drops the lock when its holder dies, however it dies, so a lock file left behind
// by a killed process, empty or not, never keeps anyone out. The holder removes the file when
// it lets go; whoever locked a file that was removed meanwhile locks the new one instead.
// The file holds the holder's process id, host and name, as the lock files of earlier
// versions did, so those versions can tell a stale one too.
class ProcessFileLock {
public:
    // busy covers a timeout and unexpected errors alike. unwritable means the lock file could not
    // be opened for lack of permission or on a read-only file system, which the caller treats
    // differently.
    enum class Outcome { locked, busy, unwritable };

    static Outcome acquire(const QString& path, int timeoutMilliseconds, std::unique_ptr<ProcessFileLock>& lock)
    {
        const QByteArray name = QFile::encodeName(path);
        // The steady clock keeps the timeout right when the wall clock is set. The deadline is
        // checked after a failed attempt, so even a timeout of 0 tries once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        int pause = 2;
        for (;;) {
            // O_CLOEXEC matters for the lock too: a flock belongs to the open file description, so
            // a program started from here would otherwise inherit it and keep the lock held after
            // this process let go.
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return (errno == EACCES || errno == EPERM || errno == EROFS) ? Outcome::unwritable : Outcome::busy;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat held {};
                struct stat current {};
                // The lock counts only if the name still leads to the locked file. Example: A
                // holds inode 7 and B has opened it; A unlinks it and closes; B now locks inode 7
                // while C creates inode 8 under the same name. Without the comparison both B and C
                // would believe they hold the path.
                if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &current) == 0
                    && held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
                    describeHolder(fd);
                    lock.reset(new ProcessFileLock(name, fd));
                    return Outcome::locked;
                }
                // The previous holder removed this file as it let go: lock the one there now.
                ::close(fd);
                continue;
            }
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK && error != EINTR)
                return Outcome::busy;
            if (std::chrono::steady_clock::now() >= deadline)
                return Outcome::busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            // The pauses run 2, 4, 8, 16, 32 and then 50 ms: a short hold is noticed quickly and a
            // long one is not polled too often.
            pause = std::min(pause * 2, 50);
        }
    }

    ~ProcessFileLock()
    {
        // Removed while still held, so no one can lock the old file after it is gone.
        ::unlink(m_name.constData());
        ::close(m_fd);
    }

private:
    ProcessFileLock(QByteArray name, int fd) : m_name(std::move(name)), m_fd(fd) {}

    // The text is information only. The exclusion rests on the flock, so a failed truncate or
    // write here is ignored and the lock stays valid.
    static void describeHolder(int fd)
    {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n'
                                + QCoreApplication::applicationName().toUtf8() + '\n' + QByteArray(host) + '\n';
        if (::ftruncate(fd, 0) == 0)
            writeAllFd(fd, text.constData(), text.size());
    }

    QByteArray m_name;
    int m_fd;
};

} // namespace

// ---- per-path exclusion ---------------------------------------------------------------

struct FileCoordinator::State {
    // One entry per locked path. depth counts the nested locks of the owning thread, and owner
    // means something only while depth is above 0. waiters counts the threads blocked on the entry
    // and keeps it from being erased under them. processLock stays null when the lock folder is
    // not writable.
    struct Entry {
        std::thread::id owner;
        int depth = 0;
        int waiters = 0;
        std::unique_ptr<ProcessFileLock> processLock;
    };
    std::mutex mutex;
    std::condition_variable released;
    std::map<QString, Entry> entries;
    // Milliseconds, and only for the wait on other processes; the wait for another thread of this
    // one has no limit.
    int lockTimeout = 10000;
    bool renameRefused = false;
};

class FileCoordinator::Lock {
public:
    Lock(State& state, const QString& path) : m_state(state), m_key(lockKey(path))
    {
        std::unique_lock guard(m_state.mutex);
        // A std::map keeps its elements in place when others are added or erased, so this
        // reference stays good while the mutex is released below.
        auto& entry = m_state.entries[m_key];
        const auto self = std::this_thread::get_id();
        // The same thread again, as when writeIfUnchanged calls read: only the depth grows. Taking
        // the process lock a second time would open the file anew and conflict with the lock
        // already held.
        if (entry.depth > 0 && entry.owner == self) {
            ++entry.depth;
            m_acquired = true;
            return;
        }
        ++entry.waiters;
        m_state.released.wait(guard, [&] { return entry.depth == 0; });
        --entry.waiters;
        entry.owner = self;
        // Claimed before the mutex is released, so other threads wanting this path wait here while
        // this one is still contending with another process.
        entry.depth = 1;
        m_outermost = true;

        // Other processes: an advisory lock file keyed by the path, outside the user's folders.
        QDir().mkpath(lockFolder());
        // A hash gives every path a name of fixed length without slashes; 40 hexadecimal digits
        // are 160 bits of it.
        const QByteArray hash = QCryptographicHash::hash(m_key.toUtf8(), QCryptographicHash::Sha256).toHex();
        const QString lockPath =
            QDir(lockFolder()).filePath(QString::fromLatin1(hash.left(40)) + QStringLiteral(".lock"));
        const int timeout = m_state.lockTimeout;
        // Waiting for another process can take the whole timeout, and holding the mutex meanwhile
        // would stall work on unrelated paths too.
        guard.unlock();
        std::unique_ptr<ProcessFileLock> processLock;
        const auto outcome = ProcessFileLock::acquire(lockPath, timeout, processLock);
        guard.lock();
        if (outcome != ProcessFileLock::Outcome::busy) {
            // A lock folder we cannot write must not stop the author from saving.
            entry.processLock = std::move(processLock);
            m_acquired = true;
        } else {
            qCWarning(lcFileCoordination).noquote() << "another process holds the lock of" << m_key;
            // Gives the claim back and wakes the waiting threads, which then try for themselves.
            // m_acquired stays false, so the destructor does not release a second time.
            releaseLocked();
        }
    }

    ~Lock()
    {
        std::lock_guard guard(m_state.mutex);
        if (m_acquired)
            releaseLocked();
    }

    bool acquired() const { return m_acquired; }

private:
    // The caller must hold the State mutex. Only the outermost release drops the process lock. The
    // entry is erased when no thread waits on it, so the map holds just the paths in use, and the
    // reference to it must not be touched afterwards.
    void releaseLocked()
    {
        auto it = m_state.entries.find(m_key);
        if (it == m_state.entries.end())
            return;
        auto& entry = it->second;
        if (--entry.depth > 0)
            return;
        entry.processLock.reset();
        entry.owner = {};
        m_acquired = false;
        if (entry.waiters == 0)
            m_state.entries.erase(it);
        m_state.released.notify_all();
    }

    State& m_state;
    QString m_key;
    bool m_acquired = false;
    bool m_outermost = false;
};

// ---- public operations -----------------------------------------------------------------

FileCoordinator& FileCoordinator::shared()
{
    // Threads exclude each other through the State of one instance; separate instances would meet
    // only at the lock files.
    static FileCoordinator instance;
    return instance;
}

FileCoordinator::FileCoordinator() : d(std::make_unique<State>()) {}
FileCoordinator::~FileCoordinator() = default;

void FileCoordinator::setLockTimeout(int milliseconds)
{
    std::lock_guard guard(d->mutex);
    d->lockTimeout = milliseconds;
}

// Makes writeLocked behave as if rename had failed with EPERM, so the copy route can be exercised
// on an ordinary folder.
void FileCoordinator::setRenameRefusedForTesting(bool refused)
{
    std::lock_guard guard(d->mutex);
    d->renameRefused = refused;
}

static Unexpected<FileError> busy(const QString& path)
{
    return Unexpected(FileError{FileError::Kind::Busy, path,
                                QStringLiteral("the file is in use by another process")});
}

// The body may call the other operations on the same path, but only from this thread: another
// thread would wait for a lock that is not released until the body returns. When the path is busy
// the body does not run.
Expected<void, FileError> FileCoordinator::coordinate(const QString& path,
                                                      const std::function<void()>& body)
{
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    body();
    return {};
}

Expected<QByteArray, FileError> FileCoordinator::read(const QString& path)
{
    return read(path, -1);
}

// A negative maximum means no limit. With a limit, the size is checked before reading and again
// for each chunk.
Expected<QByteArray, FileError> FileCoordinator::read(const QString& path, qint64 maximumBytes)
{
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    QFile file(path);
    if (!file.exists())
        return Unexpected(FileError{FileError::Kind::NotFound, path, QStringLiteral("no such file")});
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(FileError{FileError::Kind::ReadFailed, path, file.errorString()});
    const auto tooLarge = [&](qint64 size) {
        qCWarning(lcFileCoordination).noquote() << "refused to read a file of" << size << "bytes, over the limit of"
                                                << maximumBytes;
        return Unexpected(FileError{FileError::Kind::TooLarge, path, QStringLiteral("the file is too large"), size,
                                    maximumBytes});
    };
    if (maximumBytes >= 0 && file.size() > maximumBytes)
        return tooLarge(file.size());
    if (maximumBytes < 0) {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Unexpected(FileError{FileError::Kind::ReadFailed, path, file.errorString()});
        return bytes;
    }
    // Bounded even when the file grows while it is read.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), maximumBytes)));
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return Unexpected(FileError{FileError::Kind::ReadFailed, path, file.errorString()});
        if (n == 0)
            break;
        // Example: with a limit of 100000, a file of 90000 bytes passes the first check. If it has
        // grown to 120000 by now, 65536 bytes are taken, and the next 54464 would make 120000, so
        // the read is refused.
        if (bytes.size() + n > maximumBytes)
            return tooLarge(bytes.size() + n);
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

Expected<void, FileError> FileCoordinator::write(const QString& path, const QByteArray& data)
{
    return write(path, [&data](QIODevice& device, QString& error) {
        if (device.write(data) != data.size()) {
            error = device.errorString();
            return false;
        }
        return true;
    });
}

Expected<void, FileError> FileCoordinator::write(const QString& path, const Writer& writer)
{
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    // The link's target is replaced and not the link, since a rename onto the link itself would
    // turn it into a plain file.
    return writeLocked(writeTarget(path), writer);
}

Expected<void, FileError> FileCoordinator::remove(const QString& path)
{
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    QFileInfo info(path);
    // exists() follows links, so the second test lets a dangling link be removed as well. unlink
    // then takes away the link and leaves its target alone.
    if (!info.exists() && !info.isSymLink())
        return Unexpected(FileError{FileError::Kind::NotFound, path, QStringLiteral("no such file")});
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return Unexpected(FileError{FileError::Kind::RemoveFailed, path, osError(errno)});
    fsyncFolder(info.absolutePath());
    return {};
}

Expected<void, FileError> FileCoordinator::writeIfUnchanged(const QString& path, const QByteArray& data,
                                                            const QString& expectedSha256)
{
    // Held across both the read and the write, which re-enter it, so no other user of these locks
    // can change the file between the comparison and the replacement. A program that does not take
    // them is not kept out.
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    auto current = read(path);
    if (!current)
        return Unexpected(current.error());
    // toHex gives lower-case digits and the comparison is exact, so an expected hash in upper case
    // is reported as Changed.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(*current, QCryptographicHash::Sha256).toHex());
    if (hash != expectedSha256)
        return Unexpected(FileError{FileError::Kind::Changed, path, QStringLiteral("the file changed since it was read")});
    return write(path, data);
}

// ---- the atomic replacement ----------------------------------------------------------

namespace {

// write may take fewer bytes than offered: of 10 bytes it may accept 4, and the loop goes on with
// the other 6. An interrupted call is repeated. On failure errno still holds the reason for the
// caller.
bool writeAllFd(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool readWholeFile(const QString& path, QByteArray& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Replaces `target`'s bytes in place with `temporary`'s, for folders that refuse renames.
// The old bytes are kept in memory and written back when anything goes wrong.
bool replaceByVerifiedCopy(const QString& temporary, const QString& target, QString& error)
{
    // Read before the target is opened, so an unreadable temporary file leaves the target
    // untouched.
    QByteArray fresh;
    if (!readWholeFile(temporary, fresh)) {
        error = QStringLiteral("the new contents could not be read back");
        return false;
    }
    QByteArray previous;
    const bool hadPrevious = QFileInfo::exists(target) && readWholeFile(target, previous);

    auto writeBytes = [&target](const QByteArray& bytes) {
        const int fd = ::open(QFile::encodeName(target).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const bool ok = writeAllFd(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
        // close stands first in the expression so that it runs even after a failed write or sync.
        return ::close(fd) == 0 && ok;
    };

    QByteArray check;
    if (writeBytes(fresh) && readWholeFile(target, check) && check == fresh)
        return true;

    error = QStringLiteral("the file could not be replaced");
    if (!hadPrevious)
        ::unlink(QFile::encodeName(target).constData());
    else if (!writeBytes(previous))
        error += QStringLiteral("; restoring the previous contents failed too");
    return false;
}

} // namespace

// The caller holds the path's lock and passes a target with links already resolved. The folder
// must exist; it is not created here.
Expected<void, FileError> FileCoordinator::writeLocked(const QString& target, const Writer& writer)
{
    auto failure = [&target](const QString& message) {
        qCWarning(lcFileCoordination) << "write failed:" << message;
        return Unexpected(FileError{FileError::Kind::WriteFailed, target, message});
    };

    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        return failure(QStringLiteral("the folder does not exist"));

    int fd = -1;
    QString error;
    const QString temporary = createSiblingTemporary(target, fd, error);
    if (temporary.isEmpty())
        return failure(error);

    auto discard = [&] { ::unlink(QFile::encodeName(temporary).constData()); };

    {
        DescriptorWriter device(fd);
        const bool written = writer(device, error);
        // The writer's own message wins over the one from the device.
        if (!written && error.isEmpty())
            error = device.errorString();
        device.close();
        if (!written) {
            ::close(fd);
            discard();
            return failure(error.isEmpty() ? QStringLiteral("the contents could not be written") : error);
        }
    }

    // The replacement keeps the permissions of the file it replaces.
    struct stat existing {};
    // The mask drops the file-type bits: a mode of 0100640 becomes 0640. For a new target stat
    // fails, and the temporary file keeps its creation mode.
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
        ::fchmod(fd, existing.st_mode & 07777);

    // Synced before the rename; otherwise a crash could leave the final name on a file whose bytes
    // never reached the disk.
    if (::fsync(fd) != 0) {
        error = osError(errno);
        ::close(fd);
        discard();
        return failure(error);
    }
    ::close(fd);

    bool renameRefused;
    {
        std::lock_guard guard(d->mutex);
        renameRefused = d->renameRefused;
    }
    int renameErrno = 0;
    if (!renameRefused
        && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0) {
        fsyncFolder(folder);
        return {};
    }
    renameErrno = renameRefused ? EPERM : errno;

    // Disk full and similar stop here; only a refused rename takes the copy path.
    if (renameErrno != EPERM && renameErrno != EACCES && renameErrno != EXDEV
        && renameErrno != EBUSY && renameErrno != ENOTSUP) {
        discard();
        return failure(osError(renameErrno));
    }
    qCInfo(lcFileCoordination) << "rename refused, replacing by verified copy:" << osError(renameErrno);
    // The copy reads the temporary file, so it is discarded only afterwards.
    const bool copied = replaceByVerifiedCopy(temporary, target, error);
    discard();
    if (!copied)
        return failure(error);
    return {};
}

Expected<void, FileError> FileCoordinator::writeIfNew(const QString& path, const QByteArray& data,
                                                      const QDateTime& modified)
{
    Lock lock(*d, path);
    if (!lock.acquired())
        return busy(path);
    const auto exists = [&path] {
        return Unexpected(FileError{FileError::Kind::Exists, path, QStringLiteral("a file with the same name already exists")});
    };
    // The second test catches a dangling link, which exists() reports as absent. This check merely
    // spares the work of a copy; the rename below decides.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return exists();
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    int fd = -1;
    QString error;
    const QString temporary = createSiblingTemporary(target, fd, error);
    if (temporary.isEmpty())
        return Unexpected(FileError{FileError::Kind::WriteFailed, path, error});
    const QByteArray from = QFile::encodeName(temporary);
    const auto fail = [&](const QString& message) {
        ::unlink(from.constData());
        qCWarning(lcFileCoordination) << "write failed:" << message;
        return Unexpected(FileError{FileError::Kind::WriteFailed, path, message});
    };
    const bool written = writeAllFd(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    // Taken before close can change errno, and used only if the write or sync failed.
    error = osError(errno);
    ::close(fd);
    if (!written)
        return fail(error);
    QByteArray check;
    // The bytes are compared while the file still has its temporary name, so a bad copy never
    // appears under the final one.
    if (!readWholeFile(temporary, check) || check != data)
        return fail(QStringLiteral("the copy does not match the original"));
    if (modified.isValid()) {
        QFile file(temporary);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    const QByteArray to = QFile::encodeName(target);
    // RENAME_NOREPLACE has the kernel test for the name and take it in one step, so a file created
    // since the first check is kept and reported as Exists.
    int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EEXIST) {
        ::unlink(from.constData());
        return exists();
    }
    // Folders that cannot refuse a replacement are checked just before the rename instead.
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        if (QFileInfo::exists(target)) {
            ::unlink(from.constData());
            return exists();
        }
        renamed = ::rename(from.constData(), to.constData());
    }
    if (renamed != 0)
        return fail(osError(errno));
    fsyncFolder(QFileInfo(target).absolutePath());
    return {};
}

int FileCoordinator::removeStaleLockFiles()
{
    const QDir folder(lockFolder());
    int removed = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // Opened without O_CREAT, so a lock file that has just gone is not made again, and with
        // O_NOFOLLOW, so a link is skipped.
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A lock no one holds belongs to no live process. It is removed while held, as a holder
        // lets go: whoever opened it meanwhile finds it gone once locked and takes a new one.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held {};
            struct stat current {};
            if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &current) == 0 && held.st_dev == current.st_dev
                && held.st_ino == current.st_ino && ::unlink(path.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace mirefell
