/*
 * Moves a finished file to its destination: it checks both paths, copies the bytes in pieces
 * through FileCoordinator and then deletes the source. install() returns at the first failure, so
 * the source is deleted only after a successful write and a failed install leaves it in place.
 * Errors carry a kind, which description() turns into text, falling back on the stored message for
 * file system errors.
 */
#include "services/export/ExportFileInstaller.h"

#include "platform/FileCoordinator.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mirefell {

QString ExportFileInstaller::InstallError::description() const
{
    switch (kind) {
    case Kind::sourceIsNotARegularFile:
        return QCoreApplication::translate("ExportFileInstaller", "The completed export could not be read as a file.");
    case Kind::destinationIsDirectory:
        return QCoreApplication::translate("ExportFileInstaller", "The selected export destination is a folder.");
    case Kind::fileSystem: break;
    }
    return message;
}

Expected<void, ExportFileInstaller::InstallError> ExportFileInstaller::install(const QString& sourcePath,
                                                                               const QString& destinationPath) const
{
    using Kind = InstallError::Kind;
    const QString source = QDir::cleanPath(QFileInfo(sourcePath).absoluteFilePath());
    const QString destination = QDir::cleanPath(QFileInfo(destinationPath).absoluteFilePath());
    // Without this early return the file would be copied onto itself and then removed as the
    // source. The comparison uses cleaned absolute paths, so "/tmp/x/../a.epub" and "/tmp/a.epub"
    // count as the same.
    if (source == destination)
        return {};
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        return Unexpected(InstallError{Kind::fileSystem,
                                       QStringLiteral("The file “%1” doesn’t exist.").arg(sourceInfo.fileName())});
    if (!sourceInfo.isFile())
        return Unexpected(InstallError{Kind::sourceIsNotARegularFile, {}});
    const QFileInfo destinationInfo(destination);
    // exists() follows links and answers false for a link whose target is gone; isSymLink() still
    // counts such a link as something to replace.
    const bool replacing = destinationInfo.exists() || destinationInfo.isSymLink();
    if (replacing && destinationInfo.isDir())
        return Unexpected(InstallError{Kind::destinationIsDirectory, {}});
    if (m_failureInjector) {
        if (auto injected = m_failureInjector(replacing ? Operation::replaceDestination : Operation::copyToDestination);
            !injected)
            return injected;
    }
    if (!QFileInfo(destinationInfo.absolutePath()).isDir())
        return Unexpected(InstallError{Kind::fileSystem,
                                       QStringLiteral("The folder “%1” doesn’t exist.").arg(destinationInfo.absolutePath())});
    // Streams the source into the coordinated write, so a large audiobook is never held whole.
    QFile input(source);
    // Opened before the coordinated write starts, so an unreadable source is reported without
    // touching the destination.
    if (!input.open(QIODevice::ReadOnly))
        return Unexpected(InstallError{Kind::fileSystem, input.errorString()});
    auto written = FileCoordinator::shared().write(destination, [&](QIODevice& out, QString& error) {
        QByteArray chunk;
        // read() returns an empty array both at the end of the file and on an error, hence the
        // check of input.error() after the loop. A file of 2.5 MiB arrives as pieces of 1, 1 and
        // 0.5 MiB.
        while (!(chunk = input.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size()) {
                error = out.errorString();
                return false;
            }
        }
        if (input.error() != QFileDevice::NoError) {
            error = input.errorString();
            return false;
        }
        return true;
    });
    // Closed before the removal below, since Windows can refuse to delete a file that is still
    // open.
    input.close();
    if (!written)
        return Unexpected(InstallError{Kind::fileSystem, written.error().message.isEmpty()
                                                             ? QStringLiteral("The export could not be written to %1.").arg(destination)
                                                             : written.error().message});
    // Installing moves the file and nothing else: its folder belongs to whoever made it.
    QFile::remove(source);
    return {};
}

} // namespace mirefell
