// mirefell-export-bench: times every export writer on a 200,000-word manuscript (50 chapters
// with headings, italic and bold runs, scene breaks and page breaks) and pandoc writing EPUB
// from the same text as Markdown. Prints "name seconds" lines: epub, html, markdown, text, rtf,
// fdx, pandoc-epub, then "epub-to-pandoc-ratio R" (the goal is at most 0.2).

#include "models/writing/WritingDocument.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/export/DocumentExportService.h"
#include "support/BenchFigures.h"
#include "support/BenchManuscript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace mirefell;

namespace {

WritingDocument manuscript()
{
    const TextAttributes body = bench::manuscriptBody();
    // Each variant starts as a copy of the body and changes only what sets it apart. Writing
    // through font needs the body attributes to carry one.
    TextAttributes italic = body;
    italic.font->italic = true;
    TextAttributes bold = body;
    bold.font->bold = true;
    TextAttributes heading = body;
    heading.font->pointSize = 18;
    // The larger size alone is only a look; this attribute marks the paragraph as a chapter
    // heading.
    heading.custom[attributeKeys::chapterHeadingParagraph] = true;

    AttributedString text;
    const QString sentence = QStringLiteral("The wind moved over the fell and the author wrote on. ");
    // 50 chapters x 40 paragraphs x 100 words = 200,000 words.
    for (int chapter = 1; chapter <= bench::sized(50, 3); ++chapter) {
        // The page break goes before each chapter but the first, so 50 chapters have 49 breaks and
        // the book does not open with one.
        if (chapter > 1)
            text.append(QStringLiteral("\f"), body);
        text.append(QStringLiteral("Chapter %1\n").arg(chapter), heading);
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            // The scene break stands after 20 of the 40 paragraphs, in the middle of the chapter.
            if (paragraph == 20)
                text.append(QStringLiteral("* * *\n"), body);
            // The runs before the last end in a space and only the last ends in a newline, so the
            // five runs form one paragraph with no words joined at the seams.
            text.append(sentence.repeated(4), body);
            text.append(QStringLiteral("She said it twice. "), italic);
            text.append(sentence.repeated(4), body);
            text.append(QStringLiteral("Never again. "), bold);
            text.append(sentence.repeated(3) + QStringLiteral("It ended there and then.\n"), body);
        }
    }
    WritingDocument document(text, QStringLiteral("The Long Book"));
    return document;
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const WritingDocument document = manuscript();
    // Goes to stderr, so that stdout carries only the figures.
    std::fprintf(stderr, "words %lld characters %lld\n",
                 static_cast<long long>(document.content.string().split(u' ', Qt::SkipEmptyParts).size()),
                 static_cast<long long>(document.content.length()));

    struct Figure {
        const char* name;
        DocumentExportFormat format;
        const char* file;
    };
    // The Markdown entry does double duty: pandoc reads book.md further down, so its file name
    // must match the one given there.
    const Figure figures[] = {
        {"epub", DocumentExportFormat::epub, "book.epub"},       {"html", DocumentExportFormat::html, "book.html"},
        {"markdown", DocumentExportFormat::markdown, "book.md"}, {"text", DocumentExportFormat::plainText, "book.txt"},
        {"rtf", DocumentExportFormat::rtf, "book.rtf"},          {"fdx", DocumentExportFormat::finalDraft, "book.fdx"},
    };
    double epubSeconds = 0;
    for (const Figure& figure : figures) {
        QElapsedTimer timer;
        timer.start();
        const auto written = DocumentExportService::writeFormat(document, figure.format, dir.filePath(QString::fromLatin1(figure.file)));
        const double elapsed = seconds(timer);
        // The first failure ends the run, so book.md has been written whenever pandoc starts.
        if (!written) {
            std::fprintf(stderr, "%s failed: %s\n", figure.name, qPrintable(written.error().description()));
            return 1;
        }
        if (figure.format == DocumentExportFormat::epub)
            epubSeconds = elapsed;
        std::printf("%s %.3f\n", figure.name, elapsed);
        // Output to a pipe is buffered in blocks; flushing makes each figure appear as soon as it
        // is known.
        std::fflush(stdout);
    }

    // pandoc from the same text as Markdown (written above), in the same run.
    QElapsedTimer timer;
    // Started before the process is, so the pandoc figure includes launching it and waiting for it
    // to exit.
    timer.start();
    // A smoke run leaves pandoc out.
    if (bench::smoke())
        return 0;
    QProcess pandoc;
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("markdown"), QStringLiteral("-t"),
                                            QStringLiteral("epub"), QStringLiteral("-o"), dir.filePath(QStringLiteral("pandoc.epub")),
                                            dir.filePath(QStringLiteral("book.md"))});
    // The limit is 600,000 ms, ten minutes. waitForFinished also returns false when pandoc could
    // not be started, and the exit code catches a run that finished with an error.
    if (!pandoc.waitForFinished(600000) || pandoc.exitCode() != 0) {
        std::fprintf(stderr, "pandoc failed: %s\n", pandoc.readAllStandardError().constData());
        return 1;
    }
    const double pandocSeconds = seconds(timer);
    std::printf("pandoc-epub %.3f\n", pandocSeconds);
    // 1.5 s against 10 s prints 0.150, which meets the goal; a pandoc time of zero prints 0
    // instead of dividing by it.
    std::printf("epub-to-pandoc-ratio %.3f\n", pandocSeconds > 0 ? epubSeconds / pandocSeconds : 0.0);
    return 0;
}
