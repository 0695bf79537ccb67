// The page layout engine on real text: pages fill and break where they should, form feeds start
// pages, edits lay out again only as far as needed, and progressive layout ends where a full one
// does.

#include "platform/text/TextDocumentBridge.h"
#include "services/pages/PaginatedLayoutManager.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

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
    QTest::qWait(1);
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
    EXPECT_GE(layout->pageCount(), layout->laidOutPageCount());
    // The estimate is proportional to the length, so it is close to the real count.
    EXPECT_NEAR(layout->pageCount(), full.layout->pageCount(), full.layout->pageCount() * 0.15);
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
    QTest::qWait(50);
    EXPECT_FALSE(overtaken);
    EXPECT_EQ(layout->pageCount(), full.layout->pageCount());
}

TEST(PaginatedLayoutManager, ConfigurationChangesResizeEveryPage)
{
    Fixture f(paragraphs(40));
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
