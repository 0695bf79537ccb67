// mirefell-hostile-bench [--write FOLDER]
// Hostile inputs of about a megabyte or less that once took seconds or minutes: HTML of stray
// table rows with huge column spans, masses of <title>, <script> and <style> tags, a stray "<"
// before an unclosed comment, thousands of style sheets before thousands of paragraphs,
// hundreds of thousands of stray table cells; texts of thousands of page breaks, hundreds of
// thousands of tabs, or one paragraph of a megabyte without a blank (a list of digests, as the
// library's own JSON exports hold them); a damaged .doc file; a DOCX of 50,000 styles each based
// on the one before; and a backup whose manifest lists every file a hundred times, which the
// checker must refuse. Each document input is generated
// here and run through the document import (and, for the page-layout cases, the PDF export), as
// the application runs them. Prints one "case seconds" line per input; quote Release builds.
// The layout_ line is the longest the event loop waits while the paged editor lays that
// paragraph out. Goal: under 2 s for each case; the html_800kb_ and html_1mb_ cases are ordinary
// large pages of short paragraphs, html_table_200000_rows a long table and the markdown_ case one
// long line of markup (goal: under a second each, and 300 MB). With --write the inputs are also written to
// FOLDER (named by case, with the extension the import detects), for mirefell-convert or
// LibreOffice alone. Then the RTF and DOCX exports of 200,000 short paragraphs (goal: under a
// second each). With --only PREFIX just the figures whose names start so are measured.
// The pandoc_ and html_/markdown_ cases after them are built as real pages are: pandoc's own
// standalone page of a short story (its style sheet) with a long table after it, unclosed
// paragraphs in nested quotations under that style sheet, rows among nested quotations and font
// elements, and a Markdown story whose paragraph holds tens of thousands of emphasis and link
// marks among its words (goal: under a second and 300 MB each). After each case's seconds a
// "_peak_mb" line gives the process's peak resident memory while it was read.

#include "models/writing/PageConfiguration.h"
#include "models/writing/WritingDocument.h"
#include "platform/docx/ZipPackage.h"
#include "platform/text/TextDocumentBridge.h"
#include "services/export/DocumentExportService.h"
#include "services/export/PDFExportService.h"
#include "services/import/DocumentImportService.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "services/portability/BackupManifest.h"
#include "support/BenchFigures.h"
#include "support/BenchManuscript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <malloc.h>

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

// A JSON list of SHA-256 digests `bytes` long, as a backup manifest or an export holds them:
// no blank in it and no place a line may end, so every line is broken anywhere.
QByteArray encodedParagraph(int bytes)
{
    QByteArray out("[");
    out.reserve(bytes + 80);
    for (quint32 i = 0; out.size() < bytes; ++i)
        out += (i ? ",\"" : "\"") + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() + '"';
    return out + "]";
}

QByteArray stylesAndParagraphs(const QByteArray& sheet, int styles, int paragraphs)
{
    return "<html><head>" + repeated("<style>" + sheet + "</style>", styles) + "</head><body>"
        + repeated("<p>x</p>", paragraphs) + "</body></html>";
}

// A DOCX of `styles` paragraph styles, each based on the one before, and `paragraphs`
// paragraphs that each name a different style near the deep end of the chain.
QByteArray chainedStylesDocx(int styles, int paragraphs)
{
    const QByteArray ns("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
    QByteArray sheet("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles " + ns + ">");
    for (int i = 0; i < styles; ++i) {
        const QByteArray id = QByteArray::number(i);
        sheet += "<w:style w:type=\"paragraph\" w:styleId=\"S" + id + "\"><w:name w:val=\"s" + id + "\"/>"
            + (i ? "<w:basedOn w:val=\"S" + QByteArray::number(i - 1) + "\"/>" : QByteArray("<w:rPr><w:sz w:val=\"24\"/></w:rPr>"))
            + "</w:style>";
    }
    sheet += "</w:styles>";
    QByteArray body("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + ns + "><w:body>");
    const int step = std::max(1, styles / std::max(1, paragraphs));
    for (int p = 0; p < paragraphs; ++p)
        body += "<w:p><w:pPr><w:pStyle w:val=\"S" + QByteArray::number(styles - 1 - (p * step) % styles)
            + "\"/></w:pPr><w:r><w:t>Paragraph " + QByteArray::number(p) + "</w:t></w:r></w:p>";
    body += "</w:body></w:document>";
    return ZipWriter::write({{QStringLiteral("word/styles.xml"), sheet}, {QStringLiteral("word/document.xml"), body}})
        .value_or(QByteArray());
}

// The style sheet of pandoc's standalone HTML page ("pandoc -s"), as pandoc writes it.
const char* const pandocStyleSheet = R"css(  <style>
    html {
      line-height: 1.5;
      font-family: Georgia, serif;
      font-size: 20px;
      color: #1a1a1a;
      background-color: #fdfdfd;
    }
    body {
      margin: 0 auto;
      max-width: 36em;
      padding-left: 50px;
      padding-right: 50px;
      padding-top: 50px;
      padding-bottom: 50px;
      hyphens: auto;
      overflow-wrap: break-word;
      text-rendering: optimizeLegibility;
      font-kerning: normal;
    }
    @media (max-width: 600px) {
      body {
        font-size: 0.9em;
        padding: 1em;
      }
      h1 {
        font-size: 1.8em;
      }
    }
    @media print {
      body {
        background-color: transparent;
        color: black;
        font-size: 12pt;
      }
      p, h2, h3 {
        orphans: 3;
        widows: 3;
      }
      h2, h3, h4 {
        page-break-after: avoid;
      }
    }
    p {
      margin: 1em 0;
    }
    a {
      color: #1a1a1a;
    }
    a:visited {
      color: #1a1a1a;
    }
    img {
      max-width: 100%;
    }
    h1, h2, h3, h4, h5, h6 {
      margin-top: 1.4em;
    }
    h5, h6 {
      font-size: 1em;
      font-style: italic;
    }
    h6 {
      font-weight: normal;
    }
    ol, ul {
      padding-left: 1.7em;
      margin-top: 1em;
    }
    li > ol, li > ul {
      margin-top: 0;
    }
    blockquote {
      margin: 1em 0 1em 1.7em;
      padding-left: 1em;
      border-left: 2px solid #e6e6e6;
      color: #606060;
    }
    code {
      font-family: Menlo, Monaco, 'Lucida Console', Consolas, monospace;
      font-size: 85%;
      margin: 0;
    }
    pre {
      margin: 1em 0;
      overflow: auto;
    }
    pre code {
      padding: 0;
      overflow: visible;
      overflow-wrap: normal;
    }
    .sourceCode {
     background-color: transparent;
     overflow: visible;
    }
    hr {
      background-color: #1a1a1a;
      border: none;
      height: 1px;
      margin: 1em 0;
    }
    table {
      margin: 1em 0;
      border-collapse: collapse;
      width: 100%;
      overflow-x: auto;
      display: block;
      font-variant-numeric: lining-nums tabular-nums;
    }
    table caption {
      margin-bottom: 0.75em;
    }
    tbody {
      margin-top: 0.5em;
      border-top: 1px solid #1a1a1a;
      border-bottom: 1px solid #1a1a1a;
    }
    th {
      border-top: 1px solid #1a1a1a;
      padding: 0.25em 0.5em 0.25em 0.5em;
    }
    td {
      padding: 0.125em 0.5em 0.25em 0.5em;
    }
    header {
      margin-bottom: 4em;
      text-align: center;
    }
    #TOC li {
      list-style: none;
    }
    #TOC ul {
      padding-left: 1.3em;
    }
    #TOC > ul {
      padding-left: 0;
    }
    #TOC a:not(:hover) {
      text-decoration: none;
    }
    code{white-space: pre-wrap;}
    span.smallcaps{font-variant: small-caps;}
    span.underline{text-decoration: underline;}
    div.column{display: inline-block; vertical-align: top; width: 50%;}
    div.hanging-indent{margin-left: 1.5em; text-indent: -1.5em;}
    ul.task-list{list-style: none;}
    .display.math{display: block; text-align: center; margin: 0.5rem auto;}
  </style>
)css";

// A short story as "pandoc -s" writes it: its page, title block and style sheet, chapters of
// paragraphs with emphasis; `insideBody` is written before "</body>", `after` after "</html>".
QByteArray pandocStory(const QByteArray& insideBody, const QByteArray& after = QByteArray(), bool styled = true)
{
    QByteArray page = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"\" xml:lang=\"\">\n<head>\n"
                      "  <meta charset=\"utf-8\" />\n  <meta name=\"generator\" content=\"pandoc\" />\n"
                      "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, user-scalable=yes\" />\n"
                      "  <title>The Long Road</title>\n";
    if (styled)
        page += pandocStyleSheet;
    page += "</head>\n<body>\n<header id=\"title-block-header\">\n<h1 class=\"title\">The Long Road</h1>\n</header>\n";
    static const char* const words[] = {"the", "night", "was", "dark", "and", "road", "ran", "on", "she", "said", "quietly", "into", "wind"};
    quint32 state = 7;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        page += "<h1 id=\"chapter-" + QByteArray::number(chapter) + "\">Chapter " + QByteArray::number(chapter) + "</h1>\n";
        for (int p = 0; p < 12; ++p) {
            page += "<p>";
            for (int w = 0; w < 60; ++w) {
                state = state * 1103515245u + 12345u;
                const QByteArray word = words[(state >> 16) % 13];
                page += w == 7 ? "<em>" + word + "</em>" : word;
                page += w == 59 ? ".</p>\n" : " ";
            }
        }
    }
    return page + insideBody + "</body>\n</html>\n" + after;
}

// The head of pandoc's page (its style sheet) and the body's start tag.
QByteArray pandocHead()
{
    const QByteArray page = pandocStory(QByteArray());
    return page.left(page.indexOf("<body>") + 6) + "\n";
}

// `pieces` in an order of their own (the same in every run).
QByteArray shuffled(std::vector<QByteArray> pieces)
{
    quint32 state = 11;
    for (size_t i = pieces.size(); i > 1; --i) {
        state = state * 1103515245u + 12345u;
        std::swap(pieces[i - 1], pieces[(state >> 8) % i]);
    }
    QByteArray out;
    for (const QByteArray& piece : pieces)
        out += piece;
    return out;
}

// 200,000 unclosed paragraphs, a word in every tenth, a quotation opened every thousand and
// never closed.
QByteArray unclosedParagraphsInQuotes(int paragraphs)
{
    QByteArray html = pandocHead();
    for (int i = 0; i < paragraphs; ++i) {
        if (i % 1000 == 0)
            html += "<blockquote>";
        html += i % 10 == 0 ? "<p>w" + QByteArray::number(i) : QByteArray("<p>");
    }
    return html;
}

// One paragraph of a story with `marks` emphasis and link marks among its words: two thirds
// '*', the rest '[', ']' and '(', each beside a word or between two.
QByteArray markedMarkdownStory(int marks)
{
    static const char* const words[] = {"the", "night", "was", "dark", "and", "road", "ran", "on", "she", "said"};
    QByteArray md = "The Long Road\n=============\n\n";
    quint32 state = 5;
    for (int i = 0; i < marks; ++i) {
        state = state * 1103515245u + 12345u;
        const quint32 r = state >> 12;
        const int kind = i % 12;
        const char mark = kind < 8 ? '*' : kind < 10 ? '[' : kind == 10 ? ']' : '(';
        md += words[r % 10];
        if (r & 16)
            md += ' ';
        md += mark;
        if (r & 32)
            md += ' ';
    }
    return md + "\n";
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
    all.push_back({"text_1mb_paragraph_without_blanks", "txt", encodedParagraph(bench::sized(1024 * 1024, 50 * 1024)), true});
    all.push_back({"html_2000_styles_5000_paragraphs", "html",
                   stylesAndParagraphs("p{}", bench::sized(2000, 100), bench::sized(5000, 250))});
    all.push_back({"html_198_styles_50000_paragraphs", "html", stylesAndParagraphs(
        "p { margin: 0; text-indent: 1.5em } .first { text-indent: 0 } h2 { font-size: 1.4em; color: #336699 }",
        bench::sized(198, 20), bench::sized(50000, 2500))});
    all.push_back({"html_200000_stray_cells", "html", repeated("<td>", bench::sized(200000, 10000))});
    all.push_back({"docx_50000_chained_styles_5000_paragraphs", "docx",
                   chainedStylesDocx(bench::sized(50000, 2000), bench::sized(5000, 200))});
    all.push_back({"html_800kb_paragraphs", "html", paragraphsHtml(bench::sized(800 * 1024, 40 * 1024))});
    all.push_back({"html_800kb_unclosed_paragraphs", "html", "<html><body>" + repeated("<p>x", bench::sized(800 * 1024 / 4, (800 * 1024 / 4) / 20))});
    all.push_back({"html_200000_unclosed_list_items", "html", repeated("<li>", bench::sized(200000, 10000))});
    all.push_back({"html_ordered_list_200000_items", "html", "<ol>" + repeated("<li>x", bench::sized(200000, 10000)) + "</ol>"});
    // A standalone page whose style sheet gives the body margins and a line height, then a
    // megabyte of short paragraphs; the same with its style sheet after the first paragraph.
    const QByteArray sheet = "<style>body { font-family: Georgia, serif; margin: 2em; line-height: 1.5 } "
                             "p { margin: 0; text-indent: 1.5em } .first { text-indent: 0 } div > p + p { color: blue }</style>";
    const int shortParagraphs = bench::sized(1024 * 1024 / 8, 4000);
    all.push_back({"html_1mb_styled_page_short_paragraphs", "html",
                   "<!DOCTYPE html><html><head><title>Page</title>" + sheet + "</head><body>\n"
                       + repeated("<p>a</p>", shortParagraphs) + "</body></html>\n"});
    all.push_back({"html_1mb_style_sheet_in_body", "html",
                   "<!DOCTYPE html><html><head><title>Page</title></head><body><p>Start</p>" + sheet + "\n"
                       + repeated("<p>a</p>", shortParagraphs) + "</body></html>\n"});
    all.push_back({"html_table_200000_rows", "html",
                   "<html><body><table>" + repeated("<tr><td>x", bench::sized(200000, 10000)) + "</table></body></html>"});
    // One line of 61 KB of link and emphasis openers that never close as the reader expects.
    all.push_back({"markdown_61kb_stars_and_brackets", "md", repeated("[*(", bench::sized(61 * 1024 / 3, 2000)) + "\n", true});

    const int rows = bench::sized(200013, 10000);
    all.push_back({"pandoc_story_200013_stray_rows", "html", pandocStory(QByteArray(), repeated("<tr>\n", rows))});
    all.push_back({"pandoc_story_200013_stray_rows_without_style", "html",
                   pandocStory(QByteArray(), repeated("<tr>\n", rows), false)});
    all.push_back({"pandoc_story_200013_stray_rows_in_body", "html", pandocStory(repeated("<tr>\n", rows))});
    all.push_back({"pandoc_story_table_100000_rows", "html",
                   pandocStory("<table>" + repeated("<tr><td>x", bench::sized(100000, 5000)) + "</table>\n")});
    all.push_back({"pandoc_200000_unclosed_paragraphs_in_quotes", "html",
                   unclosedParagraphsInQuotes(bench::sized(200000, 10000))});
    {
        std::vector<QByteArray> pieces(size_t(bench::sized(200000, 10000)), QByteArray("<tr>"));
        pieces.insert(pieces.end(), 600, QByteArray("<blockquote>"));
        pieces.insert(pieces.end(), 200, QByteArray("<font color=\"red\">"));
        const QByteArray mixed = shuffled(std::move(pieces));
        all.push_back({"html_200000_rows_600_quotes_200_fonts", "html", "<html><body>" + mixed});
        all.push_back({"pandoc_200000_rows_600_quotes_200_fonts", "html", pandocHead() + mixed});
    }
    all.push_back({"markdown_story_60000_marks_among_words", "md", markedMarkdownStory(bench::sized(60000, 3000))});
    return all;
}


// The longest stretch the event loop waits while the paged editor lays `text` out, from its
// first pages to its end, as the editor does when it opens a document.
double longestLayoutStall(const AttributedString& text)
{
    QTextDocument document;
    auto* layout = new PaginatedLayoutManager(&document);
    layout->suspendLayout();
    textbridge::fill(document, text);
    QElapsedTimer timer;
    timer.start();
    layout->quickInitialLayout();
    double longest = timer.nsecsElapsed() / 1e9;
    QEventLoop loop;
    layout->completeLayoutAsync([&] { loop.quit(); });
    if (layout->isProgressiveLayoutPending()) {
        QTimer beat;
        beat.setInterval(0);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, timer.nsecsElapsed() / 1e9);
            timer.restart();
        });
        timer.restart();
        beat.start();
        loop.exec();
        longest = std::max(longest, timer.nsecsElapsed() / 1e9);
    }
    return longest;
}

// A backup of 100 files of 64 KiB whose manifest lists each file 100 times; the checker must
// refuse it. Answers whether it was refused.
bool duplicatedManifestRefused(const QString& folder)
{
    BackupManifest manifest;
    manifest.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    std::vector<ZipWriter::FileEntry> files;
    for (int i = 0; i < 100; ++i) {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        for (qsizetype b = 0; b < bytes.size(); ++b)
            bytes[b] = char('a' + (b * 7 + i) % 26);
        const QString name = QStringLiteral("Documents/file-%1.md").arg(i);
        files.push_back({name, bytes});
        manifest.entries.push_back({QStringLiteral("s%1").arg(i), QStringLiteral("document-markdown"), name, bytes.size(),
                                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())});
    }
    std::vector<BackupManifestEntry> listed;
    for (const BackupManifestEntry& entry : manifest.entries)
        listed.insert(listed.end(), 100, entry);
    manifest.entries = std::move(listed);
    files.push_back({BackupManifest::fileName, manifest.encoded()});
    const QString path = QDir(folder).filePath(QStringLiteral("backup_manifest_each_entry_100_times.zip"));
    QFile::remove(path);
    const auto archive = ZipWriter::write(files);
    QFile file(path);
    if (!archive || !file.open(QIODevice::WriteOnly) || file.write(*archive) != archive->size())
        return false;
    file.close();
    QElapsedTimer timer;
    timer.start();
    const bool refused = !verifyArchive(path, manifest);
    std::printf("backup_manifest_each_entry_100_times %.3f%s\n", timer.nsecsElapsed() / 1e9, refused ? "" : " (accepted)");
    return refused;
}

// 200,000 short paragraphs (dialogue, verse), each with its font and paragraph style and every
// third with an italic word, written as RTF and as DOCX by the document export.
void shortParagraphExports(const QString& folder, const QString& only)
{
    const TextAttributes body = bench::manuscriptBody();
    TextAttributes italic = body;
    italic.font->italic = true;
    AttributedString text;
    for (int i = 0; i < bench::sized(200000, 10000); ++i) {
        text.append(QStringLiteral("No, she said %1 ").arg(i), body);
        if (i % 3 == 0)
            text.append(QStringLiteral("twice"), italic);
        text.append(QStringLiteral(".\n"), body);
    }
    const WritingDocument document(text, QStringLiteral("Short Lines"));
    const struct {
        const char* name;
        DocumentExportFormat format;
        const char* file;
    } figures[] = {{"rtf_write_200000_paragraphs", DocumentExportFormat::rtf, "short-lines.rtf"},
                   {"docx_write_200000_paragraphs", DocumentExportFormat::docx, "short-lines.docx"}};
    for (const auto& figure : figures) {
        if (!QString::fromLatin1(figure.name).startsWith(only))
            continue;
        QElapsedTimer timer;
        timer.start();
        const bool ok = bool(DocumentExportService::writeFormat(document, figure.format,
                                                                QDir(folder).filePath(QString::fromLatin1(figure.file))));
        std::printf("%s %.3f%s\n", figure.name, timer.nsecsElapsed() / 1e9, ok ? "" : " (failed)");
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder, only;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 < args.size() && args[i] == u"--write")
            folder = args[i + 1];
        else if (i + 1 < args.size() && args[i] == u"--only")
            only = args[i + 1];
        else
            return std::fprintf(stderr, "usage: mirefell-hostile-bench [--write FOLDER] [--only PREFIX]\n"), 2;
    }
    QTemporaryDir work;
    if (folder.isEmpty())
        folder = work.path();
    QDir().mkpath(folder);

    for (const Case& c : cases()) {
        if (!QString::fromLatin1(c.name).startsWith(only))
            continue;
        const QString path = QDir(folder).filePath(QStringLiteral("%1.%2").arg(c.name, c.extension));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.data) != c.data.size())
            return std::fprintf(stderr, "cannot write %s\n", qPrintable(path)), 1;
        file.close();

        bench::startPeakMemory();
        QElapsedTimer timer;
        timer.start();
        auto document = DocumentImportService::importDocument(c.data, path);
        bool ok = bool(document);
        if (ok && c.pdf) {
            const QString pdf = QDir(folder).filePath(QStringLiteral("%1.pdf").arg(c.name));
            ok = bool(PDFExportService::exportToPDF(document->content, PageConfiguration::phase1Default(), pdf));
        }
        std::printf("%s %.3f%s\n", c.name, timer.nsecsElapsed() / 1e9, ok ? "" : " (failed)");
        std::printf("%s_peak_mb %.0f\n", c.name, bench::peakMemoryMb());
        std::fflush(stdout);
        if (ok && c.pdf && (c.data.size() > 512 * 1024 || qstrcmp(c.extension, "md") == 0)) {
            std::printf("layout_%s_longest_stall %.3f\n", c.name, longestLayoutStall(document->content));
            std::fflush(stdout);
        }
    }
    shortParagraphExports(folder, only);
    if (QStringLiteral("backup_manifest_each_entry_100_times").startsWith(only))
        duplicatedManifestRefused(folder);
    return 0;
}
