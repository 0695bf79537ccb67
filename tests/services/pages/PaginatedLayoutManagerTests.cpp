// The page layout engine on real text: pages fill and break where they should, form feeds start
// pages, edits lay out again only as far as needed, and progressive layout ends where a full one
// does.

#include "platform/text/TextDocumentBridge.h"
#include "services/pages/PaginatedLayoutManager.h"
#include "support/Waiting.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirefell;

namespace {

QString paragraphs(int count, int words = 60)
{
    QStringList list;
    for (int p = 0; p < count; ++p) {
        QStringList w;
        for (int i = 0; i < words; ++i)
            w << QStringLiteral("w%1x%2").arg(p).arg(i);
        list << w.join(u' ');
    }
    return list.join(u'\n');
}

// A JSON list of SHA-256 digests at least `characters` long: no blank, no place a line may end.
QString digests(int characters)
{
    QString out = QStringLiteral("[");
    for (int i = 0; out.size() < characters; ++i)
        out += QStringLiteral("%1\"%2\"")
                   .arg(i ? QStringLiteral(",") : QString(),
                        QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex()));
    return out + u']';
}

// Where Qt's own layout of `text` on its own ends each line, in the text area's width and the
// engine's font and 72-dpi measure.
std::vector<std::pair<int, int>> qtLines(const QString& text, const QFont& font, double width)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(72 / 0.0254));
    device.setDotsPerMeterY(qRound(72 / 0.0254));
    QTextLayout layout(text, font, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    std::vector<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

std::vector<std::pair<int, int>> linesOf(const QTextBlock& block)
{
    std::vector<std::pair<int, int>> lines;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        lines.emplace_back(block.layout()->lineAt(i).textStart(), block.layout()->lineAt(i).textLength());
    return lines;
}

struct Fixture {
    QTextDocument document;
    PaginatedLayoutManager* layout;
    explicit Fixture(const QString& text, const PageConfiguration& configuration = PageConfiguration::phase1Default())
    {
        document.setPlainText(text);
        layout = new PaginatedLayoutManager(&document, configuration);
    }
    // Every page's character range, in order, covers the text without gap or overlap.
    void expectContiguousPages()
    {
        int next = 0;
        for (int p = 0; p < layout->laidOutPageCount(); ++p) {
            const TextRange r = layout->characterRange(p);
            EXPECT_EQ(r.location, next) << "page " << p;
            next = r.end();
        }
        EXPECT_EQ(next, document.characterCount() - 1);
    }
    std::vector<int> pageStarts()
    {
        std::vector<int> starts;
        for (int p = 0; p < layout->laidOutPageCount(); ++p)
            starts.push_back(layout->characterRange(p).location);
        return starts;
    }
};

} // namespace

TEST(PaginatedLayoutManager, ShortAndEmptyTextsHaveOnePageAndEveryIndexMapsToIt)
{
    for (const QString& text : {QString(), QStringLiteral("A short line.")}) {
        Fixture f(text);
        EXPECT_EQ(f.layout->pageCount(), 1);
        EXPECT_EQ(f.layout->laidOutPageCount(), 1);
        for (int i = -3; i <= int(text.size()) + 3; ++i)
            EXPECT_EQ(f.layout->pageIndex(i), 0);
        EXPECT_FALSE(f.layout->isProgressiveLayoutPending());
        EXPECT_EQ(f.layout->characterRange(1).length, 0);
        EXPECT_EQ(f.layout->characterRange(-1).location, 0);
    }
}

TEST(PaginatedLayoutManager, LinesFillTheTextAreaAndParagraphsContinueOnTheNextPage)
{
    Fixture f(paragraphs(40));
    const int pages = f.layout->pageCount();
    ASSERT_GT(pages, 3);
    f.expectContiguousPages();
    const QRectF area0 = f.layout->textAreaRect(0);
    for (QTextBlock b = f.document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const double top = l->position().y() + l->lineAt(i).y();
            const int page = int(top / (f.layout->pageHeight() + 20));
            const QRectF area = f.layout->textAreaRect(page);
            EXPECT_GE(top, area.top() - 0.01);
            EXPECT_LE(top + l->lineAt(i).height(), area.bottom() + 0.01);
        }
    }
    EXPECT_DOUBLE_EQ(area0.height(), 792 - 72 - 72 - 24 - 8);
    // Some paragraph starts on one page and ends on the next.
    bool split = false;
    for (int p = 1; p < pages; ++p) {
        const int start = f.layout->characterRange(p).location;
        split = split || f.document.findBlock(start).position() != start;
    }
    EXPECT_TRUE(split);
    EXPECT_EQ(f.layout->pageIndex(f.document.characterCount() - 1), pages - 1);
}

TEST(PaginatedLayoutManager, FormFeedStartsAPageEvenInsideAParagraph)
{
    Fixture f(QStringLiteral("one two\fthree four\nfive\n\fsix"));
    EXPECT_EQ(f.layout->pageCount(), 3);
    EXPECT_EQ(f.layout->characterRange(1).location, 8);  // "three"
    EXPECT_EQ(f.layout->characterRange(2).location, 24); // the break before "six"
    EXPECT_EQ(f.layout->pageIndex(7), 0);                // the form feed stays with its line
    f.expectContiguousPages();
    // A form feed ending the text adds no empty page.
    Fixture g(QStringLiteral("end\f"));
    EXPECT_EQ(g.layout->pageCount(), 1);
}

TEST(PaginatedLayoutManager, ABreakAfterLigaturesStandsAtItsCharacter)
{
    // The serif faces join fi, fl, ff, ffi and ffl into one glyph: the line still ends at the
    // break, not as many characters later as letters were joined.
    struct Case {
        QString text;
        std::vector<int> starts;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("The first office was flooded.\fNext page words."), {0, 30}},
        {QStringLiteral("Baffled, the officer's fluffy offer.\f Then"), {0, 38}},
        {QStringLiteral("fi\ffl\fffi\fend"), {0, 3, 6, 10}},
        {QStringLiteral("Chapter one of five\n\fThe office.\f\fAfter"), {0, 20, 33, 34}},
    };
    const QFont serif(QStringLiteral("DejaVu Serif"), 12);
    {
        QTextLayout joined(QStringLiteral("fi"), serif);
        joined.beginLayout();
        joined.createLine();
        joined.endLayout();
        const auto runs = joined.glyphRuns();
        ASSERT_EQ(runs.size(), 1);
        ASSERT_EQ(runs.first().glyphIndexes().size(), 1) << "the face joins no fi";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QTextDocument document;
        document.setPlainText(c.text);
        auto* layout = new PaginatedLayoutManager(&document, PageConfiguration::phase1Default());
        document.setDefaultFont(serif);
        layout->repaginate();
        std::vector<int> starts;
        for (int p = 0; p < layout->laidOutPageCount(); ++p)
            starts.push_back(layout->characterRange(p).location);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(layout->pageCount(), int(c.starts.size()));
        // The words after a break are not drawn on the line before it.
        const QTextBlock block = document.findBlock(c.starts[1]);
        const QTextLine line = block.layout()->lineForTextPosition(c.starts[1] - block.position());
        ASSERT_TRUE(line.isValid());
        EXPECT_EQ(line.textStart() + block.position(), c.starts[1]);
    }
}

TEST(PaginatedLayoutManager, FormFeedsInARowLeaveEmptyPagesBetweenThem)
{
    // {text, pages, where each page starts}
    struct Case {
        QString text;
        std::vector<int> starts;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("one\f\ftwo"), {0, 4, 5}},
        {QStringLiteral("one\f\f\ftwo"), {0, 4, 5, 6}},
        {QStringLiteral("one\f\f\nnext"), {0, 4, 6}},
        // A text that opens with breaks opens on a blank page, as every export of it does:
        // each form feed starts a page; the word after the run stays whole on the last.
        {QStringLiteral("\fend"), {0, 1}},
        {QStringLiteral("\f\f\fend"), {0, 1, 2, 3}},
        {QStringLiteral("one\n\f\f\fend"), {0, 4, 5, 6}},
        {QStringLiteral("a\f\f\fb\f\fc"), {0, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        Fixture f(c.text);
        EXPECT_EQ(f.pageStarts(), c.starts) << c.text.toStdString();
        f.expectContiguousPages();
    }
}

TEST(PaginatedLayoutManager, ABlankBesideABreakKeepsTheBreak)
{
    // Qt ends a line with the blanks after a form feed as well: a space typed after a break,
    // or before it, must not hide the break.
    struct Case {
        QString text;
        std::vector<int> starts;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("First sentence.\f Spaced after break."), {0, 17}},
        {QStringLiteral("one.\f words\nChapter Two"), {0, 6}},
        {QStringLiteral("one \f two"), {0, 6}},
        {QStringLiteral("a\f \f b"), {0, 3, 5}},
    };
    for (const Case& c : cases) {
        Fixture f(c.text);
        EXPECT_EQ(f.pageStarts(), c.starts) << c.text.toStdString();
        EXPECT_EQ(f.layout->pageCount(), int(c.starts.size())) << c.text.toStdString();
        f.expectContiguousPages();
    }
}

TEST(PaginatedLayoutManager, AClickPastABreakThatEndsALineLandsBeforeTheBreak)
{
    // {text, the page clicked, where the click lands}: to the right of the first line of the
    // page, far past its words.
    struct Case {
        QString text;
        int page;
        int landsAt;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("one.\f\nChapter Two"), 0, 4},
        {QStringLiteral("one.\f words"), 0, 4},
        {QStringLiteral("one. \f"), 0, 5},
        // A paragraph that opens with its break: the page after it is where its words go.
        {QStringLiteral("one.\n\f"), 1, 6},
        {QStringLiteral("one.\n\fTwo"), 1, 9},
    };
    for (const Case& c : cases) {
        Fixture f(c.text);
        const QRectF area = f.layout->textAreaRect(c.page);
        const QPointF farRight(area.right() - 2, area.top() + 6);
        EXPECT_EQ(f.layout->hitTest(farRight, Qt::FuzzyHit), c.landsAt) << c.text.toStdString();
    }
}

TEST(PaginatedLayoutManager, APageIsDrawnOnlyOnItsOwnPaper)
{
    // A paragraph that runs from page 1 onto page 2: drawing page 2 leaves page 1 untouched
    // (painted twice, its last line would come out darker than the rest).
    Fixture f(paragraphs(1, 900));
    ASSERT_GE(f.layout->laidOutPageCount(), 2);
    ASSERT_EQ(f.document.findBlock(f.layout->characterRange(1).location).blockNumber(), 0);
    const int height = int(f.layout->pageTop(2));
    QImage sheet(int(f.layout->pageWidth()), height, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        QAbstractTextDocumentLayout::PaintContext context;
        context.cursorPosition = f.layout->characterRange(1).location + 3; // the caret on page 2
        f.layout->drawPageText(&painter, 1, context);
    }
    const QRect pageOne = f.layout->pageRect(0).toAlignedRect().intersected(sheet.rect());
    int inked = 0;
    for (int y = pageOne.top(); y <= pageOne.bottom(); ++y)
        for (int x = pageOne.left(); x <= pageOne.right(); ++x)
            inked += sheet.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_EQ(inked, 0) << "page 2's text reached page 1";
}

TEST(PaginatedLayoutManager, InlineImagesTakeTheirHeightScaledToTheTextArea)
{
    const PageConfiguration configuration = PageConfiguration::phase1Default();
    const double areaWidth = configuration.textAreaWidth();
    const double areaHeight = configuration.textAreaHeight();
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const auto withImage = [&](QSizeF displaySize) {
        // A few lines of text, so that a picture as tall as the text area no longer fits below
        // them and starts the next page.
        AttributedString text(QStringLiteral("Before the picture, a paragraph long enough to take a few lines. ")
                                  .repeated(8)
                              + u'\n');
        TextAttributes attributes;
        attributes.attachment = TextAttachment{png, QStringLiteral("public.png"), displaySize, QStringLiteral("p.png")};
        text.append(QString(QChar(0xFFFC)), attributes);
        text.append(AttributedString(QStringLiteral("\nAfter the picture.")));
        return text;
    };
    struct Case {
        QSizeF displaySize;
        int page; // where the picture is
        QSizeF shown; // on the page
    };
    const std::vector<Case> cases = {
        // Its own size (one point per pixel) when the text gives none.
        {QSizeF(), 0, QSizeF(200, 100)},
        // Taller than a page: shrunk to the text area, at the top of the second page.
        {QSizeF(areaWidth / 2, 2 * areaHeight), 1, QSizeF()},
        // Wider than the text area: scaled to its width.
        {QSizeF(3 * areaWidth, 300), 0, QSizeF(areaWidth, 100)},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        auto* layout = new PaginatedLayoutManager(&document, configuration);
        textbridge::fill(document, withImage(c.displaySize));
        const QTextBlock imageBlock = document.findBlockByNumber(1);
        EXPECT_EQ(layout->pageIndex(imageBlock.position()), c.page) << c.displaySize.height();
        EXPECT_EQ(layout->pageCount(), c.page + 1) << c.displaySize.height();
        const double lineHeight = imageBlock.layout()->lineAt(0).height();
        if (c.shown.isValid()) {
            EXPECT_NEAR(imageBlock.layout()->lineAt(0).naturalTextWidth(), c.shown.width(), 0.5);
            EXPECT_GE(lineHeight, c.shown.height());
        } else {
            EXPECT_GT(lineHeight, areaHeight / 2);
            EXPECT_LE(lineHeight, areaHeight);
            EXPECT_NEAR(layout->caretRect(imageBlock.position()).top(), layout->textAreaRect(1).top(), 0.5);
        }
        // Painted: the page holding it shows its colour.
        const int page = layout->pageIndex(imageBlock.position());
        QImage shot(int(layout->pageWidth()), int(layout->pageHeight()), QImage::Format_RGB32);
        shot.fill(Qt::white);
        {
            QPainter painter(&shot);
            painter.translate(0, -layout->pageTop(page));
            layout->drawPageText(&painter, page, {});
        }
        const QRectF r = layout->caretRect(imageBlock.position());
        const QPoint inside = QPointF(r.left() + 5, r.top() + r.height() / 2 - layout->pageTop(page)).toPoint();
        EXPECT_EQ(shot.pixelColor(inside), QColor(Qt::darkBlue)) << c.displaySize.height();
    }
}

TEST(PaginatedLayoutManager, EditsGiveTheSamePagesAsAFreshLayout)
{
    Fixture f(paragraphs(60));
    QSignalSpy counts(f.layout, &PaginatedLayoutManager::pageCountChanged);
    QTextCursor c(&f.document);
    struct Step {
        const char* name;
        std::function<void()> edit;
    };
    const std::vector<Step> steps = {
        {"type in the middle", [&] { c.setPosition(5000); c.insertText(QStringLiteral("abc ")); }},
        {"new paragraph", [&] { c.setPosition(9000); c.insertBlock(); }},
        {"page break", [&] { c.setPosition(100); c.insertText(QStringLiteral("\f")); }},
        {"delete across paragraphs", [&] { c.setPosition(2000); c.setPosition(7000, QTextCursor::KeepAnchor); c.removeSelectedText(); }},
        {"format change", [&] { c.setPosition(0); c.setPosition(3000, QTextCursor::KeepAnchor); QTextCharFormat b; b.setFontPointSize(20); c.mergeCharFormat(b); }},
        {"undo", [&] { f.document.undo(); }},
    };
    for (const Step& step : steps) {
        step.edit();
        QTextDocument copy;
        copy.setPlainText(QString());
        auto* cloned = f.document.clone();
        auto* fresh = new PaginatedLayoutManager(cloned, f.layout->pageConfiguration());
        std::vector<int> expected;
        for (int p = 0; p < fresh->laidOutPageCount(); ++p)
            expected.push_back(fresh->characterRange(p).location);
        EXPECT_EQ(f.pageStarts(), expected) << step.name;
        EXPECT_EQ(f.layout->pageCount(), fresh->pageCount()) << step.name;
        f.expectContiguousPages();
        delete cloned;
    }
    EXPECT_TRUE(test::pumpUntil([&] { return !counts.isEmpty() && counts.last().first().toInt() == f.layout->pageCount(); }));
    ASSERT_FALSE(counts.isEmpty());
    EXPECT_EQ(counts.last().first().toInt(), f.layout->pageCount());
}

TEST(PaginatedLayoutManager, ProgressiveLayoutEstimatesThenEndsWithTheFullLayoutsPages)
{
    const QString text = paragraphs(400);
    Fixture full(text);
    QTextDocument document;
    auto* layout = new PaginatedLayoutManager(&document);
    layout->suspendLayout();
    document.setPlainText(text);
    layout->quickInitialLayout();
    EXPECT_TRUE(layout->isProgressiveLayoutPending());
    EXPECT_LT(layout->laidOutPageCount(), full.layout->pageCount());
    // The first page and four more are made at once; the estimate is proportional to the length:
    // those five pages per character of the opening 15,000, times the whole length.
    const int length = document.characterCount() - 1;
    ASSERT_GT(length, 15000);
    EXPECT_EQ(layout->laidOutPageCount(), 5);
    EXPECT_EQ(layout->pageCount(), int(std::ceil(5.0 / 15000 * length)));
    bool completed = false;
    layout->completeLayoutAsync([&] { completed = true; });
    // Typing near the start while the rest is being laid out.
    QTextCursor c(&document);
    c.setPosition(10);
    c.insertText(QStringLiteral("x"));
    c.deleteChar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return completed; }, 20000));
    EXPECT_FALSE(layout->isProgressiveLayoutPending());
    EXPECT_EQ(layout->pageCount(), full.layout->pageCount());
    // A repagination overtakes a running progressive layout: its completion never runs.
    layout->quickInitialLayout();
    bool overtaken = false;
    layout->completeLayoutAsync([&] { overtaken = true; });
    layout->repaginate();
    // The overtaken completion would run when the layout reaches the end: wait for that.
    EXPECT_TRUE(test::pumpUntil([&] { return layout->isLaidOutToEnd() && !layout->isProgressiveLayoutPending(); }));
    test::runQueuedWork();
    EXPECT_FALSE(overtaken);
    EXPECT_EQ(layout->pageCount(), full.layout->pageCount());
}

// The estimate for a text of 30,000 characters, five pages made of it: ten pages.
TEST(PaginatedLayoutManager, ThirtyThousandCharactersAreEstimatedAtTenPages)
{
    QTextDocument document;
    auto* layout = new PaginatedLayoutManager(&document);
    layout->suspendLayout();
    document.setPlainText(paragraphs(400).left(30000));
    layout->quickInitialLayout();
    ASSERT_EQ(layout->laidOutPageCount(), 5);
    EXPECT_EQ(layout->pageCount(), 10);
}

TEST(PaginatedLayoutManager, ConfigurationChangesResizeEveryPage)
{
    // One-line paragraphs, whatever the page's width: the count of pages follows the number of
    // lines a page holds, whatever the body text's size.
    Fixture f(paragraphs(200, 8));
    const int letter = f.layout->pageCount();
    PageConfiguration landscape = f.layout->pageConfiguration();
    landscape.orientation = PageOrientation::landscape;
    f.layout->setPageConfiguration(landscape);
    EXPECT_DOUBLE_EQ(f.layout->pageWidth(), 792);
    EXPECT_DOUBLE_EQ(f.layout->pageHeight(), 612);
    EXPECT_GT(f.layout->pageCount(), letter); // wider but much shorter text area
    f.expectContiguousPages();
    // Margins that leave no text area are never laid out into: the text still ends.
    PageConfiguration squeezed = landscape;
    squeezed.margins = {400, 400, 500, 500};
    f.layout->setPageConfiguration(squeezed);
    EXPECT_TRUE(f.layout->isLaidOutToEnd());
    EXPECT_GT(f.layout->textAreaRect(0).height(), 0);
}

TEST(PaginatedLayoutManager, HitTestAndCaretRectAgreeAcrossPages)
{
    Fixture f(paragraphs(40));
    for (int position : {0, 1234, f.layout->characterRange(2).location, f.document.characterCount() - 1}) {
        const QRectF caret = f.layout->caretRect(position);
        EXPECT_EQ(f.layout->hitTest(caret.center() + QPointF(0.2, 0), Qt::FuzzyHit), position) << position;
        EXPECT_EQ(f.layout->caretPageIndex(position), int(caret.top() / (f.layout->pageHeight() + 20)));
    }
    // A caret right after a page's last character is drawn on that page.
    const int startOfPage2 = f.layout->characterRange(2).location;
    EXPECT_EQ(f.layout->pageIndex(startOfPage2), 2);
}

TEST(PaginatedLayoutManager, LinesOfALongUnbrokenRunEndWhereQtEndsThem)
{
    // Qt measures the whole rest of an unbroken run for each of its lines; the engine breaks
    // such lines anywhere at once, and must end every line where Qt does, the run's last line
    // (followed by words) included.
    QString words;
    for (int i = 0; i < 300; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"digests", digests(30000)},
        {"a run between words", words + QString(20000, u'q') + u' ' + words},
        {"runs of accented letters", QString(6000, u'a').replace(u'a', QStringLiteral("e\u0301")) + u' ' + words},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.text);
        ASSERT_EQ(f.document.blockCount(), 1);
        EXPECT_EQ(linesOf(f.document.begin()),
                  qtLines(c.text, f.document.defaultFont(), f.layout->pageConfiguration().textAreaWidth()));
        f.expectContiguousPages();
    }
}

TEST(PaginatedLayoutManager, ALongParagraphIsLaidOutInStepsThatEndAsAFullLayout)
{
    const QString text = digests(300000);
    Fixture full(text);
    const std::vector<int> expected = full.pageStarts();
    ASSERT_GT(expected.size(), 40u);

    QTextDocument document;
    auto* layout = new PaginatedLayoutManager(&document);
    layout->suspendLayout();
    document.setPlainText(text);
    layout->quickInitialLayout();
    // Only the opening of the paragraph, on its first pages; the rest comes later.
    EXPECT_TRUE(layout->isProgressiveLayoutPending());
    ASSERT_GE(layout->laidOutPageCount(), 1);
    EXPECT_LT(layout->characterRange(layout->laidOutPageCount() - 1).end(), text.size() / 4);
    for (int p = 0; p < layout->laidOutPageCount() - 1; ++p)
        EXPECT_EQ(layout->characterRange(p).location, expected[size_t(p)]) << p;
    // The estimate counts the five pages asked for, even where the last step ran onto a sixth.
    EXPECT_EQ(layout->pageCount(), std::max(layout->laidOutPageCount(),
                                            int(std::ceil(5.0 / 15000 * (document.characterCount() - 1)))));

    // The pages laid out so far are drawn, and a caret further on is laid out to, no further.
    QImage page(612, 792, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QAbstractTextDocumentLayout::PaintContext context;
        context.cursorPosition = -1;
        layout->drawPageText(&painter, 0, context);
    }
    bool inked = false;
    for (int y = 0; y < page.height() && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = page.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inked);
    const int deep = text.size() / 3;
    EXPECT_EQ(layout->caretRect(deep), full.layout->caretRect(deep));
    EXPECT_FALSE(layout->isLaidOutToEnd());

    // The rest arrives in batches between turns of the event loop, an edit inside the
    // paragraph meanwhile included, and ends as a full layout of the edited text does.
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(0);
    bool completed = false;
    layout->completeLayoutAsync([&] { completed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turns >= 3; }, 20000));
    EXPECT_FALSE(completed);
    QTextCursor cursor(&document);
    cursor.setPosition(deep + 10);
    cursor.insertText(QStringLiteral("edited here "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, 60000));
    EXPECT_GT(turns, 10);
    auto* cloned = document.clone();
    auto* fresh = new PaginatedLayoutManager(cloned, layout->pageConfiguration());
    std::vector<int> edited;
    for (int p = 0; p < fresh->laidOutPageCount(); ++p)
        edited.push_back(fresh->characterRange(p).location);
    std::vector<int> got;
    for (int p = 0; p < layout->laidOutPageCount(); ++p)
        got.push_back(layout->characterRange(p).location);
    EXPECT_EQ(got, edited);
    EXPECT_EQ(layout->pageCount(), fresh->pageCount());
    EXPECT_EQ(linesOf(document.begin()), linesOf(cloned->begin()));
    delete cloned;
}

// A paragraph's tab stops are where its text after a tab stands, in points from the text
// area's edge: a numbered item's words start at the stop its wrapped lines are set in to, not
// at the next default stop.
TEST(PaginatedLayoutManager, TextAfterATabStandsAtTheParagraphsStop)
{
    struct Case {
        const char* name;
        double leftMargin;
        double textIndent;
        QTextOption::Tab stop;
        QString text;
        int after; // the character whose edge is at the stop
        double expected;
    };
    const QString words = QStringLiteral(" with enough words in it to run over the width of a line, and on, and on, and on again.");
    const Case cases[] = {
        {"numbered item", 24, -18, {24, QTextOption::LeftTab}, QStringLiteral("1.\tItem one") + words.repeated(2), 3, 24},
        {"plain paragraph", 0, 0, {100, QTextOption::LeftTab}, QStringLiteral("Name\tValue"), 5, 100},
        {"right stop", 0, 36, {300, QTextOption::RightTab}, QStringLiteral("Chapter\t12"), 10, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setPlainText(c.text);
        QTextBlockFormat format;
        format.setLeftMargin(c.leftMargin);
        format.setTextIndent(c.textIndent);
        format.setTabPositions({c.stop});
        QTextCursor(&document).mergeBlockFormat(format);
        auto* layout = new PaginatedLayoutManager(&document, PageConfiguration::phase1Default());
        layout->repaginate();
        const QTextLayout* lines = document.begin().layout();
        EXPECT_NEAR(lines->lineAt(0).cursorToX(c.after), c.expected, 0.5);
        // The wrapped lines start where the text after the number does.
        for (int i = 1; i < lines->lineCount(); ++i)
            EXPECT_NEAR(lines->lineAt(i).x(), c.expected, 0.5) << i;
    }
}
