#include "platform/PrivateFolder.h"

#include "platform/Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace mirefell {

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

QString createPrivateTemporaryFolder(const QString& prefix)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = QDir(QDir::tempPath()).filePath(prefix + Uuid::make());
        if (QFileInfo::exists(path))
            continue;
        if (createPrivateFolder(path))
            return path;
    }
    return {};
}

} // namespace mirefell
