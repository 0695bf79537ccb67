/*
 * Builds the inventory of a backup from files on disk, turns it into JSON and back, and checks a
 * written archive against it. makeBackupManifest sends each pending file through fileMetadata for
 * its size and digest; encoded gives the bytes to store. verifyArchive later takes that same
 * manifest as its expectation, decodes the archived copy to compare the two, then extracts and
 * hashes each listed file. Failures come back as values, and the first one ends the work. Nothing
 * is kept between calls.
 */
#include "services/portability/BackupManifest.h"

#include "platform/docx/ZipPackage.h"
#include "services/portability/PortableRecords.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace mirefell {

namespace {

// For mismatches found by the checks here. Errors that already have their own text, from the
// reader, the decoder or a file, go through ExportError::atStep instead.
ExportError verificationFailed(const QString& reason)
{
    return ExportError::archiveVerificationFailed(reason);
}

} // namespace

// The key names are the contract with decode, which looks up the same ones; a key renamed on one
// side only makes verifyArchive refuse the archive.
QByteArray BackupManifest::encoded() const
{
    portable::Json root = portable::Json::object();
    root["createdAt"] = portable::dateText(createdAt).toStdString();
    root["formatVersion"] = std::int64_t(formatVersion);
    portable::Json list = portable::Json::array();
    for (const BackupManifestEntry& entry : entries) {
        portable::Json o = portable::Json::object();
        o["byteSize"] = std::int64_t(entry.byteSize);
        o["objectType"] = entry.objectType.toStdString();
        o["relativePath"] = entry.relativePath.toStdString();
        o["sha256"] = entry.sha256.toStdString();
        o["sourceID"] = entry.sourceID.toStdString();
        list.push_back(std::move(o));
    }
    root["entries"] = std::move(list);
    return portable::writeJson(root);
}

Expected<BackupManifest, QString> BackupManifest::decode(const QByteArray& bytes, qsizetype limit)
{
    // The parsing helpers report by throwing, and the catch below turns a DecodingFailure into the
    // error text. Other exceptions pass through. The version is returned as read; comparing it is
    // left to verifyArchive.
    try {
        const portable::Json json = portable::parseLimited(bytes, limit);
        if (!json.is_object())
            throw portable::DecodingFailure{{portable::DecodingError::Kind::typeMismatch, {}}};
        const portable::ObjectReader root(json, {});
        BackupManifest manifest;
        manifest.formatVersion = root.integer("formatVersion");
        manifest.createdAt = root.date("createdAt");
        const portable::Json& list = root.required("entries", portable::Json::value_t::array);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Gives errors their place in the document: a third element that is no object is
            // reported at "entries[2]".
            const QString path = QStringLiteral("entries[%1]").arg(i);
            if (!list[i].is_object())
                throw portable::DecodingFailure{{portable::DecodingError::Kind::typeMismatch, path}};
            const portable::ObjectReader e(list[i], path);
            // Filled by position, so the order must follow the declaration of BackupManifestEntry.
            // Swapping two of the text fields would still compile.
            manifest.entries.push_back(
                {e.text("sourceID"), e.text("objectType"), e.text("relativePath"), e.integer("byteSize"), e.text("sha256")});
        }
        return manifest;
    } catch (const portable::DecodingFailure& failure) {
        return Unexpected(failure.error.description());
    }
}

Expected<FileMetadata, ExportError> fileMetadata(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed,
            QCoreApplication::translate("DataPortability", "The file %1 could not be read: %2").arg(path, file.errorString())));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    FileMetadata metadata;
    QByteArray buffer(65536, Qt::Uninitialized);
    for (;;) {
        // A read may return fewer bytes than the buffer holds, so only the n bytes received are
        // counted and hashed. Negative means an error and 0 the end; an empty file thus gets size
        // 0 and the digest of no data.
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed,
                QCoreApplication::translate("DataPortability", "The file %1 could not be read: %2").arg(path, file.errorString())));
        if (n == 0)
            break;
        metadata.byteSize += n;
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    metadata.sha256 = QString::fromLatin1(hash.result().toHex());
    return metadata;
}

Expected<BackupManifest, ExportError> makeBackupManifest(const std::vector<PendingBackupEntry>& pending,
                                                         const QString& rootPath, const QDateTime& createdAt,
                                                         const std::function<void()>& eachEntry)
{
    // Sorts a copy, leaving the caller's list alone. The same files give the same order of entries
    // whatever order they were collected in, which matters because manifests are compared entry by
    // entry.
    std::vector<PendingBackupEntry> sorted = pending;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return backupnames::scalarLess(a.relativePath, b.relativePath);
    });
    BackupManifest manifest;
    manifest.createdAt = createdAt;
    QSet<QString> seen;
    for (const PendingBackupEntry& entry : sorted) {
        // Called before any work on the entry, so also for one that is then refused.
        if (eachEntry)
            eachEntry();
        // The folded name serves only to find collisions; the entry keeps the path as given. The
        // test comes before the file is read, so a duplicate costs no hashing.
        const QString key = backupnames::fold(entry.relativePath);
        if (seen.contains(key))
            return Unexpected(verificationFailed(QStringLiteral("duplicate path ") + entry.relativePath));
        seen.insert(key);
        const auto path = fileURL(entry.relativePath, rootPath);
        if (!path)
            return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, path.error().description()));
        const auto metadata = fileMetadata(*path);
        if (!metadata)
            return Unexpected(metadata.error());
        manifest.entries.push_back({entry.sourceID, entry.objectType, entry.relativePath, metadata->byteSize, metadata->sha256});
    }
    return manifest;
}

Expected<void, ExportError> verifyArchive(const QString& archivePath, const BackupManifest& expected,
                                          const std::function<void()>& eachChunk,
                                          const std::function<void(double)>& progress)
{
    QString openError;
    const auto reader = ZipReader::openFile(archivePath, &openError);
    if (!reader)
        return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, openError));

    // Inventory: the archive's file entries, each path once, exactly the expected set. Folder
    // and link entries are no files of the backup and are passed over.
    QSet<QString> expectedPaths;
    for (const BackupManifestEntry& entry : expected.entries)
        expectedPaths.insert(entry.relativePath.normalized(QString::NormalizationForm_C));
    // The manifest has no entry for itself but is a file of the archive, so without this line the
    // sets would differ.
    expectedPaths.insert(BackupManifest::fileName);
    const QString inventoryMismatch = QStringLiteral("the archived file inventory does not match the manifest");
    QSet<QString> collected;
    qint64 collectedCount = 0;
    const qint64 count = reader->entryCount();
    for (qint64 i = 0; i < count; ++i) {
        const auto entry = reader->entryAt(i);
        if (!entry)
            return Unexpected(verificationFailed(inventoryMismatch));
        if (entry->kind != ZipReader::EntryKind::file)
            continue;
        collected.insert(entry->path.normalized(QString::NormalizationForm_C));
        ++collectedCount;
    }
    // The set swallows repeats, the counter does not: files a, a and the manifest give a count of
    // 3 but a set of 2, and the archive is refused.
    if (collectedCount != collected.size())
        return Unexpected(verificationFailed(inventoryMismatch));
    if (collected != expectedPaths)
        return Unexpected(verificationFailed(inventoryMismatch));

    const auto manifestEntry = reader->entry(BackupManifest::fileName);
    if (!manifestEntry)
        return Unexpected(verificationFailed(BackupManifest::fileName + QStringLiteral(" is missing")));
    QByteArray manifestBytes;
    bool tooLarge = false;
    QString extractError;
    const auto manifestRead = reader->extract(*manifestEntry, 16384, [&](const char* data, qint64 n) {
        // Tested before appending, so the buffer never grows past the limit; a manifest of exactly
        // maxBytes is still accepted.
        if (manifestBytes.size() + n > BackupManifest::maxBytes) {
            tooLarge = true;
            return false;
        }
        manifestBytes.append(data, n);
        return true;
    }, &extractError);
    // Asked before the reader's result, so that a stop requested by the callback is reported as
    // the size problem it is.
    if (tooLarge)
        return Unexpected(verificationFailed(BackupManifest::fileName + QStringLiteral(" is larger than a manifest may be")));
    if (manifestRead != ZipReader::ExtractResult::completed)
        return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, extractError));
    const auto archived = BackupManifest::decode(manifestBytes);
    if (!archived)
        return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, archived.error()));
    // Entries are compared in order and field by field. The creation date takes no part.
    if (archived->formatVersion != expected.formatVersion || archived->entries != expected.entries)
        return Unexpected(verificationFailed(QStringLiteral("the archived manifest changed during creation")));

    qint64 total = 0;
    for (const BackupManifestEntry& entry : expected.entries)
        total += entry.byteSize;
    qint64 done = 0;
    for (const BackupManifestEntry& expectedEntry : expected.entries) {
        const auto entry = reader->entry(expectedEntry.relativePath);
        if (!entry)
            return Unexpected(verificationFailed(expectedEntry.relativePath + QStringLiteral(" is missing")));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        qint64 size = 0;
        const auto result = reader->extract(*entry, 16384, [&](const char* data, qint64 n) {
            if (eachChunk)
                eachChunk();
            size += n;
            // size already exceeds the recorded value here, so the check after the extraction
            // refuses the file.
            if (size > expectedEntry.byteSize)
                return false; // inflating past its recorded size: read no further
            hash.addData(QByteArrayView(data, n));
            done += n;
            // Progress runs over all files together: with sizes 300 and 100, the end of the first
            // reports 0.75. When every file is empty the total is 0, and the test avoids dividing
            // by it.
            if (progress && total > 0)
                progress(double(done) / double(total));
            return true;
        }, &extractError);
        if (result == ZipReader::ExtractResult::failed)
            return Unexpected(ExportError::atStep(ExportError::Kind::archiveVerificationFailed, extractError));
        // The size also catches a file that ends early; the digest catches changed bytes of the
        // same length. Both sides write the digest with toHex, so plain text comparison is enough.
        if (size != expectedEntry.byteSize || QString::fromLatin1(hash.result().toHex()) != expectedEntry.sha256)
            return Unexpected(
                verificationFailed(expectedEntry.relativePath + QStringLiteral(" failed size or SHA-256 validation")));
    }
    return {};
}

} // namespace mirefell
