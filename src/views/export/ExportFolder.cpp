/*
 * Keeps the last export's folder in the standard settings: remember() stores it and startPath()
 * reads it back to build the next proposal.
 */
#include "views/export/ExportFolder.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirefell::ExportFolder {

namespace {
const QString lastExportFolderKey = QStringLiteral("lastExportFolder");
}

QString fileNameFor(QString name)
{
    return name.replace(u'/', u'_').replace(QChar(0), u'_');
}

QString startPath(const QString& fileName)
{
    QString folder = Settings::standard().string(lastExportFolderKey);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A name starting with "/" would make filePath() ignore the folder, so the slashes are
    // replaced first.
    return QDir(folder).filePath(fileNameFor(fileName));
}

void remember(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    // For "/home/a/Dawn.pdf" this stores "/home/a".
    Settings::standard().setValue(lastExportFolderKey, QFileInfo(chosenPath).absolutePath());
}

} // namespace mirefell::ExportFolder
