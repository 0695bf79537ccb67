#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace mirefell::test {

// A temporary folder that stands in for the XDG data, config, cache and runtime folders
// while it lives, so code under test that asks for "the data folder" writes here.
// The previous environment is put back when it goes.
class TemporaryDataFolder {
public:
    TemporaryDataFolder();
    ~TemporaryDataFolder();
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString dataHome() const;
    QString configHome() const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, QByteArray> m_saved;
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace mirefell::test
