// Import readers on a 200,000-word manuscript and on the hostile patterns they once choked on.
// Prints one "name seconds" line per figure; quote Release builds.

#include "platform/text/HtmlFormat.h"
#include "platform/text/MarkdownFormat.h"
#include "support/BenchFigures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace mirefell;

namespace {

// The whole size is reserved up front, so building a long pattern costs one allocation; "<b>"
// repeated 80,000 times reserves 240,000 characters.
QString repeated(const QString& piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The best of three runs, so that a busy machine disturbs the figure less.
void measure(const char* name, const std::function<bool()>& work)
{
    // A billion seconds is only a starting value that the first run's time replaces.
    double best = 1e9;
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        // work() stands before ok, so a failure in one run doesn't short-circuit the later ones;
        // once false, ok stays false and the line is marked as failed.
        ok = work() && ok;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    std::printf("%s %.3f%s\n", name, best, ok ? "" : " (failed)");
    // Flushing after each figure keeps it visible even if a later pattern hangs or crashes the
    // process.
    std::fflush(stdout);
}

// 200,000 words: 40 chapters of 500 paragraphs of 10 words, with emphasis and page breaks.
QByteArray manuscriptMarkdown()
{
    QString text;
    // In sized(), the first number is for a full run and the second for a smoke run, which makes
    // do with 2 chapters.
    for (int chapter = 1; chapter <= bench::sized(40, 2); ++chapter) {
        text += QStringLiteral("**Chapter %1**\n\n").arg(chapter);
        for (int p = 0; p < 500; ++p)
            text += QStringLiteral("The *night* was dark and the road ran on, she said.\n\n");
        text += QStringLiteral("<!-- mirefell: page-break -->\n\n");
    }
    return text.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QByteArray manuscript = manuscriptMarkdown();
    // The read figure fills this and the write figure serializes it, so the two must keep their
    // order. If reading fails it stays empty, and the write figure then times an empty document.
    AttributedString content;
    measure("markdown_read_200k_words", [&] {
        auto read = MarkdownFormat::read(manuscript);
        if (read)
            content = read->content;
        return bool(read);
    });
    measure("markdown_write_200k_words", [&] { return bool(MarkdownFormat::serialize(content)); });

    const auto markdown = [](const char* name, const QString& text) {
        // The UTF-8 conversion is done before measure() starts its timer, so the figure covers
        // reading alone.
        const QByteArray bytes = text.toUtf8();
        measure(name, [&] { return bool(MarkdownFormat::read(bytes)); });
    };
    const int scale = bench::sized(1, 20);
    QString footnotes, references, table = QStringLiteral("| a | b |\n|---|---|\n");
    // The footnote text has markers but no definitions, while the links built beside it get theirs
    // below.
    for (int i = 0; i < 10000 / scale; ++i) {
        footnotes += QStringLiteral("word[^%1] ").arg(i);
        references += QStringLiteral("[link %1][r%1] ").arg(i);
    }
    // Together with the newline that opens each definition this leaves a blank line, which
    // Markdown needs because a link definition cannot interrupt a paragraph.
    references += u'\n';
    for (int i = 0; i < 10000 / scale; ++i)
        references += QStringLiteral("\n[r%1]: https://example.org/%1").arg(i);
    for (int i = 0; i < 40000 / scale; ++i)
        table += QStringLiteral("| %1 | y |\n").arg(i);
    markdown("markdown_50000_tabs", repeated("\t", 50000 / scale) + "x");
    markdown("markdown_400000_spaces", repeated(" ", 400000 / scale) + "x");
    markdown("markdown_10000_footnotes", footnotes);
    markdown("markdown_10000_reference_links", references);
    markdown("markdown_table_40000_rows", table);

    const auto html = [](const char* name, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        measure(name, [&] { return bool(HtmlFormat::read(bytes)); });
    };
    // 2147483647 is the largest signed 32-bit value, so adding even two of these spans overflows
    // an int.
    html("html_400_cells_colspan_2147483647", "<table><tr>" + repeated("<td colspan=2147483647>c</td>", 400 / scale) + "</tr></table>");
    html("html_64000_unclosed_links", repeated("<a href=\"x\">", 64000 / scale) + "x");
    html("html_80000_unclosed_bold", repeated("<b>", 80000 / scale) + "x");
    html("html_20000_nested_lists", repeated("<ol><li>", 20000 / scale) + "x");
    html("html_14000_nested_tables", repeated("<table><tr><td>", 14000 / scale) + "x");
    // 300 cells of 900 columns make a first row 270,000 columns wide; padding the 20,000 short
    // rows to that width would take 5.4 billion cells.
    html("html_wide_row_and_20000_rows",
         "<table><tr>" + repeated("<td colspan=900>c", 300 / scale) + "</tr>" + repeated("<tr><td>r", 20000 / scale) + "</table>");
    return 0;
}
