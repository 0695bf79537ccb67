/*
 * Hands the library's file operations to the shared coordinator and turns its file errors into
 * library errors. An object holds just a reference, so it is cheap to copy into a worker, but the
 * coordinator must outlive every copy.
 */
#include "services/library/LibraryFiles.h"

#include "models/writing/DocumentCodec.h"
#include "platform/FileCoordinator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mirefell {

Expected<QByteArray, LibraryError> LibraryFiles::read(const QString& path) const
{
    auto data = m_coordinator.read(path, documentcodec::maximumFileBytes);
    if (!data)
        return Unexpected(LibraryError::fromFile(data.error()));
    return std::move(*data);
}

Expected<void, LibraryError> LibraryFiles::write(const QByteArray& data, const QString& path,
                                                 const std::optional<QString>& expectedHash) const
{
    // Succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Unexpected(LibraryError::fromFile(
            {FileError::Kind::WriteFailed, path, QStringLiteral("The folder could not be created.")}));
    auto written = expectedHash ? m_coordinator.writeIfUnchanged(path, data, *expectedHash)
                                : m_coordinator.write(path, data);
    if (!written)
        return Unexpected(LibraryError::fromFile(written.error()));
    return {};
}

void LibraryFiles::dateAsDraft(const QString& path, const QDateTime& lastModified) const
{
    QFile file(path);
    // Qt sets times only on an open file, and read-only mode leaves the content alone. Setting the
    // time also moves the status-change time, so a signature taken before this call no longer
    // matches.
    if (lastModified.isValid() && file.open(QIODevice::ReadOnly))
        file.setFileTime(lastModified, QFileDevice::FileModificationTime);
}

Expected<void, LibraryError> LibraryFiles::remove(const QString& path) const
{
    if (!QFileInfo::exists(path))
        return {};
    auto removed = m_coordinator.remove(path);
    // The file can vanish between the check above and the removal, which still counts as removed.
    if (!removed && removed.error().kind != FileError::Kind::NotFound)
        return Unexpected(LibraryError::fromFile(removed.error()));
    return {};
}

QString LibraryFiles::contentHash(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace mirefell
