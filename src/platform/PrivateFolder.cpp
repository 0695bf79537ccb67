#include "platform/PrivateFolder.h"

#include "platform/Uuid.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefell {

namespace {

// Held by the process that claimed the temporary root; the sweep never removes it.
const QString rootLockName = QStringLiteral(".instance.lock");

} // namespace

bool createPrivateFolder(const QString& path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Made with its mode at once: no moment in which the folder is open to others.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

QString privateTemporaryRootPath()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("mirefell-") + QString::number(::geteuid()));
}

QString privateTemporaryRoot()
{
    // The system's temporary folder is never made here: when it went away, nothing is written.
    if (!QFileInfo(QDir::tempPath()).isDir())
        return {};
    const QString root = privateTemporaryRootPath();
    return createPrivateFolder(root) ? root : QString();
}

QString createPrivateTemporaryFolder(const QString& prefix)
{
    const QString root = privateTemporaryRoot();
    if (root.isEmpty())
        return {};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = QDir(root).filePath(prefix + Uuid::make());
        if (QFileInfo::exists(path))
            continue;
        if (createPrivateFolder(path))
            return path;
    }
    return {};
}

bool claimPrivateTemporaryRoot()
{
    static std::unique_ptr<QLockFile> held;
    const QString root = privateTemporaryRoot();
    if (root.isEmpty())
        return false;
    if (!held || QFileInfo(held->fileName()).absolutePath() != root) {
        auto lock = std::make_unique<QLockFile>(QDir(root).filePath(rootLockName));
        // Never stale by age: a lock is stale only once the process that holds it is gone.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            return false;
        held = std::move(lock);
    }
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (entry.fileName().startsWith(rootLockName))
            continue;
        // A link is removed itself, never followed.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return true;
}

} // namespace mirefell
