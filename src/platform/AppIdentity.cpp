#include "platform/AppIdentity.h"

#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace mirefell::AppIdentity {

void apply()
{
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(organizationDomain));
    // The organisation name stays empty so Qt's own per-application folders, should any
    // Qt class create them, land beside ours instead of under a second vendor folder.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(applicationVersion));
}

static QString under(QStandardPaths::StandardLocation location)
{
    return QDir(QStandardPaths::writableLocation(location))
        .filePath(QString::fromLatin1(organizationDomain));
}

QString dataDirectory() { return under(QStandardPaths::GenericDataLocation); }
QString configDirectory() { return under(QStandardPaths::GenericConfigLocation); }
QString cacheDirectory() { return under(QStandardPaths::GenericCacheLocation); }

bool makeFoldersPrivate()
{
    bool all = true;
    for (const QString& folder : {dataDirectory(), configDirectory(), cacheDirectory()})
        all = createPrivateFolder(folder) && all;
    return all;
}

} // namespace mirefell::AppIdentity
