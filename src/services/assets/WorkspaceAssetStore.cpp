/*
 * Keeps workspace asset files in a managed folder, in cloud storage when that is in use, and keeps
 * their thumbnails in the local one. Records hold relative paths, which resolvedManagedPath turns
 * into real ones and refuses when they could lead out of the root. Import, replacement and
 * migration share one copy routine that compares SHA-256 digests before and after a file takes its
 * place. The slow file work runs on pool threads with copied strings, while the records themselves
 * are read before the wait or created after it. Failures come back as values, with a kind and a
 * readable text.
 */
#include "services/assets/WorkspaceAssetStore.h"

#include "models/workspace/WorkspaceAsset.h"
#include "platform/ContainedPath.h"
#include "platform/FileCoordinator.h"
#include "platform/Settings.h"
#include "platform/Sha256.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContext.h"
#include "services/library/LibraryStorageFolders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <future>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <mutex>

namespace mirefell {

namespace {

using Error = WorkspaceAssetStoreError;
using Kind = WorkspaceAssetStoreError::Kind;

// Hashing and copying both read in pieces of this size, so memory use does not grow with the
// asset.
constexpr qint64 digestChunkBytes = 65536;
constexpr int thumbnailLongestSide = 360;
// Copies are plain documents: readable by everyone, writable by the author, never executable.
constexpr QFile::Permissions assetFilePermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

Error storeError(Kind kind)
{
    return Error{kind, {}, {}};
}

Error fileSystemError(const QString& message)
{
    return Error{Kind::fileSystem, {}, message};
}

// Only the file name goes into the text, not the folder it lies in. The fallback reason keeps the
// message readable when the error carries none.
Error fileSystemError(const FileError& error)
{
    const QString reason = error.message.isEmpty() ? QStringLiteral("the file could not be written") : error.message;
    return fileSystemError(QStringLiteral("%1 (%2)").arg(reason, QFileInfo(error.path).fileName()));
}

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The reference is to shared state: read or assign the hook while holding hookMutex.
std::function<void(const QString&)>& afterInstallHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// The extension as the author's file name carries it, case and all; none for "name", ".name"
// and "name.".
QString pathExtension(const QString& fileName)
{
    // One test covers three cases: no dot gives -1, a leading dot gives 0, and a trailing dot is
    // the last position. "archive.tar.gz" gives "gz", so withoutExtension leaves "archive.tar".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1);
}

QString withoutExtension(const QString& fileName)
{
    const QString extension = pathExtension(fileName);
    return extension.isEmpty() ? fileName : fileName.left(fileName.size() - extension.size() - 1);
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

Expected<QString, Error> plainSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(storeError(Kind::failedToResolveFile));
    Sha256 hash;
    for (;;) {
        const QByteArray chunk = file.read(digestChunkBytes);
        // An empty chunk means either the end of the file or a failed read. Without the error
        // check a file that breaks off halfway would get the digest of its first part.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return Unexpected(storeError(Kind::failedToResolveFile));
            break;
        }
        hash.addData(chunk);
    }
    const QByteArray digest = hash.result();
    if (digest.isEmpty()) // never let two failed digests pass as equal
        return Unexpected(storeError(Kind::failedToResolveFile));
    return QString::fromLatin1(digest.toHex());
}

Expected<QString, Error> coordinatedSha256(const QString& path)
{
    // The optional stays empty if the coordinator did not run the callback, which keeps "never
    // read" apart from a digest or a read failure.
    std::optional<Expected<QString, Error>> digest;
    const auto coordinated = FileCoordinator::shared().coordinate(path, [&] { digest = plainSha256(path); });
    if (!coordinated)
        return Unexpected(fileSystemError(coordinated.error()));
    if (!digest)
        return Unexpected(storeError(Kind::failedToResolveFile));
    return *digest;
}

// Writes the source's bytes to `target` through the coordinator, chunk by chunk.
Expected<void, Error> coordinatedCopy(const QString& source, const QString& target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return Unexpected(storeError(Kind::sourceUnavailable));
    const auto written = FileCoordinator::shared().write(target, [&](QIODevice& device, QString& error) {
        for (;;) {
            const QByteArray chunk = input.read(digestChunkBytes);
            // As in plainSha256, an empty chunk needs the error check, or a broken read would end
            // as a complete but shortened copy. The reason is handed out through `error`, and
            // false marks the write as failed.
            if (chunk.isEmpty()) {
                if (input.error() != QFileDevice::NoError) {
                    error = input.errorString();
                    return false;
                }
                return true;
            }
            // A short write counts as a failure, since the missing bytes would not be sent again.
            if (device.write(chunk) != chunk.size()) {
                error = device.errorString();
                return false;
            }
        }
    });
    if (!written)
        return Unexpected(fileSystemError(written.error()));
    QFile::setPermissions(target, assetFilePermissions);
    return {};
}

// Removes a file at the end of the scope, whatever happened.
struct RemoveOnExit {
    // An empty path means there is nothing to remove. After a successful install the staging name
    // no longer exists, so the removal then has no effect.
    QString path;
    ~RemoveOnExit()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// The verified copy behind import, replacement and migration: the source goes to a staging file
// beside the destination and is compared there; only then does it take the destination's place.
// An existing destination is moved aside first and put back when the installed copy does not
// verify, so the old bytes are never lost to a bad copy.
Expected<void, Error> copyVerifiedFile(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        return Unexpected(fileSystemError(QStringLiteral("The folder %1 could not be created.").arg(folder)));
    // Refused before anything is written, because otherwise the folder itself would be moved aside
    // and a file put in its place.
    if (target.isDir())
        return Unexpected(fileSystemError(QStringLiteral("The destination %1 is a folder.").arg(target.fileName())));

    // Staging in the destination's own folder keeps the later rename within one file system, where
    // no bytes have to be copied again. The UUID keeps two copies to the same destination from
    // sharing a staging file.
    const QString staging =
        QDir(folder).filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".workspace-asset-staging-") + Uuid::make());
    RemoveOnExit stagingCleanup{staging};

    // The digests are the longest part of a large copy: the source's is worked out on a thread
    // of its own while the copy is written and read back. A thread of its own, not one of the
    // pool this copy may itself be running on, so the wait below can never starve.
    auto sourceDigestRun = std::async(std::launch::async, [source] { return coordinatedSha256(source); });
    if (auto copied = coordinatedCopy(source, staging); !copied) {
        // A source that cannot be read says so as its digest failure, as when it is read first.
        if (auto digest = sourceDigestRun.get(); !digest)
            return Unexpected(digest.error());
        return Unexpected(copied.error());
    }
    // The staging file is read back from disk, so the comparison covers what was written and not
    // just what was sent to the device.
    const auto stagedDigest = coordinatedSha256(staging);
    const auto sourceDigest = sourceDigestRun.get();
    // The source's failure is reported ahead of the staged one, since a source that cannot be read
    // is the cause the author can act on.
    if (!sourceDigest)
        return Unexpected(sourceDigest.error());
    if (!stagedDigest)
        return Unexpected(stagedDigest.error());
    if (*stagedDigest != *sourceDigest)
        return Unexpected(storeError(Kind::failedToVerifyMigration));

    // The old file gets a hidden name of its own in the same folder, which allows it to be renamed
    // back if anything later fails.
    const QString aside =
        QDir(folder).filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".workspace-asset-previous-") + Uuid::make());
    bool movedAside = false;
    std::optional<Error> installError;
    bool installed = false;
    const auto coordinated = FileCoordinator::shared().coordinate(destination, [&] {
        const QFileInfo existing(destination);
        // exists() follows links and is false for a link whose target is gone, so links are tested
        // separately. Such a link would still occupy the name.
        if (existing.exists() || existing.isSymLink()) {
            // QFile::rename does not replace an existing file, so the old one has to leave the
            // name free first.
            if (!QFile::rename(destination, aside)) {
                installError = fileSystemError(QStringLiteral("The old file %1 could not be moved aside.").arg(target.fileName()));
                return;
            }
            movedAside = true;
        }
        // If the new file cannot take the name, the old one gets it back within the same
        // coordinated access.
        if (!QFile::rename(staging, destination)) {
            if (movedAside)
                QFile::rename(aside, destination);
            movedAside = false;
            installError = fileSystemError(QStringLiteral("The copy could not be put in place of %1.").arg(target.fileName()));
            return;
        }
        QFile::setPermissions(destination, assetFilePermissions);
        installed = true;
    });
    if (!coordinated)
        return Unexpected(fileSystemError(coordinated.error()));
    if (installError)
        return Unexpected(*installError);
    // Reached when the coordinator reported success but the callback did not get as far as the
    // install.
    if (!installed)
        return Unexpected(storeError(Kind::failedToResolveFile));

    {
        // The hook runs with the mutex held, so it must not set another hook: the mutex is not
        // recursive. The inner block releases it before the digest is taken.
        std::lock_guard lock(hookMutex());
        if (afterInstallHook())
            afterInstallHook()(destination);
    }
    // A third digest, taken at the final name, catches bytes that changed between the check of the
    // staging file and the install. The test hook runs just before it and can bring about that
    // case.
    const auto installedDigest = coordinatedSha256(destination);
    if (!installedDigest || *installedDigest != *sourceDigest) {
        // Put the old file back (or leave nothing, for a new file): a copy that does not verify
        // never stays in place.
        FileCoordinator::shared().coordinate(destination, [&] {
            QFile::remove(destination);
            if (movedAside)
                QFile::rename(aside, destination);
        });
        return Unexpected(installedDigest ? storeError(Kind::failedToVerifyMigration) : installedDigest.error());
    }
    // The old bytes are dropped here and no sooner, once the installed file has matched the
    // source.
    if (movedAside)
        QFile::remove(aside);
    return {};
}

QByteArray encodedThumbnail(const QString& source)
{
    QImageReader reader(source);
    // Applies the orientation stored in the file, so photographs taken with a turned camera appear
    // upright.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    // Decoding a JPEG straight at the thumbnail's size keeps large photographs cheap. Other
    // formats are read whole: scaling while decoding keeps a palette or one-bit image in its own
    // format and comes out dithered.
    const QSize full = reader.size();
    // A 4000 by 3000 photograph is decoded at 360 by 270. The bounding box is square, so it makes
    // no difference that the size is read before the picture is turned.
    if (reader.format() == "jpeg" && full.isValid() && std::max(full.width(), full.height()) > thumbnailLongestSide)
        reader.setScaledSize(full.scaled(thumbnailLongestSide, thumbnailLongestSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Scaled in true colour, so a palette image keeps its colours instead of being dithered.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Applies to formats that were read whole. An image already within 360 pixels keeps its size
    // and is not enlarged.
    if (std::max(image.width(), image.height()) > thumbnailLongestSide)
        image = image.scaled(thumbnailLongestSide, thumbnailLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

// False covers both a source that is no readable image and a thumbnail that could not be written.
bool generateThumbnail(const QString& source, const QString& thumbnail)
{
    const QByteArray png = encodedThumbnail(source);
    if (png.isEmpty())
        return false;
    return bool(FileCoordinator::shared().write(thumbnail, png));
}

// The source is held through the coordinator while it is decoded. `written` stays false when that
// access is not granted, so the coordinator's own error needs no separate handling.
bool generateThumbnailCoordinated(const QString& source, const QString& thumbnail)
{
    bool written = false;
    FileCoordinator::shared().coordinate(source, [&] { written = generateThumbnail(source, thumbnail); });
    return written;
}

QString uniformTypeForMime(const QMimeType& mime)
{
    static const QHash<QString, QString> exact = {
        {QStringLiteral("image/jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("image/png"), QStringLiteral("public.png")},
        {QStringLiteral("image/tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("image/gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("image/bmp"), QStringLiteral("com.microsoft.bmp")},
        {QStringLiteral("image/vnd.microsoft.icon"), QStringLiteral("com.microsoft.ico")},
        {QStringLiteral("image/heic"), QStringLiteral("public.heic")},
        {QStringLiteral("image/heif"), QStringLiteral("public.heif")},
        {QStringLiteral("image/avif"), QStringLiteral("public.avif")},
        {QStringLiteral("image/webp"), QStringLiteral("org.webmproject.webp")},
        {QStringLiteral("image/svg+xml"), QStringLiteral("public.svg-image")},
        {QStringLiteral("image/vnd.adobe.photoshop"), QStringLiteral("com.adobe.photoshop-image")},
        {QStringLiteral("application/pdf"), QStringLiteral("com.adobe.pdf")},
        {QStringLiteral("text/plain"), QStringLiteral("public.plain-text")},
        {QStringLiteral("text/markdown"), QStringLiteral("net.daringfireball.markdown")},
        {QStringLiteral("text/html"), QStringLiteral("public.html")},
        {QStringLiteral("text/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("application/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("application/xml"), QStringLiteral("public.xml")},
        {QStringLiteral("text/xml"), QStringLiteral("public.xml")},
        {QStringLiteral("application/json"), QStringLiteral("public.json")},
        {QStringLiteral("text/csv"), QStringLiteral("public.comma-separated-values-text")},
        {QStringLiteral("text/tab-separated-values"), QStringLiteral("public.tab-separated-values-text")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
         QStringLiteral("org.openxmlformats.wordprocessingml.document")},
        {QStringLiteral("application/msword"), QStringLiteral("com.microsoft.word.doc")},
        {QStringLiteral("application/epub+zip"), QStringLiteral("org.idpf.epub-container")},
        {QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral("org.oasis-open.opendocument.text")},
        {QStringLiteral("application/zip"), QStringLiteral("public.zip-archive")},
        {QStringLiteral("application/x-shellscript"), QStringLiteral("public.shell-script")},
        {QStringLiteral("text/x-python"), QStringLiteral("public.python-script")},
        {QStringLiteral("text/x-python3"), QStringLiteral("public.python-script")},
    };
    // The default type says no more than "some bytes". Returning nothing lets
    // contentTypeIdentifier go on to its next way of finding out.
    if (!mime.isValid() || mime.isDefault())
        return {};
    // Goes from the precise to the general: the type itself, its aliases, its ancestors, and at
    // last the family in front of the slash. A source code type that descends from text/plain thus
    // becomes public.plain-text, and an image type without any listed relative becomes
    // public.image.
    if (const auto found = exact.constFind(mime.name()); found != exact.constEnd())
        return *found;
    for (const QString& alias : mime.aliases())
        if (const auto found = exact.constFind(alias); found != exact.constEnd())
            return *found;
    for (const QString& parent : mime.allAncestors())
        if (const auto found = exact.constFind(parent); found != exact.constEnd())
            return *found;
    const QString name = mime.name();
    if (name.startsWith(QLatin1String("image/")))
        return QStringLiteral("public.image");
    if (name.startsWith(QLatin1String("audio/")))
        return QStringLiteral("public.audio");
    if (name.startsWith(QLatin1String("video/")))
        return QStringLiteral("public.movie");
    if (name.startsWith(QLatin1String("text/")))
        return QStringLiteral("public.text");
    return {};
}

// Plain values handed from the pool thread to importAsset, which makes the record from them. Both
// paths are relative to their root, so they stay valid when the root lies elsewhere.
struct ImportedAssetFile {
    WorkspaceAssetKind kind = WorkspaceAssetKind::reference;
    QString title;
    QString originalFilename;
    QString contentTypeIdentifier;
    QString storageRelativePath;
    std::optional<QString> thumbnailRelativePath;
    qint64 byteCount = 0;
    bool thumbnailGenerated = false;
};

// Runs on a pool thread and touches no record. The file goes under assetRoot, which may be the
// cloud folder, and the thumbnail under localRoot.
Expected<ImportedAssetFile, Error> importAssetFile(const QString& source, const QString& originalFilename,
                                                   const QString& assetRoot, const QString& localRoot,
                                                   std::optional<WorkspaceAssetKind> chosenKind)
{
    const QString filesFolderName = WorkspaceAssetStore::filesFolderName;
    const QString thumbnailsFolderName = WorkspaceAssetStore::thumbnailsFolderName;
    // The folders are made before they are resolved, and both have to exist before any byte is
    // copied.
    if (!QDir().mkpath(QDir(assetRoot).filePath(filesFolderName)) || !QDir().mkpath(QDir(localRoot).filePath(thumbnailsFolderName)))
        return Unexpected(storeError(Kind::failedToCreateStorage));
    const auto filesFolder = WorkspaceAssetStore::resolvedManagedPath(assetRoot, filesFolderName);
    const auto thumbnailsFolder = WorkspaceAssetStore::resolvedManagedPath(localRoot, thumbnailsFolderName);
    if (!filesFolder || !thumbnailsFolder)
        return Unexpected(storeError(Kind::failedToCreateStorage));
    if (!isReadableFile(source))
        return Unexpected(storeError(Kind::sourceUnavailable));

    // One UUID names both the file and its thumbnail. "Map.JPG" is stored as the UUID plus ".JPG"
    // and pictured in the UUID plus ".png", so two imports of equally named files do not collide.
    const QString fileUUID = Uuid::make();
    const QString extension = pathExtension(originalFilename);
    const QString storedName = extension.isEmpty() ? fileUUID : fileUUID + QLatin1Char('.') + extension;
    const QString destination = QDir(*filesFolder).filePath(storedName);
    if (auto copied = copyVerifiedFile(source, destination); !copied)
        return Unexpected(copied.error());

    const QFileInfo stored(destination);
    if (!stored.isFile()) {
        // Whatever is at the destination stays there: the store never removes a copied file.
        return Unexpected(fileSystemError(QStringLiteral("The copied file %1 could not be read.").arg(stored.fileName())));
    }
    ImportedAssetFile file;
    file.originalFilename = originalFilename;
    file.contentTypeIdentifier = WorkspaceAssetStore::contentTypeIdentifier(destination, originalFilename);
    file.kind = chosenKind.value_or(WorkspaceAsset::defaultKind(file.contentTypeIdentifier, originalFilename));
    file.byteCount = stored.size();
    const QString thumbnailName = fileUUID + QStringLiteral(".png");
    // A missing thumbnail does not fail the import, since many assets are no images. The path is
    // then left unset, and the title, type and size are still returned.
    file.thumbnailGenerated = generateThumbnailCoordinated(source, QDir(*thumbnailsFolder).filePath(thumbnailName));
    file.title = WorkspaceAsset::normalizedTitle(withoutExtension(originalFilename), originalFilename);
    file.storageRelativePath = filesFolderName + QLatin1Char('/') + storedName;
    if (file.thumbnailGenerated)
        file.thumbnailRelativePath = thumbnailsFolderName + QLatin1Char('/') + thumbnailName;
    return file;
}

// The new bytes take over the existing stored path, so the record's reference stays valid. The
// original file name, type and size are reported back for the caller to record.
Expected<WorkspaceAssetReplacementResult, Error> replaceAssetFile(const QString& source, const QString& originalFilename,
                                                                  const QString& assetFile, const QString& thumbnail,
                                                                  const QString& thumbnailRelativePath)
{
    if (!isReadableFile(source))
        return Unexpected(storeError(Kind::sourceUnavailable));
    if (auto copied = copyVerifiedFile(source, assetFile); !copied)
        return Unexpected(copied.error());
    // The old picture goes only after the new file is verified; a failed copy leaves the asset and
    // its thumbnail as they were.
    QFile::remove(thumbnail);
    const QString thumbnailFolder = QFileInfo(thumbnail).absolutePath();
    if (!QDir().mkpath(thumbnailFolder))
        return Unexpected(fileSystemError(QStringLiteral("The folder %1 could not be created.").arg(thumbnailFolder)));
    generateThumbnailCoordinated(source, thumbnail);
    const QFileInfo stored(assetFile);
    if (!stored.isFile())
        return Unexpected(storeError(Kind::failedToResolveFile));
    WorkspaceAssetReplacementResult result;
    result.originalFilename = originalFilename;
    result.contentTypeIdentifier = WorkspaceAssetStore::contentTypeIdentifier(assetFile, originalFilename);
    result.byteCount = stored.size();
    // The path is reported whether or not a picture could be made, so thumbnailExists is the way
    // to learn whether there is one.
    result.thumbnailRelativePath = thumbnailRelativePath;
    return result;
}

} // namespace

QString WorkspaceAssetStoreError::description() const
{
    switch (kind) {
    case Kind::assetsUnavailableForBackup:
        return QStringLiteral("The backup could not download these workspace assets: ") + titles.join(QStringLiteral(", "))
            + QStringLiteral(". Try again when they are available from the Cloud Folder.");
    case Kind::sourceUnavailable:
        return QStringLiteral("The selected asset could not be read.");
    case Kind::failedToCreateStorage:
        return QStringLiteral("The local asset storage folder could not be created.");
    case Kind::failedToResolveFile:
        return QStringLiteral("The local asset file could not be found.");
    case Kind::failedToVerifyMigration:
        return QStringLiteral("The asset could not be verified after moving it to the Cloud Folder.");
    case Kind::cancelled:
        return QStringLiteral("The operation was cancelled.");
    // File system errors carry their own text, so this case leaves the switch for the message
    // below. Having no default lets the compiler point out a kind that is added without a text.
    case Kind::fileSystem:
        break;
    }
    return message;
}

WorkspaceAssetStore& WorkspaceAssetStore::shared()
{
    static WorkspaceAssetStore store;
    return store;
}

WorkspaceAssetStore::WorkspaceAssetStore() = default;

WorkspaceAssetStore::WorkspaceAssetStore(Config config) : m_config(std::move(config)) {}

std::optional<QString> WorkspaceAssetStore::cloudRootDirectory() const
{
    // A configured root without a container means purely local storage, and the user's real cloud
    // folder is not consulted.
    if (m_config.rootDirectory && !m_config.cloudContainer)
        return std::nullopt;
    if (!m_config.cloudStorageEnabled)
        return std::nullopt;
    std::optional<QString> container = m_config.cloudContainer;
    // Settings are asked when no container was configured. This happens at each call, so a changed
    // setting takes effect at the next one.
    if (!container)
        container = LibraryStorageFolders({}, Settings::standard()).cloudContainerRoot();
    if (!container || container->isEmpty())
        return std::nullopt;
    return QDir(QDir(*container).filePath(QStringLiteral("Documents"))).filePath(rootFolderName);
}

QString WorkspaceAssetStore::localRootDirectory() const
{
    if (m_config.rootDirectory)
        return *m_config.rootDirectory;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return QDir(documents).filePath(rootFolderName);
}

// Asset files belong here, thumbnails under localRootDirectory. The two are the same folder unless
// cloud storage is in use, so the right root has to be chosen for each kind of path.
QString WorkspaceAssetStore::rootDirectory() const
{
    return cloudRootDirectory().value_or(localRootDirectory());
}

std::optional<QString> WorkspaceAssetStore::resolvedManagedPath(const QString& root, const QString& relativePath)
{
    // Stored paths may have been written on a system that keeps names decomposed.
    const QString path = relativePath.normalized(QString::NormalizationForm_C);
    // An absolute path would make the root meaningless, and a leading backslash is refused as
    // another way to write one.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    const QStringList parts = path.split(QLatin1Char('/'));
    bool hasName = false;
    // Dot parts are refused outright, even where they would stay inside, as in "a/../b". Empty
    // parts, as in "a//b", are let through.
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        hasName = hasName || !part.isEmpty();
    }
    if (!hasName)
        return std::nullopt;
    // The parts above are judged as text; this call has the final word on the path within the
    // actual root.
    auto contained = resolveContainedPath(root, path);
    if (!contained)
        return std::nullopt;
    return *contained;
}

QString WorkspaceAssetStore::contentTypeIdentifier(const QString& storedPath, const QString& sourceName)
{
    // By the stored name first, as the platform types files; by the bytes for a name without a
    // known extension; then by the name the author's file had.
    static const QMimeDatabase database;
    QString identifier = uniformTypeForMime(database.mimeTypeForFile(storedPath, QMimeDatabase::MatchExtension));
    if (identifier.isEmpty())
        identifier = uniformTypeForMime(database.mimeTypeForFile(storedPath, QMimeDatabase::MatchContent));
    if (identifier.isEmpty())
        identifier = uniformTypeForMime(database.mimeTypeForFile(sourceName, QMimeDatabase::MatchExtension));
    return identifier.isEmpty() ? QStringLiteral("public.data") : identifier;
}

// Gives a path in every case, so callers can hand it on without a check. A reference that cannot
// be resolved yields a fixed name inside the root, where no import places a file, and not a path
// of its own choosing.
QString WorkspaceAssetStore::fileURL(const WorkspaceAsset& asset) const
{
    const QString root = rootDirectory();
    if (auto path = resolvedManagedPath(root, asset.storageRelativePath()))
        return *path;
    return QDir(QDir(root).filePath(QStringLiteral(".invalid-references"))).filePath(QStringLiteral("invalid-file"));
}

// The returned record is new and belongs to the caller; nothing here saves it to a store. On
// failure there is no record at all.
QCoro::Task<Expected<WorkspaceAssetImportResult, WorkspaceAssetStoreError>>
WorkspaceAssetStore::importAsset(QString sourcePath, WorkspaceAssetScope scope, std::optional<QString> documentId,
                                 std::optional<QString> seriesId, std::optional<WorkspaceAssetKind> kind, double sortOrder)
{
    const QString originalFilename = QFileInfo(sourcePath).fileName();
    // Both roots are fixed before the work starts, so a change of settings during the copy cannot
    // split one import between two places. The worker captures copies and uses no member of the
    // store.
    const QString assetRoot = rootDirectory();
    const QString localRoot = localRootDirectory();
    // Futures are awaited as named values: the compiler mishandles a temporary in a co_await.
    QFuture<Expected<ImportedAssetFile, Error>> work =
        QtConcurrent::run([=] { return importAssetFile(sourcePath, originalFilename, assetRoot, localRoot, kind); });
    auto file = co_await work;
    if (!file)
        co_return Unexpected(file.error());
    WorkspaceAssetImportResult result;
    // Built after the wait, back in the coroutine, so the pool thread never handles a
    // WorkspaceAsset.
    result.asset = std::make_unique<WorkspaceAsset>(scope, documentId, seriesId, file->kind, file->title, QString(),
                                                    file->originalFilename, file->contentTypeIdentifier,
                                                    file->storageRelativePath, file->thumbnailRelativePath,
                                                    file->byteCount, sortOrder);
    result.thumbnailGenerated = file->thumbnailGenerated;
    co_return result;
}

WorkspaceAssetAvailability WorkspaceAssetStore::availability(const WorkspaceAsset& asset) const
{
    const auto path = resolvedManagedPath(rootDirectory(), asset.storageRelativePath());
    // A path that cannot be resolved is missing even with cloud storage, since no amount of
    // waiting would bring that file.
    if (!path)
        return WorkspaceAssetAvailability::missing;
    // With cloud storage an absent file may still be on its way, so it is unavailable; locally it
    // is missing. prepareAssetsForBackup waits for the first and gives up on the second at once.
    if (!QFileInfo::exists(*path))
        return isUsingCloudStorage() ? WorkspaceAssetAvailability::unavailable : WorkspaceAssetAvailability::missing;
    return WorkspaceAssetAvailability::available;
}

Expected<void, WorkspaceAssetStoreError> WorkspaceAssetStore::requestDownload(const WorkspaceAsset& asset) const
{
    // Local files need no download, so the request succeeds without looking at the path.
    if (!isUsingCloudStorage())
        return {};
    if (!resolvedManagedPath(rootDirectory(), asset.storageRelativePath()))
        return Unexpected(storeError(Kind::failedToResolveFile));
    // The sync client that keeps the cloud folder brings files by itself; there is nothing to ask.
    return {};
}

// The asset is read before the wait and not touched after it. It is not changed either: the caller
// has to store the values of the result.
QCoro::Task<Expected<WorkspaceAssetReplacementResult, WorkspaceAssetStoreError>>
WorkspaceAssetStore::replaceFile(const WorkspaceAsset& asset, QString sourcePath)
{
    const QString originalFilename = QFileInfo(sourcePath).fileName();
    const auto assetFile = resolvedManagedPath(rootDirectory(), asset.storageRelativePath());
    if (!assetFile)
        co_return Unexpected(storeError(Kind::failedToResolveFile));
    // An asset that had no thumbnail gets a new name here. It is known from the result alone, so
    // it would be lost if the caller did not record it.
    const QString thumbnailRelative = asset.thumbnailRelativePath().value_or(
        thumbnailsFolderName + QLatin1Char('/') + Uuid::make() + QStringLiteral(".png"));
    const auto thumbnail = resolvedManagedPath(localRootDirectory(), thumbnailRelative);
    if (!thumbnail)
        co_return Unexpected(storeError(Kind::failedToResolveFile));
    QFuture<Expected<WorkspaceAssetReplacementResult, Error>> work =
        QtConcurrent::run([=, file = *assetFile, thumb = *thumbnail] {
            return replaceAssetFile(sourcePath, originalFilename, file, thumb, thumbnailRelative);
        });
    auto replaced = co_await work;
    co_return replaced;
}

Expected<void, WorkspaceAssetStoreError> WorkspaceAssetStore::deleteFilesOrThrow(const WorkspaceAsset& asset) const
{
    return deleteFilesOrThrow(asset.storageRelativePath(), asset.thumbnailRelativePath());
}

// Despite the name, failures come back in the Expected. A storage path that does not resolve
// removes nothing and still counts as success.
Expected<void, WorkspaceAssetStoreError>
WorkspaceAssetStore::deleteFilesOrThrow(const QString& storageRelativePath,
                                        const std::optional<QString>& thumbnailRelativePath) const
{
    if (const auto file = resolvedManagedPath(rootDirectory(), storageRelativePath)) {
        const QFileInfo info(*file);
        // As in the copy, a link with no target is not seen by exists() but still has to be
        // removed.
        if (info.exists() || info.isSymLink()) {
            // The file may vanish between the check and the removal. NotFound is the state that
            // was wanted, so it is no error.
            if (auto removed = FileCoordinator::shared().remove(*file); !removed && removed.error().kind != FileError::Kind::NotFound)
                return Unexpected(fileSystemError(QStringLiteral("%1 could not be removed.").arg(info.fileName())));
        }
    }
    // The result of removing the thumbnail is not looked at, because the picture can be made again
    // from the asset. It is reached only once the asset file is dealt with.
    if (thumbnailRelativePath)
        if (const auto thumbnail = resolvedManagedPath(localRootDirectory(), *thumbnailRelativePath))
            QFile::remove(*thumbnail);
    return {};
}

void WorkspaceAssetStore::deleteFiles(const WorkspaceAsset& asset) const
{
    (void)deleteFilesOrThrow(asset);
}

void WorkspaceAssetStore::deleteFiles(const std::vector<WorkspaceAsset*>& assets) const
{
    // Null entries are skipped, and a file that cannot be removed does not keep the following ones
    // from being deleted.
    for (const WorkspaceAsset* asset : assets)
        if (asset)
            deleteFiles(*asset);
}

QString WorkspaceAssetStore::formattedFileSize(qint64 byteCount)
{
    // The file style of the platform's byte-count formatter: decimal units, whole kilobytes,
    // one decimal for megabytes and two from gigabytes on.
    if (byteCount == 0)
        return QStringLiteral("Zero KB");
    // The unit is chosen by size without the sign, while the number is printed from the signed
    // value, so -1600 reads "-2 KB".
    const qint64 magnitude = byteCount < 0 ? -byteCount : byteCount;
    if (magnitude < 1000)
        return magnitude == 1 ? QStringLiteral("%1 byte").arg(byteCount) : QStringLiteral("%1 bytes").arg(byteCount);
    struct Unit {
        double size;
        const char* name;
        int decimals;
    };
    static constexpr Unit units[] = {{1e3, "KB", 0}, {1e6, "MB", 1}, {1e9, "GB", 2}, {1e12, "TB", 2}, {1e15, "PB", 2}};
    const Unit* unit = &units[0];
    for (const Unit& candidate : units) {
        // The limit lies a little below each unit so that rounding cannot print 1000 of the
        // smaller one. 999,600 bytes would read "1000 KB"; with the limit at 999,500 they read "1
        // MB".
        if (double(magnitude) >= candidate.size * 0.9995 || &candidate == &units[0])
            unit = &candidate;
    }
    double value = double(byteCount) / unit->size;
    QString number = QString::number(value, 'f', unit->decimals);
    // Zeros are cut only behind a decimal point: 2,000,000 bytes go from "2.0" to "2 MB", while
    // "100 KB" has to keep its zeros.
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number + QLatin1Char(' ') + QLatin1String(unit->name);
}

// Resolved against the local root even when the asset itself is in the cloud folder. Nothing is
// returned for an asset without a thumbnail path or with one that does not resolve.
std::optional<QString> WorkspaceAssetStore::thumbnailURL(const WorkspaceAsset& asset) const
{
    const auto& relative = asset.thumbnailRelativePath();
    if (!relative)
        return std::nullopt;
    return resolvedManagedPath(localRootDirectory(), *relative);
}

bool WorkspaceAssetStore::thumbnailExists(const WorkspaceAsset& asset) const
{
    const auto url = thumbnailURL(asset);
    return url && QFileInfo::exists(*url);
}

// True means that a thumbnail was made just now, so the caller has something new to show. False
// covers one that was there already, a file that is not at hand and a picture that could not be
// made.
QCoro::Task<bool> WorkspaceAssetStore::ensureThumbnail(const WorkspaceAsset& asset)
{
    if (thumbnailExists(asset))
        co_return false;
    if (availability(asset) != WorkspaceAssetAvailability::available)
        co_return false;
    const auto file = resolvedManagedPath(rootDirectory(), asset.storageRelativePath());
    if (!file)
        co_return false;
    const auto thumbnail = thumbnailURL(asset);
    // A picture is made only for a record that already names its path, since this method gives the
    // record no new one.
    if (!thumbnail)
        co_return false;
    QFuture<bool> work = QtConcurrent::run([source = *file, target = *thumbnail] {
        // Thumbnails are kept locally, so the folder may be absent here even though the asset has
        // arrived through the cloud.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return false;
        return generateThumbnailCoordinated(source, target);
    });
    const bool made = co_await work;
    co_return made;
}

// Moves files from the local root to the same relative paths in the cloud root, so no record has
// to change. Assets that were skipped appear in neither list of the result.
QCoro::Task<WorkspaceAssetMigrationResult> WorkspaceAssetStore::migrateLegacyAssets(std::vector<WorkspaceAsset*> assets,
                                                                                    CancelToken cancel)
{
    const auto cloudRoot = cloudRootDirectory();
    if (!cloudRoot)
        co_return WorkspaceAssetMigrationResult{};
    const QString localRoot = localRootDirectory();
    // Both roots are cleaned before the comparison, so different spellings of one folder count as
    // equal and there is nothing to move.
    if (QDir::cleanPath(QDir(*cloudRoot).absolutePath()) == QDir::cleanPath(QDir(localRoot).absolutePath()))
        co_return WorkspaceAssetMigrationResult{};
    // Ids and paths are copied out on the calling side. The worker then does not depend on the
    // records, which may be edited or deleted meanwhile.
    std::vector<std::pair<QString, QString>> moves;
    for (const WorkspaceAsset* asset : assets)
        if (asset)
            moves.emplace_back(asset->id(), asset->storageRelativePath());
    QFuture<WorkspaceAssetMigrationResult> work = QtConcurrent::run([moves, localRoot, cloud = *cloudRoot, cancel] {
        WorkspaceAssetMigrationResult result;
        for (const auto& [id, relative] : moves) {
            // Cancelling takes effect between files, never within a copy, and the files already
            // moved are still reported.
            if (isCancelled(cancel))
                break;
            const auto from = resolvedManagedPath(localRoot, relative);
            const auto to = resolvedManagedPath(cloud, relative);
            if (!from || !to)
                continue;
            if (!QFileInfo(*from).isFile())
                continue;
            // A file already in the cloud folder is left as it is, and so is the local one. This
            // also makes a repeated run pass over what an earlier one has moved.
            if (QFileInfo::exists(*to))
                continue;
            if (!copyVerifiedFile(*from, *to)) {
                result.failedAssetIDs << id;
                continue;
            }
            // The local original goes only after the copy was verified. If it cannot be removed,
            // the id is listed as failed although the cloud copy stays in place.
            if (QFile::remove(*from))
                result.migratedAssetIDs << id;
            else
                result.failedAssetIDs << id;
        }
        return result;
    });
    WorkspaceAssetMigrationResult result = co_await work;
    co_return result;
}

QCoro::Task<Expected<void, WorkspaceAssetStoreError>>
WorkspaceAssetStore::prepareAssetsForBackup(std::vector<WorkspaceAsset*> assets, CancelToken cancel)
{
    // The records' titles and paths are read before any wait, so an edit meanwhile cannot pull
    // a record out from under the loop.
    struct Pending {
        QString title;
        QString storageRelativePath;
    };
    std::vector<Pending> pending;
    for (const WorkspaceAsset* asset : assets)
        if (asset)
            pending.push_back({asset->title(), asset->storageRelativePath()});
    QStringList unavailable;
    for (const Pending& item : pending) {
        // A stand-alone record with just the path is enough, because availability and
        // requestDownload read nothing else from it.
        WorkspaceAsset probe;
        probe.storageRelativePath = item.storageRelativePath;
        auto state = availability(probe);
        if (state == WorkspaceAssetAvailability::available)
            continue;
        if (state == WorkspaceAssetAvailability::missing) {
            unavailable << item.title;
            continue;
        }
        if (!requestDownload(probe)) {
            unavailable << item.title;
            continue;
        }
        bool arrived = false;
        // Each file gets up to 60 checks with one poll interval before each, so the longest wait
        // grows with the number of files that have not arrived. With an interval of 500
        // milliseconds that would be 30 seconds a file.
        for (int attempt = 0; attempt < 60 && !arrived; ++attempt) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(m_pollInterval));
            // Checked after each pause, so a cancelled backup ends within about one interval and
            // reports the cancellation in place of a list of files.
            if (isCancelled(cancel))
                co_return Unexpected(storeError(Kind::cancelled));
            arrived = availability(probe) == WorkspaceAssetAvailability::available;
        }
        if (!arrived)
            unavailable << item.title;
    }
    // The titles are gathered over the whole run, so the author learns of all the absent files at
    // once and not one for each attempt.
    if (!unavailable.isEmpty())
        co_return Unexpected(Error{Kind::assetsUnavailableForBackup, unavailable, {}});
    co_return Expected<void, WorkspaceAssetStoreError>{};
}

bool WorkspaceAssetStore::isRefusedForOpening(const QString& path)
{
    const QFileInfo info(path);
    // Folders carry the executable bit too, to allow entering them, so it counts for files only.
    if (info.isFile() && info.isExecutable())
        return true;
    static const QStringList runnable = {
        QStringLiteral("application/x-executable"),      QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),       QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),     QStringLiteral("application/x-csh"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),             QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),            QStringLiteral("application/x-ruby"),
        QStringLiteral("text/x-python"),                 QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-python-bytecode"), QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-iso9660-appimage"), QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),   QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-msdos-program"),
    };
    static const QMimeDatabase database;
    // inherits() is true for the type itself and its descendants, so a more specific script type
    // is covered by the listed one it derives from.
    const auto isRunnable = [](const QMimeType& mime) {
        for (const QString& type : runnable)
            if (mime.inherits(type))
                return true;
        return false;
    };
    // Three lookups, because name and content can disagree. A program renamed to "notes.txt" is
    // caught by its bytes, and an empty file with a script's extension by its name.
    if (isRunnable(database.mimeTypeForFile(path)) || isRunnable(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
        || isRunnable(database.mimeTypeForFile(path, QMimeDatabase::MatchContent)))
        return true;
    // A script that names its interpreter runs whatever its name says.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(2) == "#!")
        return true;
    return false;
}

// The hook is shared by the whole process, not by one store, and takes effect for the next
// install. An empty function switches it off.
void WorkspaceAssetStore::setAfterInstallHookForTesting(std::function<void(const QString&)> hook)
{
    std::lock_guard lock(hookMutex());
    afterInstallHook() = std::move(hook);
}

} // namespace mirefell
