#pragma once
// The bookkeeping of one export run: which file stands for which source object (a second file
// for the same object is refused), safe and unique file names per folder, and the rule that
// turns a stored relative path into a path under the staging folder.

#include "platform/ContainedPath.h"
#include "platform/Expected.h"
#include "services/portability/DataPortabilityTypes.h"

#include <QSet>
#include <QString>

#include <map>
#include <vector>

namespace mirefell {

struct PendingBackupEntry {
    QString sourceID;
    QString objectType;
    QString relativePath; // "/" between components
    bool operator==(const PendingBackupEntry&) const = default;
};

namespace backupnames {
// NFC, then case folded: the key under which two names count as the same name.
QString fold(const QString& text);
// Ascending by Unicode scalar values after NFC (upper-case letters before lower-case ones).
bool scalarLess(const QString& a, const QString& b);
} // namespace backupnames

class BackupFilenameAllocator {
public:
    // True when the name was free in the folder and is now taken.
    bool reserve(const QString& name, const QString& folder);

    static QString sanitizedBaseName(const QString& name);
    static QString sanitizedPathExtension(const QString& extension);
    static QString filename(const QString& base, const QString& pathExtension);
    static QString stableSourceSuffix(const QString& sourceID);

    // The name a file standing for `sourceID` gets in `folder`: the plain sanitized name, else
    // with "--" and the source's stable suffix, else with "-2", "-3", ... after that.
    QString allocate(const QString& folder, const QString& wantedBase, const QString& extension,
                     const QString& sourceID);

private:
    std::map<QString, QSet<QString>> m_usedNamesByDirectory;
};

class BackupBuildContext {
public:
    BackupFilenameAllocator allocator;

    // Records a written file; refuses the same source object (type and id) a second time.
    Expected<void, ExportError> registerEntry(const QString& sourceID, const QString& objectType,
                                              const QString& relativePath);
    const std::vector<PendingBackupEntry>& entries() const { return m_entries; }

private:
    std::vector<PendingBackupEntry> m_entries;
    QSet<QString> m_registeredObjects;
};

// The absolute path of `relativePath` under `base`. Empty pieces between "/" are dropped; a
// path that would leave `base` ("..", an absolute path, a link leading out) is refused.
Expected<QString, ContainedPathError> fileURL(const QString& relativePath, const QString& base);

} // namespace mirefell
