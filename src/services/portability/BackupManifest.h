#pragma once
// The inventory of a backup archive ("backup-manifest.json"): every other file of the archive
// with its source object, size and SHA-256 digest, and the check of a written archive against
// it. Only an archive that holds exactly these files, byte for byte, passes.

#include "platform/Expected.h"
#include "services/portability/BackupNames.h"
#include "services/portability/DataPortabilityTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace mirefell {

struct BackupManifestEntry {
    QString sourceID;
    QString objectType;
    QString relativePath;
    qint64 byteSize = 0;
    QString sha256; // 64 lower-case hexadecimal digits
    bool operator==(const BackupManifestEntry&) const = default;
};

struct BackupManifest {
    static inline const QString fileName = QStringLiteral("backup-manifest.json");
    // A manifest larger than this is refused before it is parsed.
    static constexpr qsizetype maxBytes = 64LL * 1024 * 1024;

    qint64 formatVersion = 1;
    QDateTime createdAt;
    std::vector<BackupManifestEntry> entries;
    bool operator==(const BackupManifest&) const = default;

    QByteArray encoded() const;
    static Expected<BackupManifest, QString> decode(const QByteArray& bytes, qsizetype limit = maxBytes);
};

struct FileMetadata {
    qint64 byteSize = 0;
    QString sha256;
};
// Read in 64 KiB chunks; never the whole file at once.
Expected<FileMetadata, ExportError> fileMetadata(const QString& path);

// Sorted by path (NFC scalar order, stable); paths that fold to the same name are refused.
Expected<BackupManifest, ExportError> makeBackupManifest(const std::vector<PendingBackupEntry>& pending,
                                                         const QString& rootPath, const QDateTime& createdAt,
                                                         const std::function<void()>& eachEntry = {});

// Reads the archive back: its file entries (folders and links passed over) exactly the
// manifest's files and the manifest, no path twice in the archive, the archived manifest equal
// to `expected`, and every file of its recorded size and digest. The reader's own errors (open,
// CRC, decoding) come back in its words. Reading of an entry stops as soon as it passes its recorded size.
// `eachChunk` is called for every chunk read.
Expected<void, ExportError> verifyArchive(const QString& archivePath, const BackupManifest& expected,
                                          const std::function<void()>& eachChunk = {},
                                          const std::function<void(double)>& progress = {});

} // namespace mirefell
