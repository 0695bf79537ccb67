// The Timeline tool window as the application builds it: opened from the menus, the sidebar and
// the command with the draft's or series' scope, and an author's flows in it with keyboard and
// mouse: events added to the book and the bible, opened, retitled (in the record as typed, written by "Save" or the save on quitting),
// reordered by dragging, deleted; the visual and eras modes with their era sheets and
// the backdrop switch; moves and copies alone and in a batch; and saves that fail.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/QuitSaving.h"
#include "app/ToolWindowHost.h"
#include "models/story/TimelineEvent.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "support/WidgetRendering.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/ThemeLabel.h"
#include "views/components/ShrinkingLabel.h"
#include "views/story/EmptyStateEmblem.h"
#include "views/story/GradientCapsuleButton.h"
#include "theme/MirefellTextEditor.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/story/TimelineRows.h"
#include "views/story/TimelineSheets.h"
#include "views/story/TimelineView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace timeline_window_tests {

// Runs each test against a real application window over a fresh DocumentManager and a model store
// kept in a file. The tests and the window share one ModelContext, so a record pointer held by a
// test is the very object the window edits. Helpers drive the interface with synthetic keys and
// clicks and then poll for the result, because dialogs, list rows and saved records may appear
// only after further events have run.
class TimelineWindowTest : public test::LibraryFolderTest {
protected:
    // The settings and the onboarding flag are written before the ApplicationWindow is built, so
    // it starts with them in force; the sidebar has to be showing because a test clicks a row in
    // it. If an ASSERT in here fails, googletest skips the test body but still runs TearDown,
    // which therefore has to cope with an app that was never created.
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        // Several tests check hasChanges() to tell an edit that is merely pending from one that
        // was written. That works only while nothing saves on its own, so the library's autosave
        // is switched off here and the context's own autosave at the end of the set-up.
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        ASSERT_TRUE(container);
        library->configure(&context());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QApplication::processEvents();
        // The series is saved before any book exists, so books and scopes can refer to its id from
        // the start. Nothing is pending when the test body begins.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        ASSERT_TRUE(context().save());
        // A failed save below must not be retried behind the test's back.
        context().setAutosaveInterval(0);
    }
    // The order matters. Open dialogs are rejected while the window and the records they show
    // still exist. Then the window goes, because it was built on references to the library and the
    // container, and both must outlive it. The last processEvents() delivers what its destruction
    // posted while the store is still open.
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
        QApplication::processEvents();
    }

    // Usable once SetUp has opened the container. It is the context the library was configured
    // with too, so a save here also writes whatever the window has left pending in it.
    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }

    // Creates a book the way an author does, through the name sheet, and then puts it into the
    // saga. Two waits are needed: first the new document has to become the current one, then its
    // Manuscript record has to turn up in the context. Returns null when the sheet or the record
    // does not appear, so callers assert on the result before using it.
    Manuscript* createBookInSaga(const QString& title)
    {
        state().requestNewDocument(std::nullopt);
        EXPECT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return nullptr;
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        EXPECT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->title == title; }));
        // The document holds a Uuid and the record holds text, so the id is brought into its
        // canonical text form before the two are compared.
        const QString id = Uuid::canonical(library->currentDocument()->id);
        Manuscript* book = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            if (auto all = context().fetch<Manuscript>())
                for (Manuscript* m : *all)
                    if (m->documentId() == id)
                        book = m;
            return book != nullptr;
        }));
        if (!book)
            return nullptr;
        // The relation and the plain id are set together so that both ways of naming the series
        // agree. From here on the book's timeline scope covers the book and the series bible,
        // which the tests rely on for the "Save To" choice and the transfers.
        book->series = saga;
        book->seriesId = std::optional<QString>(saga->id());
        book->seriesOrder = std::optional<qint64>(1);
        EXPECT_TRUE(context().save());
        QApplication::processEvents();
        return book;
    }
    // Finds an entry of a menu in the menu bar without opening it. aboutToShow is emitted by hand
    // so that a menu which fills or updates itself on opening has done so before its actions are
    // read. Mnemonic ampersands are dropped before comparing, so "&Timeline" matches "Timeline".
    // Submenus are not searched, and a missing menu or entry gives null.
    QAction* menuAction(const char* menuName, const QString& text)
    {
        auto* menu = window().menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&') == text)
                return action;
        return nullptr;
    }
    // Polls until the active modal widget is a visible T. This depends on dialogs that do not
    // block: the click that opened one has to return before the test can look for it. Pass the
    // previous dialog as other when the next one has the same type, since the old box may still be
    // the active one for a moment and would be taken for its successor. Returns null on timeout.
    template <class T>
    T* waitForModal(QWidget* other = nullptr, int milliseconds = 3000)
    {
        T* found = nullptr;
        if (!pumpUntil([&] {
                found = qobject_cast<T*>(QApplication::activeModalWidget());
                return found != nullptr && found != other && found->isVisible();
            }, milliseconds))
            return nullptr;
        return found;
    }
    // Finds a message box button by its exact text, so a test presses what the author reads rather
    // than a role or a position. Null when no button has that text.
    static QPushButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }
    // Compares the display text exactly, case and spaces included, so "Siege" and " siege" are
    // different rows. With duplicate titles the topmost row wins; -1 means there is none.
    static int rowOf(QListView* list, const QString& title)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == title)
                return row;
        return -1;
    }
    static QStringList rows(QListView* list)
    {
        QStringList titles;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            titles << list->model()->index(row, 0).data().toString();
        return titles;
    }
    // Right-clicks a row and picks an entry of its menu with the keyboard.
    bool pickFromRowMenu(QListView* list, const QString& title, const QString& entry)
    {
        const int row = rowOf(list, title);
        if (row < 0)
            return false;
        const QModelIndex index = list->model()->index(row, 0);
        // A row outside the visible part has a visualRect outside the viewport, and a click there
        // would miss it. Scrolling has to come before the rectangle is read.
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        // The position is in viewport coordinates, so the event goes to the viewport and not to
        // the list, with the matching global point for placing the menu.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        // The menu is a popup and so a top-level widget of its own, which is why it is searched
        // for among those and not below the list.
        if (!pumpUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            }, 2000))
            return false;
        // A disabled entry counts as missing, so a true result means that the entry could really
        // be chosen.
        for (QAction* action : menu->actions())
            if (action->text() == entry && action->isEnabled()) {
                // The entry is made active and then confirmed with Return, so it fires through the
                // menu's own key handling and the menu closes as it would for an author.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                QApplication::processEvents();
                return true;
            }
        // Without closing it, the open popup would stay up and catch the input of the steps that
        // follow.
        menu->close();
        return false;
    }
    // The entries of a row's menu, as a right click opens it.
    QStringList rowMenuEntries(QListView* list, const QString& title)
    {
        const int row = rowOf(list, title);
        if (row < 0)
            return {};
        // There is no scrolling here, so the row must already be in view.
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu* menu = nullptr;
        if (!pumpUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                        menu = m;
                return menu != nullptr;
            }, 2000))
            return {};
        // Disabled entries are listed as well, and separators become "-", so a caller can check
        // the order and the grouping as well as the names.
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        menu->close();
        QApplication::processEvents();
        return entries;
    }
    // What a click does depends on the list's state: outside a batch it opens the event's sheet,
    // while a batch is being picked it ticks the row. The ASSERT leaves just this helper when the
    // row is missing; the calling test goes on with the failure recorded.
    static void clickRow(QListView* list, const QString& title)
    {
        const int row = rowOf(list, title);
        ASSERT_GE(row, 0) << title.toStdString();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // Matches the exact title and returns the first hit in fetch order, or null. Where several
    // events share a title, as after a copy, it therefore stands for one of them, not for a
    // particular one.
    TimelineEvent* eventTitled(const QString& title)
    {
        for (TimelineEvent* e : test::fetchAll<TimelineEvent>(context()))
            if (e->title() == title)
                return e;
        return nullptr;
    }
    // Creates an event without saving it, so callers can add more fields and write everything with
    // one save. An event of the book has a documentId and no series; an event of the bible is the
    // reverse, nullopt plus the saga. The position decides where the row stands in the list.
    TimelineEvent* event(const QString& title, double position, std::optional<QString> documentId,
                         WritingSeries* series = nullptr)
    {
        auto* e = context().create<TimelineEvent>(title, StoryEventType::battle, documentId);
        e->timelinePosition = position;
        e->series = series;
        return e;
    }
    // Opens the window through the Window menu, so its scope comes from what is selected in the
    // main window at that moment. The first TimelineView among the open tool windows is returned,
    // which is the right one as long as a test keeps just one open. Null if the menu entry or the
    // window is missing.
    TimelineView* openTimeline()
    {
        QAction* open = menuAction("windowMenu", QStringLiteral("Open Timeline Window"));
        EXPECT_TRUE(open);
        if (!open)
            return nullptr;
        open->trigger();
        QApplication::processEvents();
        for (QWidget* w : ToolWindowHost::shared().openWindows())
            if (auto* view = qobject_cast<TimelineView*>(w)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
                return view;
            }
        return nullptr;
    }
    // Fills the add sheet with the keyboard and presses Return in the title field.
    void addWithKeyboard(TimelineView* view, const QString& title, const QString& chapter, bool toBible)
    {
        // The button is pressed with Space while it has the focus, so the whole path from opening
        // the sheet to saving the event is checked to work without a mouse.
        view->addButton()->setFocus();
        QTest::keyClick(view->addButton(), Qt::Key_Space);
        auto* sheet = waitForModal<AddTimelineEventSheet>();
        ASSERT_TRUE(sheet);
        // No title has been typed yet, and an event without one must not be addable.
        EXPECT_FALSE(sheet->addButton()->isEnabled());
        QTest::keyClicks(sheet->titleField(), title);
        QTest::keyClicks(sheet->storyDateField(), QStringLiteral("Day 1, Year 45"));
        QTest::keyClicks(sheet->chapterField(), chapter);
        // The section shows when there is both a book and a series to choose between. The helper
        // therefore needs a view whose scope has both, as createBookInSaga() arranges.
        ASSERT_EQ(sheet->saveToSection()->isVisible(), true);
        // "Save To" is a segmented "Scope": both segments side by side, the book's chosen first.
        QAbstractButton* book = sheet->scopeSegment(story::SeriesCreationScope::thisBook);
        QAbstractButton* bible = sheet->scopeSegment(story::SeriesCreationScope::sharedSeries);
        ASSERT_TRUE(book && bible);
        EXPECT_EQ(book->text(), QStringLiteral("Only This Book"));
        EXPECT_EQ(bible->text(), QStringLiteral("Series Bible"));
        EXPECT_TRUE(book->isChecked());
        // Equal tops mean the segments share one line; stacked choices would differ here.
        EXPECT_EQ(book->geometry().top(), bible->geometry().top());
        if (toBible) {
            bible->setFocus();
            QTest::keyClick(bible, Qt::Key_Space);
            EXPECT_TRUE(bible->isChecked());
            EXPECT_FALSE(book->isChecked());
            EXPECT_EQ(sheet->creationScope(), story::SeriesCreationScope::sharedSeries);
        }
        QTest::keyClick(sheet->titleField(), Qt::Key_Return);
        // The record and the closing of the sheet are waited for separately, since the event can
        // exist while the sheet is still up. Returning earlier would leave a modal dialog in the
        // way of the next step.
        ASSERT_TRUE(pumpUntil([&] { return eventTitled(title) != nullptr; }));
        ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));
    }

    // Kept so that tests can open the same file a second time: to read what was really written,
    // past the objects in memory, and to install triggers that make chosen statements fail.
    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    // Declared after the library and the container it refers to, so that it would also be
    // destroyed before them if TearDown did not release it first.
    std::unique_ptr<ApplicationWindow> app;
    // Owned by the model context, so it is valid only as long as the container is.
    WritingSeries* saga = nullptr;
};

} // namespace timeline_window_tests

using namespace timeline_window_tests;

TEST_F(TimelineWindowTest, EveryEntryOpensTheTimelineForTheDraftOrSeriesScope)
{
    ASSERT_TRUE(WindowScenes::hasContent(WindowScenes::timeline));
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // The host keeps one window per scene and scope text. Asking for the window under exactly this
    // text proves that the menu passed on the book and its series, and not just that some timeline
    // opened.
    const QString bookScope = MirefellWindowScope::scope(book->documentId(), saga->id());

    menuAction("windowMenu", QStringLiteral("Open Timeline Window"))->trigger();
    auto* timeline = qobject_cast<TimelineView*>(ToolWindowHost::shared().window(WindowScenes::timeline, bookScope));
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->windowTitle(), QStringLiteral("Timeline"));
    EXPECT_EQ(timeline->state().scope().documentId(), book->documentId());
    EXPECT_EQ(timeline->scopePicker()->count(), 3);
    EXPECT_EQ(timeline->scopePicker()->currentText(), QStringLiteral("All Referenced"));
    // Three further ways in follow: another menu, the posted command and the sidebar. All must
    // arrive at the same scope, so the window already open is used again and the count at the end
    // stays at one.
    menuAction("mirefellMenu", QStringLiteral("Timeline"))->trigger();
    CommandCenter::shared().post(QString(CommandNames::openTimelineWindow));
    QApplication::processEvents();
    auto* sidebar = window().findChild<AppSidebar*>();
    ASSERT_TRUE(sidebar);
    QTreeWidgetItem* row = nullptr;
    // The iterator also visits nested items, so the row is found below whichever heading it
    // stands.
    for (QTreeWidgetItemIterator it(sidebar->list()); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Timeline"))
            row = *it;
    ASSERT_TRUE(row);
    sidebar->list()->scrollToItem(row);
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, sidebar->list()->visualItemRect(row).center());
    QApplication::processEvents();
    EXPECT_EQ(ToolWindowHost::shared().openWindows().size(), 1u);
    // An empty timeline: the empty state whatever the mode, and its button opens the add sheet.
    EXPECT_EQ(timeline->currentPage(), timeline->emptyState());
    QTest::mouseClick(timeline->modeButton(TimelineViewMode::eras), Qt::LeftButton);
    EXPECT_EQ(timeline->currentPage(), timeline->emptyState());
    // Its "Add Event" is a white label on a capsule running from the accent to the success colour.
    auto* emptyAdd = timeline->findChild<QPushButton*>(QStringLiteral("emptyAddEventButton"));
    ASSERT_TRUE(emptyAdd);
    {
        // Colours are read from a rendered picture, whose pixels are device pixels. A point is
        // scaled by the ratio first: on a screen with ratio 2, a button 40 high has mid 20, and
        // the first sample at x = 12 is read at (24, 40). The samples lie a little in from either
        // end, where the gradient is still near its first or last colour but the blended outline
        // is already past.
        const QImage image = emptyAdd->grab().toImage();
        const double ratio = image.devicePixelRatio();
        const int mid = emptyAdd->height() / 2;
        const auto pixel = [&](double x) { return image.pixelColor(int(x * ratio), int(mid * ratio)); };
        EXPECT_TRUE(test::near(pixel(mid / 2.0 + 2), AppTheme::Colors::accent.resolve(emptyAdd), 24))
            << pixel(mid / 2.0 + 2).name().toStdString();
        EXPECT_TRUE(test::near(pixel(emptyAdd->width() - mid / 2.0 - 2), AppTheme::Colors::success.resolve(emptyAdd), 24))
            << pixel(emptyAdd->width() - mid / 2.0 - 2).name().toStdString();
        bool white = false;
        // The label's place depends on the font, so the middle line is scanned until any nearly
        // white pixel turns up.
        for (int x = 0; x < emptyAdd->width() && !white; ++x)
            white = test::near(pixel(x), Qt::white, 10);
        EXPECT_TRUE(white) << "no white label pixel on the middle line";
    }
    QTest::mouseClick(emptyAdd, Qt::LeftButton);
    auto* sheet = waitForModal<AddTimelineEventSheet>();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    // "Done" closes the window that hosts it.
    QTest::mouseClick(timeline->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !ToolWindowHost::shared().window(WindowScenes::timeline, bookScope); }));

    // The series alone gets a window of its own with two scope choices.
    state().handleNavigation(NavigationDestination::series(saga->id()));
    // The timeline takes its scope from the selected destination. Asking for it before the series
    // is selected would open the window for the previous scope.
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    state().handleNavigation(NavigationDestination::of(Kind::timeline));
    QApplication::processEvents();
    auto* seriesWindow = qobject_cast<TimelineView*>(
        ToolWindowHost::shared().window(WindowScenes::timeline, QStringLiteral("series:") + saga->id()));
    ASSERT_TRUE(seriesWindow);
    // Without a book there is one choice fewer than in the book's window.
    EXPECT_EQ(seriesWindow->scopePicker()->count(), 2);

    // Embedded in a sheet, "Done" calls the host's action instead of closing a window.
    bool dismissed = false;
    // The callback is what sets this view apart from a hosted one. With it, "Done" leaves closing
    // to the host, so the view must still be visible after the click.
    TimelineView embedded(context(), book->documentId(), std::nullopt, [&] { dismissed = true; });
    embedded.show();
    QTest::mouseClick(embedded.doneButton(), Qt::LeftButton);
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(embedded.isVisible());
}

TEST_F(TimelineWindowTest, AnAuthorAddsOpensRetitlesReordersAndDeletesEvents)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    {
        // The empty state's symbol runs from the accent into the success colour.
        ASSERT_TRUE(pumpUntil([&] { return view->emptyState()->isVisible(); }));
        auto* emblem = view->emptyState()->findChild<QWidget*>(QStringLiteral("timelineEmblem"));
        ASSERT_TRUE(emblem);
        const QImage picture = emblem->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor accent = AppTheme::Colors::accent.resolve(emblem);
        const QColor success = AppTheme::Colors::success.resolve(emblem);
        // Sums the differences of the three channels, so 0 is the same colour and 765 is black
        // against white. Antialiasing and the gradient keep pixels from matching a theme colour
        // exactly, hence a distance and not an equality.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The most accent-like and the most success-like strong pixels: the first lies above and
        // left of the second.
        QPoint nearAccent, nearSuccess;
        // Larger than any possible distance, so the first pixel always replaces it. Later pixels
        // must be strictly closer, so on a tie the first in reading order stays.
        int bestAccent = 1 << 30, bestSuccess = 1 << 30;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (distance(c, accent) < bestAccent) {
                    bestAccent = distance(c, accent);
                    nearAccent = {x, y};
                }
                if (distance(c, success) < bestSuccess) {
                    bestSuccess = distance(c, success);
                    nearSuccess = {x, y};
                }
            }
        EXPECT_LT(bestAccent, 60);
        EXPECT_LT(bestSuccess, 60) << "the symbol takes on the success colour";
        // x + y grows along the diagonal from the top left corner to the bottom right. With the
        // accent at (10, 12) and the success colour at (60, 70) this compares 22 with 130; a
        // gradient running the other way would fail.
        EXPECT_LT(nearAccent.x() + nearAccent.y(), nearSuccess.x() + nearSuccess.y());
    }

    // One event in the book, one in the bible, each from the keyboard.
    addWithKeyboard(view, QStringLiteral("Siege"), QStringLiteral("12"), false);
    // The two chapter texts are chosen to differ: "12" is a whole number and is stored as a
    // chapter, while "1.5" is not one and must leave the chapter empty instead of being rounded.
    addWithKeyboard(view, QStringLiteral("Founding"), QStringLiteral("1.5"), true);
    TimelineEvent* siege = eventTitled(QStringLiteral("Siege"));
    TimelineEvent* founding = eventTitled(QStringLiteral("Founding"));
    EXPECT_EQ(siege->documentId(), book->documentId());
    EXPECT_EQ(siege->chapterNumber(), 12);
    EXPECT_EQ(siege->storyDate(), QStringLiteral("Day 1, Year 45"));
    EXPECT_EQ(founding->series(), saga);
    // An event belongs to the book or to the series, not to both: the one added to the bible
    // carries no document id.
    EXPECT_EQ(founding->documentId(), std::nullopt);
    EXPECT_EQ(founding->chapterNumber(), std::nullopt);
    // A new event goes behind the existing ones, even when those belong to the other half of the
    // scope.
    EXPECT_GT(founding->timelinePosition(), siege->timelinePosition());
    QListView* list = view->list();
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(view->currentPage(), list);
    EXPECT_TRUE(view->batchBar()->isVisible());

    // Open with Enter, edit the title: the record and the rows behind follow each keystroke.
    // "Done" keeps the new title, and quitting right away writes it.
    const QDateTime siegeUpdated = siege->updatedAt();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    auto* detail = waitForModal<TimelineEventDetailView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(&detail->event(), siege);
    // A section without content is left out. This event has a story date and a chapter from the
    // add sheet; one created with neither shows "Event Details" alone.
    EXPECT_EQ(detail->sectionTitles(), (QStringList{"Event Details", "Source"}));
    // One button serves as "Edit" and as "Save", depending on whether the sheet is editing. Each
    // click on it below switches between the two.
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(detail->titleField());
    detail->titleField()->selectAll();
    QTest::keyClicks(detail->titleField(), QStringLiteral("Half Typed"));
    EXPECT_EQ(siege->title(), QStringLiteral("Half Typed"));
    EXPECT_EQ(rows(list), (QStringList{"Half Typed", "Founding"}));
    EXPECT_TRUE(detail->isEditing()) << "the field stays while typing";
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(siege->title(), QStringLiteral("Half Typed"));
    // Typing has changed the record in memory, and "Done" has closed the sheet without writing it.
    // Saving is left to the next save, here the one made on quitting.
    EXPECT_TRUE(context().hasChanges());
    saveEverythingOnQuit(*library, context());
    {
        // A second container on the same file sees only what reached the disk. Reading through the
        // test's own context would show the new title even if nothing had been written.
        auto reader = test::openModelStore(storePath);
        ASSERT_TRUE(reader);
        QStringList stored;
        for (TimelineEvent* e : test::fetchAll<TimelineEvent>(reader->mainContext()))
            stored << e->title();
        // Sorted because the check is about which titles were stored, not about the order in which
        // they are fetched.
        stored.sort();
        EXPECT_EQ(stored, (QStringList{"Founding", "Half Typed"}));
    }
    EXPECT_EQ(siege->updatedAt(), siegeUpdated) << "a retitle leaves the event's change time";

    // Edit, then Save (Return in the field): written and saved.
    QTest::keyClick(list, Qt::Key_Return);
    detail = waitForModal<TimelineEventDetailView>();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    detail->titleField()->selectAll();
    QTest::keyClicks(detail->titleField(), QStringLiteral("Great Siege"));
    QTest::keyClick(detail->titleField(), Qt::Key_Return);
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(siege->title(), QStringLiteral("Great Siege"));
    // Return in the field saves at once, unlike "Done", which left the change pending above.
    EXPECT_FALSE(context().hasChanges());
    // "Edit" then "Save" with nothing typed goes back to showing.
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    EXPECT_FALSE(detail->isEditing());
    EXPECT_EQ(detail->primaryButton()->text(), QStringLiteral("Edit"));

    // A title save that fails is shown; the sheet stays editing and the record keeps its title.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE UPDATE ON TimelineEvent "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger makes SQLite abort every UPDATE of the event table. It reaches the table through
    // the file, so the application runs its ordinary save and has to pass the store's own message
    // on to the alert.
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    detail->titleField()->selectAll();
    QTest::keyClicks(detail->titleField(), QStringLiteral("Unsaved"));
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    auto* alert = waitForModal<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("disk full")));
    EXPECT_TRUE(detail->isEditing());
    EXPECT_EQ(siege->title(), QStringLiteral("Unsaved")) << "what was typed stays for the next save";
    EXPECT_TRUE(context().hasChanges());
    // The alert may be deleted as it closes. The guarded pointer turns null in that case, so the
    // wait below can test it without touching a dead object.
    QPointer<QMessageBox> shown(alert);
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_TRUE(detail->isVisible()) << detail->result();
    // The trigger is still in place, so this text goes into the record but not into the store. It
    // stays pending through the failed delete and is written by the explicit save further down.
    detail->titleField()->selectAll();
    QTest::keyClicks(detail->titleField(), QStringLiteral("Great Siege"));
    // A delete that fails is shown too, and the row stays. (A failed reorder takes the same
    // way; the offscreen platform runs no drag, so the state's own tests cover its rollback.)
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseDelete BEFORE DELETE ON TimelineEvent "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    list->setFocus();
    // Row 1 is "Founding", the event with the higher position.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    alert = waitForModal<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("disk full")));
    // The view takes a row out only for a delete that was stored. After the refusal the row is
    // back in its old place and the record no longer counts as deleted.
    EXPECT_EQ(rows(list), (QStringList{"Great Siege", "Founding"}));
    EXPECT_FALSE(founding->isDeleted());
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    // Both triggers have to go before the next save, or the pending title and the real deletes
    // below would be refused as well.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuse"));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuseDelete"));

    // Rows reorder by dragging alone: Ctrl+Up only moves the current row, and the row menu
    // holds "View / Edit", the transfers and "Delete".
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(rows(list), (QStringList{"Great Siege", "Founding"}));
    const QStringList entries = rowMenuEntries(list, QStringLiteral("Great Siege"));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.front(), QStringLiteral("View / Edit"));
    EXPECT_EQ(entries.back(), QStringLiteral("Delete"));
    EXPECT_FALSE(entries.contains(QStringLiteral("Move Up")) || entries.contains(QStringLiteral("Move Down")))
        << entries.join(u',').toStdString();
    // The title typed while the store refused is still pending, and saves now.
    EXPECT_EQ(siege->title(), QStringLiteral("Great Siege"));
    ASSERT_TRUE(context().save());
    // Delete from the menu, at once, and with the Delete key.
    ASSERT_TRUE(pickFromRowMenu(list, QStringLiteral("Founding"), QStringLiteral("Delete")));
    ASSERT_TRUE(pumpUntil([&] { return rows(list) == QStringList{"Great Siege"}; }));
    EXPECT_TRUE(founding->isDeleted());
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(pumpUntil([&] { return view->currentPage() == view->emptyState(); }));
    // A delete is saved as part of the action, with no confirmation and no separate save, so
    // nothing may be left pending.
    EXPECT_FALSE(context().hasChanges());

    // An event that cannot be saved: the alert shows, the sheet stays open with what was typed,
    // and no event is left behind.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseInsert BEFORE INSERT ON TimelineEvent "
                                                 "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    // This time inserts are refused. The new event has to be taken out of the context again; left
    // there, it would show up as a row and be tried again by the next save.
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddTimelineEventSheet>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Unsaved"));
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    auto* refused = waitForModal<QMessageBox>();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->informativeText().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Unsaved"));
    // Neither the context nor the list may know the event, while the text in the sheet survives,
    // so the author can try again without retyping.
    EXPECT_EQ(eventTitled(QStringLiteral("Unsaved")), nullptr);
    EXPECT_EQ(view->currentPage(), view->emptyState());
}

// A picked event's row lies on an accent wash with corners of radius 12: a pixel two points in
// from the row's corner is still the list's own background.
TEST_F(TimelineWindowTest, APickedEventRowIsRoundedByTwelve)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    event(QStringLiteral("Siege"), 0, book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    QListView* list = view->list();
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 1; }));
    auto* select = view->batchBar()->findChild<QPushButton*>(QStringLiteral("selectMultipleButton"));
    ASSERT_TRUE(select && select->isVisible());
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    {
        // Outside a batch the current row, clicked and selected, lies on no wash, with or
        // without the focus in the list; the focus ring shows only while the list has it.
        clickRow(list, QStringLiteral("Siege"));
        test::rejectVisibleDialogs();
        ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
        list->setCurrentIndex(list->model()->index(0, 0));
        ASSERT_TRUE(list->selectionModel()->isSelected(list->model()->index(0, 0)));
        // The row is painted inset from its item's rectangle, by 4 at the sides and 3 above and
        // below. For an item of 300 by 60 at the origin it spans x from 4 to 296 and y from 3 to
        // 57, and the background sample 2 to the left of it is taken at x = 2, in the gap.
        const QRectF row = QRectF(list->visualRect(list->model()->index(0, 0))).adjusted(4, 3, -4, -3);
        for (const bool listFocused : {false, true}) {
            SCOPED_TRACE(listFocused ? "list focused" : "focus elsewhere");
            if (listFocused)
                list->setFocus();
            else
                select->setFocus();
            ASSERT_TRUE(pumpUntil([&] { return list->hasFocus() == listFocused; }));
            const QImage shot = list->viewport()->grab().toImage();
            const double ratio = shot.devicePixelRatio();
            auto at = [&](double x, double y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
            const QColor background = at(row.left() - 2, row.center().y());
            // Four points down from the top edge is beneath the focus ring, so a ring alone cannot
            // be mistaken for a wash.
            EXPECT_LE(distance(at(row.center().x(), row.top() + 4), background), 3) << "no wash on the current row";
            const QColor edge = at(row.center().x(), row.top() + 0.5);
            // Comparing the two truth values checks both directions with one line: the ring must
            // be there with the focus and must be gone without it.
            EXPECT_EQ(distance(edge, background) > 8, listFocused) << "a ring only with the list's focus";
        }
    }
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_TRUE(view->state().transfers().isBatchSelecting());
    clickRow(list, QStringLiteral("Siege"));
    // In a batch the same click ticks the row instead of opening the sheet, and the wash measured
    // below belongs to that tick.
    ASSERT_TRUE(view->state().transfers().isSelected(eventTitled(QStringLiteral("Siege"))->id()));
    select->setFocus(); // no focus ring on the row

    const QImage shot = list->viewport()->grab().toImage();
    const double ratio = shot.devicePixelRatio();
    auto at = [&](double x, double y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    const QRectF row = QRectF(list->visualRect(list->model()->index(0, 0))).adjusted(4, 3, -4, -3);
    const QColor background = at(row.left() - 2, row.center().y());
    const QColor wash = at(row.center().x(), row.top() + 2);
    ASSERT_GT(distance(wash, background), 8) << "the picked row is washed";
    // With a radius of 12 the corner's circle is centred 12 in from both edges. The sample at (2,
    // 2) is 10 away from that centre each way, about 14.1 in all, and so outside the curve. With a
    // radius of 6 the distance would be about 5.7, inside the curve, and the wash would show here.
    // The lower right corner mirrors this.
    EXPECT_LE(distance(at(row.left() + 2, row.top() + 2), background), 3) << "inside the corner's curve";
    EXPECT_LE(distance(at(row.right() - 2, row.bottom() - 2), background), 3);
}

// The empty timeline in its regular and compact forms (below 500 points wide), with the scope
// picker's and the batch bar's insets, a screen that opens regular included; and its ground
// follows a switch of appearance made while it is on screen.
TEST_F(TimelineWindowTest, TheEmptyStateTakesItsCompactFormAndFollowsASwitchOfAppearance)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    Appearance::shared().apply(); // as main() does: the setting is followed from here on
    // Writes the setting as the application would and then runs the event loop, so that whatever
    // follows the setting has reacted before the next check.
    const auto setAppearance = [&](const char* mode) {
        Settings::standard().setValue(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        QApplication::processEvents();
    };
    // The setting outlives the test, and a failed ASSERT returns from the middle of it. The guard
    // puts the system appearance back on every way out.
    const auto backToSystem = qScopeGuard([&] { setAppearance("system"); });
    setAppearance("light");
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    view->resize(700, 700);
    ASSERT_TRUE(pumpUntil([&] { return view->emptyState()->isVisible() && view->width() == 700; }));
    // The empty state is a scroll area. The parts and the ground to be measured belong to the
    // widget inside it, not to the frame around it.
    QWidget* empty = static_cast<QScrollArea*>(view->emptyState())->widget();
    auto* emblem = empty->findChild<EmptyStateEmblem*>(QStringLiteral("timelineEmblem"));
    auto* title = empty->findChild<ShrinkingLabel*>(QStringLiteral("timelineEmptyTitle"));
    auto* message = empty->findChild<ThemeLabel*>(QStringLiteral("timelineEmptyMessage"));
    auto* capsule = empty->findChild<GradientCapsuleButton*>(QStringLiteral("emptyAddEventButton"));
    ASSERT_TRUE(emblem && title && message && capsule);
    EXPECT_EQ(title->text(), QStringLiteral("No Events Yet"));
    EXPECT_EQ(title->color(), AppTheme::Colors::textPrimary);
    EXPECT_DOUBLE_EQ(title->minimumScale(), 0.8);
    EXPECT_EQ(message->color(), AppTheme::Colors::textSecondary);
    QWidget* scopeRow = view->scopePicker()->parentWidget();
    ASSERT_TRUE(scopeRow->isVisible());

    // What one width is expected to give. Insets are the same on the left and on the right, so a
    // single number stands for both sides.
    struct Form {
        int width;
        int disc;
        QFont title, message;
        int messageInset;
        QSize capsulePadding;
        int spacing, scopeInset, barInset, barBelow;
    };
    // The order of the rows is part of the test. The view opens regular, goes compact at 480 and
    // comes back at 500, which shows that each value is restored and also that 500 itself still
    // counts as regular.
    const Form forms[] = {
        {700, 120, AppTheme::Typography::displaySmall(), AppTheme::Typography::body(), 32, {20, 12}, 16, 12, 16, 8},
        {480, 80, AppTheme::Typography::headline(), AppTheme::Typography::bodySmall(), 16, {16, 8}, 12, 8, 8, 6},
        {500, 120, AppTheme::Typography::displaySmall(), AppTheme::Typography::body(), 32, {20, 12}, 16, 12, 16, 8},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.width);
        view->resize(form.width, 700);
        ASSERT_TRUE(pumpUntil([&] { return view->width() == form.width; }));
        EXPECT_EQ(emblem->size(), QSize(form.disc, form.disc));
        EXPECT_EQ(title->font(), form.title);
        EXPECT_EQ(message->font(), form.message);
        EXPECT_EQ(message->contentsMargins().left(), form.messageInset);
        EXPECT_EQ(message->contentsMargins().right(), form.messageInset);
        EXPECT_EQ(capsule->padding(), form.capsulePadding);
        EXPECT_EQ(empty->layout()->spacing(), form.spacing);
        const QMargins scope = scopeRow->layout()->contentsMargins();
        // The space below the picker is 8 in both forms, so it is a constant here and not a column
        // of the table.
        EXPECT_EQ(QList<int>({scope.left(), scope.right(), scope.bottom()}), QList<int>({form.scopeInset, form.scopeInset, 8}));
        const QMargins bar = view->batchBar()->layout()->contentsMargins();
        EXPECT_EQ(QList<int>({bar.left(), bar.right(), bar.bottom()}), QList<int>({form.barInset, form.barInset, form.barBelow}));
    }

    // The ground is the secondary background of the appearance in force, before and after a switch.
    const auto ground = [&] {
        QApplication::processEvents();
        const QImage shot = empty->grab().toImage();
        return shot.pixelColor(3, 3);
    };
    const QColor light = ground();
    EXPECT_EQ(light, AppTheme::Colors::backgroundSecondary.resolve(empty));
    setAppearance("dark");
    // Calling ground() in the wait both runs events and takes a new picture, so the change is
    // noticed whenever it arrives.
    ASSERT_TRUE(pumpUntil([&] { return ground() != light; })) << "the ground stays as it was in light";
    EXPECT_EQ(ground(), AppTheme::Colors::backgroundSecondary.resolve(empty));
    setAppearance("light");
    ASSERT_TRUE(pumpUntil([&] { return ground() == light; }));
}

// While the title is being edited the rest of the sheet still follows the record: a description
// saved elsewhere shows at once, and the title field keeps what was typed and the focus.
TEST_F(TimelineWindowTest, TheDetailFollowsTheRecordWhileItsTitleIsEdited)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    TimelineEvent* siege = event(QStringLiteral("Siege"), 0, book->documentId());
    ASSERT_TRUE(context().save());
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    QListView* list = view->list();
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 1; }));
    clickRow(list, QStringLiteral("Siege"));
    auto* detail = waitForModal<TimelineEventDetailView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->sectionTitles(), (QStringList{"Event Details"}));
    QTest::mouseClick(detail->primaryButton(), Qt::LeftButton);
    QLineEdit* field = detail->titleField();
    ASSERT_TRUE(field);
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    // Moves the cursor to the end and drops any selection, so the next keys are appended to
    // "Siege" instead of replacing it.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" II"));

    // The change is made on the record directly, not through the sheet, as another part of the
    // application would make it. A new section has to appear, so the sheet must rebuild part of
    // itself while the field is in use.
    siege->eventDescription = std::optional<QString>(QStringLiteral("The walls fall."));
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(pumpUntil([&] { return detail->sectionTitles() == QStringList{"Event Details", "Description"}; }))
        << detail->sectionTitles().join(u',').toStdString();
    EXPECT_TRUE(detail->isEditing());
    // The pointers are compared because a new field with the same text would have lost the cursor
    // and the focus.
    EXPECT_EQ(detail->titleField(), field) << "the field the author types in stays";
    EXPECT_EQ(field->text(), QStringLiteral("Siege II"));
    ASSERT_TRUE(pumpUntil([&] { return field->isVisible(); }));
    EXPECT_TRUE(field->hasFocus());
    // One more letter shows that the cursor stayed at the end: "Siege II" becomes "Siege III". Had
    // the update selected the text, the title would now be just "I".
    QTest::keyClicks(field, QStringLiteral("I"));
    EXPECT_EQ(siege->title(), QStringLiteral("Siege III"));
}

// A title set in its row: whole on its lines when it fits, else shrunk as far as 0.85 of its size,
// and past that cut with an ellipsis on its last line (one line compact, two regular).
TEST(TimelineEventRowTitle, ShrinksThenEndsInAnEllipsis)
{
    const QString title = QStringLiteral("The Long Siege of the Northern Harbour");
    const auto advance = [&](const QFont& font) { return QFontMetricsF(font).horizontalAdvance(title); };
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact" : "regular");
        // A width no title comes near, so the font returned is the one at full size. Every other
        // width in the test is derived from it.
        const QFont full = TimelineEventRow::fitTitle(title, compact, 1e5).font;
        const double wide = advance(full);
        const auto fits = TimelineEventRow::fitTitle(title, compact, wide + 1);
        // Joined with a bar, so an unexpected line break would show up as a difference. The extra
        // point of width keeps rounding from forcing one.
        EXPECT_EQ(fits.lines.join(u'|').toStdString(), title.toStdString());
        EXPECT_EQ(fits.font.pointSizeF(), full.pointSizeF());

        const int limit = compact ? 1 : 2;
        // A little too long for its lines: a smaller size that holds the whole title. (Two
        // lines of one long word each, for the regular row.)
        const QString word = QStringLiteral("Harbourmasters");
        const QString tightTitle = compact ? title : word + u' ' + word;
        // The widths are picked to need shrinking but less than the limit of 0.85. Compact, the
        // title has 0.93 of the width it wants. Regular, each line has 0.95 of one word, so the
        // two words cannot share a line and each must shrink a little to fit its own.
        const double tight = compact ? wide * 0.93 : QFontMetricsF(full).horizontalAdvance(word) * 0.95;
        const auto shrunk = TimelineEventRow::fitTitle(tightTitle, compact, tight);
        EXPECT_LT(shrunk.font.pointSizeF(), full.pointSizeF());
        // The tiny allowance is for floating-point rounding, in case a size ends up exactly on the
        // limit.
        EXPECT_GE(shrunk.font.pointSizeF(), full.pointSizeF() * 0.85 - 1e-9);
        EXPECT_EQ(shrunk.lines.size(), limit);
        // The break between the lines replaces the space between the words, so joining with a
        // space has to give back the whole title.
        EXPECT_EQ(shrunk.lines.join(u' ').toStdString(), tightTitle.toStdString());

        // Far too long: the smallest size, the last line ends in an ellipsis.
        const auto cut = TimelineEventRow::fitTitle(title, compact, wide * 0.3);
        EXPECT_DOUBLE_EQ(cut.font.pointSizeF(), full.pointSizeF() * 0.85);
        ASSERT_EQ(cut.lines.size(), limit);
        EXPECT_TRUE(cut.lines.back().endsWith(u'…')) << cut.lines.back().toStdString();
        // With two lines the first must be left whole. In the compact row the first line is also
        // the last and may end in the ellipsis, which is why the limit is part of the condition.
        EXPECT_FALSE(cut.lines.front().endsWith(u'…') && limit == 2);
        // The ellipsis takes up room too, so the finished lines are measured again with the chosen
        // font. Half a point is allowed for rounding.
        for (const QString& line : cut.lines)
            EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(line), wide * 0.3 + 0.5) << line.toStdString();
    }
}

TEST_F(TimelineWindowTest, TheVisualAndErasModesOpenErasAndFollowTheBackdropAndWidth)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* first = event(QStringLiteral("Dawn"), 0, book->documentId());
    auto* second = event(QStringLiteral("Dusk"), 1, book->documentId());
    second->isFlashback = true;
    second->eventDescription = std::optional<QString>(QStringLiteral("The sun sets on the old kingdom."));
    auto* age = context().create<HistoricalEra>(QStringLiteral("First Age"), EraType::golden, book->documentId());
    // The era refers to its events by id. These links are what gives the era its two events and
    // the first event its era kind further down.
    age->linkedEventIds = QStringList{first->id(), second->id()};
    age->startDate = std::optional<QString>(QStringLiteral("Year 1"));
    age->endDate = std::optional<QString>(QStringLiteral("Year 90"));
    age->isCurrentEra = true;
    // An ending event is set but no beginning one, so the sheet must leave out its beginning row.
    age->endingEvent = std::optional<QString>(QStringLiteral("The fall"));
    ASSERT_TRUE(context().save());
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    view->window()->resize(900, 600);
    ASSERT_TRUE(pumpUntil([&] { return !view->isCompact(); }));

    // The visual mode: the backdrop switch shows, a click on a band opens its era.
    EXPECT_FALSE(view->backdropButton()->isVisible());
    QTest::mouseClick(view->modeButton(TimelineViewMode::visual), Qt::LeftButton);
    EXPECT_EQ(view->currentPage(), view->visualView());
    EXPECT_TRUE(view->backdropButton()->isVisible());
    EXPECT_FALSE(view->batchBar()->isVisible());
    VisualTimelineView* visual = view->visualView();
    // Lets the newly shown page lay itself out, since the band rectangles are read right after.
    QApplication::processEvents();
    const auto bands = visual->bandRects();
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(view->state().eventsInEra(*age).size(), 2u);
    // A point of the band that no card covers.
    const QRectF band = bands.front().second;
    QPoint onBand;
    // Walks up the band's centre column from just above its lower edge. An item's rectangle can be
    // larger than the card drawn in it, so a point within an item is still accepted when it is
    // outside the card. A null point means that nothing has been found yet, and the loop stops at
    // the first hit.
    for (int y = int(band.bottom()) - 2; y > band.top() && onBand.isNull(); --y) {
        const QPoint p(int(band.center().x()), y);
        const QModelIndex index = visual->indexAt(p);
        if (!index.isValid() || !visual->nodes()->cardRect(visual->visualRect(index), index).contains(p))
            onBand = p;
    }
    ASSERT_FALSE(onBand.isNull());
    QTest::mouseClick(visual->viewport(), Qt::LeftButton, {}, onBand);
    auto* bandSheet = waitForModal<EraDetailSheet>();
    ASSERT_TRUE(bandSheet);
    EXPECT_EQ(&bandSheet->era(), age);
    QTest::mouseClick(bandSheet->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    // A click on a card opens its event.
    const QRectF card = visual->nodes()->cardRect(visual->visualRect(visual->model()->index(0, 0)),
                                                  visual->model()->index(0, 0));
    // Item 0 is "Dawn", which has the lowest position.
    QTest::mouseClick(visual->viewport(), Qt::LeftButton, {}, card.center().toPoint());
    auto* detail = waitForModal<TimelineEventDetailView>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(&detail->event(), first);
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(view->state().eraKindForEvent(*first), EraType::golden);
    QTest::mouseClick(view->backdropButton(), Qt::LeftButton);
    EXPECT_FALSE(view->state().showEras());
    // Switching the backdrop off does more than hide the bands: an event is no longer given an era
    // kind either, though its link to the era is unchanged.
    EXPECT_TRUE(visual->bandRects().empty());
    EXPECT_EQ(view->state().eraKindForEvent(*first), std::nullopt);

    // The eras mode: a card per era; Enter opens the era's read-only sheet.
    view->modeButton(TimelineViewMode::eras)->setFocus();
    QTest::keyClick(view->modeButton(TimelineViewMode::eras), Qt::Key_Space);
    EXPECT_EQ(view->currentPage(), view->erasView());
    view->erasView()->setFocus();
    view->erasView()->setCurrentIndex(view->erasView()->model()->index(0, 0));
    QTest::keyClick(view->erasView(), Qt::Key_Return);
    auto* eraSheet = waitForModal<EraDetailSheet>();
    ASSERT_TRUE(eraSheet);
    EXPECT_EQ(eraSheet->cardNames(), (QStringList{"header", "timeline", "moments"}));
    auto* currentBadge = eraSheet->findChild<QWidget*>(QStringLiteral("eraCurrentBadge"));
    ASSERT_TRUE(currentBadge);
    {
        // The badge's tint is cut to a radius of 8: its very corner shows the card, its edge the
        // green at 10 %.
        const QImage shot = eraSheet->grab(QRect(currentBadge->mapTo(eraSheet, QPoint()), currentBadge->size())).toImage();
        const QColor corner = shot.pixelColor(0, 0), edge = shot.pixelColor(1, shot.height() / 2);
        EXPECT_NE(corner, edge) << "square corners";
        // Compares how far green exceeds red at the two points. A faint green tint raises that
        // difference over the card's own colour, whether the card is light or dark.
        EXPECT_GT(edge.green() - edge.red(), corner.green() - corner.red()) << "the edge is not tinted green";
    }
    EXPECT_TRUE(eraSheet->findChild<QWidget*>(QStringLiteral("eraDateArrow")));
    EXPECT_FALSE(eraSheet->findChild<QWidget*>(QStringLiteral("beginningRow")));
    QTest::mouseClick(eraSheet->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    // Looking at events and eras and changing modes must leave no edits behind.
    EXPECT_FALSE(context().hasChanges());

    // Compact below 500, regular at 500.
    view->window()->resize(499, 600);
    ASSERT_TRUE(pumpUntil([&] { return view->width() == 499; }));
    EXPECT_TRUE(view->isCompact());
    // A compact card shows two events and a regular one three, and the line counts the rest: 4 - 2
    // = 2, 4 - 3 = 1. With three events a regular card has nothing left over, so the text is
    // empty.
    EXPECT_EQ(EraTimelineCard::moreLine(4, true), QStringLiteral("+ 2 more"));
    EXPECT_EQ(EraTimelineCard::moreLine(4, false), QStringLiteral("+ 1 more"));
    EXPECT_EQ(EraTimelineCard::moreLine(3, false), QString());
    view->window()->resize(500, 600);
    ASSERT_TRUE(pumpUntil([&] { return view->width() == 500; }));
    EXPECT_FALSE(view->isCompact());

    // A scope without eras: the eras mode shows its own empty state.
    context().remove(age);
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(pumpUntil([&] { return view->currentPage() == view->noErasView(); }));
}

TEST_F(TimelineWindowTest, EventsMoveAndCopyBetweenTheBookAndTheBibleAloneAndInABatch)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    event(QStringLiteral("Siege"), 0, book->documentId());
    // The initial gives the position: Ana 1, Cy 3, Dov 4. They stand after "Siege" at 0 and before
    // the bible's events at 10 and 11.
    for (const char* t : {"Ana", "Cy", "Dov"})
        event(QString::fromLatin1(t), 1 + (t[0] - 'A'), book->documentId());
    // Differs from "Siege" in case and by a leading space, so a conflict is found only if titles
    // are compared without regard to either. The question must still quote it as stored, space
    // included.
    event(QStringLiteral(" siege"), 10, std::nullopt, saga);
    event(QStringLiteral("ana"), 11, std::nullopt, saga);
    ASSERT_TRUE(context().save());
    auto* view = openTimeline();
    ASSERT_TRUE(view);
    QListView* list = view->list();
    // Four events of the book and two of the bible, because the window opens on both.
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 6; }));

    // Move one into the bible, where " siege" lives: the conflict question, "Move Anyway".
    ASSERT_TRUE(pickFromRowMenu(list, QStringLiteral("Siege"), QStringLiteral("Move to Series Bible")));
    auto* conflict = waitForModal<QMessageBox>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->text(), QStringLiteral(" siege Already Exists"));
    EXPECT_EQ(conflict->informativeText(),
              QStringLiteral("A timeline event titled \" siege\" already exists in Series Bible. You can keep the "
                             "existing event or continue with a duplicate."));
    QTest::mouseClick(button(conflict, QStringLiteral("Move Anyway")), Qt::LeftButton);
    TimelineEvent* siege = eventTitled(QStringLiteral("Siege"));
    // Moving changes the same record: it gains the series and loses its document id, and no second
    // event is made.
    ASSERT_TRUE(pumpUntil([&] { return siege->series() == saga; }));
    EXPECT_EQ(siege->documentId(), std::nullopt);
    // And back into the book with a copy, which keeps the bible's event.
    ASSERT_TRUE(pickFromRowMenu(list, QStringLiteral("Siege"), QStringLiteral("Copy to This Book")));
    // No question is asked this time, since the move has just left the book without a "Siege". The
    // copy adds a seventh row.
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 7; }));

    // A batch of three copied into the bible, one clashing with "ana".
    QTest::mouseClick(view->batchBar()->findChild<QPushButton*>(QStringLiteral("selectMultipleButton")), Qt::LeftButton);
    ASSERT_TRUE(view->state().transfers().isBatchSelecting());
    for (const char* t : {"Ana", "Cy", "Dov"})
        clickRow(list, QString::fromLatin1(t));
    EXPECT_EQ(view->state().transfers().selectedIds().size(), 3);
    auto* transfer = view->batchBar()->findChild<QPushButton*>(QStringLiteral("transferSelectedButton"));
    ASSERT_TRUE(transfer->isEnabled());

    // First a batch whose third copy cannot be saved: the two before it are copied, the ticks stay.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE INSERT ON TimelineEvent "
                                                 "WHEN NEW.title = 'Dov' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger refuses just "Dov", the last of the three. Each copy is saved by itself, so the
    // failure comes after "Ana" and "Cy" have already been stored.
    QTest::mouseClick(transfer, Qt::LeftButton);
    auto* actions = waitForModal<QMessageBox>();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->text(), QStringLiteral("Transfer Selected Events"));
    QTest::mouseClick(button(actions, QStringLiteral("Copy Selected to Series Bible")), Qt::LeftButton);
    // Passing the first box makes the wait skip it; both are message boxes, and it may still be
    // active when the conflict question comes up.
    auto* batchConflict = waitForModal<QMessageBox>(actions);
    ASSERT_TRUE(batchConflict);
    EXPECT_EQ(batchConflict->text(), QStringLiteral("1 Conflict Detected"));
    QTest::mouseClick(button(batchConflict, QStringLiteral("Create Duplicates")), Qt::LeftButton);
    auto* failure = waitForModal<QMessageBox>(batchConflict);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), QStringLiteral("Transfer Unavailable"));
    EXPECT_TRUE(failure->informativeText().contains(QStringLiteral("refused")));
    // Counts copies alone: the originals have no series, and the bible's own "ana" is spelled
    // differently from the titles in the list.
    int copies = 0;
    for (TimelineEvent* e : test::fetchAll<TimelineEvent>(context()))
        copies += e->series() == saga && QStringList{"Ana", "Cy", "Dov"}.contains(e->title()) ? 1 : 0;
    EXPECT_EQ(copies, 2);
    // The batch stays open with its ticks, so the author can start the same transfer again without
    // picking the events anew.
    EXPECT_TRUE(view->state().transfers().isBatchSelecting());
    EXPECT_EQ(view->state().transfers().selectedIds().size(), 3);
    QTest::keyClick(failure, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuse"));

    // Again, saved this time: all three copied once more, the originals stay.
    QTest::mouseClick(transfer, Qt::LeftButton);
    actions = waitForModal<QMessageBox>();
    ASSERT_TRUE(actions);
    QTest::mouseClick(button(actions, QStringLiteral("Copy Selected to Series Bible")), Qt::LeftButton);
    batchConflict = waitForModal<QMessageBox>(actions);
    ASSERT_TRUE(batchConflict);
    QTest::mouseClick(button(batchConflict, QStringLiteral("Create Duplicates")), Qt::LeftButton);
    // Only a batch that went through ends the picking, so this is also the sign that the copies
    // are done and can be counted.
    ASSERT_TRUE(pumpUntil([&] { return !view->state().transfers().isBatchSelecting(); }));
    copies = 0;
    for (TimelineEvent* e : test::fetchAll<TimelineEvent>(context()))
        copies += e->series() == saga && QStringList{"Ana", "Cy", "Dov"}.contains(e->title()) ? 1 : 0;
    // Two copies from the refused attempt and three from this one. The repeat does not skip what
    // was copied before.
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(eventTitled(QStringLiteral("Cy"))->documentId(), book->documentId());
    // The scope picker narrows the list to the bible.
    view->scopePicker()->setFocus();
    // On a closed combo box each Up key steps to the entry before the current one, which reaches
    // the bible's scope without opening the list.
    QTest::keyClick(view->scopePicker(), Qt::Key_Up);
    QTest::keyClick(view->scopePicker(), Qt::Key_Up);
    EXPECT_EQ(view->scopePicker()->currentText(), QStringLiteral("Series Bible"));
    for (const QString& title : rows(list))
        EXPECT_EQ(eventTitled(title) ? 1 : 0, 1);
    // Titles cannot tell an original from its copy, so the events behind the rows are checked:
    // each must belong to the series. The rows and events() have the same order, so the row number
    // serves as the index.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        EXPECT_EQ(view->state().events()[std::size_t(row)]->series(), saga);
}
