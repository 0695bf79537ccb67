/*
 * Redirects the process-wide XDG variables into one temporary folder and restores them on
 * destruction, so code that reads them must run after construction. The constructor creates the
 * folders first, because writeFile needs the config folder to exist. Two small helpers read and
 * write whole files.
 */
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

namespace mirefell::test {

static const char* const kVariables[] = {
    "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

TemporaryDataFolder::TemporaryDataFolder()
{
    for (const char* name : kVariables) {
        m_saved[name] = qgetenv(name);
        // XDG_DATA_HOME becomes xdg_data_home, the name dataHome() spells out; configHome() relies
        // on the same rule.
        const QString folder = m_dir.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(folder);
        // Qt expects the runtime folder to be accessible to its owner only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(folder));
    }
    // The Documents folder too (workspace assets live there): the user-dirs file of the
    // temporary config folder names one inside this folder.
    const QString documents = m_dir.filePath(QStringLiteral("documents"));
    QDir().mkpath(documents);
    writeFile(QDir(configHome()).filePath(QStringLiteral("user-dirs.dirs")),
              "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
}

TemporaryDataFolder::~TemporaryDataFolder()
{
    for (const auto& [name, value] : m_saved) {
        // qgetenv returns an empty value for an unset variable, so empty means unset again.
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TemporaryDataFolder::dataHome() const { return m_dir.filePath(QStringLiteral("xdg_data_home")); }
QString TemporaryDataFolder::configHome() const { return m_dir.filePath(QStringLiteral("xdg_config_home")); }

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace mirefell::test
