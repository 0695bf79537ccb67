// The paged editor on the 200,000-word manuscript of bench/text-model (Letter, default page
// settings), offscreen: first pages, full pagination (with keystrokes answered meanwhile),
// keystrokes in the middle of the book including the relayout of the pages after them, a
// keystroke that adds a line and shifts every later page, zoom, a change of the page size (laid
// out completely in one turn), the PDF of the whole book, and
// the same text converted from DOCX to PDF by LibreOffice. Prints "name value" lines: seconds,
// then the page count and the resident memory with the book open.

#include "models/writing/WritingDocument.h"
#include "platform/text/AttributedString.h"
#include "support/BenchFigures.h"
#include "support/ModelManuscript.h"
#include "platform/text/TextAttributeKeys.h"
#include "services/export/PDFExportService.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "views/editor/PageContainerView.h"
#include "views/editor/PaginatedTextEditor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace mirefell;
using test::manuscript;

using mirefell::bench::percentile;
using mirefell::bench::print;

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void wait(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One keystroke through the real key path, with the repaint it causes.
double keystroke(PageContainerView* view, Qt::Key key, const QString& text = QString())
{
    QElapsedTimer t;
    t.start();
    const QString typed = key == Qt::Key_Return ? QStringLiteral("\r") : text;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &release);
    view->viewport()->repaint();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    mirefell::bench::takeSmokeFlag(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const AttributedString book = manuscript(200000);

    PaginatedTextEditor editor;
    editor.resize(1100, 900);
    editor.show();
    wait(200);
    PageContainerView* view = editor.container();
    PaginatedLayoutManager* layout = view->layoutManager();
    view->setFocus();

    QElapsedTimer t;
    t.start();
    editor.setAttributedText(book);
    while (!view->hasPerformedInitialLayout())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->viewport()->repaint();
    print("first-page", t.nsecsElapsed() / 1e9);

    // Typing while the rest is laid out: each keystroke's answer time.
    std::vector<double> during;
    QTextCursor c = view->textCursor();
    c.setPosition(100);
    view->setTextCursor(c);
    while (layout->isProgressiveLayoutPending() || !layout->isLaidOutToEnd()) {
        during.push_back(keystroke(view, Qt::Key_X, QStringLiteral("x")));
        wait(20);
    }
    print("full-pagination", t.nsecsElapsed() / 1e9);
    print("keystroke-during-pagination-max", during.empty() ? 0 : *std::max_element(during.begin(), during.end()));

    c.setPosition(book.length() / 2);
    view->setTextCursor(c);
    view->ensureCursorVisible();
    std::vector<double> keys;
    for (int i = 0; i < bench::sized(500, 20); ++i)
        keys.push_back(keystroke(view, Qt::Key_A, QStringLiteral("a")));
    print("keystroke-median", percentile(keys, 0.5));
    print("keystroke-p99", percentile(keys, 0.99));

    std::vector<double> newlines;
    for (int i = 0; i < bench::sized(100, 5); ++i)
        newlines.push_back(keystroke(view, Qt::Key_Return));
    print("newline-p99", percentile(newlines, 0.99));

    t.restart();
    view->setZoomLevel(1.5);
    view->viewport()->repaint();
    view->setZoomLevel(0.75);
    view->viewport()->repaint();
    print("zoom", t.nsecsElapsed() / 2e9);

    // A change of the page settings lays the whole book out again in one turn of the event loop:
    // the time until the pages are there is the time the window does not answer.
    PageConfiguration a4 = editor.pageConfiguration();
    a4.pageSize = PageSize::a4;
    t.restart();
    editor.setPageConfiguration(a4);
    while (!view->hasPerformedInitialLayout())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    view->viewport()->repaint();
    print("page-settings-change", t.nsecsElapsed() / 1e9);
    editor.setPageConfiguration(PageConfiguration::phase1Default());
    while (!view->hasPerformedInitialLayout())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const int pages = view->pageCount();
    const double rss = residentMegabytes();

    QTemporaryDir dir;
    t.restart();
    const auto pdf = PDFExportService::exportToPDF(book, PageConfiguration::phase1Default(),
                                                   dir.filePath(QStringLiteral("paged.pdf")));
    print("pdf-export", pdf ? t.nsecsElapsed() / 1e9 : -1);

    WritingDocument document;
    document.title = QStringLiteral("Book");
    document.content = book;
    const auto docx = document.exportAsDocX();
    double office = -1;
    if (docx && !bench::smoke()) { // a smoke run leaves LibreOffice out
        const QString docxPath = dir.filePath(QStringLiteral("book.docx"));
        QFile file(docxPath);
        if (file.open(QIODevice::WriteOnly) && file.write(*docx) == docx->size()) {
            file.close();
            const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
            QProcess soffice;
            t.restart();
            soffice.start(QStringLiteral("soffice"),
                          {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                           QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                           dir.path(), docxPath});
            if (soffice.waitForFinished(600000) && QFile::exists(dir.filePath(QStringLiteral("book.pdf"))))
                office = t.nsecsElapsed() / 1e9;
        }
    }
    print("pdf-export-libreoffice", office);
    std::printf("pages %d\n", pages);
    std::printf("rss-mb %.1f\n", rss);
    return 0;
}
