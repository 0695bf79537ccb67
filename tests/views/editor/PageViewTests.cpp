// A page view's number and running header follow its page, and the reuse hooks hand a pooled
// view over to another page.

#include "services/pages/PageLayoutService.h"
#include "views/editor/PageView.h"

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
