/*
 * Turns a writing document into a file of the chosen format in a temporary folder of its own and
 * hands back the path. exportDocument drives the work: audio goes to the narration service, while
 * other supported formats are snapshotted and written by writeFormat on a pool thread. Progress
 * returns to the application's thread as queued calls, and cancellation reaches the worker through
 * a shared atomic flag. Exports may overlap, so a generation number decides which one may touch
 * the published state. Failures travel as DocumentExportError values, and a failed or cancelled
 * write takes its folder with it.
 */
#include "services/export/DocumentExportService.h"

#include "platform/PrivateFolder.h"
#include "models/writing/DocumentCodec.h"
#include "models/writing/WritingDocument.h"
#include "platform/Settings.h"
#include "services/pages/PageConfigurationStore.h"
#include "platform/FileCoordinator.h"
#include "platform/Uuid.h"
#include "platform/text/LinkTargets.h"
#include "platform/text/MarkdownFormat.h"
#include "platform/text/RtfWriter.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/export/EPUBPackageWriter.h"
#include "services/export/FinalDraftWriter.h"
#include "services/export/RichTextHTMLConverter.h"

#include <QDir>

#include <cerrno>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace mirefell {

namespace {

using Kind = DocumentExportError::Kind;

Expected<void, DocumentExportError> writeBytes(const QString& path, const QByteArray& bytes)
{
    // The coordinator's own message is preferred; the path is named only when that message is
    // empty, so the author never sees a blank error.
    if (auto written = FileCoordinator::shared().write(path, bytes); !written)
        return Unexpected(DocumentExportError::of(Kind::fileSystem, written.error().message.isEmpty()
                                                                        ? QStringLiteral("Could not write %1").arg(path)
                                                                        : written.error().message));
    return {};
}

// A YAML double-quoted scalar: backslash, quote and control characters escaped.
QString yamlQuoted(const QString& value)
{
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0x85 || c.unicode() == 0x2028
                || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// Puts a backslash before characters that Markdown could read as markup, so the title shows as
// typed: "C# *Basics*" becomes "C\# \*Basics\*".
QString headingEscaped(const QString& title)
{
    QString out;
    for (QChar c : title) {
        if (QStringView(u"\\`*_[]#!").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// Link targets a Markdown reader takes as one target, and only the schemes a reader may follow.
AttributedString markdownSafeLinks(AttributedString text)
{
    // Changes are collected first and applied after the walk, so the runs are not altered while
    // they are being enumerated.
    std::vector<std::pair<TextRange, std::optional<QString>>> changes;
    text.enumerateRuns({0, text.length()}, [&](const TextAttributes& a, TextRange range) {
        if (!a.link)
            return;
        if (!isAllowedLinkTarget(*a.link)) {
            // Only the link is dropped; the linked words stay in the text.
            changes.push_back({range, std::nullopt});
            return;
        }
        // Spaces and parentheses would end a Markdown target early, so they are encoded: "notes
        // (1)" becomes "notes%20%281%29". The percent sign is among the characters left alone,
        // otherwise an existing "%20" would turn into "%2520". The result is pure ASCII, which
        // makes the Latin-1 conversion lossless.
        const QByteArray encoded = QUrl::toPercentEncoding(*a.link, "!#$&'*+,/:;=?@[]~%");
        const QString target = QString::fromLatin1(encoded);
        if (target != *a.link)
            changes.push_back({range, target});
    });
    for (const auto& [range, target] : changes)
        text.modifyAttributes(range, [&](TextAttributes& a) { a.link = target; });
    return text;
}

} // namespace

DocumentExportService& DocumentExportService::shared()
{
    // Created on first use and never deleted, so no destructor runs during static teardown at
    // exit.
    static DocumentExportService* service = new DocumentExportService();
    return *service;
}

DocumentExportService::DocumentExportService(QObject* parent) : QObject(parent) {}

void DocumentExportService::setExporting(bool value)
{
    if (m_isExporting == value)
        return;
    // Stored before the signal, so a slot that reads the property sees the new value.
    m_isExporting = value;
    emit isExportingChanged(value);
}

void DocumentExportService::setProgress(double value)
{
    if (m_exportProgress == value)
        return;
    m_exportProgress = value;
    emit exportProgressChanged(value);
}

void DocumentExportService::cancel()
{
    // Raises the flag of the latest export and returns at once; a file being written stops only
    // when its worker next looks. With no export running the pointer is empty and nothing happens.
    if (m_cancelled)
        m_cancelled->store(true);
}

QString DocumentExportService::sanitizeFilename(const QString& title)
{
    QString out = title;
    // Each character is replaced by one underscore, so "Part 1: Who?" becomes "Part 1_ Who_".
    // Trimming comes last and removes only outer white space.
    for (QChar c : QStringView(u"/\\?%*|\"<>:"))
        out.replace(c, u'_');
    return out.trimmed();
}

QString DocumentExportService::exportBaseName(const QString& title)
{
    QString base = sanitizeFilename(title);
    // The one character besides "/" that no file name here can hold.
    base.remove(QChar(0));
    // A leading dot would make the file hidden on Unix systems, so ".notes" becomes
    // "Untitled.notes", and an empty title becomes "Untitled". The test must follow the removal of
    // null characters, which can itself leave the name empty.
    if (base.isEmpty() || base.startsWith(u'.'))
        base = QStringLiteral("Untitled") + (base.isEmpty() ? QString() : base);
    return base;
}

AttributedString DocumentExportService::exportSnapshot(const AttributedString& content)
{
    AttributedString snapshot = content;
    // Without a GUI application there is no palette to compare with, so the copy keeps its
    // colours.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return snapshot;
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Text);
    const QColor windowText = palette.color(QPalette::WindowText);
    // Only a light "text colour" is the dark appearance's; black text stays as the author set it.
    const auto isAppearanceColour = [&](const QColor& c) {
        // Lightness runs from 0 to 255: white (255) that equals a palette colour counts, black (0)
        // does not. rgb() leaves alpha out of the comparison.
        return c.lightness() > 128 && (c.rgb() == text.rgb() || c.rgb() == windowText.rgb());
    };
    std::vector<TextRange> ranges;
    snapshot.enumerateRuns({0, snapshot.length()}, [&](const TextAttributes& a, TextRange range) {
        if (a.foregroundColor && isAppearanceColour(*a.foregroundColor))
            ranges.push_back(range);
    });
    // Clearing the colour, rather than setting black, leaves the choice to whatever opens the
    // file.
    for (const TextRange& range : ranges)
        snapshot.modifyAttributes(range, [](TextAttributes& a) { a.foregroundColor.reset(); });
    return snapshot;
}

QString DocumentExportService::markdownText(const WritingDocument& document, bool includeFrontMatter, bool includeTitle)
{
    QString out;
    if (includeFrontMatter) {
        out += QStringLiteral("---\n");
        out += QStringLiteral("title: ") + yamlQuoted(document.title) + u'\n';
        // The quoted Z is literal text, so the time must be converted to UTC first: 14:00 at UTC+2
        // is written as 12:00:00Z.
        out += QStringLiteral("created: ") + document.lastModified.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")) + u'\n';
        out += QStringLiteral("id: ") + Uuid::canonical(document.id) + u'\n';
        out += QStringLiteral("type: document\n");
        out += QStringLiteral("---\n\n");
    }
    if (includeTitle)
        out += QStringLiteral("# ") + headingEscaped(document.title) + QStringLiteral("\n\n");
    if (!document.content.isEmpty())
        out += MarkdownFormat::toMarkdownFile(markdownSafeLinks(document.content));
    return out;
}

// Runs on the worker thread and works from its arguments alone. Only the ePUB writer receives the
// control; the other formats are built in memory in one go, so for them cancellation is noticed
// only by the checks around this call.
Expected<void, DocumentExportError> DocumentExportService::writeFormat(const WritingDocument& document,
                                                                       DocumentExportFormat format, const QString& path,
                                                                       const std::optional<EPUBMetadata>& metadata,
                                                                       const ExportControl& control,
                                                                       const std::optional<PageConfiguration>& /*page*/)
{
    switch (format) {
    case DocumentExportFormat::epub:
        return EPUBPackageWriter::exportToEPUB(document.content, metadata ? *metadata : EPUBMetadata::defaultFor(document.title),
                                               path, control);
    case DocumentExportFormat::html:
        return writeBytes(path, RichTextHTMLConverter::generateFullHTML(document).toUtf8());
    case DocumentExportFormat::markdown:
        return writeBytes(path, markdownText(document).toUtf8());
    case DocumentExportFormat::plainText:
        return writeBytes(path, document.content.string().toUtf8());
    case DocumentExportFormat::rtf: {
        const QByteArray data = RtfWriter::write(document.content);
        // An empty array counts as failure, so no zero-byte file is passed off as an export.
        if (data.isEmpty())
            return Unexpected(DocumentExportError::of(Kind::failedToCreateFile));
        return writeBytes(path, data);
    }
    case DocumentExportFormat::docx: {
        // The document's content alone: the file's page setup is left to the word processor.
        auto bytes = documentcodec::writeDocX(document.content, std::nullopt);
        if (!bytes)
            return Unexpected(DocumentExportError::of(Kind::other, bytes.error().description()));
        return writeBytes(path, *bytes);
    }
    case DocumentExportFormat::finalDraft:
        return writeBytes(path, FinalDraftWriter::generateFinalDraftXML(document).toUtf8());
    // Named one by one instead of using a default, and answered with unsupportedFormat below.
    // Audio never gets this far from exportDocument, which handles it earlier.
    case DocumentExportFormat::pdf:
    case DocumentExportFormat::submissionManuscript:
    case DocumentExportFormat::audioNarration:
    case DocumentExportFormat::audiobook:
        break;
    }
    return Unexpected(DocumentExportError::of(Kind::unsupportedFormat));
}

// Parameters are taken by value because the coroutine outlives the call: a reference could dangle
// after the first suspension.
QCoro::Task<DocumentExportService::Result> DocumentExportService::exportDocument(
    WritingDocument document, DocumentExportFormat format, std::optional<EPUBMetadata> metadata,
    std::optional<AudiobookExportOptions> audiobookOptions)
{
    // A new export may begin while another runs: it becomes the one that progress and cancel
    // follow, and the earlier one runs on to its own end.
    QPointer<DocumentExportService> self(this);
    // If export 1 is running and export 2 starts, the member becomes 2 while export 1 still holds
    // 1, so its later progress and finish are ignored.
    const quint64 generation = ++m_generation;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    setExporting(true);
    setProgress(0);
    // Every exit below has to call this, or the service would go on reporting an export. The weak
    // pointer covers a service destroyed during a suspension. Capturing by reference works because
    // the lambda is called only from this coroutine, whose frame holds the locals.
    const auto finish = [&] {
        if (self && self->m_generation == generation) {
            self->setExporting(false);
            self->setProgress(1);
            self->m_cancelled.reset();
        }
    };

    if (exportformat::isAudio(format)) {
        auto& audio = AudioNarrationExportService::shared();
        QCoro::Task<AudioNarrationExportService::Result> task =
            format == DocumentExportFormat::audiobook
                ? audio.exportAudiobook(document, audiobookOptions)
                : audio.exportDocument(document);
        const AudioNarrationExportService::Result result = co_await std::move(task);
        finish();
        if (!result) {
            // Cancellation keeps its own kind, so that callers can stay silent instead of showing
            // an error.
            if (result.error().isCancellation())
                co_return Unexpected(DocumentExportError::of(Kind::cancelled));
            co_return Unexpected(DocumentExportError::of(Kind::other, result.error().description()));
        }
        co_return result->filePath;
    }

    if (format == DocumentExportFormat::pdf || format == DocumentExportFormat::submissionManuscript) {
        finish();
        co_return Unexpected(DocumentExportError::of(Kind::unsupportedFormat));
    }

    // Private to the author: the exported manuscript waits here until it is saved or shared.
    errno = 0;
    // errno is zeroed just before, so a non-zero value afterwards is not left over from an earlier
    // call.
    const QString folder = createPrivateTemporaryFolder(QStringLiteral("Mirefell_DocumentExport_"));
    if (folder.isEmpty()) {
        // The file system's own reason, as it gave it.
        const int reason = errno;
        // errno was copied first because the signals sent from here run other code that may
        // overwrite it.
        finish();
        co_return Unexpected(DocumentExportError::of(
            Kind::fileSystem, reason != 0 ? qt_error_string(reason)
                                          : QStringLiteral("Could not create the folder %1")
                                                .arg(privateTemporaryRootPath() + QStringLiteral("/Mirefell_DocumentExport_…"))));
    }
    // "Part 1: Who?" exported as Markdown ends in "Part 1_ Who_.md". The folder is new for each
    // export, so equal titles do not collide.
    const QString path = QDir(folder).filePath(exportBaseName(document.title) + u'.' + exportformat::fileExtension(format));

    // The copy the worker writes from; edits made from here on do not reach the file.
    document.content = exportSnapshot(document.content);
    // The pages the document is laid out on in the editor and the PDF.
    const PageConfiguration page = PageConfigurationStore(Settings::standard())
                                       .configuration(Uuid::canonical(document.id), document.title);
    ExportControl control;
    control.cancelled = cancelled;
    // Called from the worker, so it only posts the value; the service is touched on the
    // application's thread.
    control.progress = [self, generation](double value) {
        QMetaObject::invokeMethod(
            qApp, [self, generation, value] {
                // A queued value can arrive late. It is dropped if the service is gone, a newer
                // export has taken over, or this one has finished, where it would pull progress
                // back from 1.
                if (self && self->m_generation == generation && self->m_isExporting)
                    self->setProgress(value);
            },
            Qt::QueuedConnection);
    };
    // Everything is captured by value, so the worker shares no document with the editor and does
    // not need the service to stay alive.
    QFuture<Expected<void, DocumentExportError>> future =
        QtConcurrent::run([document, format, path, metadata, control, page]() -> Expected<void, DocumentExportError> {
            // The task may have waited for a free pool thread, and a cancel in that time saves the
            // whole write.
            if (control.isCancelled())
                return Unexpected(DocumentExportError::of(Kind::cancelled));
            auto written = writeFormat(document, format, path, metadata, control, page);
            // A file completed after the cancel is still reported as cancelled, which makes the
            // code below remove it. A real write error keeps its own message.
            if (written && control.isCancelled())
                return Unexpected(DocumentExportError::of(Kind::cancelled));
            return written;
        });
    const Expected<void, DocumentExportError> written = co_await future;
    // Covers failure and cancellation alike, including a partly written file. On success the
    // folder stays, since the returned path points into it.
    if (!written)
        QDir(folder).removeRecursively();
    finish();
    if (!written)
        co_return Unexpected(written.error());
    co_return path;
}

} // namespace mirefell
