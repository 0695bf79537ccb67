#pragma once
// Running the built application as a separate process in a home of its own: its data,
// settings, cache, runtime and temporary folders all lie in one temporary folder, so nothing
// outside it is touched and no running instance of the author's is reached.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace mirefell::test {

struct IsolatedAppHome {
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString outside = root.filePath(QStringLiteral("outside"));
    QString tmp = root.filePath(QStringLiteral("tmp"));
    QString runtime = root.filePath(QStringLiteral("runtime"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    IsolatedAppHome()
    {
        for (const QString& folder : {home, outside, tmp, runtime})
            QDir().mkpath(folder);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // Settings the application reads at start (plain JSON values).
    void writeSettings(const QByteArray& json) const
    {
        const QString folder = home + QStringLiteral("/.config/com.korvath.Lorvane");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/settings.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
    }

    // Starts the program with `arguments`, working in the "outside" folder.
    void start(QProcess& process, const QStringList& arguments = {}) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(outside);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(MIREFELL_BINARY), arguments);
    }

    QString instanceSocket() const { return runtime + QStringLiteral("/com.korvath.Lorvane.instance"); }

    static QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // The files of the application's home (documents, store) whose bytes contain `text`.
    QStringList dataFilesContaining(const QByteArray& text) const
    {
        QStringList found;
        for (const QString& path : filesUnder(home)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found << path;
        }
        return found;
    }
};

} // namespace mirefell::test
