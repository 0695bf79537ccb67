#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace mirefell {

struct FileError {
    // Exists: writeIfNew found the file there; Changed: writeIfUnchanged found other bytes;
    // TooLarge: a bounded read found more than `limit` bytes.
    enum class Kind { NotFound, ReadFailed, WriteFailed, RemoveFailed, Busy, Exists, Changed, TooLarge };
    Kind kind = Kind::ReadFailed;
    QString path;
    QString message; // the operating system's reason, for logs and error details
    qint64 size = 0;  // TooLarge: the file's size as found
    qint64 limit = 0; // TooLarge: the most that was to be read
};

// Coordinated access to files that several parts of the application (or a second running
// copy of it) may touch at once: documents, metadata files, snapshots.
//
// - One operation per path at a time in this process; a thread may nest operations on a
//   path it already holds (coordinate() around read() and write()).
// - An advisory lock file, kept outside the documents folder, keeps other processes of
//   ours out while an operation runs.
// - A write never touches the existing file until the new bytes are complete: they go to a
//   temporary file in the same folder, are flushed to disk, get the old file's permissions,
//   and are renamed over the target. A crash at any moment leaves either the old file or the
//   new one, whole. Writing through a symbolic link replaces the link's target. Where a
//   folder refuses the rename, the file is replaced by a verified copy, and the old bytes are
//   put back when the copy fails.
class FileCoordinator {
public:
    static FileCoordinator& shared();

    FileCoordinator();
    ~FileCoordinator();
    FileCoordinator(const FileCoordinator&) = delete;
    FileCoordinator& operator=(const FileCoordinator&) = delete;

    // Fills the device; returns false and sets `error` to abandon the write.
    using Writer = std::function<bool(QIODevice& device, QString& error)>;

    Expected<QByteArray, FileError> read(const QString& path);
    // Reads at most `maximumBytes`: a larger file fails with Kind::TooLarge before any of it is
    // read (and a file that grows past the limit while it is read fails the same way).
    Expected<QByteArray, FileError> read(const QString& path, qint64 maximumBytes);
    Expected<void, FileError> write(const QString& path, const QByteArray& data);
    Expected<void, FileError> write(const QString& path, const Writer& writer);
    // Creates `path` only when nothing is there, never replacing a file that appears meanwhile:
    // the bytes go to a hidden file beside it, are flushed, read back and compared, take
    // `modified` as their modification time when given, and are then renamed into place.
    // Fails with Kind::Exists when the path is taken; nothing is left behind on any failure.
    Expected<void, FileError> writeIfNew(const QString& path, const QByteArray& data,
                                         const QDateTime& modified = {});
    // Replaces `path` only while it still holds the bytes whose SHA-256 (lower-case hex) is
    // `expectedSha256`; the check and the write happen while the path is held. Fails with
    // Kind::Changed when the file holds other bytes.
    Expected<void, FileError> writeIfUnchanged(const QString& path, const QByteArray& data,
                                               const QString& expectedSha256);
    // Removing a file that does not exist fails with Kind::NotFound.
    Expected<void, FileError> remove(const QString& path);

    // Runs `body` while holding `path` exclusively (for read-modify-write sequences).
    // Fails with Kind::Busy when another process holds the path past the lock timeout.
    Expected<void, FileError> coordinate(const QString& path, const std::function<void()>& body);

    // How long to wait for another process's lock before giving up (default 10 s).
    void setLockTimeout(int milliseconds);

    // Removes the lock files no live process holds (left by a process that was killed) from
    // the lock folder; answers how many went. For the start of the application.
    static int removeStaleLockFiles();

    // Makes every rename fail, so tests can exercise the copy-and-verify replacement.
    void setRenameRefusedForTesting(bool refused);

private:
    class Lock;
    struct State;
    std::unique_ptr<State> d;

    Expected<void, FileError> writeLocked(const QString& target, const Writer& writer);
};

} // namespace mirefell
