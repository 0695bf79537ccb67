#pragma once
// Where the library keeps its files: the local documents folder, the optional synced "cloud
// folder" (documents and metadata folders inside it), each document's file and bookkeeping
// files, and finding the stored file of a document. Answers paths only; reads and writes go
// through LibraryFiles.

#include "models/writing/DocumentFormat.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace mirefell {

class Settings;
class WritingDocument;

// Bookmarks are plain absolute paths here, stored as UTF-8: the bookmark's clean path, or none
// for an empty or relative one.
std::optional<QString> bookmarkPath(const QByteArray& bookmark);

class LibraryStorageFolders {
public:
    struct Config {
        bool cloudStorageEnabled = true;
        std::optional<QString> localDocumentsDirectoryOverride;
        std::optional<QString> cloudContainerOverride;
    };

    LibraryStorageFolders(Config config, Settings& settings);

    QString localDocumentsDirectory() const;
    // The synced folder the author chose (setting "iCloudContainerURLOverride"), if any.
    std::optional<QString> cloudContainerRoot() const;
    std::optional<QString> cloudDocumentsDirectory() const;
    std::optional<QString> cloudMetadataDirectory() const;
    // Where document files are written now: the cloud documents folder, else the local one.
    QString documentsDirectory() const;

    QString documentFile(const WritingDocument& document) const;
    std::optional<QString> syncedMetadataFile(const QUuid& id) const;
    std::optional<QString> deletionMarkerFile(const QUuid& id) const;
    // A stored file of the document; in each folder the preferred format's own extension is
    // tried before the others, so a stray file of another format never hides it.
    std::optional<QString> findDocumentFile(const QUuid& id, std::optional<DocumentFormat> preferred = std::nullopt) const;

private:
    Config m_config;
    Settings& m_settings;
};

} // namespace mirefell
