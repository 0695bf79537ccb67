#pragma once
// Every read, write and removal of the library's files, through the file coordinator: writes
// are atomic, a write may insist that the file still holds what was read, and failures come
// back in the library's words.

#include "platform/Expected.h"
#include "services/library/LibraryRecords.h"

#include <QByteArray>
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
    // A file that is not there counts as removed.
    Expected<void, LibraryError> remove(const QString& path) const;

    // SHA-256 of the bytes, lower-case hexadecimal.
    static QString contentHash(const QByteArray& data);

private:
    FileCoordinator& m_coordinator;
};

} // namespace mirefell
