#include "services/library/LibraryDocumentContent.h"

#include "models/writing/DocumentCodec.h"
#include "platform/FileCoordinator.h"
#include "services/library/LibraryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

bool decodesOffTheGuiThread(DocumentFormat format)
{
    return format == DocumentFormat::rtf || format == DocumentFormat::plainText || format == DocumentFormat::doc;
}

DocumentFormat documentFormatOfFile(const QString& path)
{
    return documentFormatForFileExtension(QFileInfo(path).suffix());
}

PrefetchedDocumentFiles prefetchDocumentFiles(FileCoordinator& coordinator,
                                              const std::vector<std::pair<QString, DocumentFormat>>& files)
{
    struct Job {
        QString path;
        DocumentFormat format;
        PrefetchedDocumentFile result{Unexpected(LibraryError::missingFile()), std::nullopt, DocumentFormat::rtf};
    };
    std::vector<Job> jobs;
    jobs.reserve(files.size());
    for (const auto& [path, format] : files)
        jobs.push_back({path, format});
    QtConcurrent::blockingMap(jobs, [&coordinator](Job& job) {
        auto bytes = coordinator.read(job.path, documentcodec::maximumFileBytes);
        if (!bytes) {
            job.result.bytes = Unexpected(LibraryError::fromFile(bytes.error()));
            return;
        }
        if (decodesOffTheGuiThread(job.format))
            job.result.content = documentcodec::readText(*bytes, job.format);
        job.result.bytes = std::move(*bytes);
    });
    PrefetchedDocumentFiles prefetched;
    for (auto& job : jobs) {
        job.result.format = job.format;
        prefetched.insert(job.path, std::move(job.result));
    }
    return prefetched;
}

Expected<QByteArray, LibraryError> readDocumentBytes(const LibraryFiles& files, const QString& path,
                                                     const PrefetchedDocumentFiles& prefetched)
{
    const auto it = prefetched.constFind(QDir::cleanPath(path));
    if (it != prefetched.constEnd())
        return it->bytes;
    return files.read(path);
}

Expected<AttributedString, FormatError> decodeDocumentBytes(const QString& path, const QByteArray& bytes,
                                                            DocumentFormat format,
                                                            const PrefetchedDocumentFiles& prefetched)
{
    const auto it = prefetched.constFind(QDir::cleanPath(path));
    if (it != prefetched.constEnd() && it->content && it->format == format && it->bytes && *it->bytes == bytes)
        return *it->content;
    return documentcodec::readText(bytes, format);
}

QFuture<Expected<QByteArray, FormatError>> encodeInBackground(const WritingDocument& document)
{
    WritingDocument copy = document;
    copy.originalFormat = document.savedFormat();
    return QtConcurrent::run([copy] { return copy.serializeContent(copy.content); });
}

} // namespace mirefell
