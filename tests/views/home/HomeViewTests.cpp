// The home screen and the library screen over a real library folder and store, driven with
// mouse and key events: opening a book, the draft buttons, the date filter and the header's
// search, the document actions of a row with their dialogs (and a failing duplicate), the
// series sheets and deletion, the loading state of the figures, and the library grid.

#include "models/ModelSchema.h"
#include "services/library/LibraryCatalogStore.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "support/LibraryTestSupport.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/OnboardingManager.h"
#include "views/export/DocumentNameSheet.h"
#include "views/home/HomeComponents.h"
#include "views/home/HomeSectionViews.h"
#include "views/home/HomeView.h"
#include "theme/Appearance.h"
#include "theme/AccessibilitySettings.h"
#include "models/editor/DailyWritingHistory.h"
#include "models/editor/DailyWritingHistorySnapshot.h"
#include "views/components/DateSeriesChart.h"
#include "support/WidgetRendering.h"
#include "theme/AppTheme.h"
#include "views/home/SeriesSheets.h"

#include <QPlainTextEdit>
#include "views/library/LibraryView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirefell;

namespace home_view_tests {

// Drains what is pending and does not wait: a timer that is not yet due stays unrun, so tests that
// depend on timers, animations or background work poll with pumpUntil or qWaitFor instead.
void settle()
{
    // One round is not enough, because handling an event can post further ones: a change posts a
    // refresh, the refresh rebuilds widgets, and the old widgets then wait to be deleted. Three
    // rounds let such a chain run through.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        // Qt does not deliver deferred deletions from a plain processEvents() call made outside a
        // running event loop, so they are sent by hand. Without this, widgets given to
        // deleteLater() would still be found by findChild and findChildren and would be counted
        // next to their replacements.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Opens the context menu of `target` and chooses the entry titled `entry`.
void chooseFromContextMenu(QWidget* target, const QString& entry)
{
    // Set inside the timer callback and read directly after sendEvent(), with no event processing
    // in between. The callback must therefore run while the event is being delivered, which
    // requires the target's handler to run the menu in a nested event loop.
    bool chosen = false;
    // The timer is started before the event is sent, because sendEvent() does not return while the
    // menu is open. The zero timeout fires in the menu's own loop, when the menu is the active
    // popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed ASSERT in a lambda leaves the lambda and not the test. The flag then stays
        // false and the expectation after the event reports the entry as not chosen.
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                chosen = true;
                // The menu is closed before the action runs, so a dialog opened by the action does
                // not come up under an active popup that holds the input. trigger() runs the
                // connected handlers directly, and the return keeps the loop from going on over a
                // menu whose page may have changed.
                menu->close();
                action->trigger();
                return;
            }
        }
        // Reached when no entry has the wanted text. Closing the menu ends its nested loop;
        // otherwise sendEvent() would not return and the test would hang rather than fail.
        menu->close();
    });
    // The event carries the same point twice, in the target's coordinates and on the screen, as a
    // real right click would. Sending it directly needs no pointer movement and no focus on the
    // target.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(target, &event);
    EXPECT_TRUE(chosen) << entry.toStdString();
    settle();
}

// Gives each test a library in a folder, an in-memory model store joined to it, and in-memory
// settings. Tests first add documents with tracked(), then call open() to build the screen over
// them, or build the view by hand when they need to look at it before its summaries are counted.
// The view receives plain pointers to the other members, so it has to go before them.
class HomeScreenTest : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<Settings> homeSettings = Settings::inMemory();
    // Built from the settings object above, so the declaration order matters: members are
    // initialised from top to bottom, and homeSettings must exist when it is dereferenced here.
    std::unique_ptr<OnboardingManager> onboarding = std::make_unique<OnboardingManager>(*homeSettings);
    std::unique_ptr<HomeView> view;

    void SetUp() override
    {
        // The library manager comes first and the store second; configure() then joins them by
        // handing the library the store's main context. That is done before any test body runs, so
        // tracked() and the views work on a configured library.
        library = std::make_unique<DocumentManager>(libraryOptions());
        // open() returns a result that can hold a failure, so it is asserted before it is
        // dereferenced. The memory configuration means that the models of one test do not reach
        // the next.
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(*opened);
        library->configure(&context());
    }
    // Drops the screen while the library, the store, the settings and the onboarding manager it
    // points to are still alive.
    void TearDown() override { view.reset(); }
    store::ModelContext& context() { return container->mainContext(); }

    // Puts a document into the library's catalog with a chosen modification time, which decides
    // its place in the recent list and its date filter. The default text "a b" counts as two
    // words, and the word tile test relies on that figure. The returned copy keeps the id, so a
    // test can link a manuscript to it or upsert a changed version.
    WritingDocument tracked(const QString& title, const QDateTime& modified, const QString& text = QStringLiteral("a b"))
    {
        WritingDocument d(AttributedString(text), title);
        d.lastModified = modified;
        library->catalogStore().upsertDocumentCatalog(d, false);
        return d;
    }
    // The same library made again as the application makes it: its catalog read in the
    // background, not started yet.
    void reopenWithCatalogStillLoading()
    {
        // Writes out what tracked() has queued before the manager is replaced. The next manager
        // learns of the documents only by reading the stored catalog, so an unflushed entry would
        // be missing from it.
        library->catalogStore().flushPendingStores();
        DocumentManager::Options options = libraryOptions();
        // With this option the catalog stays unread until the test calls startLoadingCatalog(),
        // which holds the loading state still for as long as the test needs to look at it.
        options.loadCatalogInBackground = true;
        library = std::make_unique<DocumentManager>(std::move(options));
        library->configure(&context());
    }
    // Builds and shows the home screen, then waits for the background word counts, so that tests
    // start from final figures. A second call replaces the view with a new one over the same
    // settings, which is how a later visit is imitated. A failed wait ends only this helper, not
    // the calling test.
    void open()
    {
        view = std::make_unique<HomeView>(library.get(), &context(), assetStore, homeSettings.get(), onboarding.get());
        view->resize(1100, 2400);
        view->show();
        ASSERT_TRUE(test::pumpUntil([&] { return view->data().summariesReady(); }));
        settle();
    }
    // Looks the rows up anew at each call. The page replaces its widgets when data changes, so a
    // row pointer kept across a change may be gone; tests call rows() again after settling.
    QList<QAbstractButton*> rows() const
    {
        return view->findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow"));
    }
    // A row has a wide and a stacked form and can hold more than one label named "title". This
    // reads the first one found, visible or not, which is enough for the text but not for what is
    // drawn.
    QString rowTitle(QAbstractButton* row) const { return row->findChild<QLabel*>(QStringLiteral("title"))->text(); }
    // Finds a descendant of the view by object name and by type, with buttons as the default type.
    // The result is null when nothing matches both, and tests use that to prove absence as well as
    // presence.
    template <class T = QAbstractButton>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
};

// Opening a document and pressing the draft buttons are only announced by the home screen through
// signals. The test records the signals and compares them, so it needs no editor or main window.
TEST_F(HomeScreenTest, OpensABookByMouseAndKeyboardAndHandsOnTheDraftButtons)
{
    const QDateTime now = QDateTime::currentDateTime();
    const WritingDocument newest = tracked(QStringLiteral("Newest"), now.addSecs(-60));
    tracked(QStringLiteral("Older"), now.addSecs(-7200));
    open();

    std::vector<QString> opened;
    int newDrafts = 0, openDrafts = 0;
    std::vector<NavigationDestination> destinations;
    QObject::connect(view.get(), &HomeView::openRecentDocument, [&](const WritingDocument& d) { opened.push_back(d.title); });
    QObject::connect(view.get(), &HomeView::newDocument, [&] { ++newDrafts; });
    QObject::connect(view.get(), &HomeView::openDocument, [&] { ++openDrafts; });
    QObject::connect(view.get(), &HomeView::navigate, [&](const NavigationDestination& d) { destinations.push_back(d); });

    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rowTitle(rows()[0]), QStringLiteral("Newest"));
    // The second row is clicked and the first is opened with the space bar, which presses a
    // focused Qt button. "Continue writing" then has to pick the newest document by itself, so the
    // expected order is Older, Newest, Newest.
    QTest::mouseClick(rows()[1], Qt::LeftButton);
    rows()[0]->setFocus();
    QTest::keyClick(rows()[0], Qt::Key_Space);
    QTest::mouseClick(find(QStringLiteral("continueWriting")), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("Older"), QStringLiteral("Newest"), newest.title}));

    QTest::mouseClick(find(QStringLiteral("newDraft")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("openDraft")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("viewLibrary")), Qt::LeftButton);
    EXPECT_EQ(newDrafts, 1);
    EXPECT_EQ(openDrafts, 1);
    // Exactly one navigation is expected after all the clicks, which shows that the two draft
    // buttons and the opened rows do not navigate as well; the one entry comes from "view
    // library".
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0].kind, NavigationDestination::Kind::library);
}

// The view is built by hand here, because open() returns only after the summaries are ready and
// this test has to see the page before the catalog is read.
TEST_F(HomeScreenTest, SaysItIsLoadingUntilTheCatalogIsInThenListsTheBooks)
{
    tracked(QStringLiteral("Listed"), QDateTime::currentDateTime().addSecs(-60));
    reopenWithCatalogStillLoading();
    view = std::make_unique<HomeView>(library.get(), &context(), assetStore, homeSettings.get(), onboarding.get());
    view->resize(1100, 2400);
    view->show();
    // The page is rebuilt on a coalescing timer, which a busy machine may not have run yet.
    ASSERT_TRUE(test::pumpUntil([&] { return find<QLabel>(QStringLiteral("emptyMessage")) != nullptr; }));
    // A document is already stored but not read yet, so the page must show the loading text and
    // not claim that the library is empty.
    EXPECT_EQ(find<QLabel>(QStringLiteral("emptyMessage"))->text(), QStringLiteral("Loading documents…"));

    // Starting the load is left to the test, so the loading message above cannot be missed through
    // timing. The row must then appear without any call to refresh the view.
    library->startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return rows().size() == 1; }));
    EXPECT_EQ(rowTitle(rows().front()), QStringLiteral("Listed"));
}

// Tab walks home in reading order: down the page, and left to right along each row.
TEST_F(HomeScreenTest, TabFollowsThePageFromTopToBottom)
{
    tracked(QStringLiteral("Marsh"), QDateTime::currentDateTime().addSecs(-60));
    open();
    QWidget* first = find(QStringLiteral("continueWriting"));
    ASSERT_TRUE(first);
    QStringList chain;
    QList<QWidget*> seen;
    // Qt's focus chain is a ring through the widgets of the window, including those that take no
    // focus. The walk therefore ends when it meets a widget it has already seen, or it would run
    // forever.
    for (QWidget* w = first; w && !seen.contains(w); w = w->nextInFocusChain()) {
        seen << w;
        // Keeps only what the Tab key would stop at inside the view: visible widgets with a tab
        // focus policy. Unnamed ones are skipped here, since the order is compared by object name.
        if (view->isAncestorOf(w) && w->isVisibleTo(view.get()) && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            chain << w->objectName();
    }
    // Both names must be present before their places are compared. indexOf() gives -1 for a
    // missing name, and -1 is less than any real place, so a widget that had vanished would
    // otherwise pass as coming first. For repeated names, such as several rows, the first place
    // counts.
    const auto before = [&](const QString& a, const QString& b) {
        EXPECT_TRUE(chain.contains(a) && chain.contains(b)) << a.toStdString() << " / " << b.toStdString() << ": "
                                                            << chain.join(u' ').toStdString();
        EXPECT_LT(chain.indexOf(a), chain.indexOf(b)) << chain.join(u' ').toStdString();
    };
    before(QStringLiteral("continueWriting"), QStringLiteral("filter-All"));
    before(QStringLiteral("filter-All"), QStringLiteral("filter-Today"));
    before(QStringLiteral("filter-Today"), QStringLiteral("recentDocumentRow"));
    before(QStringLiteral("recentDocumentRow"), QStringLiteral("createFirstSeries"));
    before(QStringLiteral("createFirstSeries"), QStringLiteral("newDraft"));
    before(QStringLiteral("newDraft"), QStringLiteral("openDraft"));
}

// Unlike the test before it, this one keeps unnamed widgets in the chain and adds the class to
// each name. An extra tab stop between the expected ones therefore shows up as a difference.
TEST_F(HomeScreenTest, TabReachesTheFiltersOfAnEmptyLibrary)
{
    open();
    QWidget* first = find(QStringLiteral("viewLibrary"));
    ASSERT_TRUE(first);
    QStringList chain;
    QList<QWidget*> seen;
    for (QWidget* w = first; w && !seen.contains(w); w = w->nextInFocusChain()) {
        seen << w;
        if (view->isAncestorOf(w) && w->isVisibleTo(view.get()) && (w->focusPolicy() & Qt::TabFocus))
            chain << w->objectName() + u':' + w->metaObject()->className();
    }
    const QStringList expected{QStringLiteral("viewLibrary:mirefell::PlainTextButton"),
                               QStringLiteral("filter-All:mirefell::FilterButton"),
                               QStringLiteral("filter-Today:mirefell::FilterButton"),
                               QStringLiteral("filter-This Week:mirefell::FilterButton"),
                               QStringLiteral("newSeries:mirefell::PlainTextButton"),
                               QStringLiteral("createFirstSeries:mirefell::StyledButton")};
    // The expected stops must follow each other without a gap: six entries are cut out from the
    // place of "viewLibrary" and compared as a whole. The lower bound check keeps a missing start
    // from being used as a position.
    const int start = chain.indexOf(expected.front());
    ASSERT_GE(start, 0) << chain.join(u' ').toStdString();
    EXPECT_EQ(chain.mid(start, expected.size()), expected) << chain.join(u' ').toStdString();
}

// Follows one list through the date filters, a search and the clearing of that search. Both the
// number of rows and the message shown for none depend on which of the two is active.
TEST_F(HomeScreenTest, DateFilterAndHeaderSearchChooseTheRowsAndTheEmptyMessage)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Ten documents about two days old, each a minute older than the one before: none falls under
    // Today, and all of them count for This Week.
    for (int i = 0; i < 10; ++i)
        tracked(QStringLiteral("Chapter %1").arg(i), now.addDays(-2).addSecs(-i * 60));
    open();
    EXPECT_EQ(rows().size(), 6u) << "six rows of ten without a search";

    QTest::mouseClick(find(QStringLiteral("filter-Today")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(find<QLabel>(QStringLiteral("emptyMessage"))->text(), QStringLiteral("No recent documents edited today"));
    QTest::mouseClick(find(QStringLiteral("filter-This Week")), Qt::LeftButton);
    settle();
    EXPECT_EQ(rows().size(), 6u);

    // The header bar's search: a string query searches; anything else changes nothing.
    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), QStringLiteral("chapter")}});
    settle();
    // The lower-case query matches all ten titles that begin with "Chapter". Ten is over the limit
    // of six for the plain list and under the limit of twelve for a search, so every match is
    // listed.
    EXPECT_EQ(rows().size(), 10u) << "up to twelve rows while searching";
    EXPECT_EQ(view->findChild<HomeRecentDocumentsSection*>()->title(), QStringLiteral("Recent Matches"));
    EXPECT_FALSE(find(QStringLiteral("filter-Today"))) << "no filters while searching";
    // A number instead of a string leaves the running search as it was on the home screen. The
    // library screen reacts differently to the same kind of post: there it clears the search.
    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), 42}});
    settle();
    EXPECT_EQ(view->data().searchQuery, QStringLiteral("chapter"));
    // A query without matches empties both the document list and the series list, and each has its
    // own message; the document message repeats the query in quotes.
    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), QStringLiteral("zzz")}});
    settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("emptyMessage"))->text(), QStringLiteral("No recent documents match \"zzz\""));
    EXPECT_EQ(find<QLabel>(QStringLiteral("emptySeriesTitle"))->text(), QStringLiteral("No matching series"));

    // Clearing brings back the limit of six and the filter buttons that the search had hidden.
    QTest::mouseClick(find(QStringLiteral("clearSearch")), Qt::LeftButton);
    settle();
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_TRUE(find(QStringLiteral("filter-Today")));
}

// Takes one document through rename, duplicate and delete. Each step goes through the row's
// context menu, and each waits for the list to follow the library before the next step looks up a
// row.
TEST_F(HomeScreenTest, RowActionsRenameDuplicateAndDeleteThroughTheirDialogs)
{
    const QDateTime now = QDateTime::currentDateTime();
    tracked(QStringLiteral("Keeper"), now.addSecs(-10), QStringLiteral("some words here"));
    open();

    chooseFromContextMenu(rows()[0], QStringLiteral("Rename"));
    auto* sheet = view->findChild<DocumentNameSheet*>();
    ASSERT_TRUE(sheet);
    // The field already holds the old title. Selecting it first makes the typed text replace
    // "Keeper" instead of being added to it.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Kept"));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    settle();
    // The list is rebuilt some time after the rename, so the condition tests for an empty list
    // before it reads the first row.
    ASSERT_TRUE(test::pumpUntil([&] { return !rows().empty() && rowTitle(rows()[0]) == QStringLiteral("Kept"); }));

    chooseFromContextMenu(rows()[0], QStringLiteral("Duplicate"));
    ASSERT_TRUE(test::pumpUntil([&] { return library->documentCatalog().size() == 2; }));
    settle();
    // settle() runs inside the condition so that rows waiting for deletion are really gone when
    // they are counted; old and new rows side by side would give a wrong number.
    ASSERT_TRUE(test::pumpUntil([&] { settle(); return rows().size() == 2; }));

    chooseFromContextMenu(rows()[0], QStringLiteral("Delete"));
    auto* confirm = view->findChild<QMessageBox*>(QStringLiteral("DeleteDocumentConfirmation"));
    ASSERT_TRUE(confirm);
    // The confirmation does not block: the menu action has already returned when the box is looked
    // up, so the test can press its button like any other. The catalog is checked after the row is
    // gone, to show that the document left the library and not just the page.
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { settle(); return rows().size() == 1; }));
    EXPECT_EQ(library->documentCatalog().size(), 1u);
}

TEST_F(HomeScreenTest, AFailingDuplicateIsReportedAndListsNothing)
{
    // Listed from its record, its text never read, and its file gone: the copy cannot be made.
    WritingDocument unread(AttributedString(), QStringLiteral("Vanished"));
    unread.pendingContentPreview = QStringLiteral("It was there yesterday");
    library->catalogStore().upsertDocumentCatalog(unread, false);
    open();

    chooseFromContextMenu(rows()[0], QStringLiteral("Duplicate"));
    // The duplicate runs after the menu action has returned, so the error is waited for. The
    // catalog must still hold exactly one entry afterwards: a copy that could not be made leaves
    // no record behind.
    ASSERT_TRUE(test::pumpUntil([&] { return library->showError(); }));
    EXPECT_TRUE(library->errorMessage().contains(QStringLiteral("Could not duplicate"))) << library->errorMessage().toStdString();
    EXPECT_EQ(library->documentCatalog().size(), 1u);
}

// Fills all three fields of the sheet and creates the series with the button; the other series
// test uses the Return key and a title alone.
TEST_F(HomeScreenTest, ASeriesIsCreatedWithASubtitleAndASummary)
{
    open();
    QTest::mouseClick(find(QStringLiteral("createFirstSeries")), Qt::LeftButton);
    auto* sheet = view->findChild<CreateSeriesSheet*>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Saltmere"));
    QTest::keyClick(sheet->titleField(), Qt::Key_Tab);
    // The spaces around the subtitle are typed on purpose. The stored subtitle is expected as "The
    // Tide Books", so the sheet has to trim what was entered.
    QTest::keyClicks(sheet->subtitleField(), QStringLiteral(" The Tide Books "));
    QTest::keyClick(sheet->subtitleField(), Qt::Key_Tab);
    QTest::keyClicks(sheet->summaryField(), QStringLiteral("A coast that keeps its dead."));
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { settle(); return view->findChild<SeriesCard*>() != nullptr; }, 2000));
    // The library had no series before, so the front entry is the one just created.
    WritingSeries* series = view->data().allSeries.front();
    EXPECT_EQ(series->title(), QStringLiteral("Saltmere"));
    EXPECT_EQ(series->subtitle(), std::optional<QString>(QStringLiteral("The Tide Books")));
    EXPECT_EQ(series->summary(), std::optional<QString>(QStringLiteral("A coast that keeps its dead.")));
}

// A screen reader meets "New Series" as a heading and each field once, by the field's own name:
// the labels over the fields are left out of the tree.
TEST_F(HomeScreenTest, TheNewSeriesSheetReadsItsHeadingAndEachFieldOnce)
{
    open();
    QTest::mouseClick(find(QStringLiteral("createFirstSeries")), Qt::LeftButton);
    auto* sheet = view->findChild<CreateSeriesSheet*>();
    ASSERT_TRUE(sheet);
    int hiddenLabels = 0;
    bool headingSeen = false;
    // Only labels that sit directly on the sheet are examined; labels inside its fields or buttons
    // are not part of this rule.
    for (QLabel* label : sheet->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(access);
        if (label->text() == QStringLiteral("New Series")) {
            headingSeen = true;
            EXPECT_EQ(access->role(), QAccessible::Heading);
            EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("New Series"));
            EXPECT_FALSE(access->state().invisible);
        } else if (label->text() == QStringLiteral("Series title") || label->text() == QStringLiteral("Subtitle (optional)")
                   || label->text() == QStringLiteral("Summary (optional)")) {
            // Counted as well as checked: if a label were renamed or moved, the branch would be
            // skipped silently, and the count of three afterwards would catch it.
            ++hiddenLabels;
            EXPECT_TRUE(access->state().invisible) << label->text().toStdString();
        }
    }
    EXPECT_TRUE(headingSeen);
    EXPECT_EQ(hiddenLabels, 3);
    // Hiding the visible label from the tree is acceptable only if the field carries the name
    // itself, which is checked on the title field.
    QAccessibleInterface* titleAccess = QAccessible::queryAccessibleInterface(sheet->titleField());
    ASSERT_TRUE(titleAccess);
    EXPECT_EQ(titleAccess->text(QAccessible::Name), QStringLiteral("Series title"));
}

// Takes a series through its whole life: created, given a book, opened, edited and deleted. The
// last step must remove the series and its card but leave the book in the library.
TEST_F(HomeScreenTest, SeriesAreCreatedEditedAndDeletedKeepingTheirBooks)
{
    open();
    QTest::mouseClick(find(QStringLiteral("createFirstSeries")), Qt::LeftButton);
    auto* sheet = view->findChild<CreateSeriesSheet*>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Saltmere"));
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    // If no card appears, the message prints the number of series and either the error text of the
    // sheet or "gone". That tells a refused entry apart from a page that was not rebuilt.
    ASSERT_TRUE(test::pumpUntil([&] { settle(); return view->findChild<SeriesCard*>() != nullptr; }, 2000))
        << view->data().allSeries.size() << " " << (view->findChild<CreateSeriesSheet*>() ? view->findChild<CreateSeriesSheet*>()->errorText().toStdString() : "gone");

    WritingSeries* series = view->data().allSeries.front();
    const WritingDocument d = tracked(QStringLiteral("Book One"), QDateTime::currentDateTime());
    // The manuscript stands for the document inside the store. Its documentId joins it to the
    // catalog entry, and the series is set both as a relation and as an id. The screen picks up
    // the change after save().
    auto* book = context().create<Manuscript>(d.title);
    book->documentId = Uuid::canonical(d.id);
    book->series = series;
    book->seriesId = QString(series->id());
    ASSERT_TRUE(context().save());
    settle();

    std::vector<NavigationDestination> destinations;
    QObject::connect(view.get(), &HomeView::navigate, [&](const NavigationDestination& n) { destinations.push_back(n); });
    auto* card = view->findChild<SeriesCard*>();
    // The point is near the lower left of the card, well away from the trash button, so the click
    // lands on the card itself and opens the series.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(40, card->height() - 20));
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0], NavigationDestination::series(series->id()));

    chooseFromContextMenu(card, QStringLiteral("Edit Details"));
    auto* edit = view->findChild<EditSeriesDetailsSheet*>();
    ASSERT_TRUE(edit);
    edit->subtitleField()->setFocus();
    QTest::keyClicks(edit->subtitleField(), QStringLiteral("Book of tides"));
    QTest::mouseClick(edit->confirmButton(), Qt::LeftButton);
    // Checked before settle(), so the sheet has to write the subtitle into the model during the
    // click itself. The card is looked up again afterwards, because the edit may have rebuilt the
    // page.
    EXPECT_EQ(series->subtitle(), QStringLiteral("Book of tides"));
    settle();

    // The click lands where the author sees the trash button: on the button, not on the card.
    SeriesCard* seriesCard = view->findChild<SeriesCard*>();
    QAbstractButton* trash = seriesCard->deleteButton();
    ASSERT_TRUE(trash->isVisible());
    // childAt() answers with the widget that a real click at that point would reach. This matters
    // because the next line sends its click straight to the button and would succeed even if
    // something covered it.
    EXPECT_EQ(seriesCard->childAt(trash->geometry().center()), trash);
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_TRUE(destinations.size() == 1u) << "the trash button does not open the series";
    auto* confirm = view->findChild<QMessageBox*>(QStringLiteral("DeleteSeriesConfirmation"));
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->informativeText().startsWith(QStringLiteral("Saltmere and its shared series data")));
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    // From here on the series object is deleted, so the test does not touch the earlier pointer
    // again and asks the view's data instead.
    ASSERT_TRUE(test::pumpUntil([&] { settle(); return view->findChild<SeriesCard*>() == nullptr; }));
    EXPECT_TRUE(view->data().allSeries.empty());
    EXPECT_EQ(view->data().catalog().standaloneBooks.size(), 1u) << "the book stays, as a standalone draft";
}

TEST_F(HomeScreenTest, FiguresSayTheyAreCountingUntilTheFirstCountArrives)
{
    tracked(QStringLiteral("Draft"), QDateTime::currentDateTime(), QStringLiteral("one two three four"));
    view = std::make_unique<HomeView>(library.get(), &context(), assetStore, homeSettings.get(), onboarding.get());
    // The figures belong to the writing activity part of the page, so it is expanded before the
    // cards are looked up.
    view->setWritingActivityExpanded(true);
    // Reads the main value of a figure by the card's title; the cards are named "stat-" followed
    // by that title. The card must exist, since the result of the lookup is used without a check.
    const auto value = [&](const char* card) {
        return view->findChild<QWidget*>(QStringLiteral("stat-") + QLatin1String(card))
            ->findChild<QLabel*>(QStringLiteral("value"))
            ->text();
    };
    const auto detail = [&](const char* card) {
        return view->findChild<QWidget*>(QStringLiteral("stat-") + QLatin1String(card))
            ->findChild<QLabel*>(QStringLiteral("detail"))
            ->text();
    };
    // The count runs in the background: until it ends nothing reads 0 words or a weekly drop.
    if (!view->data().summariesReady()) {
        // The loading text is checked only while the count is still running; on a fast machine it
        // may have ended before the view is asked, and then there is nothing to see here.
        EXPECT_EQ(value("TOTAL WORDS"), QStringLiteral("…"));
        EXPECT_EQ(detail("TOTAL WORDS"), QStringLiteral("Counting words…"));
    }
    ASSERT_TRUE(test::pumpUntil([&] { return view->data().summariesReady(); }));
    settle();
    // The text "one two three four" gives four words in one document, and without older history
    // there is no week to compare with.
    EXPECT_EQ(value("TOTAL WORDS"), QStringLiteral("4"));
    EXPECT_EQ(detail("TOTAL WORDS"), QStringLiteral("No prior week data"));
    EXPECT_EQ(value("DOCUMENTS"), QStringLiteral("1"));
}

// Covers two dismissals that have to last: the AI suggestion goes at once, the tips after a fade.
// Both must be remembered in the settings, so that a screen built later leaves them out.
TEST_F(HomeScreenTest, TipsAndTheAISuggestionStayDismissed)
{
    onboarding->completeOnboarding();
    open();
    ASSERT_TRUE(find<QWidget>(QStringLiteral("aiSetupSuggestionCard")));
    int setUps = 0;
    QObject::connect(view.get(), &HomeView::openAIChat, [&] { ++setUps; });
    QTest::mouseClick(find(QStringLiteral("setUpAI")), Qt::LeftButton);
    EXPECT_EQ(setUps, 1);
    QTest::mouseClick(find(QStringLiteral("notNow")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(find<QWidget>(QStringLiteral("aiSetupSuggestionCard")));

    // Collapsed, the section shows three small badges; expanded, it shows six full cards.
    EXPECT_EQ(view->findChildren<CompactTipBadge*>().size(), 3u);
    QTest::mouseClick(find(QStringLiteral("toggleTips")), Qt::LeftButton);
    settle();
    ASSERT_EQ(view->findChildren<TipCard*>().size(), 6u);
    // All the tips fade in, and rest once they are in.
    QWidget* expanded = view->findChildren<TipCard*>().front()->parentWidget();
    EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(expanded->graphicsEffect()));
    // The animation is found by name and is expected to disappear when it ends. The opacity effect
    // must go with it, so that the tips are painted directly again once at rest.
    EXPECT_TRUE(test::pumpUntil([&] { return !view->findChild<QVariantAnimation*>(QStringLiteral("tipsFade")); }, 3000));
    EXPECT_FALSE(view->findChildren<TipCard*>().front()->parentWidget()->graphicsEffect());
    // Dismissed, the section fades out before it goes for good.
    QTest::mouseClick(find(QStringLiteral("dismissTips")), Qt::LeftButton);
    settle();
    // Directly after the click the section must still be there, since it is fading. Only the wait
    // that follows may find it gone.
    EXPECT_TRUE(view->findChild<HomeQuickHelpSection*>());
    EXPECT_TRUE(test::pumpUntil([&] { return !view->findChild<HomeQuickHelpSection*>(); }, 3000));

    // A new screen over the same settings keeps both away.
    open();
    // open() made a new view with the same settings and onboarding manager, so what is missing now
    // was remembered outside the old view.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("aiSetupSuggestionCard")));
    EXPECT_FALSE(view->findChild<HomeQuickHelpSection*>());
}

// ---- library -------------------------------------------------------------------------------

// The two close controls draw their symbol in the tertiary text colour: the AI suggestion's
// "xmark" on a 28 pt circle of the secondary background, the tips' filled circle at 18 pt.
TEST_F(HomeScreenTest, TheCloseControlsOfTheSuggestionAndTheTipsAreQuietSymbols)
{
    onboarding->completeOnboarding();
    open();
    auto* close = find(QStringLiteral("dismissAISuggestion"));
    auto* tips = find(QStringLiteral("dismissTips"));
    ASSERT_TRUE(close && tips);
    // Only the suggestion's close control explains itself on hover.
    EXPECT_EQ(close->toolTip(), QStringLiteral("Dismiss"));
    EXPECT_TRUE(tips->toolTip().isEmpty()) << qPrintable(tips->toolTip());
    EXPECT_EQ(close->size(), QSize(28, 28));
    const QColor circle = AppTheme::Colors::backgroundSecondary.resolve(close);
    const int primaryGray = qGray(AppTheme::Colors::textPrimary.resolve(close).rgb());
    // The symbol is drawn, and nowhere in the primary text colour: its darkest ink stays well
    // lighter than the primary text (the tertiary colour is a faint grey).
    const auto darkestInk = [&](QWidget* button) {
        const QImage image = button->grab().toImage();
        int darkest = 255;
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
            }
        return std::pair{darkest, lightest};
    };
    for (QWidget* button : {close, tips}) {
        const auto [darkest, lightest] = darkestInk(button);
        // A difference of more than 20 grey steps means that there is a symbol and not just an
        // even surface. The second check wants the darkest pixel over 60 steps lighter than the
        // primary text, which a symbol in that colour would fail.
        EXPECT_LT(darkest, lightest - 20) << qPrintable(button->objectName()) << ": a symbol is drawn";
        EXPECT_GT(darkest, primaryGray + 60) << qPrintable(button->objectName()) << ": not in the primary text colour";
    }
    const QImage image = close->grab().toImage();
    // The button is 28 wide, so its circle has its centre at 14 and a radius of 14. The point (3,
    // 14) lies 11 from the centre, inside the circle and left of the symbol; the corner (0, 0)
    // lies about 20 away, outside it.
    EXPECT_EQ(image.pixelColor(3, 14).rgb(), circle.rgb()) << "the circle behind the symbol";
    EXPECT_NE(image.pixelColor(0, 0).rgb(), circle.rgb()) << "a circle, not a square";

    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_FALSE(find<QWidget>(QStringLiteral("aiSetupSuggestionCard")));
}

// The sections' head buttons are plain text in the small body font: "New Series" in the
// accent colour, "Clear" (while searching) in the secondary text colour, each after its symbol.
// The page shows the home's own background between and around its cards, not the window colour.
TEST_F(HomeScreenTest, ThePageShowsTheHomesBackground)
{
    open();
    const QImage image = view->grab().toImage();
    const QColor background = view->backgroundColor();
    // Samples the top left corner, the middle of the top edge and the middle of the left edge,
    // places where no card reaches.
    for (const QPoint at : {QPoint(4, 4), QPoint(view->width() / 2, 6), QPoint(4, view->height() / 2)})
        EXPECT_EQ(image.pixelColor(at).rgb(), background.rgb())
            << at.x() << "," << at.y() << " " << image.pixelColor(at).name().toStdString();
}

TEST_F(HomeScreenTest, SectionHeadButtonsArePlainTextInTheirColours)
{
    open();
    // Counts two kinds of pixel in the drawn button: those close to the given colour and those
    // that are nearly black. Text edges are blended with the ground, so close means that the red,
    // green and blue differences together stay under 40, not that the colour is equal.
    const auto inkNear = [](QWidget* button, const QColor& colour) {
        const QImage image = button->grab().toImage();
        int near = 0;
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The additions bind tighter than the comparison, so the sum is compared with 40
                // first and the true or false result is then added as 1 or 0.
                near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                            + std::abs(c.blue() - colour.blue()) < 40;
                black += qGray(c.rgb()) < 30;
            }
        return std::pair{near, black};
    };
    auto* create = find(QStringLiteral("newSeries"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->font().pointSizeF(), AppTheme::Typography::bodySmall().pointSizeF());
    const QColor accent = AppTheme::Colors::accent.resolve(create);
    const auto [accentInk, createBlack] = inkNear(create, accent);
    EXPECT_GT(accentInk, 10) << "\"New Series\" is drawn in the accent colour";
    EXPECT_EQ(createBlack, 0);

    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), QStringLiteral("zzz")}});
    settle();
    auto* clear = find(QStringLiteral("clearSearch"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->font().pointSizeF(), AppTheme::Typography::bodySmall().pointSizeF());
    // Black itself is passed as the colour, so the first count already is the number of nearly
    // black pixels and the second one is not needed.
    const auto [clearBlack, unused] = inkNear(clear, QColor(Qt::black));
    (void)unused;
    EXPECT_EQ(clearBlack, 0) << "\"Clear\" is in the secondary text colour, not black";
    QTest::mouseClick(clear, Qt::LeftButton);
    settle();
    EXPECT_TRUE(view->data().searchQuery.isEmpty());
}

// "More Insights" slides the detailed insights in from the top while they fade in; "Less
// Detail" slides them out the same way before the page drops them; nothing moves at rest.
TEST_F(HomeScreenTest, DetailedInsightsSlideInAndOutThenRest)
{
    tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60));
    open();
    QTest::mouseClick(find(QStringLiteral("writingActivityToggle")), Qt::LeftButton);
    settle();
    QTest::mouseClick(find(QStringLiteral("insightsToggle")), Qt::LeftButton);
    QWidget* details = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (details = find<QWidget>(QStringLiteral("detailedInsights"))); }, 10000));
    // Waits until the slide is running or is already over. On a slow machine it can end before the
    // test looks, so the checks on the moving state are made only if it is still going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isSlidingInsights() || !details->graphicsEffect(); }, 10000));
    if (view->isSlidingInsights()) {
        EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(details->graphicsEffect())) << "it fades in";
        // During the slide the maximum height is held below the height the content wants, which
        // cuts the block off and makes it seem to come out from its top edge.
        EXPECT_LT(details->maximumHeight(), details->sizeHint().height()) << "it grows from the top edge";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isSlidingInsights(); }, 10000)) << "the slide ends";
    // Looked up again, because the page may have been rebuilt during the slide and the earlier
    // pointer need not be the block that is shown now.
    details = find<QWidget>(QStringLiteral("detailedInsights"));
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->graphicsEffect());
    // The height limit of the slide must be lifted at the end; a leftover limit would cut off
    // content that grows later.
    EXPECT_EQ(details->maximumHeight(), QWIDGETSIZE_MAX);

    QTest::mouseClick(find(QStringLiteral("insightsToggle")), Qt::LeftButton);
    // Asked right after the click without processing events, so the slide has to begin within the
    // click. The block must stay in the page until the slide is over.
    EXPECT_TRUE(view->isSlidingInsights()) << "it leaves with a slide, not at once";
    EXPECT_TRUE(find<QWidget>(QStringLiteral("detailedInsights")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find<QWidget>(QStringLiteral("detailedInsights")); }, 10000));
    EXPECT_FALSE(view->isShowingDetailedInsights());
    EXPECT_FALSE(view->isSlidingInsights());
}

// Each block of the page stands side by side where that fits the width and one above the other
// where it does not: the draft card's copy and buttons (and the buttons themselves), the focus
// card's content and tiles (the tiles then one above the other), the two library figures, and
// a recent row with a long title, which never widens the page.
TEST_F(HomeScreenTest, BlocksStandSideBySideWhereTheyFitAndStackWhereTheyDoNot)
{
    tracked(QStringLiteral("The Harbor Lights of the Long Winter, with a title long enough to be cut short in a narrow window"),
            QDateTime::currentDateTime().addSecs(-60));
    open();
    view->setWritingActivityExpanded(true);
    view->setShowingDetailedInsights(true);
    settle();
    // Gives the rectangle of the widget with this name in the view's coordinates, so that widgets
    // from different parents can be compared. The index picks one of several with the same name; a
    // missing one gives a null rectangle.
    const auto box = [&](const QString& name, int index = 0) {
        const auto all = view->findChildren<QWidget*>(name);
        QWidget* w = index < all.size() ? all[index] : nullptr;
        return w ? QRect(w->mapTo(view.get(), QPoint(0, 0)), w->size()) : QRect();
    };
    // QRect counts its last row as part of the rectangle, so bottom() is top plus height minus
    // one. Comparing with "not less" therefore accepts blocks that touch as well as blocks with a
    // gap.
    const auto below = [](const QRect& lower, const QRect& upper) { return lower.top() >= upper.bottom(); };
    const auto beside = [](const QRect& right, const QRect& left) { return right.left() >= left.right(); };
    struct Case {
        int width;
        bool draftRow, buttonRow, focusRow, metricsRow, wideRows;
    };
    // At 1400 everything stands side by side. At 560 and at 400 the draft card, the focus card and
    // the recent row stack, while the two draft buttons and the two figures still fit next to each
    // other.
    for (const Case& c : {Case{1400, true, true, true, true, true}, Case{560, false, true, false, true, false},
                          Case{400, false, true, false, true, false}}) {
        SCOPED_TRACE(c.width);
        view->resize(c.width, 2400);
        // The layout may need several passes after a resize, so the test waits until the page is
        // no wider than its viewport. If it stays wider, the message lists the minimum width of
        // each block directly on the page, which points to the one that pushes.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            settle();
            auto* scroll = view->findChild<QScrollArea*>();
            return scroll->widget()->width() <= scroll->viewport()->width();
        }, 3000)) << "the page is wider than its viewport: " << [&] {
            std::string out;
            QWidget* page = view->findChild<QScrollArea*>()->widget();
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                out += w->objectName().toStdString() + ":" + std::to_string(w->minimumSizeHint().width()) + " ";
            return out;
        }();
        const QRect copy = box(QStringLiteral("draftActionsCopy"));
        const QRect newDraft = box(QStringLiteral("newDraft")), openDraft = box(QStringLiteral("openDraft"));
        EXPECT_EQ(beside(newDraft, copy), c.draftRow);
        EXPECT_EQ(below(newDraft, copy), !c.draftRow);
        EXPECT_EQ(beside(openDraft, newDraft), c.buttonRow);
        // The gap is left minus right minus one, because right() is the last column inside the
        // rectangle. With a button from 0 to 99 and the next starting at 108, the gap is 108 - 99
        // - 1 = 8.
        if (c.buttonRow)
            EXPECT_EQ(openDraft.left() - newDraft.right() - 1, 8);
        EXPECT_EQ(below(openDraft, newDraft), !c.buttonRow);

        const QRect content = box(QStringLiteral("focusContent"));
        const QRect words = box(QStringLiteral("metricTile"), 0), edited = box(QStringLiteral("metricTile"), 1);
        EXPECT_EQ(beside(words, content), c.focusRow);
        EXPECT_EQ(below(words, content), !c.focusRow);
        // The two tiles follow the card: beside the content they share a row, under it they stand
        // one above the other.
        EXPECT_EQ(below(edited, words), !c.focusRow) << "the tiles one above the other under the content";
        EXPECT_LE(words.height(), 100) << "a tile keeps its own height";

        const auto stats = view->findChildren<StatCard*>();
        ASSERT_EQ(stats.size(), 2);
        const QRect first(stats[0]->mapTo(view.get(), QPoint(0, 0)), stats[0]->size());
        const QRect second(stats[1]->mapTo(view.get(), QPoint(0, 0)), stats[1]->size());
        EXPECT_EQ(beside(second, first), c.metricsRow);

        auto* row = rows().front();
        // Both forms of the row exist at every width, and exactly one of them is visible.
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("wideRow"))->isVisible(), c.wideRows);
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("stackedRow"))->isVisible(), !c.wideRows);
        if (!c.wideRows) {
            ThemeLabel* title = nullptr;
            // Each form has its own title label, so the visible one is picked. Its shown text must
            // end in an ellipsis, which proves that the long title was cut and did not widen the
            // row.
            for (auto* l : row->findChildren<ThemeLabel*>(QStringLiteral("title")))
                if (l->isVisible())
                    title = l;
            ASSERT_TRUE(title);
            EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
        }
    }
}

// The four headline cards stand in a row only where their texts fit on one line there: long week
// comparisons put them two by two even with more than 660 offered, and below 660 never four.
TEST_F(HomeScreenTest, HeadlineCardsStandFourInARowOnlyWhereTheirTextsFitOnOneLine)
{
    // 1300 words today against 100 in the older record give a difference of 1200, which the first
    // card writes as "+1.2K words". A comparison that long needs more room than the minimum width
    // of a card.
    QString text;
    for (int i = 0; i < 1300; ++i)
        text += QStringLiteral("word ");
    tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60), text);
    // Week-old and fortnight-old totals, so each card compares with the weeks before.
    for (const auto& [daysAgo, words, documents] : {std::tuple{10, 100, 4}, std::tuple{17, 0, 1}}) {
        const QDateTime start = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(0, 0));
        context().insert(std::make_unique<DailyWritingHistory>(start, dayKey(start), start.addSecs(3600), words, 0,
                                                               documents, 0, 0, QStringList{}));
    }
    open();
    view->setWritingActivityExpanded(true);
    settle();
    auto* grid = find<ResponsiveGrid>(QStringLiteral("headlineCards"));
    ASSERT_TRUE(grid);
    // Collects the comparison labels of the cards, again at each call, because a new width may lay
    // the cards out differently.
    const auto details = [&] {
        std::vector<ThemeLabel*> labels;
        for (auto* card : grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* detail = card->findChild<ThemeLabel*>(QStringLiteral("detail")))
                labels.push_back(detail);
        return labels;
    };
    ASSERT_EQ(details().size(), 4u);
    EXPECT_TRUE(details()[0]->text().startsWith(QStringLiteral("+1.2K words"))) << details()[0]->text().toStdString();
    bool sawTwoPastTheMinimum = false, sawFour = false;
    // Goes through the widths in steps of 40. The rules are tied to the width of the grid, which
    // is smaller than that of the window, so the grid's own width is used in the checks.
    for (int width = 560; width <= 1600; width += 40) {
        view->resize(width, 2400);
        settle();
        SCOPED_TRACE(grid->width());
        if (grid->width() < 660)
            EXPECT_LT(grid->columns(), 4);
        if (grid->columns() == 2 && grid->width() >= 660)
            sawTwoPastTheMinimum = true;
        if (grid->columns() != 4)
            continue;
        sawFour = true;
        // With four in a row, each text must fit on one line of its label. Half a pixel is allowed
        // because the measured text width is fractional and the label width is whole.
        for (ThemeLabel* detail : details())
            EXPECT_LE(QFontMetricsF(detail->font()).horizontalAdvance(detail->text()), detail->width() + 0.5)
                << detail->text().toStdString() << ": four in a row with a wrapped comparison";
    }
    // Both layouts must have come up during the sweep. Without these flags the test would also
    // pass if the grid used one number of columns at every width.
    EXPECT_TRUE(sawTwoPastTheMinimum);
    EXPECT_TRUE(sawFour);
}

// The focus card keeps its tiles beside the content only where the content fits there with its
// texts on one line: a long preview sends them under it at a width where it would only have
// wrapped, and a window wide enough for the whole line takes them back beside it.
TEST_F(HomeScreenTest, ALongFocusPreviewSendsTheTilesUnderTheContent)
{
    // The phrase has 17 characters, so twelve repeats give 204 and end the loop: a preview long
    // enough to need a wide window on one line.
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("salt marsh light ");
    tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60), text);
    open();
    auto* preview = find<ThemeLabel>(QStringLiteral("focusPreview"));
    auto* content = find<QWidget>(QStringLiteral("focusContent"));
    ASSERT_TRUE(preview && content);
    // True when the first tile starts at or right of the content's right edge, measured in the
    // view's coordinates.
    const auto tilesBeside = [&] {
        auto* tile = find<QWidget>(QStringLiteral("metricTile"));
        return tile->mapTo(view.get(), QPoint()).x() >= content->mapTo(view.get(), QPoint()).x() + content->width();
    };
    const int line = int(std::ceil(QFontMetricsF(preview->font()).horizontalAdvance(preview->text())));
    // The two tiles side by side: 114 each (104 and the padding), 12 apart, 16 from the content.
    const int needed = line + 16 + 2 * 114 + 12;
    bool sawUnder = false, sawBeside = false;
    for (int width = 600; width <= needed + 300; width += 20) {
        view->resize(width, 2400);
        settle();
        const int body = find<QWidget>(QStringLiteral("focusBody"))->width();
        SCOPED_TRACE(body);
        // Widths within 8 of the turning point are left out, because rounding of fonts and layout
        // can decide either way there.
        if (std::abs(body - needed) <= 8)
            continue;
        EXPECT_EQ(tilesBeside(), body > needed) << "a preview line of " << line;
        if (!tilesBeside()) {
            // Counts only when the body is wider than half the line, so a window that is very
            // narrow anyway does not prove the point.
            sawUnder = sawUnder || body > line / 2;
            EXPECT_EQ(preview->width(), content->width());
        }
        sawBeside = sawBeside || tilesBeside();
    }
    EXPECT_TRUE(sawUnder) << "under the content where the preview would only have wrapped beside the tiles";
    EXPECT_TRUE(sawBeside);
}

// A focus tile's value that changes eases in, and the tile rests once it is in.
TEST_F(HomeScreenTest, AFocusTilesNewValueEasesIn)
{
    WritingDocument draft = tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60));
    open();
    // Returns null while the tile is missing, because the page may be between two builds; the
    // waits test the pointer before they read the text.
    const auto wordValue = [&]() -> QLabel* {
        auto* tile = find<QWidget>(QStringLiteral("metricTile"));
        return tile ? tile->findChild<QLabel*>(QStringLiteral("value")) : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return wordValue() && wordValue()->text() == QStringLiteral("2"); }, 5000));
    // The first value may have caused a change animation of its own. It has to be over before the
    // draft is altered, or the effect seen later could belong to the old change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find<QObject>(QStringLiteral("tileValueChange")); }, 3000));
    EXPECT_FALSE(wordValue()->graphicsEffect());

    // Upserting the same document with a changed text updates its entry, since the copy has kept
    // its id. The value goes from two words to five.
    draft.content = AttributedString(QStringLiteral("a b c d e"));
    draft.lastModified = QDateTime::currentDateTime();
    library->catalogStore().upsertDocumentCatalog(draft, false);
    view->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wordValue() && wordValue()->text() == QStringLiteral("5"); }, 5000));
    EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(wordValue()->graphicsEffect()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return wordValue() && !wordValue()->graphicsEffect(); }, 3000));
}

// The word tile's value is a calibrated blue in light, the page's label colour in dark; the
// edited-days tile always uses the label colour.
TEST_F(HomeScreenTest, TheWordTileValueFollowsTheAppearance)
{
    tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60));
    open();
    ASSERT_TRUE(test::pumpUntil([&] { return view->data().summariesReady(); }));
    settle();
    // Returns the colour the value is written in and the label colour resolved for the same tile,
    // so the two can be compared under the palette in force. The tile is drawn once before the
    // colour is read. A missing tile gives a pair of invalid colours instead of a crash.
    const auto drawnValue = [&](int index) {
        const auto tiles = view->findChildren<QWidget*>(QStringLiteral("metricTile"));
        EXPECT_EQ(tiles.size(), 2);
        QWidget* tile = tiles.value(index);
        if (!tile)
            return std::pair<QColor, QColor>();
        tile->grab();
        return std::pair{tile->findChild<QLabel*>(QStringLiteral("value"))->palette().color(QPalette::WindowText),
                         AppTheme::Colors::textPrimary.resolve(tile)};
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const auto [words, label] = drawnValue(0);
        if (scheme == ColorScheme::dark)
            EXPECT_EQ(words.rgba(), label.rgba());
        else
            EXPECT_EQ(words.rgba(), QColor::fromRgbF(0.38f, 0.65f, 0.98f).rgba());
        const auto [edited, editedLabel] = drawnValue(1);
        EXPECT_EQ(edited.rgba(), editedLabel.rgba());
    }
    // The palette belongs to the whole application, so light is put back for the tests that run
    // after this one.
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
}

// The headline figure shrinks to 78 % of its size where it does not fit, and only then is cut.
TEST(ShrinkingLabel, ShrinksToItsLeastScaleBeforeItIsCut)
{
    // The least size is 25 × 0.78 = 19.5, and the label works in whole pixels, so it stops at 19.
    // At its natural width it draws at 25, at nine tenths somewhere between 19 and 25, and at half
    // the width it stays at 19 although the text does not fit.
    QFont font = AppTheme::Typography::system(25, QFont::ExtraBold);
    ShrinkingLabel label(QStringLiteral("1000.0K/day"), AppTheme::Colors::textPrimary, font, 0.78);
    const int natural = label.sizeHint().width();
    label.resize(natural, 40);
    EXPECT_EQ(label.drawnFont().pixelSize(), 25);
    label.resize(int(natural * 0.9), 40);
    EXPECT_LT(label.drawnFont().pixelSize(), 25);
    EXPECT_GE(label.drawnFont().pixelSize(), int(25 * 0.78));
    label.resize(natural / 2, 40);
    EXPECT_EQ(label.drawnFont().pixelSize(), int(std::floor(25 * 0.78)));
}

// A badge without a text colour writes its text in the badge's own colour; the overview block
// shows its toggle and detail only while documents are tracked.
TEST(HomeCardColours, ABadgeWritesItsTextInItsOwnColour)
{
    for (const QString& name : {QStringLiteral("orange"), QStringLiteral("green"), QStringLiteral("blue")}) {
        SCOPED_TRACE(name.toStdString());
        DocumentLibraryBadgeView badge({QStringLiteral("WWWWWW"), ThemeColor::named(name), std::nullopt});
        const QImage image = test::render(badge);
        const QColor wanted = ThemeColor::named(name).resolve(&badge);
        // The scan stops at the first match and leaves out the first 19 and the last 8 columns, so
        // a coloured pixel at the ends of the badge cannot pass for text. The wide letters give
        // many text pixels to hit.
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 19; x < image.width() - 8 && !found; ++x)
                found = test::near(QColor(image.pixel(x, y)), wanted, 8);
        EXPECT_TRUE(found) << "no text pixel in " << wanted.name().toStdString();
    }
}

TEST(HomeWritingOverviewSection, ShowsItsToggleAndDetailOnlyWhileDocumentsAreTracked)
{
    struct Case {
        bool tracked, detailed;
        const char* toggle; // none: no toggle
        bool detail;
    };
    // Without tracked documents the wish for details has no effect: neither the toggle nor the
    // detail appears. With them, the wish decides both the wording of the toggle and whether the
    // detail is shown.
    for (const Case& c : {Case{false, true, nullptr, false}, Case{false, false, nullptr, false},
                          Case{true, false, "More Insights", false}, Case{true, true, "Less Detail", true}}) {
        SCOPED_TRACE(::testing::Message() << c.tracked << c.detailed);
        auto* primary = new QWidget;
        // Held in a QPointer because the section may delete a detail widget that it does not show.
        // The pointer then turns null, which the last check tests before it asks for visibility.
        QPointer<QWidget> secondary = new QWidget;
        HomeWritingOverviewSection section(c.tracked, c.detailed, QStringLiteral("Writing"), QStringLiteral("This week"),
                                           primary, secondary);
        int toggles = 0;
        QObject::connect(&section, &HomeWritingOverviewSection::toggleInsights, [&] { ++toggles; });
        section.show();
        EXPECT_TRUE(primary->isVisible());
        EXPECT_EQ(section.detail() != nullptr, c.detail);
        if (!c.toggle) {
            EXPECT_FALSE(section.toggleButton());
        } else {
            ASSERT_TRUE(section.toggleButton());
            EXPECT_EQ(section.toggleButton()->text(), QLatin1String(c.toggle));
            QTest::mouseClick(section.toggleButton(), Qt::LeftButton);
            // The section only reports the click. It does not switch by itself, so after settling
            // the detail is still in the state the section was built with.
            EXPECT_EQ(toggles, 1);
        }
        settle();
        EXPECT_EQ(!secondary.isNull() && secondary->isVisible(), c.detail);
    }
}

// The week's chart marks every day with a point, the latest tracked day larger, under an area
// that fades from 0.26 to 0.1.
TEST_F(HomeScreenTest, TheWeekChartMarksEveryDayAndTheLatestTrackedOneLarger)
{
    tracked(QStringLiteral("Harbor"), QDateTime::currentDateTime().addSecs(-60));
    open();
    QTest::mouseClick(find(QStringLiteral("writingActivityToggle")), Qt::LeftButton);
    settle();
    auto* chart = find<DateSeriesChart>(QStringLiteral("weekChart"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->areaOpacities(), std::make_pair(0.26, 0.1));
    const auto points = view->data().weeklyActivityData();
    // The data holds seven days, those without writing included, so a mark is expected for every
    // one of them.
    ASSERT_EQ(points.size(), 7u);
    const auto latest = view->data().latestTrackedWordsPoint();
    ASSERT_TRUE(latest);
    for (const auto& point : points) {
        SCOPED_TRACE(point.date.toString(Qt::ISODate).toStdString());
        // The diameters are square roots of 40 and 24, about 6.3 and 4.9, so the latest tracked
        // day stands out by its area.
        EXPECT_DOUBLE_EQ(chart->pointMarkDiameter(point.date), point.date == latest->date ? std::sqrt(40.0) : std::sqrt(24.0));
    }
    // The marks are drawn: at the first day's point the mark's colour stands over the line's.
    const QImage image = chart->grab().toImage();
    // The first day has no words, so its mark is looked for on the bottom edge of the plot, at
    // that day's horizontal place.
    const QPointF first(chart->xFor(points.front().date), chart->plotRect().bottom());
    const QColor end = AppTheme::Colors::aiGradientEnd.resolve(chart);
    const QColor painted = image.pixelColor(first.toPoint());
    EXPECT_TRUE(test::near(painted, end, 40)) << painted.name().toStdString();
}

// Reuses the library, store and helpers of the home fixture and puts the library screen over them.
// The inherited home view stays empty in these tests, and the teardown here replaces the inherited
// one and drops the library screen while its library and store are still there.
class LibraryScreenTest : public HomeScreenTest {
protected:
    std::unique_ptr<LibraryView> libraryView;
    void TearDown() override { libraryView.reset(); }
    void openLibrary()
    {
        libraryView = std::make_unique<LibraryView>(library.get(), &context(), assetStore);
        libraryView->resize(1000, 700);
        libraryView->show();
        settle();
    }
    // The titles in the order in which the screen presents them, after sorting and search, so one
    // comparison checks both the order and the selection.
    std::vector<QString> shown() const
    {
        std::vector<QString> titles;
        for (const auto& item : libraryView->shownBooks())
            titles.push_back(item.title());
        return titles;
    }
};

TEST_F(LibraryScreenTest, ListsEveryDraftNewestFirstAndFollowsTheSearch)
{
    openLibrary();
    EXPECT_EQ(libraryView->presentation(), QStringLiteral("empty"));

    // Two documents get the same time, so only the title can order them. "apple" must come before
    // "Banana", which requires ignoring case, since capitals sort first by character code.
    const QDateTime same = QDateTime::currentDateTime().addSecs(-600);
    tracked(QStringLiteral("Banana"), same);
    tracked(QStringLiteral("apple"), same);
    // Its file is 400 days older than the others, yet it is expected at the top: the manuscript
    // linked to it was edited just now, and that time counts.
    const WritingDocument old = tracked(QStringLiteral("Old File"), same.addDays(-400));
    auto* saga = context().create<WritingSeries>(QStringLiteral("Saga"));
    auto* book = context().create<Manuscript>(old.title);
    book->documentId = Uuid::canonical(old.id);
    book->series = saga;
    book->seriesId = QString(saga->id());
    book->lastEditedAt = QDateTime::currentDateTime(); // edited today: placed first
    ASSERT_TRUE(context().save());
    settle();
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Old File"), QStringLiteral("apple"), QStringLiteral("Banana")}));
    EXPECT_EQ(libraryView->findChild<DocumentLibraryBadgeView*>(QStringLiteral("standaloneCount"))->badge().text,
              QStringLiteral("2 Standalone"));
    EXPECT_EQ(libraryView->findChild<DocumentLibraryBadgeView*>(QStringLiteral("seriesCount"))->badge().text,
              QStringLiteral("1 In Series"));
    EXPECT_EQ(LibraryViewData::libraryBadge(libraryView->shownBooks()[0]).text, QStringLiteral("Series: Saga"));

    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), QStringLiteral("APP")}});
    settle();
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("apple")}));
    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), QStringLiteral("nothing")}});
    settle();
    EXPECT_EQ(libraryView->presentation(), QStringLiteral("noResults"));
    EXPECT_EQ(libraryView->findChild<DocumentLibraryBadgeView*>(QStringLiteral("standaloneCount"))->badge().text,
              QStringLiteral("2 Standalone"))
        << "the counts never follow the search";
    // Here a query that is not text ends the search and shows all three again, unlike on the home
    // screen, where it is ignored.
    CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), 7}});
    settle();
    EXPECT_EQ(shown().size(), 3u) << "a query that is not text clears the search";
}

// The search ignores case and treats canonically equal spellings alike: a precomposed "é" is
// found by "e" and a combining accent, and the other way round.
TEST_F(LibraryScreenTest, SearchMatchesCanonicallyEqualSpellings)
{
    const QDateTime now = QDateTime::currentDateTime();
    tracked(QStringLiteral("Caf\u00E9 Nights"), now.addSecs(-10));
    tracked(QStringLiteral("Cafe\u0301 Mornings"), now.addSecs(-20));
    tracked(QStringLiteral("Cafeteria"), now.addSecs(-30));
    openLibrary();
    const auto search = [](const QString& query) {
        CommandCenter::shared().post(QString(CommandNames::searchDocuments), {}, QVariantMap{{QStringLiteral("query"), query}});
        settle();
    };
    const QString nights = QStringLiteral("Caf\u00E9 Nights"), mornings = QStringLiteral("Cafe\u0301 Mornings");
    // The query is in capitals and spells the accent as a separate mark, and it must find both
    // spellings. "Cafeteria" has no accent and stays out.
    search(QStringLiteral("CAFE\u0301"));
    EXPECT_EQ(shown(), (std::vector<QString>{nights, mornings}));
    // The other direction: a precomposed capital letter finds the title with the separate mark.
    // The added "m" leaves out the Nights title.
    search(QStringLiteral("caf\u00C9 m"));
    EXPECT_EQ(shown(), (std::vector<QString>{mornings}));
    // The Mornings title literally begins with these four letters, followed by a combining accent.
    // A plain comparison of characters would find it, so the search has to treat a letter and its
    // mark as one.
    search(QStringLiteral("cafe"));
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Cafeteria")})) << "an accent is not dropped";
}

// The screen's own background shows around the cards, which keep the padding and the gaps.
TEST_F(LibraryScreenTest, CardsKeepThePaddingOnTheScreensOwnBackground)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 4; ++i)
        tracked(QStringLiteral("Draft %1").arg(i), now.addSecs(-60 * (i + 1)));
    openLibrary();
    const int width = 1029; // 989 for the cards: three columns of 240 or more, not four
    libraryView->resize(width, 900);
    settle();
    settle();
    QListView* grid = libraryView->grid();
    // The place of a card's cell in the grid's viewport coordinates, computed by the view from the
    // model row.
    const auto cell = [&](int row) { return grid->visualRect(grid->model()->index(row, 0)); };
    EXPECT_EQ(cell(2).y(), cell(0).y());
    EXPECT_GT(cell(3).y(), cell(0).y()) << "the fourth card starts a second row";

    const QImage image = libraryView->grab().toImage();
    const QColor page(250, 250, 251);
    EXPECT_TRUE(test::near(image.pixelColor(4, image.height() - 4), page, 0)) << image.pixelColor(4, image.height() - 4).name().toStdString();
    const QPoint firstTop = grid->viewport()->mapTo(libraryView.get(), cell(0).topLeft());
    // Forty below the top of the first card, so the samples at the sides meet its straight edges
    // and not its rounded corners.
    const int middle = firstTop.y() + 40;
    // The padding covers the last 20 columns, so width - 19 is still inside it and width - 22 lies
    // in the last card. On the left, column 19 is the last one of the padding and 22 is in the
    // first card.
    EXPECT_TRUE(test::near(image.pixelColor(width - 19, middle), page, 0)) << "20 of padding at the right";
    EXPECT_FALSE(test::near(image.pixelColor(width - 22, middle), page, 2)) << "the last card reaches it";
    EXPECT_TRUE(test::near(image.pixelColor(19, middle), page, 0)) << "20 of padding at the left";
    EXPECT_FALSE(test::near(image.pixelColor(22, middle), page, 2));

    // The first row of cards starts 16 under the intro.
    QWidget* intro = nullptr;
    for (auto* label : libraryView->findChildren<ThemeLabel*>())
        if (label->text().startsWith(QStringLiteral("Library keeps")))
            intro = label;
    ASSERT_TRUE(intro);
    const int introBottom = intro->mapTo(libraryView.get(), QPoint(0, intro->height())).y();
    // Walks down from the intro at a column inside the first card until the page colour ends. If
    // no card is met the result is -1, which is far from the expected distance and fails the
    // check.
    const int cardTop = [&] {
        for (int y = introBottom; y < image.height(); ++y)
            if (!test::near(image.pixelColor(60, y), page, 2))
                return y;
        return -1;
    }();
    EXPECT_NEAR(cardTop - introBottom, 16, 1);
}

// A card is as tall as what it holds: a short one ends with its padding under the preview, a
// row is as tall as its tallest card, and a shorter card stands in the middle of its row.
TEST_F(LibraryScreenTest, ACardIsAsTallAsItsContent)
{
    const QDateTime now = QDateTime::currentDateTime();
    tracked(QStringLiteral("Short"), now.addSecs(-60), QStringLiteral("a b"));
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("words ");
    tracked(QStringLiteral("A draft whose title is long enough to take a second line in a card of the library grid"),
            now.addSecs(-120), longText);
    openLibrary();
    libraryView->resize(1029, 900); // three columns: both cards in the first row
    settle();
    settle();
    QListView* grid = libraryView->grid();
    const QImage image = libraryView->grab().toImage();
    const QColor page(250, 250, 251);
    // The card's top and bottom edges down the middle of its cell, and its last line of ink.
    struct Extent {
        // Minus one means not found; the assertions after the scan refuse cards whose edges were
        // not met.
        int top = -1, bottom = -1, lastInk = -1;
    };
    // Reads the drawn card rather than its cell, since a shorter card does not fill the cell. The
    // first pixel that differs from the page is its top, and the next one that equals the page
    // again is its bottom.
    const auto extent = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        const QPoint origin = grid->viewport()->mapTo(libraryView.get(), cell.topLeft());
        Extent e;
        const int x = origin.x() + cell.width() / 2;
        // The scan runs four pixels past the cell, because the tallest card fills its cell and the
        // page colour that ends it comes only after it.
        for (int y = origin.y(); y < std::min(image.height(), origin.y() + cell.height() + 4); ++y) {
            const bool onPage = test::near(image.pixelColor(x, y), page, 0);
            if (e.top < 0 && !onPage)
                e.top = y;
            else if (e.top >= 0 && e.bottom < 0 && onPage)
                e.bottom = y;
        }
        // Looks for dark pixels inside the card, away from its edges and border. Rows are visited
        // from top to bottom, so the last one stored is the lowest line of text.
        for (int y = e.top + 4; y < e.bottom - 3; ++y)
            for (int px = origin.x() + 20; px < origin.x() + cell.width() - 30; ++px)
                if (qGray(image.pixel(px, y)) < 200)
                    e.lastInk = y;
        return e;
    };
    const Extent shortCard = extent(0), longCard = extent(1);
    ASSERT_GE(shortCard.top, 0);
    ASSERT_GT(shortCard.bottom, shortCard.top);
    ASSERT_GT(longCard.bottom, longCard.top);
    EXPECT_LT(shortCard.bottom - shortCard.top, longCard.bottom - longCard.top);
    // Twelve is the padding of the card and eight leaves room for the space under the letters, so
    // at most 20 may lie between the last ink and the edge.
    EXPECT_LE(shortCard.bottom - shortCard.lastInk, 12 + 8) << "no empty band under the preview";
    EXPECT_LE(longCard.bottom - longCard.lastInk, 12 + 8);
    // The middles are compared with halves kept, because whole number division would hide part of
    // a shift.
    EXPECT_NEAR((shortCard.top + shortCard.bottom) / 2.0, (longCard.top + longCard.bottom) / 2.0, 1.5)
        << "the shorter card stands in the middle of its row";
}

// The card under the pointer grows to its lift over a short animation and comes back the same
// way when the pointer moves on; with reduced motion it stays as it rests.
TEST_F(LibraryScreenTest, ACardLiftsGraduallyUnderThePointer)
{
    // The setting is shared by the whole test program, so its value is remembered here and put
    // back at the end.
    const bool wasReduced = AccessibilitySettings::shared().reduceMotion();
    AccessibilitySettings::shared().setReduceMotion(false);
    const QDateTime now = QDateTime::currentDateTime();
    tracked(QStringLiteral("First"), now.addSecs(-60));
    tracked(QStringLiteral("Second"), now.addSecs(-120));
    openLibrary();
    // The window must be on screen before the pointer is moved over it, or the movement may not
    // reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(libraryView.get()));
    QWidget* viewport = libraryView->grid()->viewport();
    const auto centre = [&](int row) { return libraryView->cardRect(row).center().toPoint(); };
    constexpr double lifted = InteractiveCardButton::maximumLift;

    QTest::mouseMove(viewport, centre(0));
    EXPECT_LT(libraryView->cardLift(0), lifted) << "not at once";
    bool between = false;
    // The condition does a second job: each time it is polled it notes whether the lift was seen
    // strictly between rest and full. Reaching the end value alone would also be true of a jump.
    ASSERT_TRUE(test::pumpUntil([&] {
        const double lift = libraryView->cardLift(0);
        between = between || (lift > 1.0 && lift < lifted);
        return lift == lifted;
    }, 3000));
    EXPECT_TRUE(between) << "it grows through the sizes in between";
    EXPECT_EQ(libraryView->cardLift(1), 1.0);

    QTest::mouseMove(viewport, centre(1));
    EXPECT_GT(libraryView->cardLift(0), 1.0) << "the card left behind eases back";
    ASSERT_TRUE(test::pumpUntil([&] { return libraryView->cardLift(0) == 1.0 && libraryView->cardLift(1) == lifted; }, 3000));

    // With reduced motion switched on while a card is lifted, both must read exactly 1 after the
    // next movement: the new card does not rise, and the old one does not stay up.
    AccessibilitySettings::shared().setReduceMotion(true);
    QTest::mouseMove(viewport, centre(0));
    settle();
    EXPECT_EQ(libraryView->cardLift(0), 1.0);
    EXPECT_EQ(libraryView->cardLift(1), 1.0);
    AccessibilitySettings::shared().setReduceMotion(wasReduced);
}

// openLibrary() only settles and does not wait for data, so the loading state can still be seen
// after it returns.
TEST_F(LibraryScreenTest, SaysItIsLoadingUntilTheCatalogIsInInsteadOfOfferingAnEmptyLibrary)
{
    tracked(QStringLiteral("Listed"), QDateTime::currentDateTime().addSecs(-60));
    reopenWithCatalogStillLoading();
    openLibrary();
    EXPECT_EQ(libraryView->presentation(), QStringLiteral("loading"));

    library->startLoadingCatalog();
    ASSERT_TRUE(test::pumpUntil([&] { return libraryView->presentation() == QStringLiteral("grid"); }));
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Listed")}));
}

TEST_F(LibraryScreenTest, TabGoesFromTheHeaderButtonsToTheCards)
{
    tracked(QStringLiteral("Reeds"), QDateTime::currentDateTime().addSecs(-60));
    // In a window with a field before the library, as the main window has its header.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    column->addWidget(before);
    auto* screen = new LibraryView(library.get(), &context(), assetStore);
    column->addWidget(screen);
    window.resize(1000, 700);
    window.show();
    settle();
    // Qt puts newly created widgets at the end of the focus chain. The remade header buttons would
    // therefore come after the grid unless the screen sets the order again, which is what this
    // refresh brings out.
    screen->refresh(); // the header is made again
    settle();
    QStringList order;
    // Starts after the field and goes round the ring until it is back at it. The grid is written
    // as "grid" because it is recognised by its pointer and not by its object name.
    for (QWidget* w = before->nextInFocusChain(); w && w != before; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window))
            order << (w == screen->grid() ? QStringLiteral("grid") : w->objectName());
    EXPECT_EQ(order, (QStringList{QStringLiteral("NewDraft"), QStringLiteral("OpenDraft"), QStringLiteral("grid")}));
}

// Narrow windows stack the header: the counts above the buttons, then the two buttons one above
// the other; the header and the intro scroll away with the cards.
TEST_F(LibraryScreenTest, HeaderStacksWhenNarrowAndScrollsWithTheCards)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 12; ++i)
        tracked(QStringLiteral("Draft %1").arg(i), now.addSecs(-60 * (i + 1)));
    openLibrary();
    ASSERT_EQ(libraryView->presentation(), QStringLiteral("grid"));
    auto* counts = libraryView->findChild<QWidget*>(QStringLiteral("standaloneCount"));
    auto* create = libraryView->findChild<QWidget*>(QStringLiteral("NewDraft"));
    auto* open = libraryView->findChild<QWidget*>(QStringLiteral("OpenDraft"));
    ASSERT_TRUE(counts && create && open);
    const auto top = [&](QWidget* w) { return w->mapTo(libraryView.get(), QPoint(0, 0)).y(); };
    const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
    const auto left = [&](QWidget* w) { return w->mapTo(libraryView.get(), QPoint(0, 0)).x(); };
    auto* scroll = libraryView->findChild<QScrollArea*>(QStringLiteral("libraryScroll"));
    ASSERT_TRUE(scroll) << "the screen scrolls as one column";
    const auto widthTo = [&](int width) {
        libraryView->resize(width, 700);
        settle();
        settle();
    };

    struct Case {
        int width;
        bool countsAboveButtons;
        bool buttonsStacked;
    };
    // The content of one header row plus 40 for the padding at both sides, with a single gap of 12
    // between the counts and the buttons.
    const int rowWidth = counts->parentWidget()->sizeHint().width() + 12 + create->sizeHint().width() + 8
        + open->sizeHint().width() + 40;
    const int buttonsWidth = create->sizeHint().width() + 8 + open->sizeHint().width() + 40;
    // The row needs a flexible space of at least 12 between the counts and the buttons, 12 from each.
    for (const Case& c : {Case{1000, false, false}, Case{rowWidth + 20, true, false},
                          Case{rowWidth - 10, true, false}, Case{buttonsWidth - 10, true, true}, Case{1000, false, false}}) {
        widthTo(c.width);
        EXPECT_EQ(top(create) >= bottom(counts), c.countsAboveButtons) << c.width;
        EXPECT_EQ(top(open) >= bottom(create), c.buttonsStacked) << c.width;
        if (c.countsAboveButtons) {
            EXPECT_EQ(left(create), left(counts)) << "the column keeps the leading edge at " << c.width;
        }
        EXPECT_LE(scroll->widget()->width(), c.width) << "nothing reaches past the window";
    }

    // Short window: the whole column scrolls, header included, and the grid does not scroll alone.
    libraryView->resize(1000, 420);
    settle();
    settle();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The grid has nothing to scroll by itself, because it is as tall as all its rows; the outer
    // scroll area moves the header and the cards together.
    EXPECT_EQ(libraryView->grid()->verticalScrollBar()->maximum(), 0) << "every row of cards is laid out";
    const int headerTop = top(counts);
    bar->setValue(bar->maximum());
    settle();
    EXPECT_LT(top(counts), headerTop) << "the header moves up with the cards";
    bar->setValue(0);
    // A card reached with the keyboard comes into view.
    QListView* grid = libraryView->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
    settle();
    const QRect last = grid->visualRect(grid->currentIndex());
    const int lastBottom = grid->viewport()->mapTo(libraryView.get(), last.bottomLeft()).y();
    EXPECT_LE(lastBottom, libraryView->height()) << "the last card is scrolled into view";

    // A tall window: the cards start under the header, the room left over stays below them.
    libraryView->resize(1000, 2400);
    const auto firstTop = [&] {
        return grid->viewport()->mapTo(libraryView.get(), grid->visualRect(grid->model()->index(0, 0)).topLeft()).y();
    };
    // The height is part of the condition because the new size may arrive late, and the old layout
    // could meet the distance check by itself. Fewer than 120 pixels between the buttons and the
    // first card leave room for the intro, but not for a grid centred in the window.
    EXPECT_TRUE(test::pumpUntil([&] { return libraryView->height() == 2400 && firstTop() - bottom(create) < 120; }))
        << "the grid sits under the header, not in the middle of the room: " << firstTop() - bottom(create);
}

TEST_F(LibraryScreenTest, OpensACardByClickOrReturnAndDeletesFromItsMenu)
{
    const QDateTime now = QDateTime::currentDateTime();
    tracked(QStringLiteral("First"), now.addSecs(-10));
    tracked(QStringLiteral("Second"), now.addSecs(-20));
    openLibrary();
    std::vector<QString> opened;
    int created = 0, external = 0;
    QObject::connect(libraryView.get(), &LibraryView::openDocument, [&](const WritingDocument& d) { opened.push_back(d.title); });
    QObject::connect(libraryView.get(), &LibraryView::newDocument, [&] { ++created; });
    QObject::connect(libraryView.get(), &LibraryView::openExternalDocument, [&] { ++external; });

    QListView* grid = libraryView->grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 0));
    // Mouse events of an item view are handled by its viewport, and visualRect() is given in
    // viewport coordinates, so both the widget and the point belong together.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("Second"), QStringLiteral("First")}));

    QTest::mouseClick(libraryView->findChild<QAbstractButton*>(QStringLiteral("NewDraft")), Qt::LeftButton);
    QTest::mouseClick(libraryView->findChild<QAbstractButton*>(QStringLiteral("OpenDraft")), Qt::LeftButton);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(external, 1);

    bool chosen = false;
    // Started before the menu is requested, as the request returns only after the menu has closed.
    // Every path closes the menu, so a missing entry fails the test instead of stopping it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Delete")) {
                chosen = true;
                menu->close();
                action->trigger();
                return;
            }
        }
        menu->close();
    });
    // The grid offers its menu through this signal, so the test emits it directly with a point in
    // the first card. That card holds "First", and "Second" must be the only title left after the
    // deletion is confirmed.
    emit grid->customContextMenuRequested(grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(chosen);
    auto* confirm = libraryView->findChild<QMessageBox*>(QStringLiteral("DeleteDocumentConfirmation"));
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return shown() == std::vector<QString>{QStringLiteral("Second")}; }));
}

} // namespace home_view_tests

using namespace home_view_tests;
