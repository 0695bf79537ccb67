// A page view's number and running header follow its page, and the reuse hooks hand a pooled
// view over to another page.

#include "services/pages/PageLayoutService.h"
#include "views/editor/PageView.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

PageConfiguration headedSetup()
{
    PageConfiguration setup = PageConfiguration::phase1Default();
    setup.showPageNumbers = true;
    setup.pageNumberFormat = PageNumberFormat::pageOfTotal;
    setup.startingPageNumber = 1;
    setup.headerFooterHeights.headerHeight = 36;
    setup.headerContent.leftText = QStringLiteral("Vance");
    setup.headerContent.rightText = QStringLiteral("{page}");
    setup.headerContent.showOnFirstPage = false;
    return setup;
}

} // namespace

TEST(PageView, ReuseHooksHandAPooledViewToAnotherPage)
{
    QWidget container;
    auto* view = new PageView(&container);
    QObject delegate;
    view->setDelegate(&delegate);
    view->setTotalPageCount(10);
    view->configureForPage(3, headedSetup());
    view->textView()->setPlainText(QStringLiteral("The tide came in."));
    EXPECT_EQ(view->pageIndex(), 3);
    EXPECT_EQ(view->pageNumberText(), format(PageNumberFormat::pageOfTotal, 4, 10));
    EXPECT_EQ(view->shownHeader(), (std::array<QString, 3>{QStringLiteral("Vance"), QString(),
                                                            format(PageNumberFormat::pageOfTotal, 4, 10)}));

    PageLayoutService service(headedSetup());
    service.recyclePageView(view);
    EXPECT_EQ(view->parentWidget(), nullptr); // taken off the container
    ASSERT_EQ(service.dequeueReusablePageView().value(), view);
    // The service calls no hook; the caller that reuses the view does.
    EXPECT_EQ(view->pageIndex(), 3);
    view->prepareForRecycling();
    EXPECT_TRUE(view->textView()->toPlainText().isEmpty());
    EXPECT_EQ(view->pageIndex(), 0);
    EXPECT_EQ(view->delegate(), nullptr);
    // Page index 0 of a header that skips the first page: no header, the number still shows.
    EXPECT_EQ(view->shownHeader(), (std::array<QString, 3>{}));
    EXPECT_TRUE(view->isPageNumberShown());
    EXPECT_EQ(view->pageNumberText(), format(PageNumberFormat::pageOfTotal, 1, 10));

    // A new setup first, then the page: the number is worked out with the new start.
    PageConfiguration later = headedSetup();
    later.startingPageNumber = 5;
    later.showPageNumbers = false;
    view->configureForPage(1, later);
    EXPECT_EQ(view->pageIndex(), 1);
    EXPECT_FALSE(view->isPageNumberShown());
    EXPECT_EQ(view->shownHeader()[2], format(PageNumberFormat::pageOfTotal, 6, 14));
    delete view;
}

// The page number sits centred in the bottom or the top margin, aligned across the text's width
// as its position says; turned off it is hidden and keeps its text.
TEST(PageView, ThePageNumberFollowsItsPosition)
{
    PageConfiguration setup = PageConfiguration::phase1Default();
    setup.showPageNumbers = true;
    const struct {
        PageNumberPosition position;
        double y;
        Qt::Alignment alignment;
    } cases[] = {
        {PageNumberPosition::bottomCenter, 792 - 36 - 10, Qt::AlignHCenter},
        {PageNumberPosition::bottomRight, 792 - 36 - 10, Qt::AlignRight},
        {PageNumberPosition::bottomLeft, 792 - 36 - 10, Qt::AlignLeft},
        {PageNumberPosition::topCenter, 36 - 10, Qt::AlignHCenter},
        {PageNumberPosition::topRight, 36 - 10, Qt::AlignRight},
        {PageNumberPosition::topLeft, 36 - 10, Qt::AlignLeft},
    };
    PageView view;
    for (const auto& c : cases) {
        setup.pageNumberPosition = c.position;
        view.setPageConfiguration(setup);
        QLabel* number = view.pageNumberLabel();
        EXPECT_EQ(number->geometry(), QRect(72, int(c.y), 612 - 144, 20)) << int(c.position);
        EXPECT_EQ(number->alignment() & Qt::AlignHorizontal_Mask, c.alignment) << int(c.position);
    }
    EXPECT_EQ(view.pageNumberLabel()->font().pointSizeF(), 11);
    setup.showPageNumbers = false;
    const QString before = view.pageNumberText();
    view.setPageConfiguration(setup);
    view.setPageIndex(4);
    EXPECT_FALSE(view.isPageNumberShown());
    EXPECT_EQ(view.pageNumberText(), before);
}

// The header: one text takes the whole band, two or three share it in thirds (an empty part
// hidden); without a band height there is no header and the text starts below the top margin.
TEST(PageView, TheHeaderSharesItsBandAndTheTextAreaFollowsTheBands)
{
    PageConfiguration setup = PageConfiguration::phase1Default();
    PageView view;
    view.setPageConfiguration(setup);
    // Letter with 72-point margins and a footer band of 24 + 8: the text from 72 to 104 above
    // the bottom edge.
    EXPECT_EQ(view.textView()->geometry(), QRect(72, 72, 468, 792 - 72 - 104));

    setup.headerFooterHeights.headerHeight = 36;
    setup.headerContent.centerText = QStringLiteral("Salt");
    view.setPageIndex(1);
    view.setPageConfiguration(setup);
    const QRect band = setup.headerFrame().toRect();
    EXPECT_EQ(view.headerLabel(1)->geometry(), band);
    EXPECT_EQ(view.headerLabel(0)->geometry(), QRect());
    EXPECT_EQ(view.headerLabel(2)->geometry(), QRect());
    EXPECT_EQ(view.headerLabel(1)->font().family(), QStringLiteral("Times New Roman"));

    setup.headerContent.centerText.clear();
    setup.headerContent.leftText = QStringLiteral("Vance");
    setup.headerContent.rightText = QStringLiteral("A very long running title that cannot fit a third of the band / {page}");
    view.setPageConfiguration(setup);
    EXPECT_EQ(view.headerLabel(0)->geometry().width(), band.width() / 3);
    EXPECT_EQ(view.headerLabel(2)->geometry().left(), band.left() + 2 * band.width() / 3);
    EXPECT_TRUE(view.headerLabel(1)->isHidden());
    EXPECT_TRUE(view.headerLabel(2)->text().endsWith(QStringLiteral(" / 2")));

    setup.headerFooterHeights.headerHeight = 0;
    view.setPageConfiguration(setup);
    EXPECT_EQ(view.shownHeader(), (std::array<QString, 3>{}));
    EXPECT_EQ(view.textView()->y(), 72);
}

// Screen readers hear the page counted from 1 whatever number it prints; the styled page has a
// soft shadow below it, the plain one none.
TEST(PageView, AccessibilityTextsAndStyling)
{
    PageConfiguration setup = PageConfiguration::phase1Default();
    setup.showPageNumbers = true;
    setup.pageNumberFormat = PageNumberFormat::pageOfTotal;
    setup.startingPageNumber = 5;
    PageView view;
    view.setPageConfiguration(setup);
    view.setTotalPageCount(10);
    EXPECT_EQ(view.pageNumberText(), format(PageNumberFormat::pageOfTotal, 5, 14));
    EXPECT_EQ(view.accessibilityPageDescription(), QStringLiteral("Page 1 of 10"));
    EXPECT_EQ(view.textView()->accessibleName(), QStringLiteral("Document text, Page 1 of 10"));
    EXPECT_EQ(view.textView()->accessibleDescription(), QStringLiteral("Editable text in the paginated document editor."));
    view.setTotalPageCount(0);
    EXPECT_EQ(view.accessibilityPageDescription(), QStringLiteral("Page 1 of 1"));

    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(view.graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.15));
    EXPECT_EQ(shadow->offset(), QPointF(0, 2));
    EXPECT_EQ(shadow->blurRadius(), 8);
    view.setShowPageStyling(false);
    EXPECT_EQ(view.graphicsEffect(), nullptr);
}

// The factory builds a page on the shared text and hands a page over to another one; the keys
// go to the page's text view; recycling a page on the shared text leaves that text alone.
TEST(PageView, TheFactoryBuildsAndReusesPagesOnTheSharedText)
{
    QTextDocument text;
    text.setPlainText(QStringLiteral("The tide came in."));
    QWidget window;
    window.resize(700, 900);
    PageConfiguration setup = PageConfiguration::phase1Default();
    setup.orientation = PageOrientation::landscape;
    PageView* page = PageViewFactory::createPageView(&text, 2, setup, &window);
    EXPECT_EQ(page->pageIndex(), 2);
    EXPECT_EQ(page->textView()->document(), &text);
    EXPECT_EQ(page->size(), QSize(792, 612));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    page->focus();
    EXPECT_TRUE(page->isTextViewFirstResponder());
    PageView loose;
    EXPECT_FALSE(loose.isTextViewFirstResponder());

    QTextDocument other;
    PageViewFactory::recyclePageView(page, &other, 0);
    EXPECT_EQ(page->textView()->document(), &other);
    EXPECT_EQ(page->pageIndex(), 0);
    EXPECT_FALSE(page->isTextViewFirstResponder());
    page->prepareForRecycling();
    EXPECT_TRUE(page->textView()->toPlainText().isEmpty());
    EXPECT_EQ(text.toPlainText(), QStringLiteral("The tide came in."));
    PageViewFactory::recyclePageView(page, &text, 1);
    page->prepareForRecycling();
    EXPECT_EQ(text.toPlainText(), QStringLiteral("The tide came in."));
}
