// Exports of a document (DOCX, submission DOCX, RTF, PDF) into new files of the temporary
// folder, the completion of submission options from the author's settings, and share files.
#include "services/library/LibraryExporter.h"

#include "models/writing/DocumentCodec.h"
#include "models/writing/SubmissionPreferences.h"
#include "platform/FileCoordinator.h"
#include "platform/PrivateFolder.h"
#include "platform/SanitizedFileName.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/text/RtfWriter.h"
#include "services/library/LibraryFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {
const QString kTitlePlaceholder = QStringLiteral("[Manuscript Title]");

using Encoder = LibraryExporter::Encoder;

// The program's private temporary folder, and whether it could be had. When it cannot (the
// system's temporary folder went away, or the folder is not ours), its path is kept but nothing
// is made there, so a write fails instead of landing in the working folder (Qt answers no path
// when the folder named by TMPDIR is missing) or where others can read it.
struct TemporaryFolder {
    QString path;
    bool usable = false;
};

TemporaryFolder temporaryFolder()
{
    if (const QString root = privateTemporaryRoot(); !root.isEmpty())
        return {root, true};
    const QString named = qEnvironmentVariable("TMPDIR");
    return {QDir(QDir::isAbsolutePath(named) ? QDir::cleanPath(named) : QStringLiteral("/tmp"))
                .filePath(QFileInfo(privateTemporaryRootPath()).fileName()),
            false};
}

// Runs off the GUI thread on copies: encodes, then writes through the coordinator, which puts
// the bytes in a sibling temporary file and renames it into place, so a failed export leaves no
// file and no temporary behind.
LibraryExporter::ExportResult encodeAndWrite(const LibraryFiles& files, const WritingDocument& document,
                                             const AttributedString& text, const QString& path, const Encoder& encode)
{
    // The export's own private folder goes with a failure (only ever when it is empty).
    const auto failed = [&path](LibraryError error) -> LibraryExporter::ExportResult {
        QDir().rmdir(QFileInfo(path).absolutePath());
        return Unexpected(std::move(error));
    };
    auto bytes = encode(document, text);
    if (!bytes)
        return failed(LibraryError::fromFormat(bytes.error()));
    // The export folder is never made here: a folder that went away fails the export.
    auto written = files.coordinator().write(path, *bytes);
    if (!written)
        return failed(LibraryError::fromFile(written.error()));
    return path;
}

bool isShareReplaced(QChar c)
{
    switch (c.unicode()) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        return true;
    default:
        return c.category() == QChar::Other_Control;
    }
}

// Replaces the share characters and control characters, then trims white space, line breaks
// and full stops from both ends.
QString cleanedShareName(const QString& text)
{
    QString cleaned = text;
    for (QChar& c : cleaned) {
        if (isShareReplaced(c))
            c = u'_';
    }
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    const auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    while (start < end && trimmable(cleaned.at(start)))
        ++start;
    while (end > start && trimmable(cleaned.at(end - 1)))
        --end;
    return cleaned.mid(start, end - start);
}

// The last component of a text read as a path ("Notes/Chapter Two" gives "Chapter Two").
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}
} // namespace

// ---- names ---------------------------------------------------------------------------------

QString LibraryExporter::temporaryExportURL(const QString& filename, const QString& fileExtension)
{
    // The file waits in a folder of its own, readable by the author alone, until it is installed
    // (and the folder goes with it). When no folder can be made, the path names one that does
    // not exist, so the write fails instead of landing where others can read it.
    const TemporaryFolder root = temporaryFolder();
    const QString folder = QDir(root.path).filePath(QStringLiteral("Mirefell_DocumentExport_") + Uuid::make());
    // A temporary folder that went away is not made again: the export fails instead.
    if (root.usable)
        createPrivateFolder(folder);
    return QDir(folder).filePath(filename + u'-' + Uuid::make() + u'.' + fileExtension);
}

Expected<QString, LibraryError> LibraryExporter::createTemporaryDocumentShareFile(const QByteArray& data,
                                                                                 const QString& title,
                                                                                 const QString& pathExtension,
                                                                                 FileCoordinator& coordinator)
{
    QString name = cleanedShareName(lastPathComponent(title));
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const QString extension = cleanedShareName(pathExtension);
    const TemporaryFolder root = temporaryFolder();
    const QString folder = QDir(root.path).filePath(QStringLiteral("Mirefell_DocumentShare_") + Uuid::make());
    const QString file = QDir(folder).filePath(extension.isEmpty() ? name : name + u'.' + extension);
    const auto fail = [&](const FileError& error) -> Expected<QString, LibraryError> {
        QDir(folder).removeRecursively();
        return Unexpected(LibraryError::fromFile(error));
    };
    if (!root.usable || !createPrivateFolder(folder))
        return fail({FileError::Kind::WriteFailed, folder, QStringLiteral("The folder could not be created.")});
    if (auto written = coordinator.write(file, data); !written)
        return fail(written.error());
    return file;
}

// ---- submission options --------------------------------------------------------------------

QString LibraryExporter::resolvedSubmissionField(const std::optional<QString>& preferred, const QString& stored,
                                                 const QString& placeholder)
{
    if (preferred) {
        const QString given = preferred->trimmed();
        if (!given.isEmpty() && given != placeholder)
            return given;
    }
    // A stored text is used even when it reads as the placeholder.
    return SubmissionPreferences::resolvedField(stored, placeholder);
}

ManuscriptSubmissionOptions LibraryExporter::resolvedSubmissionOptions(
    const std::optional<ManuscriptSubmissionOptions>& preferred, const QString& documentTitle) const
{
    const ManuscriptSubmissionOptions placeholders;
    const ManuscriptSubmissionOptions stored = SubmissionPreferences::resolved(m_settings);
    ManuscriptSubmissionOptions resolved = stored;
    for (QString ManuscriptSubmissionOptions::*field :
         {&ManuscriptSubmissionOptions::authorLastName, &ManuscriptSubmissionOptions::authorName,
          &ManuscriptSubmissionOptions::streetAddress, &ManuscriptSubmissionOptions::cityStatePostal,
          &ManuscriptSubmissionOptions::emailAddress, &ManuscriptSubmissionOptions::phoneNumber})
        resolved.*field = resolvedSubmissionField(preferred ? std::optional<QString>((*preferred).*field) : std::nullopt,
                                                  stored.*field, placeholders.*field);

    const QString title = (preferred ? preferred->manuscriptTitle : kTitlePlaceholder).trimmed();
    if (title.isEmpty() || title == kTitlePlaceholder)
        resolved.manuscriptTitle = documentTitle.isEmpty() ? kTitlePlaceholder : documentTitle;
    else
        resolved.manuscriptTitle = title;

    // Given options carry their own choices; without them the stored ones (already in `resolved`) count.
    if (preferred) {
        resolved.includeTitlePage = preferred->includeTitlePage;
        resolved.appendTheEnd = preferred->appendTheEnd;
        resolved.wordCountMode = preferred->wordCountMode;
    }
    return resolved;
}

QString LibraryExporter::resolvedExportAuthorName() const
{
    return SubmissionPreferences::authorLastName.value(m_settings).trimmed();
}

LibraryExporter::PdfExportRequest LibraryExporter::pdfExportRequest(const WritingDocument& document) const
{
    PdfExportRequest request;
    request.title = document.title.isEmpty() ? QStringLiteral("Untitled") : document.title;
    request.author = resolvedExportAuthorName();
    // Every PDF of the library's export is laid out on the default pages.
    request.configuration = PageConfiguration::defaults();
    return request;
}

// ---- exports -------------------------------------------------------------------------------

LibraryExporter::LibraryExporter(Settings& settings, FileCoordinator& coordinator)
    : m_settings(settings), m_coordinator(coordinator)
{
}

QCoro::Task<LibraryExporter::ExportResult> LibraryExporter::writeExport(WritingDocument document, QString path,
                                                                        Encoder encode)
{
    // Copies taken now: what the author types after this point is not part of the export.
    const AttributedString text = document.content;
    QFuture<ExportResult> future = QtConcurrent::run([files = LibraryFiles(m_coordinator), document, text, path, encode] {
        return encodeAndWrite(files, document, text, path, encode);
    });
    co_return co_await m_scope(future);
}

QCoro::Task<LibraryExporter::ExportResult> LibraryExporter::exportDocX(WritingDocument document)
{
    const QString path = temporaryExportURL(sanitizedFileName(document.title), QStringLiteral("docx"));
    // The document's DOCX as a DOCX file of its own would hold it.
    return writeExport(std::move(document), path, [](const WritingDocument& d, const AttributedString& text) {
        return d.exportAsDocX(text);
    });
}

QCoro::Task<LibraryExporter::ExportResult> LibraryExporter::exportRTF(WritingDocument document)
{
    const QString path = temporaryExportURL(sanitizedFileName(document.title), QStringLiteral("rtf"));
    return writeExport(std::move(document), path, [](const WritingDocument&, const AttributedString& text) {
        return Expected<QByteArray, FormatError>(RtfWriter::write(text));
    });
}

QCoro::Task<LibraryExporter::ExportResult> LibraryExporter::exportSubmissionDocX(
    WritingDocument document, std::optional<ManuscriptSubmissionOptions> options)
{
    const ManuscriptSubmissionOptions resolved = resolvedSubmissionOptions(options, document.title);
    const QString path = temporaryExportURL(sanitizedFileName(document.title) + QStringLiteral("-submission"),
                                            QStringLiteral("docx"));
    return writeExport(std::move(document), path, [resolved](const WritingDocument& d, const AttributedString& t) {
        return d.exportAsSubmissionDocX(t, resolved);
    });
}

QCoro::Task<LibraryExporter::ExportResult> LibraryExporter::exportPDFInBackground(WritingDocument document)
{
    if (!m_pdfExporter)
        co_return Unexpected(LibraryError::other(pdfExportUnavailableMessage));
    const PdfExportRequest request = pdfExportRequest(document);
    const QString path = temporaryExportURL(sanitizedFileName(document.title), QStringLiteral("pdf"));
    // The exporter builds its own text document from the copied text, so the layout of a whole
    // book runs on a worker thread and the window stays responsive.
    QFuture<ExportResult> future =
        QtConcurrent::run([exporter = m_pdfExporter, text = document.content, request, path]() -> ExportResult {
            auto result = exporter(text, request, path);
            if (!result)
                return Unexpected(LibraryError::other(result.error()));
            return *result;
        });
    co_return co_await m_scope(future);
}

LibraryExporter::ExportResult LibraryExporter::exportPDF(const WritingDocument& document) const
{
    if (!m_pdfExporter)
        return Unexpected(LibraryError::other(pdfExportUnavailableMessage));
    const PdfExportRequest request = pdfExportRequest(document);
    const QString path = temporaryExportURL(sanitizedFileName(document.title), QStringLiteral("pdf"));
    // Layout runs on this thread, as the text layout of the PDF writer requires.
    auto result = m_pdfExporter(document.content, request, path);
    if (!result)
        return Unexpected(LibraryError::other(result.error()));
    return *result;
}

} // namespace mirefell
