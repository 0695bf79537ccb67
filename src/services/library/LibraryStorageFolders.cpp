/*
 * Derives folder and file paths afresh on every call from the configuration and the current
 * settings, caching nothing, so a changed synced-folder setting affects the very next answer. The
 * cloud paths all rest on cloudContainerRoot(): when it gives none, they give none, and
 * documentsDirectory() falls back to the local folder. File names come from the document's id, so
 * a new title leaves the path unchanged.
 */
#include "services/library/LibraryStorageFolders.h"

#include "models/writing/WritingDocument.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/preferences/LibraryPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirefell {

namespace {
const QStringList searchExtensions = {QStringLiteral("rtf"), QStringLiteral("docx"), QStringLiteral("doc"),
                                      QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("md"),
                                      QStringLiteral("txt"), QStringLiteral("markdown"), QStringLiteral("plainText")};

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}
} // namespace

// The settings are held by reference and read later, so they must outlive this object.
LibraryStorageFolders::LibraryStorageFolders(Config config, Settings& settings)
    : m_config(std::move(config)), m_settings(settings)
{
}

QString LibraryStorageFolders::localDocumentsDirectory() const
{
    if (m_config.localDocumentsDirectoryOverride)
        return *m_config.localDocumentsDirectoryOverride;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location would make the joined path relative to the working directory.
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return joined(documents, QStringLiteral("LorvaneDocuments"));
}

std::optional<QString> LibraryStorageFolders::cloudContainerRoot() const
{
    // Tested before the enabled flag, so an override applies even with cloud storage switched off.
    if (m_config.cloudContainerOverride)
        return QDir::cleanPath(*m_config.cloudContainerOverride);
    if (!m_config.cloudStorageEnabled)
        return std::nullopt;
    // The synced folder the author chose, if any; off by default.
    const QString chosen = LibraryPreferences::cloudContainerOverride.value(m_settings);
    if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen))
        return std::nullopt;
    return QDir::cleanPath(chosen);
}

std::optional<QString> LibraryStorageFolders::cloudDocumentsDirectory() const
{
    const auto root = cloudContainerRoot();
    if (!root)
        return std::nullopt;
    return joined(*root, QStringLiteral("Documents/LorvaneDocuments"));
}

std::optional<QString> LibraryStorageFolders::cloudMetadataDirectory() const
{
    const auto root = cloudContainerRoot();
    if (!root)
        return std::nullopt;
    return joined(*root, QStringLiteral("Documents/LorvaneMetadata"));
}

QString LibraryStorageFolders::documentsDirectory() const
{
    // The setting alone decides: a chosen synced folder wins even if it does not exist on disk.
    return cloudDocumentsDirectory().value_or(localDocumentsDirectory());
}

QString LibraryStorageFolders::documentFile(const WritingDocument& document) const
{
    return joined(documentsDirectory(), Uuid::canonical(document.id) + u'.' + fileExtension(document.originalFormat));
}

std::optional<QString> LibraryStorageFolders::syncedMetadataFile(const QUuid& id) const
{
    const auto folder = cloudMetadataDirectory();
    if (!folder)
        return std::nullopt;
    return joined(*folder, Uuid::canonical(id) + QStringLiteral(".json"));
}

std::optional<QString> LibraryStorageFolders::deletionMarkerFile(const QUuid& id) const
{
    const auto folder = cloudMetadataDirectory();
    if (!folder)
        return std::nullopt;
    return joined(*folder, Uuid::canonical(id) + QStringLiteral(".deleted"));
}

std::optional<QString> LibraryStorageFolders::findDocumentFile(const QUuid& id,
                                                               std::optional<DocumentFormat> preferred) const
{
    // The local folder is searched as well, so a document written before a synced folder was
    // chosen is still found. Comparing cleaned paths avoids searching one folder twice.
    QStringList folders{documentsDirectory()};
    if (QDir::cleanPath(localDocumentsDirectory()) != QDir::cleanPath(folders.first()))
        folders << localDocumentsDirectory();
    QStringList extensions = searchExtensions;
    if (preferred) {
        const QString own = fileExtension(*preferred);
        // Removing before prepending moves the extension instead of trying it twice: "docx" gives
        // docx, rtf, doc and so on.
        extensions.removeAll(own);
        extensions.prepend(own);
    }
    const QString base = Uuid::canonical(id) + u'.';
    // Folder outranks format: with "rtf" preferred, a .txt in the first folder still wins over an
    // .rtf in the local one.
    for (const QString& folder : folders) {
        for (const QString& extension : extensions) {
            const QString candidate = joined(folder, base + extension);
            // A plain synced folder has no "not downloaded yet" items: existence decides.
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return std::nullopt;
}

// Cleaning is purely textual: "/a/b/../c.rtf" becomes "/a/c.rtf", and the file may no longer
// exist.
std::optional<QString> bookmarkPath(const QByteArray& bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace mirefell
