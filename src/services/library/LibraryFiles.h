#pragma once
// Every read, write and removal of the library's files, through the file coordinator: writes
// are atomic, a write may insist that the file still holds what was read, and failures come
// back in the library's words.

#include "platform/Expected.h"
#include "services/library/LibraryRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace mirefell {

class FileCoordinator;

class LibraryFiles {
public:
    explicit LibraryFiles(FileCoordinator& coordinator) : m_coordinator(coordinator) {}

    FileCoordinator& coordinator() const { return m_coordinator; }

    // A file larger than the readers take is refused before it is read.
    Expected<QByteArray, LibraryError> read(const QString& path) const;
    // Creates the folder when needed. With `expectedHash`, writes only while the file still has
    // that content hash (else historyChanged).
    Expected<void, LibraryError> write(const QByteArray& data, const QString& path,
                                       const std::optional<QString>& expectedHash = std::nullopt) const;
    // Gives a document's file the date of the draft it holds. A save dates the draft when it
    // starts, and the write ends a moment later; the next start dates each draft by the later of
    // its record and its file, so a file left at the moment its write ended would move an
    // unchanged draft's date (and every citation of the draft would read as changed).
    void dateAsDraft(const QString& path, const QDateTime& lastModified) const;
    // A file that is not there counts as removed.
    Expected<void, LibraryError> remove(const QString& path) const;

    // SHA-256 of the bytes, lower-case hexadecimal.
    static QString contentHash(const QByteArray& data);

private:
    FileCoordinator& m_coordinator;
};

} // namespace mirefell
