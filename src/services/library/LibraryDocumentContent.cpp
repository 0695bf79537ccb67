/*
 * Turns document bytes into styled content or plain text, and documents back into bytes.
 * prefetchDocumentFiles reads a batch on pool threads and decodes some formats there;
 * readDocumentBytes and decodeDocumentBytes then answer from that batch, and read or decode on the
 * spot what it lacks. plainTextOffTheGuiThread has routes of its own for DOCX, HTML and Markdown,
 * and encodeInBackground serializes a copy on a pool thread.
 */
#include "services/library/LibraryDocumentContent.h"

#include "models/writing/DocumentCodec.h"
#include "platform/FileCoordinator.h"
#include "platform/docx/DocXReader.h"
#include "platform/text/MarkdownFormat.h"
#include "services/library/LibraryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

namespace mirefell {

// Names the formats prefetchDocumentFiles decodes on a pool thread; for others it fetches only
// bytes, and decodeDocumentBytes decodes them in its caller's thread.
bool decodesOffTheGuiThread(DocumentFormat format)
{
    return format == DocumentFormat::rtf || format == DocumentFormat::plainText || format == DocumentFormat::doc;
}

namespace {

// The text runs of a DOCX main part: paragraphs end in a line break, tabs and breaks count as
// white space, deleted runs are left out.
std::optional<QString> docxPlainText(const QByteArray& bytes)
{
    // The import's own limits: a file a sync tool delivers is as foreign as one the author opens.
    const auto xml = DocXReader::readDocumentPart(bytes);
    if (!xml)
        return std::nullopt;
    QString text;
    QXmlStreamReader reader(*xml);
    // A depth, not a flag, so that nested deletions end only with the outermost one. Runs a,
    // deleted b and c in one paragraph give "ac" and a line break.
    int deleted = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        const QStringView name = reader.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"del")
                ++deleted;
            else if (deleted == 0 && name == u"t")
                text += reader.readElementText();
            else if (deleted == 0 && (name == u"tab" || name == u"br" || name == u"cr"))
                text += name == u"tab" ? u'\t' : u'\n';
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"del" && deleted > 0)
                --deleted;
            else if (name == u"p")
                text += u'\n';
        }
    }
    // Text collected before a parse error is thrown away, so broken XML does not pass for a
    // shorter document.
    if (reader.hasError())
        return std::nullopt;
    return text;
}

// Markup left out, character references resolved: what a reader sees of HTML or Markdown, near
// enough to count its words.
QString textBetweenTags(QString source)
{
    // What is never shown: the head, styles and scripts.
    static const QRegularExpression hidden(QStringLiteral("<(head|style|script)\\b.*</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::InvertedGreedinessOption);
    // Goes before the tag walk, which drops tags but would keep the script or style text between
    // them. The inverted greediness stops at the first matching end tag, so text between two
    // scripts stays.
    source.remove(hidden);
    QString text;
    text.reserve(source.size());
    bool inTag = false;
    for (const QChar c : source) {
        if (inTag) {
            if (c == u'>') {
                inTag = false;
                // The space keeps neighbouring blocks apart: a paragraph "one" followed directly
                // by a paragraph "two" must not read as "onetwo".
                text += u' ';
            }
        } else if (c == u'<') {
            inTag = true;
        } else {
            text += c;
        }
    }
    // The ampersand comes last: replaced earlier, &amp;lt; would become &lt; and then a bare angle
    // bracket, which the page does not show.
    static const std::pair<const char*, const char*> entities[] = {
        {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        text.replace(QLatin1String(entity), QLatin1String(character));
    return text;
}

} // namespace

std::optional<QString> plainTextOffTheGuiThread(const QByteArray& bytes, DocumentFormat format)
{
    switch (format) {
    case DocumentFormat::docx: return docxPlainText(bytes);
    case DocumentFormat::html: return textBetweenTags(QString::fromUtf8(bytes));
    case DocumentFormat::markdown:
        // Read as the editor reads it: what the author sees, without emphasis marks, escapes
        // or the front matter.
        if (auto read = MarkdownFormat::read(bytes))
            return read->content.string();
        return std::nullopt;
    case DocumentFormat::rtf:
    case DocumentFormat::doc:
    case DocumentFormat::plainText:
        if (auto decoded = documentcodec::readText(bytes, format))
            return decoded->string();
        return std::nullopt;
    }
    return std::nullopt;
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
    // blockingMap returns once all jobs are done, so the references stay valid. Each job writes
    // only its own element, which needs no lock, but coordinator.read runs on several threads at
    // once.
    QtConcurrent::blockingMap(jobs, [&coordinator](Job& job) {
        auto bytes = coordinator.read(job.path, documentcodec::maximumFileBytes);
        if (!bytes) {
            job.result.bytes = Unexpected(LibraryError::fromFile(bytes.error()));
            return;
        }
        if (decodesOffTheGuiThread(job.format))
            job.result.content = documentcodec::readText(*bytes, job.format);
        // Moved only after the decoding above, which still needs the bytes.
        job.result.bytes = std::move(*bytes);
    });
    PrefetchedDocumentFiles prefetched;
    for (auto& job : jobs) {
        job.result.format = job.format;
        // Lookups clean their path while this key is stored as given, so callers must pass cleaned
        // paths; another spelling is missed and the file read again.
        prefetched.insert(job.path, std::move(job.result));
    }
    return prefetched;
}

Expected<QByteArray, LibraryError> readDocumentBytes(const LibraryFiles& files, const QString& path,
                                                     const PrefetchedDocumentFiles& prefetched)
{
    const auto it = prefetched.constFind(QDir::cleanPath(path));
    // A failed prefetch is an answer too: its error is returned without a second read.
    if (it != prefetched.constEnd())
        return it->bytes;
    return files.read(path);
}

Expected<AttributedString, FormatError> decodeDocumentBytes(const QString& path, const QByteArray& bytes,
                                                            DocumentFormat format,
                                                            const PrefetchedDocumentFiles& prefetched)
{
    const auto it = prefetched.constFind(QDir::cleanPath(path));
    // Prefetched content counts only for the same format and the very same bytes, so a file that
    // changed since is decoded anew. A stored decoding failure is returned as it is.
    if (it != prefetched.constEnd() && it->content && it->format == format && it->bytes && *it->bytes == bytes)
        return *it->content;
    return documentcodec::readText(bytes, format);
}

QFuture<Expected<QByteArray, FormatError>> encodeInBackground(const WritingDocument& document)
{
    // The worker gets its own copy, so the caller may edit or drop the document meanwhile, and the
    // format set here does not reach the caller's document.
    WritingDocument copy = document;
    copy.originalFormat = document.savedFormat();
    return QtConcurrent::run([copy] { return copy.serializeContent(copy.content); });
}

} // namespace mirefell
