// mirefell-convert IN OUT
// Reads IN through the document import (kind detected from its bytes, content type and
// extension) and writes OUT in the format its extension names, through the document's own
// serialisation; an OUT ending in ".submission.docx" is written as a submission manuscript
// (title page, manuscript layout, running header). compare-with-pandoc.sh times DOCX export
// and import of a 200,000-word manuscript beside pandoc. Prints one "step seconds" line per step,
// and after the import the peak resident memory it took ("import_peak_mb"); with input it cannot read it prints
// the error the author would see and exits with status 1. An OUT ending in ".m4a" or ".m4b" is
// a narration of the text (an audiobook with chapters from its headings for ".m4b"); one ending in
// ".pdf" is the PDF of the paginated editor's pages. An OUT ending in ".epub", ".html", ".md",
// ".txt", ".rtf" or ".fdx" is written by the export writer of that format.

#include "models/writing/DocumentFormat.h"
#include "services/audio/AudioNarrationExportService.h"
#include "services/export/DocumentExportService.h"
#include "services/export/PDFExportService.h"
#include "services/import/DocumentImportService.h"
#include "support/BenchFigures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>

using namespace mirefell;

namespace {

// Runs a task to its end on the event loop (its result type has no default value).
template <class T>
T waitForResult(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); }());
    return std::move(*result);
}

void step(const char* name, QElapsedTimer& timer)
{
    std::printf("%s %.3f\n", name, timer.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    timer.restart();
}


int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // A smoke run converts a short Markdown text of its own to DOCX.
    QTemporaryDir smokeFolder;
    if (bench::smoke() && args.size() == 1) {
        const QString in = smokeFolder.filePath(QStringLiteral("smoke.md"));
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QByteArray("# Chapter 1\n\nThe *night* was dark and the road ran on, she said.\n\n").repeated(200));
        file.close();
        args << in << smokeFolder.filePath(QStringLiteral("smoke.docx"));
    }
    if (args.size() != 3)
        return fail(QStringLiteral("usage: mirefell-convert IN OUT"));
    const QString in = args[1];
    const QString out = args[2];

    QElapsedTimer timer;
    timer.start();
    QFile input(in);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Failed to import document: ") + input.errorString());
    const QByteArray data = input.readAll();
    step("read", timer);

    bench::startPeakMemory();
    timer.restart();
    auto document = DocumentImportService::importDocument(data, QFileInfo(in).absoluteFilePath());
    if (!document)
        return fail(QStringLiteral("Failed to import document: ") + document.error().description());
    step("import", timer);
    std::printf("import_peak_mb %.0f\n", bench::peakMemoryMb());

    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix == u"pdf") {
        // Through the paginated editor's page layout, Letter with the default page settings.
        PDFExportService::ExportOptions options;
        options.title = document->title.isEmpty() ? QFileInfo(in).completeBaseName() : document->title;
        const auto written = PDFExportService::exportToPDF(document->content, PageConfiguration::phase1Default(),
                                                           options, out);
        if (!written)
            return fail(QStringLiteral("Export failed: ") + PDFExportService::description(written.error()));
        step("pdf", timer);
        return 0;
    }
    if (suffix == u"m4a" || suffix == u"m4b") {
        auto& narration = AudioNarrationExportService::shared();
        const auto format = suffix == u"m4b" ? AudioNarrationFileFormat::audiobook : AudioNarrationFileFormat::narration;
        const auto audio = waitForResult(narration.exportContent(
            document->content, document->title, TextToSpeechService::Configuration(), format,
            AudiobookExportOptions{document->title, QString(), std::nullopt}));
        if (!audio)
            return fail(QStringLiteral("Export failed: ") + audio.error().description());
        step("narrate", timer);
        QFile::remove(out);
        const bool copied = QFile::copy(audio->filePath, out);
        QDir(QFileInfo(audio->filePath).path()).removeRecursively();
        if (!copied)
            return fail(QStringLiteral("Export failed: the file could not be written to ") + out);
        step("write", timer);
        std::printf("audio-seconds %.1f\n", narration.lastTimings().audioSeconds);
        return 0;
    }
    if (const auto exportFormat = exportformat::forFileExtension(suffix);
        exportFormat && !out.endsWith(QLatin1String(".submission.docx"), Qt::CaseInsensitive)
        && suffix != u"docx" && suffix != u"pdf" && !exportformat::isAudio(*exportFormat)) {
        if (auto written = DocumentExportService::writeFormat(*document, *exportFormat, QFileInfo(out).absoluteFilePath());
            !written)
            return fail(QStringLiteral("Export failed: ") + written.error().description());
        step("export", timer);
        std::printf("characters %lld\n", static_cast<long long>(document->content.length()));
        return 0;
    }
    const bool submission = out.endsWith(QLatin1String(".submission.docx"), Qt::CaseInsensitive);
    document->originalFormat = documentFormatForFileExtension(QFileInfo(out).suffix());
    const auto bytes = submission ? document->exportAsSubmissionDocX() : document->serializeContent();
    if (!bytes)
        return fail(QStringLiteral("Failed to write document: ") + bytes.error().description());
    step("serialize", timer);

    QSaveFile output(out);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() || !output.commit())
        return fail(QStringLiteral("Failed to write document: ") + output.errorString());
    step("write", timer);
    std::printf("characters %lld\n", static_cast<long long>(document->content.length()));
    return 0;
}
