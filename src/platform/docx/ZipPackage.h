#pragma once
// ZIP packages (DOCX) on libzip, read and written in memory.
//
// ZipReader opens an archive held in a byte array, looks entries up by exact path, reports each
// entry's declared sizes and kind, and extracts an entry in chunks through a consumer that may
// stop the extraction. libzip verifies the CRC-32 of an entry read to its end. Declared sizes
// come from the archive and are not trusted: callers count the bytes that actually arrive.
//
// ZipWriter writes file entries (deflated, in the order given) into a new archive.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct zip;

namespace mirefell {

class ZipReader {
public:
    enum class EntryKind { file, directory, symbolicLink };

    struct Entry {
        qint64 index = -1;
        QString path;
        qint64 compressedBytes = 0;
        // The uncompressed size the archive declares; -1 when it does not fit a signed count.
        qint64 declaredBytes = 0;
        EntryKind kind = EntryKind::file;
    };

    enum class ExtractResult { completed, stopped, failed };

    // Opens the archive in `bytes` (kept alive by the reader). Fails with libzip's message when
    // the bytes are not a readable ZIP archive.
    static std::optional<ZipReader> open(const QByteArray& bytes, QString* error = nullptr);
    // The same for an archive file, read from disk as entries are extracted (never held whole);
    // the archive's structure is checked for consistency on opening.
    static std::optional<ZipReader> openFile(const QString& path, QString* error = nullptr);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    qint64 entryCount() const;
    std::optional<Entry> entryAt(qint64 index) const;
    std::optional<Entry> entry(const QString& path) const;

    // Feeds the entry's bytes to `consumer` in chunks of at most `chunkSize`. The consumer
    // returns false to stop (ExtractResult::stopped). `failed` carries libzip's message (bad
    // data, CRC mismatch) in `error`.
    ExtractResult extract(const Entry& entry, qint64 chunkSize,
                          const std::function<bool(const char*, qint64)>& consumer,
                          QString* error = nullptr) const;

private:
    ZipReader() = default;
    struct Archive;
    std::unique_ptr<Archive> m_archive;
};

class ZipWriter {
public:
    struct FileEntry {
        QString path;
        QByteArray bytes;
    };

    // A new archive holding `entries` in the order given, each deflated with `modified` as
    // its date. Fails with libzip's message.
    static std::optional<QByteArray> write(const std::vector<FileEntry>& entries,
                                           const QDateTime& modified = QDateTime::currentDateTime(),
                                           QString* error = nullptr);

    // A new archive file at `archivePath` (an existing file is never replaced) holding each
    // (entry path, file path) pair in the order given, deflated and streamed from the files as
    // the archive is written. `progress` gets 0 to 1; `cancelled` returning true stops the
    // writing. On failure no archive is left at `archivePath`.
    struct FileSource {
        QString entryPath;
        QString filePath;
    };
    static bool writeFiles(const QString& archivePath, const std::vector<FileSource>& entries,
                           const std::function<void(double)>& progress = {},
                           const std::function<bool()>& cancelled = {}, QString* error = nullptr);
};

} // namespace mirefell
