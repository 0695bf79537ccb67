// mirefell-hostile-bench [--write FOLDER]
// Hostile inputs of under 1 MB that once took seconds or minutes: HTML of stray table rows with
// huge column spans, masses of <title>, <script> and <style> tags, a stray "<" before an
// unclosed comment, texts of thousands of page breaks or hundreds of thousands of tabs, and a
// damaged .doc file. Each input is generated here and run through the document import (and,
// for the page-layout cases, the PDF export), as the application runs them. Prints one
// "case seconds" line per input; quote Release builds. With --write the inputs are also written
// to FOLDER (named by case, with the extension the import detects), for mirefell-convert or
// LibreOffice alone. The html_800kb_ cases are ordinary large pages of short paragraphs (goal: under a second each).

#include "models/writing/PageConfiguration.h"
#include "services/export/PDFExportService.h"
#include "services/import/DocumentImportService.h"
#include "support/BenchFigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace mirefell;

namespace {

QByteArray repeated(const QByteArray& piece, int times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct Case {
    const char* name;
    const char* extension;
    QByteArray data;
    bool pdf = false;   // also lay it out and write its PDF
};

// A compound-document header (the .doc signature) followed by bytes no reader makes sense of.
QByteArray corruptDoc()
{
    QByteArray data("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    quint32 state = 12345;
    while (data.size() < bench::sized(64 * 1024, 4 * 1024)) {
        state = state * 1103515245u + 12345u;
        data += char((state >> 16) & 0xFF);
    }
    return data;
}

// A book exported as HTML in short paragraphs (dialogue, verse): a style sheet, chapter headings
// that start pages, paragraphs with italics, until the file is `bytes` long.
QByteArray paragraphsHtml(int bytes)
{
    QByteArray html("<!DOCTYPE html><html><head><title>Book</title>"
                    "<style>p { text-indent: 2em; } .first { text-indent: 0; }</style></head><body>\n");
    for (int i = 0; html.size() < bytes; ++i) {
        if (i % 200 == 0)
            html += "<h2 style=\"page-break-before: always\">Chapter " + QByteArray::number(i / 200 + 1) + "</h2>\n";
        html += i % 200 == 0 ? "<p class=\"first\">" : "<p>";
        html += i % 3 == 0 ? "<i>Yes.</i>" : "No " + QByteArray::number(i);
        html += "</p>\n";
    }
    return html + "</body></html>\n";
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    all.push_back({"html_stray_rows_colspan_16k", "html",
                   "<html><body>" + repeated("<tr><td colspan=999>x</td></tr>", bench::sized(520, (520) / 20)) + "</body></html>"});
    all.push_back({"html_10000_stray_rows_colspan_2147483647", "html",
                   "<html><td colspan=2147483647>x" + repeated("<tr>", bench::sized(10000, (10000) / 20))});
    all.push_back({"html_150k_title_tags", "html", "<html>" + repeated("<title>", bench::sized(150 * 1024 / 7, (150 * 1024 / 7) / 20)) + "x"});
    all.push_back({"html_150k_script_tags", "html", "<html>" + repeated("<script>", bench::sized(150 * 1024 / 8, (150 * 1024 / 8) / 20)) + "x"});
    all.push_back({"html_150k_style_tags", "html", "<html>" + repeated("<style>", bench::sized(150 * 1024 / 7, (150 * 1024 / 7) / 20)) + "x"});
    all.push_back({"html_stray_lt_unclosed_comment_80000_bold", "html",
                   "<html><<!--" + repeated("<b>", bench::sized(80000, (80000) / 20)) + "x"});
    all.push_back({"text_6000_page_breaks", "txt", repeated("\f", bench::sized(6000, (6000) / 20)) + "end", true});
    all.push_back({"text_6000_page_breaks_with_words", "txt", repeated("page\f", bench::sized(6000, (6000) / 20)) + "end", true});
    all.push_back({"text_300000_tabs", "txt", repeated("\t", bench::sized(300000, (300000) / 20)) + "end", true});
    all.push_back({"doc_corrupt_64k", "doc", corruptDoc()});
    all.push_back({"html_800kb_paragraphs", "html", paragraphsHtml(bench::sized(800 * 1024, 40 * 1024))});
    all.push_back({"html_800kb_unclosed_paragraphs", "html", "<html><body>" + repeated("<p>x", bench::sized(800 * 1024 / 4, (800 * 1024 / 4) / 20))});
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder;
    if (args.size() == 3 && args[1] == u"--write")
        folder = args[2];
    else if (args.size() != 1)
        return std::fprintf(stderr, "usage: mirefell-hostile-bench [--write FOLDER]\n"), 2;
    QTemporaryDir work;
    if (folder.isEmpty())
        folder = work.path();
    QDir().mkpath(folder);

    for (const Case& c : cases()) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1.%2").arg(c.name, c.extension));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.data) != c.data.size())
            return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
        file.close();

        QElapsedTimer timer;
        timer.start();
        auto document = DocumentImportService::importDocument(c.data, path);
        bool ok = bool(document);
        if (ok && c.pdf) {
            const QString pdf = QDir(folder).filePath(QStringLiteral("%1.pdf").arg(c.name));
            ok = bool(PDFExportService::exportToPDF(document->content, PageConfiguration::phase1Default(), pdf));
        }
        std::printf("%s %.3f%s\n", c.name, timer.nsecsElapsed() / 1e9, ok ? "" : " (failed)");
        std::fflush(stdout);
    }
    return 0;
}
