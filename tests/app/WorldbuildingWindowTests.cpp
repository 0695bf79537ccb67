// The Worldbuilding tool window as the application builds it: opened from the menus, the
// sidebar and the command with the draft's or the series' scope; its overview opens the other
// story-bible windows; and an author's flows in it with keyboard and mouse: a world setting
// created and edited, a record of every kind added to the book and the bible, edited in its
// detail sheet, narrowed by chip, deleted, and moved and copied alone and in a batch.

#include "views/components/SmallSwitch.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/WorldSetting.h"
#include "support/MessageBoxes.h"
#include "views/components/CapsuleLabel.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "theme/StyledButton.h"
#include "theme/SymbolIcon.h"
#include "theme/SymbolView.h"
#include "theme/ThemeColor.h"
#include "theme/ThemeLabel.h"
#include "models/writing/Manuscript.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/windows/WindowScenes.h"
#include "support/RowMenus.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "support/WidgetRendering.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/components/FilterChip.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/AppSidebar.h"
#include "views/story/ProfilesView.h"
#include "views/story/RelationshipsView.h"
#include "views/story/ScopeTransferDialogs.h"
#include "views/worldbuilding/RecordFormDialog.h"
#include "views/worldbuilding/detail/DetailSheet.h"
#include "views/worldbuilding/ScopedRecordListView.h"
#include "views/worldbuilding/WorldOverviewView.h"
#include "views/worldbuilding/WorldbuildingDashboard.h"
#include "models/story/EntityProfile.h"
#include "support/OutsideReaders.h"
#include "views/worldbuilding/WorldbuildingSmallViews.h"
#include "views/worldbuilding/graph/AddConnectionSheet.h"
#include "views/worldbuilding/graph/ConnectionDetail.h"
#include "views/worldbuilding/graph/GraphTypeFilterPopover.h"
#include "views/worldbuilding/graph/WorldbuildingGraphView.h"
#include "views/components/ZoomPanCanvas.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/WorldbuildingConnection.h"
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariantAnimation>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;
using Category = WorldbuildingCategory;

namespace worldbuilding_window_tests {

// This fixture runs the application's real windows over a temporary library folder and a store
// file, so each test starts with the main window shown at home and one saved, empty series. The
// helpers drive it as an author would, with keys and clicks, and wait by pumping events until the
// wanted state appears. Helpers that return a pointer cannot use ASSERT, which needs a void
// function, so they return null and the test must assert on the result before using it.
class WorldbuildingWindowTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        // The settings are written before the application window is built, so that it starts from
        // them. The sidebar has to be showing because the first test clicks a row in it.
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        // Helpers such as waitForModal look at whatever modal widget is active, so onboarding is
        // marked as completed before there is a window that could present it.
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        // The path is kept because tests open the same file a second time, to read what really
        // reached the disk or to install triggers that make a statement fail.
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        container = test::openModelStore(storePath);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise
        // dereference the missing container through context().
        ASSERT_TRUE(container);
        library->configure(&context());
        // The window is given the library and the container by reference, so both must outlive it.
        // TearDown therefore drops it first.
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1200, 800);
        window().show();
        // Mouse events, focus and grabbed pictures need a window that is really on screen, so the
        // setup waits for exposure and does not rely on show() alone.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        state().handleNavigation(NavigationDestination::of(Kind::home));
        QApplication::processEvents();
        // The series is saved with no books in it. A test puts a book into it with joinSaga, or
        // leaves the book outside to see what a book without a series shows.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        ASSERT_TRUE(context().save());
    }
    void TearDown() override
    {
        // TearDown also runs after an ASSERT has left a test halfway, when a dialog may still be
        // open, and some tests end with one open on purpose. Dialogs go first, because they stand
        // over the windows closed next.
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        // The host is shared by the whole process. A tool window left open here would still be
        // listed in the next test, where openWorldbuilding returns the first dashboard it finds
        // and another check expects exactly one window.
        ToolWindowHost::shared().closeAll();
        // The application window goes before the container and the library it refers to. After a
        // SetUp that stopped early the pointer is null, and reset() then does nothing.
        app.reset();
        QApplication::processEvents();
    }

    store::ModelContext& context() { return container->mainContext(); }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }

    // The usual start of a test: a book made through the user interface, then filed in the series
    // directly in the store. It returns null when the book could not be made, so callers assert on
    // it.
    Manuscript* createBookInSaga(const QString& title)
    {
        Manuscript* book = createBook(title);
        if (!book)
            return nullptr;
        joinSaga(book);
        return book;
    }
    void joinSaga(Manuscript* book)
    {
        // Both the link to the series record and the plain id are written. They are separate
        // facts: once the record is deleted the id stays on the book, and the test of the deleted
        // series rests on that.
        book->series = saga;
        book->seriesId = std::optional<QString>(saga->id());
        book->seriesOrder = std::optional<qint64>(1);
        EXPECT_TRUE(context().save());
        // Windows that are already open learn of the new series through events, and two tests call
        // this with the Worldbuilding window open to watch its chips change.
        QApplication::processEvents();
    }
    // Makes a book through the naming sheet: request a document, type the title, press Return,
    // then wait twice, first for the library to have that document open and then for the
    // Manuscript record that carries its id. Expectations here are non-fatal because the function
    // returns a value, so each pointer is tested again before it is used.
    Manuscript* createBook(const QString& title)
    {
        state().requestNewDocument(std::nullopt);
        EXPECT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return nullptr;
        // Whatever name the field proposes is selected first, so that the typed title replaces it
        // instead of being added to it.
        sheet->nameField()->selectAll();
        QTest::keyClicks(sheet->nameField(), title);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        EXPECT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->title == title; }));
        // The record stores the document's id as text while the document holds a Uuid, so the id
        // is brought to its canonical text before the two are compared.
        const QString id = Uuid::canonical(library->currentDocument()->id);
        Manuscript* book = nullptr;
        // The record may arrive later than the document, so the fetch is repeated until one
        // matches. A failed fetch leaves the pointer null and the wait goes on until it times out.
        EXPECT_TRUE(pumpUntil([&] {
            if (auto all = context().fetch<Manuscript>())
                for (Manuscript* m : *all)
                    if (m->documentId() == id)
                        book = m;
            return book != nullptr;
        }));
        return book;
    }
    // Finds a menu by its object name and an entry by its visible text. It returns null when
    // either is absent.
    QAction* menuAction(const char* menuName, const QString& text)
    {
        auto* menu = window().menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
        if (!menu)
            return nullptr;
        // The menu is not really opened. Sending the signal lets a menu that fills or updates
        // itself on opening do so before its actions are read.
        emit menu->aboutToShow();
        // Mnemonic markers are taken out of a copy of the text, so an entry written
        // "&Worldbuilding" matches "Worldbuilding" and the action itself is unchanged.
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&') == text)
                return action;
        return nullptr;
    }
    // Waits until the active modal widget is a visible T, whatever else is open beneath it. A
    // timeout gives null without reporting a failure, so callers assert on the result, and one
    // test passes a short time to show that no dialog comes.
    template <class T>
    T* waitForModal(int milliseconds = 3000)
    {
        T* found = nullptr;
        if (!pumpUntil([&] {
                found = qobject_cast<T*>(QApplication::activeModalWidget());
                return found != nullptr && found->isVisible();
            }, milliseconds))
            return nullptr;
        return found;
    }
    // Matches the full text exactly, with no mnemonic markers removed, and returns null when no
    // button has it. The texts often contain a record's name, so finding the button also checks
    // that the dialog names the right record.
    static QPushButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text)
                return qobject_cast<QPushButton*>(b);
        return nullptr;
    }
    // Reads the model and not the screen, so rows scrolled out of view count as well. The names
    // come in display order, and a comparison with an expected list therefore checks the sorting
    // too.
    static QStringList rows(QListView* list)
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 0).data().toString();
        return names;
    }
    // Right-clicks a row and picks an entry of its menu with the keyboard.
    // The entries of a row's context menu, separators left out; the menu is closed again.
    static QStringList rowMenuEntries(QListView* list, const QString& rowName)
    {
        return test::rowMenuEntries(list, rowName);
    }
    // The result tells whether the entry could be picked, and the tests assert on it, so a missing
    // entry stops a test at once instead of at a later wait.
    static bool pickFromRowMenu(QListView* list, const QString& rowName, const QString& entry)
    {
        return test::pickFromRowMenu(list, rowName, entry);
    }
    // Clicks the first row with this name. Where the book and the bible hold records of the same
    // name, a test has to narrow the scope first to be sure which one it hits.
    static void clickRow(QListView* list, const QString& rowName)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == rowName) {
                // visualRect is measured in the viewport, so a row outside the visible part has a
                // rectangle a click cannot reach. Scrolling comes first for that reason.
                list->scrollTo(index);
                // An item view receives mouse events on its viewport, so the click goes there and
                // not to the list widget itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        // A missing row is recorded as a failure, but the test runs on, since this helper returns
        // nothing a caller could check.
        ADD_FAILURE() << "no row " << rowName.toStdString();
    }
    // Clicks a pull-down button and picks an entry of its menu with the keyboard once it is up.
    static void pickFromMenuButton(QToolButton* button, const QString& entry)
    {
        // The click below may not return until the menu closes, because a pop-up menu can run its
        // own event loop. The menu is therefore worked from a timer that is started first. The
        // button owns the timer, so it cannot outlive the button.
        auto* poll = new QTimer(button);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The timer stops before it touches the menu, because the key press can run events and
            // would otherwise let the same step fire again.
            poll->stop();
            // This code runs inside the timer's own signal, so the timer is deleted later, from
            // the event loop, and not while its handler is still running.
            poll->deleteLater();
            for (QAction* action : menu->actions())
                if (action->text() == entry) {
                    // The entry is made active and chosen with Return, so it goes through the
                    // menu's own handling of keys instead of a direct trigger().
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            // With no such entry the menu is closed, so the click that opened it can return.
            // Nothing is reported here; the caller's check of the button's text or the rows shows
            // the miss.
            menu->close();
        });
        poll->start();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Opens the window through the menu, with the scope the main window has at that moment. It
    // returns the first dashboard among the open windows without looking at its scope, so a test
    // with two of them asks the host for each by scope instead.
    WorldbuildingDashboard* openWorldbuilding()
    {
        QAction* open = menuAction("windowMenu", QStringLiteral("Open Worldbuilding Window"));
        EXPECT_TRUE(open);
        if (!open)
            return nullptr;
        open->trigger();
        QApplication::processEvents();
        for (QWidget* w : ToolWindowHost::shared().openWindows())
            if (auto* dashboard = qobject_cast<WorldbuildingDashboard*>(w))
                return dashboard;
        return nullptr;
    }
    // Picks a category in the sidebar with the keyboard.
    static void chooseCategory(WorldbuildingDashboard* dashboard, Category category)
    {
        // Steps through the sidebar with the arrow keys, choosing the direction by comparing the
        // numeric values of the categories. This needs the rows to stand in the order in which the
        // enumeration declares them.
        QListWidget* sidebar = dashboard->sidebar();
        sidebar->setFocus();
        // The limit ends the loop if a key stops moving the selection. Twelve rows lie at most
        // eleven steps apart, so twenty is enough. Not arriving is not reported here and shows in
        // the caller's check of the current list.
        for (int guard = 0; guard < 20 && dashboard->state().selectedCategory() != category; ++guard)
            QTest::keyClick(sidebar, int(category) > int(dashboard->state().selectedCategory()) ? Qt::Key_Down : Qt::Key_Up);
    }

    // Moves a picker to the entry with the keyboard (the arrow keys step through it).
    static void pickInCombo(QComboBox* combo, const QString& text)
    {
        // Works by arrow keys, so the entries between the old and the new one are selected on the
        // way. A picker that stores every change at once stores those steps too, and its final
        // value is the one to check.
        combo->setFocus();
        const int wanted = combo->findText(text);
        // findText gives -1 for a missing entry, which the loop below could not reach. The
        // assertion ends this helper alone, and the calling test goes on with a failure recorded.
        ASSERT_GE(wanted, 0) << text.toStdString();
        while (combo->currentIndex() != wanted)
            QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    // Lists the items in order, with a placeholder such as "Select element..." included, so a
    // comparison also shows that nothing out of scope is offered.
    static QStringList entries(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    WorldbuildingGraphView* openConnections(WorldbuildingDashboard* dashboard)
    {
        // The connections row has a graph and list screen of its own instead of a record list, so
        // callers take it from connectionsView() and not from currentList().
        chooseCategory(dashboard, Category::connections);
        QApplication::processEvents();
        return dashboard->connectionsView();
    }
    // Confirmations are message boxes as well, and one may still be active when this wait begins,
    // so the box is recognised by its object name and not by its type. On a timeout the last box
    // seen, or null, is returned with a failure already recorded.
    QMessageBox* waitForSaveError()
    {
        QMessageBox* alert = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return alert && alert->objectName() == QStringLiteral("storySaveErrorAlert");
        }));
        return alert;
    }

    QString storePath;
    // Members are destroyed in reverse order, so the application window would go before the
    // container and the library even without the explicit reset in TearDown.
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    // The store's context owns the record. The test that deletes the series sets this pointer to
    // null, so that nothing uses the removed record through it.
    WritingSeries* saga = nullptr;
};

} // namespace worldbuilding_window_tests

using namespace worldbuilding_window_tests;

// The host keeps windows under a kind and a scope text. The test looks windows up by that pair, so
// finding one proves both that it opened and that it was opened for the right book or series.
TEST_F(WorldbuildingWindowTest, EveryEntryOpensTheWindowForItsScopeAndTheOverviewOpensTheOtherTools)
{
    ASSERT_TRUE(WindowScenes::hasContent(WindowScenes::worldbuilding));
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // The key under which the host files a window for this book within this series. The same text
    // later finds the Characters and Relationships windows, which shows that they share the scope.
    const QString bookScope = MirefellWindowScope::scope(book->documentId(), saga->id());

    menuAction("windowMenu", QStringLiteral("Open Worldbuilding Window"))->trigger();
    QApplication::processEvents();
    // The lookup by scope would give nothing if the menu had opened the window for the series
    // alone or for no book.
    auto* dashboard = qobject_cast<WorldbuildingDashboard*>(
        ToolWindowHost::shared().window(WindowScenes::worldbuilding, bookScope));
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral("Worldbuilding"));
    // The Mirefell menu, the command (the strip, the compact menu and the palette post it) and
    // the sidebar row raise the same window.
    menuAction("mirefellMenu", QStringLiteral("Worldbuilding"))->trigger();
    QApplication::processEvents();
    CommandCenter::shared().post(QString(CommandNames::openWorldbuildingWindow));
    QApplication::processEvents();
    auto* sidebar = window().findChild<AppSidebar*>();
    ASSERT_TRUE(sidebar);
    QTreeWidgetItem* row = nullptr;
    // The iterator walks nested items as well as top-level ones, so the row is found even if it
    // stands under a group heading.
    for (QTreeWidgetItemIterator it(sidebar->list()); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Worldbuilding"))
            row = *it;
    ASSERT_TRUE(row);
    // The row may lie below the visible part of the sidebar, and its rectangle is usable for a
    // click once it has been scrolled into view.
    sidebar->list()->scrollToItem(row);
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, sidebar->list()->visualItemRect(row).center());
    QApplication::processEvents();
    // Four entries have been used by now: two menus, the command and the sidebar row. One open
    // window means that the last three raised the first one instead of adding to it.
    EXPECT_EQ(ToolWindowHost::shared().openWindows().size(), 1u);

    // The sidebar lists the overview, the ten kinds and the connections; the overview a card for
    // each of them.
    EXPECT_EQ(dashboard->sidebar()->count(), 12);
    // The categories given by listed() are the kinds of record that have a list page. Connections
    // has a page of another sort, so its card is asked for by name below.
    for (Category category : WorldbuildingCategories::listed())
        EXPECT_TRUE(dashboard->overview()->categoryCard(category)) << toRaw(category).toStdString();
    EXPECT_TRUE(dashboard->overview()->categoryCard(Category::species));
    EXPECT_TRUE(dashboard->overview()->categoryCard(Category::languages));
    EXPECT_TRUE(dashboard->overview()->categoryCard(Category::connections));
    // A card opens its category and lights its row.
    QTest::mouseClick(dashboard->overview()->categoryCard(Category::lore), Qt::LeftButton);
    EXPECT_EQ(dashboard->state().selectedCategory(), Category::lore);
    // A list exists while a kind of record is chosen. Going back to the overview gives null again,
    // which is what the later check relies on.
    ASSERT_TRUE(dashboard->currentList());
    EXPECT_EQ(dashboard->sidebar()->currentItem()->text(), QStringLiteral("Lore"));
    chooseCategory(dashboard, Category::overview);
    EXPECT_FALSE(dashboard->currentList());

    // The shortcuts open the Characters and Relationships windows with the same scope.
    for (QWidget* card : dashboard->overview()->shortcutCards())
        QTest::mouseClick(card, Qt::LeftButton);
    QApplication::processEvents();
    // The cast checks the type of the window and the lookup its scope, so a window opened for
    // another scope would count as missing.
    EXPECT_TRUE(qobject_cast<ProfilesView*>(ToolWindowHost::shared().window(WindowScenes::profiles, bookScope)));
    EXPECT_TRUE(
        qobject_cast<RelationshipsView*>(ToolWindowHost::shared().window(WindowScenes::relationships, bookScope)));

    // The series alone: a window of its own, whose scope bar has no book chip.
    state().handleNavigation(NavigationDestination::series(saga->id()));
    // The worldbuilding destination carries no scope of its own here, so the series has to be the
    // selected destination before it is requested. Otherwise the book's window would be raised
    // again.
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    state().handleNavigation(NavigationDestination::of(Kind::worldbuilding));
    QApplication::processEvents();
    // A window for a series alone is filed under "series:" followed by the id, a key different
    // from the book's, so both windows can be open side by side.
    auto* seriesWindow = qobject_cast<WorldbuildingDashboard*>(
        ToolWindowHost::shared().window(WindowScenes::worldbuilding, QStringLiteral("series:") + saga->id()));
    ASSERT_TRUE(seriesWindow);
    // Without a book there is nothing for "This Book" to show, so two chips remain, the series
    // bible and everything referenced.
    EXPECT_EQ(seriesWindow->overview()->scopeChips().size(), 2u);
    // "Done" closes the window; the book's window stays open.
    QTest::mouseClick(seriesWindow->doneButton(), Qt::LeftButton);
    // The host gives the window up after the close has been processed, so its absence is waited
    // for and not checked at once.
    EXPECT_TRUE(pumpUntil([&] {
        return !ToolWindowHost::shared().window(WindowScenes::worldbuilding, QStringLiteral("series:") + saga->id());
    }));
    // The same object as at the start, not a new window of the same scope: closing the series
    // window must not reach the book's.
    EXPECT_EQ(ToolWindowHost::shared().window(WindowScenes::worldbuilding, bookScope), dashboard);
    EXPECT_TRUE(dashboard->isVisible());
}

// Follows one world setting from the empty prompt to a name conflict with the bible. The steps
// build on each other: the world created first is the one edited, then kept at the head of the
// page, and at last copied onto the bible's world.
TEST_F(WorldbuildingWindowTest, AnAuthorCreatesEditsAndMovesTheWorldSetting)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldOverviewView* overview = dashboard->overview();
    ASSERT_TRUE(overview->createButton());
    // The prompt's button is the prominent one tinted teal, its title in the semibold headline.
    EXPECT_EQ(overview->createButton()->fillColor(), ThemeColor::named(u"teal"));
    EXPECT_EQ(overview->createButton()->font(), AppTheme::Typography::headlineSemibold());
    QTest::mouseClick(overview->createButton(), Qt::LeftButton);
    auto* form = waitForModal<RecordFormDialog>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->objectName(), QStringLiteral("addWorldSettingSheet"));
    auto* name = qobject_cast<QLineEdit*>(form->control(QStringLiteral("nameField")));
    ASSERT_TRUE(name);
    // The blanks stay in the field and the name is typed after them. The check for an empty name
    // ignores them, yet they are stored, so the record is called "   Eldoria" below.
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(form->confirmButton()->isEnabled()); // blanks alone make no world
    QTest::keyClicks(name, QStringLiteral("Eldoria"));
    EXPECT_TRUE(form->saveToSection()->isVisible());
    QTest::keyClick(name, Qt::Key_Return);
    // The overview offers an edit button when there is a world to edit, so its appearance marks
    // the end of the creation.
    ASSERT_TRUE(pumpUntil([&] { return overview->editButton() != nullptr; }));
    auto worlds = test::fetchAll<WorldSetting>(context());
    ASSERT_EQ(worlds.size(), 1u);
    WorldSetting* eldoria = worlds.front();
    EXPECT_EQ(eldoria->name(), QStringLiteral("   Eldoria"));
    // The scope was left as the form proposed it, and the record went to the book and not to the
    // bible.
    EXPECT_EQ(eldoria->documentId(), book->documentId());

    // Edit: the primary genre's toggle is hidden, but a genre ticked before it became the primary
    // stays chosen; the secondary genres are stored in declaration order.
    QTest::mouseClick(overview->editButton(), Qt::LeftButton);
    form = waitForModal<RecordFormDialog>();
    ASSERT_TRUE(form);
    // Finds a genre's check box by a name built from the genre's number. The form is captured by
    // reference, so this looks in the form that is open at the time of the call.
    const auto toggle = [&](WorldGenre g) {
        return form->findChild<QCheckBox*>(QStringLiteral("secondaryGenresField_") + QString::number(int(g)));
    };
    // Urban is ticked as a secondary genre first and made the primary one afterwards. The order
    // matters, because its toggle disappears once it is the primary.
    toggle(WorldGenre::urban)->setFocus();
    QTest::keyClick(toggle(WorldGenre::urban), Qt::Key_Space);
    auto* genre = qobject_cast<QComboBox*>(form->control(QStringLiteral("genreField")));
    genre->setFocus();
    QTest::keyClick(genre, Qt::Key_End);
    genre->setCurrentIndex(genre->findText(QStringLiteral("Urban")));
    // isVisibleTo asks whether the toggle itself is hidden within the form, whatever the state of
    // the windows around it.
    EXPECT_FALSE(toggle(WorldGenre::urban)->isVisibleTo(form));
    // Horror is ticked before science fiction, yet science fiction is expected first below, so the
    // order of clicking is shown to have no effect on what is stored.
    for (WorldGenre g : {WorldGenre::horror, WorldGenre::scienceFiction}) {
        toggle(g)->setFocus();
        QTest::keyClick(toggle(g), Qt::Key_Space);
    }
    // The text splits at its commas into "Power", two blanks, nothing and " Identity ". The pieces
    // are trimmed and the empty ones dropped, which leaves two themes.
    QTest::keyClicks(form->control(QStringLiteral("themesField")), QStringLiteral("Power,  ,, Identity "));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !form || !form->isVisible(); }));
    EXPECT_EQ(eldoria->genre(), WorldGenre::urban);
    // Urban is still in the list although its toggle is hidden, so saving does not throw away a
    // choice the author can no longer see.
    EXPECT_EQ(eldoria->secondaryGenres(),
              (std::vector<WorldGenre>{WorldGenre::scienceFiction, WorldGenre::horror, WorldGenre::urban}));
    ASSERT_TRUE(eldoria->overview());
    EXPECT_EQ(eldoria->overview()->themes, (QStringList{"Power", "Identity"}));
    EXPECT_TRUE(eldoria->rules()); // saved with every member absent
    // The genre chip carries the genre's symbol before its name.
    ASSERT_TRUE(pumpUntil([&] {
        // The chip is looked up again on every attempt, so the wait does not hold on to a widget
        // that the header may have replaced.
        auto* chip = overview->header()->findChild<CapsuleLabel*>(QStringLiteral("genreChip"));
        return chip && chip->text() == QStringLiteral("Urban");
    }));
    auto* genreChip = overview->header()->findChild<CapsuleLabel*>(QStringLiteral("genreChip"));
    EXPECT_EQ(genreChip->symbol(), icon(WorldGenre::urban));
    EXPECT_FALSE(genreChip->symbol().isEmpty());
    // A capsule of text alone is its text plus 24 wide, as the badge measured in a later test
    // shows. Anything beyond that has to hold the symbol and the space next to it, so the hint
    // must exceed the text by more than 30.
    EXPECT_GT(genreChip->sizeHint().width(), QFontMetrics(genreChip->font()).horizontalAdvance(genreChip->text()) + 24 + 6)
        << "room for the symbol and the padding";

    // A bible world of the same name saved elsewhere: the header keeps showing the first of the
    // window's order, the book's own, and offers no choice among them; the bible's world heads
    // the page once the scope is the series bible.
    auto* bibleWorld = context().create<WorldSetting>(QStringLiteral("eldoria "));
    // A record belongs to the bible by its link to the series with no document id set, while a
    // book's record carries the document id instead.
    bibleWorld->series = saga;
    ASSERT_TRUE(context().save());
    ASSERT_TRUE(pumpUntil([&] { return dashboard->state().worldSettings().size() == 2u; }));
    EXPECT_EQ(dashboard->state().currentWorldSetting(), eldoria);
    QApplication::processEvents();
    for (auto* combo : overview->findChildren<QComboBox*>())
        EXPECT_FALSE(combo->isVisible()) << "no picker of world settings";
    // The overview has other buttons too, so a chip is recognised by the start of its object name
    // together with its title. A title that is not offered gives null.
    const auto scopeChip = [&](const QString& title) -> QAbstractButton* {
        for (auto* chip : overview->findChildren<QAbstractButton*>())
            if (chip->objectName().startsWith(QStringLiteral("worldScopeChip_")) && chip->text() == title)
                return chip;
        return nullptr;
    };
    ASSERT_TRUE(scopeChip(QStringLiteral("Series Bible")));
    QTest::mouseClick(scopeChip(QStringLiteral("Series Bible")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dashboard->state().currentWorldSetting() == bibleWorld; }));
    ASSERT_TRUE(pumpUntil([&] { return overview->header()->findChild<CapsuleLabel*>(QStringLiteral("seriesBibleBadge")); }));
    ASSERT_TRUE(overview->header()->findChild<CapsuleLabel*>(QStringLiteral("seriesBibleBadge")));
    // The "Series Bible" badge and the genre chip letter in white on their teal, in both
    // appearances.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The palette belongs to the application, so every open widget is repainted in the new
        // scheme. The events are run first, so that the picture below is taken after the change.
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        for (const char* name : {"seriesBibleBadge", "genreChip"}) {
            auto* chip = overview->header()->findChild<CapsuleLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(chip) << name;
            // Converting to one known pixel format keeps the reading of the colour channels the
            // same, whatever format the platform's picture has.
            const QImage picture = chip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Teal has little red, so only the letters give pixels light in every channel.
            int white = 0;
            // A pixel counts as white when its smallest channel is at least 210. A letter of 255,
            // 255, 255 passes, while the teal around it fails on red alone. A few such pixels are
            // enough, because the edges of small letters blend into the background.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    white += std::min({qRed(picture.pixel(x, y)), qGreen(picture.pixel(x, y)), qBlue(picture.pixel(x, y))}) >= 210;
            EXPECT_GT(white, 4) << name << (scheme == ColorScheme::dark ? " dark" : " light");
        }
    }
    // The palette would otherwise stay dark for the rest of this test and for the tests that
    // follow in the same process.
    QApplication::setPalette(Appearance::palette(ColorScheme::light));

    // Copying the book's world into the bible meets the bible's one: "Keep Existing" changes nothing.
    QTest::mouseClick(scopeChip(QStringLiteral("All Referenced")), Qt::LeftButton);
    // With everything in scope the book's world leads the page again, and the transfer acts on the
    // world shown there. The wait makes sure the copy starts from that one.
    ASSERT_TRUE(pumpUntil([&] { return dashboard->state().currentWorldSetting() == eldoria; }));
    QToolButton* transfer = overview->transferButton();
    ASSERT_TRUE(transfer);
    QMenu* menu = transfer->menu();
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Copy to Series Bible"))
            copy = action;
    ASSERT_TRUE(copy);
    // The action is triggered without opening the menu, since the menu itself is not what this
    // step is about.
    copy->trigger();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (box = overview->transferDialogs().currentDialog()) != nullptr; }));
    // The title takes the name of the world already in the bible, "eldoria " with its trailing
    // blank, which is why two spaces stand before "Already". The copied world is "   Eldoria", so
    // names are compared without regard to case or outer blanks.
    EXPECT_EQ(box->text(), QStringLiteral("eldoria  Already Exists"));
    QTest::mouseClick(button(box, QStringLiteral("Keep Existing")), Qt::LeftButton);
    QApplication::processEvents();
    // Still the book's world and the bible's: nothing was added and nothing replaced.
    EXPECT_EQ(test::fetchAll<WorldSetting>(context()).size(), 2u);
}

// Every add form opens with the keyboard in its name field: a name typed at once, into
// whatever has the focus, is the record's name.
TEST_F(WorldbuildingWindowTest, EveryAddFormTakesANameTypedRightAfterItOpens)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    // Takes over whatever form has just opened, types without clicking anywhere and then reads the
    // name field. An assertion inside leaves this function alone, so each call is wrapped to stop
    // the whole test as well.
    const auto typeIntoFocus = [&](const std::string& kind) {
        auto* form = waitForModal<RecordFormDialog>();
        ASSERT_TRUE(form) << kind;
        // Keys sent before the form is active would go to another widget or to none, so both the
        // active window and a focused widget are waited for.
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == form && QApplication::focusWidget(); }))
            << kind;
        // The keys go to the focused widget on purpose. Sending them to the name field directly
        // would succeed even if the focus were somewhere else.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Vael"));
        auto* name = qobject_cast<QLineEdit*>(form->control(QStringLiteral("nameField")));
        ASSERT_TRUE(name) << kind;
        EXPECT_EQ(name->text(), QStringLiteral("Vael")) << kind;
        // Cancelling creates nothing, so each kind still shows its empty state when its turn
        // comes, and the button there can be used.
        form->reject();
        QApplication::processEvents();
    };
    QTest::mouseClick(dashboard->overview()->createButton(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(typeIntoFocus("world setting"));
    for (Category category : WorldbuildingCategories::listed()) {
        const std::string kind = toRaw(category).toStdString();
        chooseCategory(dashboard, category);
        ScopedRecordListView* list = dashboard->currentList();
        ASSERT_TRUE(list) << kind;
        QTest::mouseClick(list->emptyState()->actionButton(), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(typeIntoFocus(kind));
    }
}

// One script runs for every kind of record, so the pages must behave alike except where the
// category is tested explicitly. Each round ends with one renamed record in the book and none in
// the bible, and the counts on the overview are read from that at the end.
TEST_F(WorldbuildingWindowTest, AnAuthorAddsEditsNarrowsAndDeletesARecordOfEveryKind)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    for (Category category : WorldbuildingCategories::listed()) {
        const std::string kind = toRaw(category).toStdString();
        chooseCategory(dashboard, category);
        ScopedRecordListView* list = dashboard->currentList();
        ASSERT_TRUE(list) << kind;
        EXPECT_TRUE(list->showsEmptyState()) << kind;
        // The empty state's button is teal, but brown for species and cyan for languages.
        const char16_t* tint = category == Category::species ? u"brown" : category == Category::languages ? u"cyan" : u"teal";
        EXPECT_EQ(list->emptyState()->actionButton()->fillColor(), ThemeColor::named(tint)) << kind;
        // Species choose their scope in a "Show" pop-up, the others with chips.
        const auto scopeCount = [list] {
            // Species have a pop-up where the others have chips. This and the next helper hide the
            // difference, so that the remaining steps can speak of scopes by index.
            return list->scopePicker() ? std::size_t(list->scopePicker()->count()) : list->scopeChips().size();
        };
        const auto chooseScope = [list](int index) {
            // Index 0 is the series bible, 1 this book and 2 everything referenced. For the
            // pop-up, Home goes to the first entry and one Down follows for each further step.
            if (!list->scopePicker()) {
                QTest::mouseClick(list->scopeChips()[index], Qt::LeftButton);
                return;
            }
            list->scopePicker()->setFocus();
            QTest::keyClick(list->scopePicker(), Qt::Key_Home);
            for (int i = 0; i < index; ++i)
                QTest::keyClick(list->scopePicker(), Qt::Key_Down);
        };
        EXPECT_EQ(scopeCount(), 3u) << kind;
        EXPECT_EQ(list->scopeChips().empty(), category == Category::species) << kind;
        // With nothing in scope the lists are only their empty state; the species and languages
        // pages keep their header with its scope choice and add button.
        const bool ownPage = category == Category::species || category == Category::languages;
        const auto scopeShown = [list] {
            return list->scopePicker() ? list->scopePicker()->isVisible() : list->scopeChips()[0]->isVisible();
        };
        // The scope choice and the add button have to agree with ownPage both here, before there
        // is a record, and at the end of the round, when the bible's scope is empty again.
        EXPECT_EQ(scopeShown(), ownPage) << kind;
        EXPECT_EQ(list->addButton()->isVisible(), ownPage) << kind;

        // One to the book with the keyboard from the empty state, one to the bible with the mouse.
        QTest::mouseClick(list->emptyState()->actionButton(), Qt::LeftButton);
        auto* form = waitForModal<RecordFormDialog>();
        ASSERT_TRUE(form) << kind;
        // The form opens without a name, and a record cannot be confirmed until it has one.
        EXPECT_FALSE(form->confirmButton()->isEnabled());
        QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Book Thing"));
        QTest::keyClick(form->control(QStringLiteral("nameField")), Qt::Key_Return);
        // Return in the name field confirmed the form. The number of rows is waited for, because
        // the list follows the store through events.
        ASSERT_TRUE(pumpUntil([&] { return rows(list->list()).size() == 1; })) << kind;
        QTest::mouseClick(list->addButton(), Qt::LeftButton);
        form = waitForModal<RecordFormDialog>();
        ASSERT_TRUE(form) << kind;
        QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Bible Thing"));
        // This record is meant for the bible, so the scope is changed by hand. Left alone, the
        // form would file it in the book as it did with the first one.
        QTest::mouseClick(form->scopeSegment(story::SeriesCreationScope::sharedSeries), Qt::LeftButton);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return rows(list->list()).size() == 2; })) << kind;
        store::Record* bible = nullptr;
        // The list handles every kind through the common base type, so names and owners are read
        // through the kind's own accessors and no cast to a concrete type is needed.
        for (store::Record* r : list->state().displayed())
            if (list->state().kind().name(*r) == QStringLiteral("Bible Thing"))
                bible = r;
        ASSERT_TRUE(bible) << kind;
        // The two checks belong together: a bible record has the id of the series and no document
        // id at all.
        EXPECT_EQ(list->state().kind().seriesId(*bible), saga->id()) << kind;
        EXPECT_EQ(list->state().kind().documentId(*bible), std::nullopt) << kind;

        EXPECT_TRUE(scopeShown()) << kind;
        EXPECT_TRUE(list->addButton()->isVisible()) << kind;

        // The row menu opens the record, moves or copies it and deletes it; the detail sheet
        // edits it in place.
        const QStringList entries = rowMenuEntries(list->list(), QStringLiteral("Book Thing"));
        ASSERT_FALSE(entries.isEmpty()) << kind;
        EXPECT_EQ(entries.front(), QStringLiteral("View / Edit")) << kind;
        EXPECT_EQ(entries.back(), QStringLiteral("Delete")) << kind;
        EXPECT_FALSE(entries.contains(QStringLiteral("Edit Details…"))) << kind;
        clickRow(list->list(), QStringLiteral("Book Thing"));
        {
            auto* sheet = waitForModal<detailsheet::DetailSheet>();
            ASSERT_TRUE(sheet) << kind;
            EXPECT_EQ(sheet->navigationTitle(), QStringLiteral("Book Thing")) << kind;
            // Every tab reads, and editing then saving a name through the sheet reaches the list.
            for (int tab = 0; sheet->tabButton(tab); ++tab)
                QTest::mouseClick(sheet->tabButton(tab), Qt::LeftButton);
            // The same button first starts editing and later saves. The name field is looked up
            // after this click, when the header is in its editing form.
            QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
            auto* sheetName = sheet->headerWidget()->findChild<QLineEdit*>(QStringLiteral("nameField"));
            ASSERT_TRUE(sheetName) << kind;
            sheetName->setFocus();
            sheetName->selectAll();
            QTest::keyClicks(sheetName, QStringLiteral("Renamed Thing"));
            QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
            // Saving leaves editing but keeps the sheet open, so it still has to be closed below
            // before the list can be used again.
            EXPECT_FALSE(sheet->isEditing()) << kind;
            ASSERT_TRUE(pumpUntil([&] { return rows(list->list()).contains(QStringLiteral("Renamed Thing")); })) << kind;
            sheet->reject();
            // The list does not take input while a modal sheet is open, so the next step waits
            // until it is gone.
            ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; })) << kind;
        }

        // The chips narrow the list.
        chooseScope(0);
        // Scope 0 leaves the bible's record and scope 1 the renamed one of the book, so the two
        // filters are shown to split the records without overlap.
        EXPECT_EQ(rows(list->list()), QStringList{"Bible Thing"}) << kind;
        chooseScope(1);
        EXPECT_EQ(rows(list->list()), QStringList{"Renamed Thing"}) << kind;
        chooseScope(2);
        EXPECT_EQ(rows(list->list()).size(), 2) << kind;

        // Delete with the keyboard: Return on the question keeps the record, its button deletes.
        list->list()->setFocus();
        // The Delete key acts on the current row, so the row is found by name in the displayed
        // order and made current. The scope still shows both records here.
        list->list()->setCurrentIndex(list->list()->model()->index(rows(list->list()).indexOf("Bible Thing"), 0));
        QTest::keyClick(list->list(), Qt::Key_Delete);
        auto* confirm = waitForModal<QMessageBox>();
        ASSERT_TRUE(confirm) << kind;
        // Return presses the default button, and the question is built so that this keeps the
        // record. A stray Return therefore deletes nothing.
        ASSERT_TRUE(test::pressKeyInBox(confirm, Qt::Key_Return)) << kind;
        ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; })) << kind;
        EXPECT_EQ(rows(list->list()).size(), 2) << kind;
        EXPECT_FALSE(bible->isDeleted()) << kind;
        // The dialog took the focus, so it is given back before the second key press. The bible's
        // record is still the current row, as the text of the question confirms.
        list->list()->setFocus();
        QTest::keyClick(list->list(), Qt::Key_Delete);
        confirm = waitForModal<QMessageBox>();
        ASSERT_TRUE(confirm) << kind;
        EXPECT_EQ(confirm->informativeText(),
                  QStringLiteral("This will permanently delete \"Bible Thing\" and all associated data."));
        QTest::mouseClick(button(confirm, QStringLiteral("Delete Bible Thing")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return rows(list->list()) == QStringList{"Renamed Thing"}; })) << kind;
        // The bible's last record is gone, so its scope falls back to the empty state, while the
        // species and languages pages keep their header.
        chooseScope(0);
        EXPECT_TRUE(list->showsEmptyState()) << kind;
        EXPECT_EQ(scopeShown(), ownPage) << kind;
        EXPECT_EQ(list->addButton()->isVisible(), ownPage) << kind;
    }
    // The overview counts one record of each kind.
    chooseCategory(dashboard, Category::overview);
    for (Category category : WorldbuildingCategories::listed())
        EXPECT_EQ(dashboard->overview()->categoryCard(category)->countText(), QStringLiteral("1"));
}

// The name and the kinds are edited on the record itself, the tabs in copies: a rename and a
// header picker changed while editing outlast "Done" (the list, the store and the sheet opened
// again all have them), while a description typed on a tab is dropped with the sheet.
TEST_F(WorldbuildingWindowTest, DoneKeepsTheHeaderEditsAndDropsTheTabEdits)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // Pending changes are saved shortly after they are made, as in the application.
    context().setAutosaveInterval(50);
    auto* culture = context().create<Culture>(QStringLiteral("Vell"), GovernmentType::council);
    culture->documentId = book->documentId();
    // The descriptions start with a known text, so that a dropped edit can be told from one that
    // was stored or one that wiped the field.
    culture->cultureDescription = std::optional<QString>(QStringLiteral("Old"));
    auto* species = context().create<Species>(QStringLiteral("Drake"));
    species->documentId = book->documentId();
    // The flag starts as false, so the single toggle made later must leave it true.
    species->isPlayable = false;
    species->speciesDescription = std::optional<QString>(QStringLiteral("Old"));
    auto* language = context().create<Language>(QStringLiteral("Osk"));
    language->documentId = book->documentId();
    language->languageDescription = std::optional<QString>(QStringLiteral("Old"));
    ASSERT_TRUE(context().save());

    // Lets one loop serve three record types that have no common accessors for these fields. Each
    // row brings functions that cast the base record to its own type, which is valid because they
    // are called with records of that row's kind.
    struct Case {
        Category category;
        store::Record* record;
        QString oldName;
        QString picker;                                        // a header picker of the kind
        std::function<QString(const store::Record&)> raw;      // what that picker stores
        std::function<std::optional<QString>(const store::Record&)> description;
        std::function<QDateTime(const store::Record&)> updated;
    };
    const Case cases[] = {
        {Category::cultures, culture, QStringLiteral("Vell"), QStringLiteral("governmentType"),
         [](const store::Record& r) { return static_cast<const Culture&>(r).governmentTypeRaw(); },
         [](const store::Record& r) { return static_cast<const Culture&>(r).cultureDescription(); },
         [](const store::Record& r) { return static_cast<const Culture&>(r).updatedAt(); }},
        {Category::species, species, QStringLiteral("Drake"), QStringLiteral("type"),
         [](const store::Record& r) { return static_cast<const Species&>(r).typeRaw(); },
         [](const store::Record& r) { return static_cast<const Species&>(r).speciesDescription(); },
         [](const store::Record& r) { return static_cast<const Species&>(r).updatedAt(); }},
        {Category::languages, language, QStringLiteral("Osk"), QStringLiteral("status"),
         [](const store::Record& r) { return static_cast<const Language&>(r).statusRaw(); },
         [](const store::Record& r) { return static_cast<const Language&>(r).languageDescription(); },
         [](const store::Record& r) { return static_cast<const Language&>(r).updatedAt(); }},
    };
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    for (const Case& c : cases) {
        const std::string kind = toRaw(c.category).toStdString();
        const QString renamed = c.oldName + QStringLiteral(" Renamed");
        chooseCategory(dashboard, c.category);
        ScopedRecordListView* list = dashboard->currentList();
        ASSERT_TRUE(list) << kind;
        ASSERT_TRUE(pumpUntil([&] { return rows(list->list()).contains(c.oldName); })) << kind;
        // The time of the last update is noted before the sheet opens. Edits of the header alone,
        // closed with "Done", must leave it as it was.
        const QDateTime before = c.updated(*c.record);
        clickRow(list->list(), c.oldName);
        auto* sheet = waitForModal<detailsheet::DetailSheet>();
        ASSERT_TRUE(sheet) << kind;
        // The first click on the primary button starts editing. It is not clicked again in this
        // round, since a second click would save the tabs as well.
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        ASSERT_TRUE(sheet->isEditing()) << kind;

        auto* name = sheet->headerWidget()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        ASSERT_TRUE(name) << kind;
        name->setFocus();
        // End puts the cursor behind the old name, so the text is appended and "Vell" becomes
        // "Vell Renamed".
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral(" Renamed"));
        // The title of the sheet follows the keys at once, before anything is confirmed.
        EXPECT_EQ(sheet->navigationTitle(), renamed) << kind;
        auto* picker = sheet->headerWidget()->findChild<QComboBox*>(c.picker);
        ASSERT_TRUE(picker) << kind;
        const QString oldRaw = c.raw(*c.record);
        picker->setFocus();
        // One step changes the picker whatever it shows: down, or up when it already stands on the
        // last entry.
        QTest::keyClick(picker, picker->currentIndex() + 1 < picker->count() ? Qt::Key_Down : Qt::Key_Up);
        // The item's data is the raw value the record stores, so it can be compared with the
        // record without translating the visible label.
        const QString newRaw = picker->currentData().toString();
        // Had the value not changed, the later comparison with the store would hold without
        // proving anything, so the test stops here in that case.
        ASSERT_NE(newRaw, oldRaw) << kind;
        auto* description = sheet->currentPage()->findChild<QPlainTextEdit*>(QStringLiteral("editDescription"));
        ASSERT_TRUE(description) << kind;
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral(" and new"));
        if (c.category == Category::species) {
            // The playable switch sits on the tab but is the record's own flag too.
            auto* playable = sheet->currentPage()->findChild<QCheckBox*>(QStringLiteral("isPlayable"));
            ASSERT_TRUE(playable);
            playable->setFocus();
            QTest::keyClick(playable, Qt::Key_Space);
            // The flag is already set on the record while the sheet is still editing, unlike the
            // description typed just before.
            EXPECT_TRUE(species->isPlayable());
        }
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; })) << kind;

        // The list has the new name as soon as it is stored.
        EXPECT_TRUE(pumpUntil([&] { return rows(list->list()).contains(renamed) && !context().hasChanges(); })) << kind;
        EXPECT_FALSE(rows(list->list()).contains(c.oldName)) << kind;
        EXPECT_EQ(c.raw(*c.record), newRaw) << kind;
        EXPECT_EQ(c.description(*c.record), std::optional<QString>(QStringLiteral("Old"))) << kind;
        EXPECT_EQ(c.updated(*c.record), before) << kind;
        {
            // A second container on the same file sees what was written and not what the first
            // context merely holds in memory.
            auto reader = test::openModelStore(storePath);
            bool found = false;
            // A generic function, because the three fetches give lists of different types. The
            // record is recognised by its id, and the flag shows that it was found in one of them,
            // so that an empty store cannot pass.
            const auto check = [&](const auto& all) {
                for (const auto* r : all)
                    if (r->id() == c.record->id()) {
                        found = true;
                        EXPECT_EQ(r->name(), renamed) << kind;
                        EXPECT_EQ(c.raw(*r), newRaw) << kind;
                        EXPECT_EQ(c.description(*r), std::optional<QString>(QStringLiteral("Old"))) << kind;
                    }
            };
            check(test::fetchAll<Culture>(reader->mainContext()));
            check(test::fetchAll<Species>(reader->mainContext()));
            check(test::fetchAll<Language>(reader->mainContext()));
            EXPECT_TRUE(found) << kind;
        }

        // Opened again, the sheet reads the new name.
        clickRow(list->list(), renamed);
        sheet = waitForModal<detailsheet::DetailSheet>();
        ASSERT_TRUE(sheet) << kind;
        EXPECT_EQ(sheet->navigationTitle(), renamed) << kind;
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; })) << kind;
    }
    // The flag is checked once more at the end, after the sheet has been closed, saved behind the
    // scenes and opened a second time.
    EXPECT_TRUE(species->isPlayable());
}

// The records are chosen so that each search and filter has a different answer. Names differ in
// case to show the sort order, and the alternative names hold text that the main names lack, so a
// hit must come from them.
TEST_F(WorldbuildingWindowTest, SpeciesAndLanguagesAreSearchedAndNarrowedByTheirMenus)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // An empty text for the formal name leaves the field unset, so the search also meets records
    // that have no such name.
    const auto species = [&](const QString& name, SpeciesType type, SpeciesRarity rarity, const char* formal) {
        auto* s = context().create<Species>(name);
        s->documentId = book->documentId();
        s->type = type;
        s->rarity = rarity;
        if (*formal)
            s->formalName = std::optional<QString>(QString::fromUtf8(formal));
    };
    species(QStringLiteral("elf"), SpeciesType::humanoid, SpeciesRarity::rare, "");
    species(QStringLiteral("Drake"), SpeciesType::reptilian, SpeciesRarity::common, "Draco magnus");
    species(QStringLiteral("Zephyr"), SpeciesType::spirit, SpeciesRarity::rare, "Ze\u0301phyrus"); // a combining acute
    // The same for languages, where the native name is the optional field and family and status
    // are what the two menus filter by.
    const auto language = [&](const QString& name, LanguageFamily family, LanguageStatus status, const char* native) {
        auto* l = context().create<Language>(name);
        l->documentId = book->documentId();
        l->family = family;
        l->status = status;
        if (*native)
            l->nativeName = std::optional<QString>(QString::fromUtf8(native));
    };
    language(QStringLiteral("alpha"), LanguageFamily::constructed, LanguageStatus::common, "");
    language(QStringLiteral("Beta"), LanguageFamily::trade, LanguageStatus::dead, "Old Cant");
    language(QStringLiteral("Zulu"), LanguageFamily::trade, LanguageStatus::common, "");
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::overview);
    EXPECT_EQ(dashboard->overview()->categoryCard(Category::species)->countText(), QStringLiteral("3"));
    EXPECT_EQ(dashboard->overview()->categoryCard(Category::languages)->countText(), QStringLiteral("3"));

    // Species: names in code-point order, a "Show" pop-up, search by formal name, type and rarity.
    chooseCategory(dashboard, Category::species);
    // The list belongs to the category shown, so it is asked for again after the switch to
    // languages further down.
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    // The page's own header: the large title and the prominent "Add Species" in brown.
    auto* title = list->findChild<ThemeLabel*>(QStringLiteral("listTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Species & Races"));
    EXPECT_EQ(title->font().pointSizeF(), AppTheme::Typography::displaySmall().pointSizeF());
    auto* addSpecies = qobject_cast<StyledButton*>(list->addButton());
    ASSERT_TRUE(addSpecies);
    EXPECT_EQ(addSpecies->text(), QStringLiteral("Add Species"));
    EXPECT_EQ(addSpecies->symbol(), QStringLiteral("plus.circle.fill"));
    EXPECT_EQ(addSpecies->fillColor(), ThemeColor::named(u"brown"));
    // Capital letters come before small ones in code-point order: D is 68, Z is 90 and e is 101.
    // That puts "elf" last, where a dictionary would have it between the others.
    EXPECT_EQ(rows(list->list()), (QStringList{"Drake", "Zephyr", "elf"}));
    ASSERT_TRUE(list->scopePicker());
    EXPECT_EQ(list->scopePicker()->currentText(), QStringLiteral("All Referenced"));
    // The series bible holds none: the empty state, its button in brown.
    list->scopePicker()->setFocus();
    // Home chooses the first entry, the series bible, and End below the last one, everything
    // referenced, which is also where the page started.
    QTest::keyClick(list->scopePicker(), Qt::Key_Home);
    EXPECT_EQ(list->scopePicker()->currentText(), QStringLiteral("Series Bible"));
    ASSERT_TRUE(list->showsEmptyState());
    EXPECT_EQ(list->emptyState()->actionButton()->text(), QStringLiteral("Create First Species"));
    EXPECT_EQ(list->emptyState()->actionButton()->fillColor(), ThemeColor::named(u"brown"));
    QTest::keyClick(list->scopePicker(), Qt::Key_End);
    EXPECT_EQ(list->scopePicker()->currentText(), QStringLiteral("All Referenced"));
    EXPECT_EQ(rows(list->list()), (QStringList{"Drake", "Zephyr", "elf"}));
    EXPECT_FALSE(list->scopeContext());
    ASSERT_TRUE(list->searchField());
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Search species..."));
    // "MAGNUS" is found in "Draco magnus", so the search covers the formal name and ignores case.
    // The name "Drake" does not contain it.
    QTest::keyClicks(list->searchField(), QStringLiteral("MAGNUS"));
    EXPECT_EQ(rows(list->list()), QStringList{"Drake"});
    list->searchField()->selectAll();
    // The field is emptied with the keyboard, so the list follows ordinary edits here. Later steps
    // use clear() where the way of emptying does not matter.
    QTest::keyClick(list->searchField(), Qt::Key_Backspace);
    // A capital "É" typed as one letter finds the formal name spelled with a combining accent.
    QTest::keyClicks(list->searchField(), QStringLiteral("Z\u00C9PH"));
    EXPECT_EQ(rows(list->list()), QStringList{"Zephyr"});
    list->searchField()->selectAll();
    QTest::keyClick(list->searchField(), Qt::Key_Backspace);
    ASSERT_EQ(list->filterMenus().size(), 2u);
    EXPECT_EQ(list->filterMenus()[0]->text(), QStringLiteral("Type"));
    EXPECT_EQ(list->filterMenus()[1]->text(), QStringLiteral("Rarity"));
    pickFromMenuButton(list->filterMenus()[1], QStringLiteral("Rare"));
    // The button takes the name of the chosen entry in place of the field's name, so a filter in
    // force can be read from the header.
    EXPECT_EQ(list->filterMenus()[1]->text(), QStringLiteral("Rare"));
    // "elf" and "Zephyr" are rare and "Drake" is common, so it drops out while the order of the
    // rest stays.
    EXPECT_EQ(rows(list->list()), (QStringList{"Zephyr", "elf"}));
    pickFromMenuButton(list->filterMenus()[0], QStringLiteral("Spirit"));
    // The two menus and the search apply together. Of the two rare species, one is a spirit.
    EXPECT_EQ(rows(list->list()), QStringList{"Zephyr"});
    // Nothing matches: the list is empty, not the empty state.
    QTest::keyClicks(list->searchField(), QStringLiteral("qq"));
    EXPECT_TRUE(rows(list->list()).isEmpty());
    // The empty state would suggest that the scope holds no records. Here they exist and are
    // merely filtered out, so the list stays, with no rows.
    EXPECT_FALSE(list->showsEmptyState());
    pickFromMenuButton(list->filterMenus()[0], QStringLiteral("All Types"));
    EXPECT_EQ(list->filterMenus()[0]->text(), QStringLiteral("Type"));

    // The add sheet: its fields and defaults, and a playable species filed in the book.
    list->searchField()->clear();
    // Filters left in force could hide the species added next, so the search and both menus are
    // back at their starting values first.
    pickFromMenuButton(list->filterMenus()[1], QStringLiteral("All Rarities"));
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    auto* form = waitForModal<RecordFormDialog>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Species"));
    EXPECT_EQ(form->sectionTitles(),
              (std::vector<QString>{"Basic Information", "Classification", "Description", "Save To"}));
    // Playable is on without being touched, and the record below is saved with that value.
    EXPECT_EQ(form->value(QStringLiteral("playableField")).toBool(), true);
    QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Gnome"));
    QTest::keyClicks(form->control(QStringLiteral("formalNameField")), QStringLiteral("Gnomus"));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return rows(list->list()).contains(QStringLiteral("Gnome")); }));
    Species* gnome = nullptr;
    for (Species* s : test::fetchAll<Species>(context()))
        if (s->name() == QStringLiteral("Gnome"))
            gnome = s;
    ASSERT_TRUE(gnome);
    EXPECT_EQ(gnome->formalName(), QStringLiteral("Gnomus"));
    EXPECT_TRUE(gnome->isPlayable());
    // This field and the next three were not touched in the form, so their values are the form's
    // defaults, just as the book is its default scope.
    EXPECT_EQ(gnome->type(), SpeciesType::humanoid);
    EXPECT_EQ(gnome->origin(), SpeciesOrigin::natural);
    EXPECT_EQ(gnome->intelligence(), IntelligenceLevel::sapient);
    EXPECT_EQ(gnome->rarity(), SpeciesRarity::common);
    EXPECT_EQ(gnome->documentId(), book->documentId());

    // Languages: chips with the line that explains them, "Zulu" before "alpha", native names.
    chooseCategory(dashboard, Category::languages);
    list = dashboard->currentList();
    ASSERT_TRUE(list);
    // A page of its own as well: the large "Languages" and the prominent "Add Language" in cyan.
    auto* languagesTitle = list->findChild<ThemeLabel*>(QStringLiteral("listTitle"));
    ASSERT_TRUE(languagesTitle);
    EXPECT_EQ(languagesTitle->text(), QStringLiteral("Languages"));
    EXPECT_EQ(languagesTitle->font().pointSizeF(), AppTheme::Typography::displaySmall().pointSizeF());
    auto* addLanguage = qobject_cast<StyledButton*>(list->addButton());
    ASSERT_TRUE(addLanguage);
    EXPECT_EQ(addLanguage->text(), QStringLiteral("Add Language"));
    EXPECT_EQ(addLanguage->symbol(), QStringLiteral("plus.circle.fill"));
    EXPECT_EQ(addLanguage->fillColor(), ThemeColor::named(u"cyan"));
    EXPECT_FALSE(list->scopePicker());
    ASSERT_EQ(list->scopeChips().size(), 3u);
    // The same order by code point as for species: B is 66, Z is 90 and a is 97.
    EXPECT_EQ(rows(list->list()), (QStringList{"Beta", "Zulu", "alpha"}));
    ASSERT_TRUE(list->scopeContext());
    EXPECT_EQ(list->scopeContext()->text(), QStringLiteral("Showing both series bible languages and this book's "
                                                           "local languages. Each row is labeled with its scope."));
    QTest::mouseClick(list->scopeChips()[0], Qt::LeftButton);
    // The explaining line changes with the chip, as does the list beneath it. The bible holds no
    // languages here, so the empty state follows.
    EXPECT_EQ(list->scopeContext()->text(), QStringLiteral("Showing series bible languages only. Changes here "
                                                           "affect every book in the series."));
    EXPECT_TRUE(list->showsEmptyState());
    EXPECT_EQ(list->emptyState()->actionButton()->fillColor(), ThemeColor::named(u"cyan"));
    QTest::mouseClick(list->scopeChips()[2], Qt::LeftButton);
    QTest::keyClicks(list->searchField(), QStringLiteral("cant"));
    // "cant" matches the native name "Old Cant" of "Beta", whose own name does not contain it.
    EXPECT_EQ(rows(list->list()), QStringList{"Beta"});
    list->searchField()->clear();
    pickFromMenuButton(list->filterMenus()[0], QStringLiteral("Trade Language"));
    pickFromMenuButton(list->filterMenus()[1], QStringLiteral("Common"));
    // "Beta" and "Zulu" are trade languages, "alpha" and "Zulu" are common. One language meets
    // both conditions.
    EXPECT_EQ(rows(list->list()), QStringList{"Zulu"});
    EXPECT_EQ(list->filterMenus()[0]->text(), QStringLiteral("Trade Language"));

    // The add sheet keeps a blank inspiration between two commas as an empty entry in its place;
    // doubled, leading and trailing commas add none.
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    form = waitForModal<RecordFormDialog>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("New Language"));
    QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("Elvish"));
    // The text splits into nothing, "Welsh", two blanks, nothing, "Finnish" and nothing. Pieces of
    // no length are dropped before trimming, so the blank one survives as an empty entry. Compare
    // the world setting's themes, where blank pieces are dropped too.
    QTest::keyClicks(form->control(QStringLiteral("inspirationsField")), QStringLiteral(",Welsh,  ,,Finnish,"));
    QTest::mouseClick(form->scopeSegment(story::SeriesCreationScope::sharedSeries), Qt::LeftButton);
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    // The closing of the form is waited for and not a new row: both filters are still in force,
    // and the new language is a constructed one, so the list does not show it.
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
    Language* elvish = nullptr;
    for (Language* l : test::fetchAll<Language>(context()))
        if (l->name() == QStringLiteral("Elvish"))
            elvish = l;
    ASSERT_TRUE(elvish);
    EXPECT_EQ(elvish->inspirations(), (QStringList{"Welsh", "", "Finnish"}));
    EXPECT_EQ(elvish->series(), saga);
    // Family, writing system and status were left alone in the form, so these are the values it
    // proposes.
    EXPECT_EQ(elvish->family(), LanguageFamily::constructed);
    EXPECT_EQ(elvish->writingSystem(), WritingSystemType::alphabetic);
    EXPECT_EQ(elvish->status(), LanguageStatus::common);
}

// The species list's "Type" and "Rarity" menus, one plain and one tinted by a choice, drawn in a
// window opened in dark and switched to light (and back) look exactly as in a window opened in
// that appearance; so does the add-connection sheet's type badge.
TEST_F(WorldbuildingWindowTest, TheFilterMenusAndTheConnectionSheetFollowASwitchOfAppearance)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* drake = context().create<Species>(QStringLiteral("Drake"));
    drake->documentId = book->documentId();
    drake->rarity = SpeciesRarity::rare;
    ASSERT_TRUE(context().save());
    const QString appearanceKey = QStringLiteral("appearanceMode");
    Appearance::shared().apply(); // as main() does: the setting is followed from here on
    // Writes the setting and runs the events, so that open widgets have taken over the new
    // appearance before a picture is made.
    const auto setAppearance = [&](const char* mode) {
        Settings::standard().setValue(appearanceKey, QString::fromLatin1(mode));
        QApplication::processEvents();
    };
    // Runs at every way out of the test, a failed assertion included. Without it the chosen
    // appearance would stay in the settings for later tests.
    const auto backToSystem = qScopeGuard([&] { setAppearance("system"); });
    ScopedRecordListView* list = nullptr;
    WorldbuildingDashboard* dashboard = nullptr;
    // Closes all tool windows and opens a new one, so its pictures show widgets built in the
    // current appearance. These are the references for widgets that lived through a change.
    const auto openSpecies = [&] {
        ToolWindowHost::shared().closeAll();
        QApplication::processEvents();
        dashboard = openWorldbuilding();
        if (!dashboard)
            return;
        chooseCategory(dashboard, Category::species);
        list = dashboard->currentList();
        // The filter is chosen unless it is already in force, so every picture has one plain
        // button and one tinted by a choice.
        if (list && list->filterMenus().size() == 2 && list->filterMenus()[1]->text() != QStringLiteral("Rare"))
            pickFromMenuButton(list->filterMenus()[1], QStringLiteral("Rare"));
    };
    const auto shots = [&] {
        std::vector<QImage> images;
        for (QToolButton* button : list->filterMenus())
            images.push_back(button->grab().toImage());
        return images;
    };

    setAppearance("light");
    openSpecies();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->filterMenus().size(), 2u);
    const std::vector<QImage> light = shots();
    setAppearance("dark");
    openSpecies();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->filterMenus().size(), 2u);
    const std::vector<QImage> dark = shots();
    // If the two appearances looked the same, the comparisons below would pass without a switch
    // having any effect, so a difference is required first.
    for (std::size_t i = 0; i < 2; ++i)
        ASSERT_NE(light[i], dark[i]) << i;

    setAppearance("light");
    // No window has been opened since the dark references were taken, so these pictures show
    // widgets that were built in dark and switched to light.
    std::vector<QImage> now = shots();
    EXPECT_EQ(now[0], light[0]) << "Type, dark -> light";
    EXPECT_EQ(now[1], light[1]) << "Rarity, dark -> light";
    // The same window goes back again, which would reveal a colour that is taken over in one
    // direction and then kept.
    setAppearance("dark");
    now = shots();
    EXPECT_EQ(now[0], dark[0]) << "Type, light -> dark";
    EXPECT_EQ(now[1], dark[1]) << "Rarity, light -> dark";

    // The add-connection sheet's type badge, left open while the appearance changes.
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    // Closes the sheet that may be open, changes the appearance and opens a new sheet. The badge
    // has no name to search by and is recognised by its size of 64 by 64. Null means that the
    // sheet or the badge was not found.
    const auto badgeShot = [&](const char* mode) {
        test::rejectVisibleDialogs();
        setAppearance(mode);
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        auto* sheet = waitForModal<AddConnectionSheet>();
        QLabel* badge = nullptr;
        if (sheet)
            for (QLabel* label : sheet->findChildren<QLabel*>())
                if (label->size() == QSize(64, 64))
                    badge = label;
        return badge;
    };
    QLabel* badge = badgeShot("light");
    ASSERT_TRUE(badge);
    const QImage lightBadge = badge->grab().toImage();
    // This call closes the first sheet, so the first badge must not be used from here on. Its
    // picture was taken before.
    badge = badgeShot("dark");
    ASSERT_TRUE(badge);
    const QImage darkBadge = badge->grab().toImage();
    ASSERT_NE(lightBadge, darkBadge);
    // The sheet that was opened in dark stays open this time, and its badge must end up equal to
    // the one built in light.
    setAppearance("light");
    EXPECT_EQ(badge->grab().toImage(), lightBadge) << "badge, dark -> light";
    test::rejectVisibleDialogs();
}

// The species page's header: its rows inset 20 from the edges of a panel of the secondary
// background at half strength; the search field a frameless field with the magnifier on a plate
// of the secondary background, with no clear button; the menu faces inset 8 above and below, on
// the secondary background until a choice tints them brown.
TEST_F(WorldbuildingWindowTest, TheSpeciesHeaderIsAnInsetPanelWithAPlainSearchFieldAndMenuFaces)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* drake = context().create<Species>(QStringLiteral("Drake"));
    drake->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::species);
    ScopedRecordListView* list = dashboard->currentList();
    // Everything the rest of the test dereferences is checked here at once, so a missing part
    // stops the test before it can crash.
    ASSERT_TRUE(list && list->searchField() && list->scopePicker() && list->filterMenus().size() == 2u);
    QApplication::processEvents();
    auto* panel = list->findChild<QWidget*>(QStringLiteral("listHeader"));
    auto* title = list->findChild<ThemeLabel*>(QStringLiteral("listTitle"));
    ASSERT_TRUE(panel && title);
    // Brings a widget's rectangle into the coordinates of the panel, since the widgets may be
    // nested at different depths and their own positions could not be compared.
    const auto inPanel = [panel](const QWidget* w) { return QRect(w->mapTo(panel, QPoint(0, 0)), w->size()); };
    for (const QWidget* w : std::initializer_list<const QWidget*>{title, list->addButton(), list->scopePicker(),
                                                                   list->searchField(), list->filterMenus()[1]})
        EXPECT_TRUE(panel->isAncestorOf(w)) << w->objectName().toStdString();
    // The title and the button share a row and may differ in height, so the higher of the two
    // marks where the row begins.
    EXPECT_EQ(std::min(inPanel(title).top(), inPanel(list->addButton()).top()), 20);
    EXPECT_EQ(inPanel(title).left(), 20);
    // QRect::right() is the last pixel inside the rectangle and not the edge after it. An inset of
    // 20 in a panel 800 wide therefore gives 779, the width less 21. The bottom edge below is
    // measured in the same way.
    EXPECT_EQ(inPanel(list->filterMenus()[1]).right(), panel->width() - 21);
    auto* box = list->findChild<QWidget*>(QStringLiteral("searchBox"));
    ASSERT_TRUE(box && box->isAncestorOf(list->searchField()));
    EXPECT_EQ(inPanel(box).bottom(), panel->height() - 21);
    // The rows shown (title, scope picker, batch bar, search), each 12 below the one before.
    QList<QRect> shownRows;
    // Layout items that count as empty, such as hidden widgets, take no space and are left out, so
    // the rows are the ones an author sees.
    for (int i = 0; i < panel->layout()->count(); ++i)
        if (QLayoutItem* item = panel->layout()->itemAt(i); !item->isEmpty())
            shownRows << item->geometry();
    ASSERT_EQ(shownRows.size(), 4);
    // The bottom of a rectangle is its last row of pixels, so one more is taken off. A row ending
    // at 59 and the next beginning at 72 leave 12 between them.
    for (int i = 1; i < shownRows.size(); ++i)
        EXPECT_EQ(shownRows[i].top() - shownRows[i - 1].bottom() - 1, 12) << i;
    EXPECT_FALSE(panel->isAncestorOf(list->list()));
    // The header's colour: the secondary background at 50 % over the page.
    const QImage page = list->grab().toImage();
    const QColor window = AppTheme::Colors::backgroundPrimary.resolve(list);
    const QColor base = AppTheme::Colors::backgroundSecondary.resolve(list);
    // A colour laid over another at half strength is the mean of the two, worked out separately
    // for red, green and blue.
    const QColor half = QColor::fromRgbF((window.redF() + base.redF()) / 2, (window.greenF() + base.greenF()) / 2,
                                         (window.blueF() + base.blueF()) / 2);
    // The point lies 4 inside the corner, within the inset of 20, so no control covers it. Grabbed
    // pictures are measured in device pixels, hence the factor.
    const QPoint corner = panel->mapTo(list, QPoint(4, 4)) * page.devicePixelRatio();
    EXPECT_TRUE(test::near(page.pixelColor(corner), half)) << page.pixelColor(corner).name().toStdString();

    EXPECT_FALSE(list->searchField()->hasFrame());
    EXPECT_FALSE(list->searchField()->isClearButtonEnabled());
    auto* magnifier = box->findChild<SymbolView*>();
    ASSERT_TRUE(magnifier);
    EXPECT_EQ(magnifier->symbol(), QStringLiteral("magnifyingglass"));
    // The same reckoning as for the panel: a distance of 8 to the edge of the plate puts the last
    // pixel of the field at the width less 9.
    EXPECT_EQ(QRect(list->searchField()->mapTo(box, QPoint(0, 0)), list->searchField()->size()).right(), box->width() - 9);
    const QImage plate = box->grab().toImage();
    // Two pixels below the top edge the plate is bare, because the field and the magnifier lie
    // further in.
    EXPECT_TRUE(test::near(plate.pixelColor(plate.width() / 2, 2), base)) << "the search plate";

    QToolButton* rarity = list->filterMenus()[1];
    // The height of the text plus 8 above and 8 below.
    EXPECT_EQ(rarity->height(), QFontMetrics(rarity->font()).height() + 16);
    const auto faceTop = [rarity] {
        // Sampled near the top edge, inside the inset of 8, where the text and the arrow do not
        // reach and the plain face shows.
        const QImage face = rarity->grab().toImage();
        return face.pixelColor(face.width() / 2, 2);
    };
    EXPECT_TRUE(test::near(faceTop(), base)) << "nothing chosen: " << faceTop().name().toStdString();
    pickFromMenuButton(rarity, QStringLiteral("Rare"));
    ASSERT_EQ(rarity->text(), QStringLiteral("Rare"));
    const QColor brown = ThemeColor::named(u"brown").resolve(rarity);
    const QColor behind = rarity->palette().color(QPalette::Window);
    // Brown at 20 % over the window's colour, channel by channel. A brown value of 100 over 250,
    // for instance, gives 20 + 200 = 220.
    const QColor tinted = QColor::fromRgbF(0.2f * brown.redF() + 0.8f * behind.redF(), 0.2f * brown.greenF() + 0.8f * behind.greenF(),
                                           0.2f * brown.blueF() + 0.8f * behind.blueF());
    EXPECT_TRUE(test::near(faceTop(), tinted)) << "chosen: " << faceTop().name().toStdString();
}

// Covers each way a culture can meet the bible: a copy with no conflict, a move with one that is
// forced through, and a batch in which one of three is held back. Each step changes what the bible
// holds, so the order of the steps decides the conflicts that follow.
TEST_F(WorldbuildingWindowTest, AnAuthorMovesAndCopiesOneCultureAndABatchOfThreeWithConflicts)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    const auto culture = [&](const QString& name, bool inBible) {
        auto* c = context().create<Culture>(name);
        if (inBible)
            c->series = saga;
        else
            c->documentId = book->documentId();
    };
    // The bible's "Ash" and the book's "ash" differ in case alone, and the move below still asks,
    // so case plays no part in finding a conflict.
    culture(QStringLiteral("Ash"), true);
    for (const char* name : {"ash", "Birch", "Cedar", "Dune", "Elm"})
        culture(QString::fromLatin1(name), false);
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::cultures);
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    QListView* rowsView = list->list();
    // Reads the names from the store and not from the list, so the result does not depend on the
    // scope or filter shown. Sorting puts capitals before small letters, so "ash" comes last in
    // the expected lists.
    const auto bibleNames = [&] {
        QStringList names;
        for (Culture* c : test::fetchAll<Culture>(context()))
            if (c->series() == saga)
                names << c->name();
        names.sort();
        return names;
    };
    // The box is looked up again on every attempt, because one dialog may take the place of
    // another, and it must be visible before it is clicked.
    const auto dialog = [&] {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (box = list->transferDialogs().currentDialog()) != nullptr && box->isVisible(); }));
        return box;
    };

    // A copy without a conflict goes at once; a move onto "Ash" asks first.
    ASSERT_TRUE(pickFromRowMenu(rowsView, QStringLiteral("Birch"), QStringLiteral("Copy to Series Bible")));
    // The copy leaves "Birch" in the book as well. That second "Birch" is what the batch meets as
    // a conflict later.
    ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch"}; }));
    ASSERT_TRUE(pickFromRowMenu(rowsView, QStringLiteral("ash"), QStringLiteral("Move to Series Bible")));
    QMessageBox* box = dialog();
    ASSERT_TRUE(box);
    // The question names the bible's record with its spelling and not the one being moved.
    EXPECT_EQ(box->text(), QStringLiteral("Ash Already Exists"));
    QTest::mouseClick(button(box, QStringLiteral("Move Anyway")), Qt::LeftButton);
    // Moving anyway keeps both: the bible now holds "Ash" and "ash" side by side.
    ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch", "ash"}; }));

    // A batch of three of the book's cultures, one of which meets the bible's Birch.
    QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("selectMultipleButton")),
                      Qt::LeftButton);
    // With everything in scope "Birch" would appear twice, and a click by name takes the first.
    // Showing the book alone makes sure that the book's record is the one selected.
    list->state().setSelectedScope(story::SeriesContentFilter::thisBook);
    // While selecting, a click marks the row for the batch instead of opening its sheet, so three
    // clicks can follow each other.
    for (const char* name : {"Birch", "Cedar", "Dune"})
        clickRow(rowsView, QString::fromLatin1(name));
    QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("transferSelectedButton")),
                      Qt::LeftButton);
    box = dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Transfer Selected Cultures"));
    QTest::mouseClick(button(box, QStringLiteral("Move Selected to Series Bible")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        // The dialog with the actions may still be the current one just after the click, so the
        // wait is for the text of the next dialog and not for any dialog at all.
        QMessageBox* b = list->transferDialogs().currentDialog();
        return b && b->text() == QStringLiteral("1 Conflict Detected");
    }));
    QTest::mouseClick(button(list->transferDialogs().currentDialog(), QStringLiteral("Keep Existing")), Qt::LeftButton);
    // "Keep Existing" leaves out the one record in conflict, and the other two still move.
    ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch", "Cedar", "Dune", "ash"}; }));
    EXPECT_FALSE(list->state().transfers().isBatchSelecting());
    // "Birch" stayed behind because of its conflict and "Elm" was not selected. The rest of the
    // book's cultures are in the bible now.
    EXPECT_EQ(rows(rowsView), (QStringList{"Birch", "Elm"}));
}

// Failures are made in the database itself: triggers refuse the statements, so the application
// runs through its real saving path. They are installed after the first record has been saved and
// the list opened, so neither of those is affected.
TEST_F(WorldbuildingWindowTest, SavesThatFailAreShownAndLoseNothing)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* kept = context().create<Religion>(QStringLiteral("Old Faith"));
    kept->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::religions);
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    // A BEFORE trigger that raises ABORT makes SQLite fail the statement with this message. The
    // alert below must show the same words, which proves that the reason reaches the author.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseAll BEFORE INSERT ON Religion "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseGone BEFORE DELETE ON Religion "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    // A create that cannot be saved keeps the form open with its input.
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    auto* form = waitForModal<RecordFormDialog>();
    ASSERT_TRUE(form);
    QTest::keyClicks(form->control(QStringLiteral("nameField")), QStringLiteral("New Faith"));
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_TRUE(pumpUntil([&] {
        // The form and the alert are both modal. The alert becomes the active one when it opens
        // over the form, so the wait looks for its object name.
        alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return alert && alert->objectName() == QStringLiteral("storySaveErrorAlert");
    }));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("disk full")));
    alert->accept();
    QApplication::processEvents();
    // The form is still there with what was typed, so the author can try again without entering it
    // anew.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->value(QStringLiteral("nameField")).toString(), QStringLiteral("New Faith"));
    form->reject();
    // The record that could not be saved is gone from the context as well. Left there, it would be
    // listed and tried again with the next save.
    EXPECT_EQ(test::fetchAll<Religion>(context()).size(), 1u);

    // A delete that cannot be saved brings the record back.
    list->list()->setFocus();
    list->list()->setCurrentIndex(list->list()->model()->index(0, 0));
    QTest::keyClick(list->list(), Qt::Key_Delete);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(button(confirm, QStringLiteral("Delete Old Faith")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        auto* a = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return a && a->objectName() == QStringLiteral("storySaveErrorAlert");
    }));
    // The deletion was taken back in memory, so the record can still be used and its row is in the
    // list. The alert is still open at this point, and TearDown closes it.
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(rows(list->list()), QStringList{"Old Faith"});
}

// Species and languages move and copy like the other kinds, with their own nouns: one record
// at a time (a name conflict asks first) and a batch of three with one conflict.
TEST_F(WorldbuildingWindowTest, AnAuthorMovesAndCopiesSpeciesAndLanguagesAloneAndInABatch)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // Makes a record of either kind and returns it as the common base type, so the data for both
    // kinds comes from one loop.
    const auto make = [&](Category category, const QString& name, bool inBible) {
        store::Record* record = nullptr;
        if (category == Category::species) {
            auto* s = context().create<Species>(name);
            // The two assignments have different types, so both are cast to void to form one
            // conditional expression.
            inBible ? void(s->series = saga) : void(s->documentId = book->documentId());
            record = s;
        } else {
            auto* l = context().create<Language>(name);
            inBible ? void(l->series = saga) : void(l->documentId = book->documentId());
            record = l;
        }
        return record;
    };
    // The records of both kinds are saved before the window opens, so the lists start complete and
    // no round has to wait for them.
    for (Category category : {Category::species, Category::languages}) {
        make(category, QStringLiteral("Ash"), true);
        for (const char* name : {"ash", "Birch", "Cedar", "Dune", "Elm"})
            make(category, QString::fromLatin1(name), false);
    }
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    for (Category category : {Category::species, Category::languages}) {
        const std::string kind = toRaw(category).toStdString();
        chooseCategory(dashboard, category);
        ScopedRecordListView* list = dashboard->currentList();
        ASSERT_TRUE(list) << kind;
        QListView* rowsView = list->list();
        // Reads through the list's own kind and works for species and languages alike. The owner
        // is compared by the id of the series, as an optional, so a record without one does not
        // match.
        const auto bibleNames = [&] {
            QStringList names;
            for (store::Record* r : list->state().kind().fetchAll(context()))
                if (list->state().kind().seriesId(*r) == std::optional<QString>(saga->id()))
                    names << list->state().kind().name(*r);
            names.sort();
            return names;
        };
        const auto dialog = [&] {
            QMessageBox* box = nullptr;
            EXPECT_TRUE(pumpUntil([&] { return (box = list->transferDialogs().currentDialog()) != nullptr && box->isVisible(); }));
            return box;
        };
        ASSERT_TRUE(pickFromRowMenu(rowsView, QStringLiteral("Birch"), QStringLiteral("Copy to Series Bible"))) << kind;
        ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch"}; })) << kind;
        ASSERT_TRUE(pickFromRowMenu(rowsView, QStringLiteral("ash"), QStringLiteral("Move to Series Bible"))) << kind;
        QMessageBox* box = dialog();
        ASSERT_TRUE(box) << kind;
        EXPECT_EQ(box->text(), QStringLiteral("Ash Already Exists"));
        // The nouns of the question depend on the kind, and the actual text is printed when the
        // start does not match.
        EXPECT_TRUE(box->informativeText().startsWith(category == Category::species ? QStringLiteral("A species named")
                                                                                     : QStringLiteral("A language named")))
            << box->informativeText().toStdString();
        QTest::mouseClick(button(box, QStringLiteral("Move Anyway")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch", "ash"}; })) << kind;

        QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("selectMultipleButton")),
                          Qt::LeftButton);
        // As in the test of cultures, this hides the bible's copy of "Birch", so that the click by
        // name reaches the book's.
        list->state().setSelectedScope(story::SeriesContentFilter::thisBook);
        for (const char* name : {"Birch", "Cedar", "Dune"})
            clickRow(rowsView, QString::fromLatin1(name));
        QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("transferSelectedButton")),
                          Qt::LeftButton);
        box = dialog();
        ASSERT_TRUE(box) << kind;
        // The word for species is the same in singular and plural, while languages take their
        // plural for a selection of three.
        EXPECT_EQ(box->text(), category == Category::species ? QStringLiteral("Transfer Selected Species")
                                                             : QStringLiteral("Transfer Selected Languages"));
        QTest::mouseClick(button(box, QStringLiteral("Move Selected to Series Bible")), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            QMessageBox* b = list->transferDialogs().currentDialog();
            return b && b->text() == QStringLiteral("1 Conflict Detected");
        })) << kind;
        QTest::mouseClick(button(list->transferDialogs().currentDialog(), QStringLiteral("Keep Existing")), Qt::LeftButton);
        // Two of the three move and the conflicting one stays, for both kinds, exactly as for
        // cultures.
        ASSERT_TRUE(pumpUntil([&] { return bibleNames() == QStringList{"Ash", "Birch", "Cedar", "Dune", "ash"}; })) << kind;
        EXPECT_FALSE(list->state().transfers().isBatchSelecting());
        EXPECT_EQ(rows(rowsView), (QStringList{"Birch", "Elm"})) << kind;
    }
}

// From the series bible's language list, the book picker offers every book of the series by
// title, a book without a document yet among them; picking that one moves nothing and says why.
TEST_F(WorldbuildingWindowTest, TheLanguageBookPickerOffersEveryBookAndRefusesOneWithoutADocument)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // The record is created directly in the store and not through the naming sheet, so there is no
    // document behind it. The assertion below confirms that it has no document id before the test
    // relies on that.
    auto* draft = context().create<Manuscript>(QStringLiteral("Draft"));
    draft->series = saga;
    draft->seriesId = std::optional<QString>(saga->id());
    draft->seriesOrder = std::optional<qint64>(2);
    auto* elvish = context().create<Language>(QStringLiteral("Elvish"));
    elvish->series = saga;
    ASSERT_TRUE(context().save());
    ASSERT_FALSE(draft->documentId());

    // The window is opened for the series and not for a book, so the rows offer "Move to Book..."
    // and the picker has to ask which one.
    state().handleNavigation(NavigationDestination::series(saga->id()));
    ASSERT_TRUE(pumpUntil([&] { return state().selectedDestination().kind == Kind::series; }));
    state().handleNavigation(NavigationDestination::of(Kind::worldbuilding));
    QApplication::processEvents();
    auto* dashboard = qobject_cast<WorldbuildingDashboard*>(
        ToolWindowHost::shared().window(WindowScenes::worldbuilding, QStringLiteral("series:") + saga->id()));
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::languages);
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    const auto dialog = [&] {
        QMessageBox* box = nullptr;
        EXPECT_TRUE(pumpUntil([&] { return (box = list->transferDialogs().currentDialog()) != nullptr && box->isVisible(); }));
        return box;
    };
    ASSERT_TRUE(pickFromRowMenu(list->list(), QStringLiteral("Elvish"), QStringLiteral("Move to Book...")));
    QMessageBox* picker = dialog();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->text(), QStringLiteral("Move to Book"));
    QStringList offered;
    for (QAbstractButton* b : picker->buttons())
        offered << b->text();
    // Sorted before the comparison, so the check does not depend on the order in which the box
    // returns its buttons.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Book One", "Cancel", "Draft"}));

    QTest::mouseClick(button(picker, QStringLiteral("Draft")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        // The picker is a message box of the same type, so the refusal is recognised by its text.
        QMessageBox* b = list->transferDialogs().currentDialog();
        return b && b->isVisible() && b->text() == QStringLiteral("Transfer Unavailable");
    }));
    EXPECT_EQ(list->transferDialogs().currentDialog()->informativeText(),
              QStringLiteral("The selected book is missing its document identifier."));
    // The language keeps its series and gains no document id, so a refused move leaves no
    // half-done change.
    EXPECT_EQ(elvish->series(), saga);
    EXPECT_FALSE(elvish->documentId());
    QTest::mouseClick(button(list->transferDialogs().currentDialog(), QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return !list->transferDialogs().currentDialog(); }));
}

// A worldbuilding row offers its Delete under the pointer, as a touch list offers it by swiping.
TEST_F(WorldbuildingWindowTest, AWorldbuildingRowOffersDeleteUnderThePointer)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elvish = context().create<Language>(QStringLiteral("Elvish"));
    elvish->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::languages);
    ScopedRecordListView* screen = dashboard->currentList();
    ASSERT_TRUE(screen);
    QListView* list = screen->list();
    // The pointer is moved on the native window below, and that exists for certain once the window
    // is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The move is sent to the native window and not to the list, so the toolkit works out for
    // itself what lies under the pointer, as it does with a real mouse. The position is converted
    // to that window's coordinates.
    QTest::mouseMove(list->window()->windowHandle(), list->viewport()->mapTo(list->window(), row.center()));
    auto* hoverDelete = list->viewport()->findChild<QToolButton*>(QStringLiteral("deleteRowButton"));
    ASSERT_TRUE(hoverDelete);
    // The button already exists while hidden, so finding it is not enough. It has to be shown by
    // the pointer before it can be clicked.
    ASSERT_TRUE(pumpUntil([&] { return hoverDelete->isVisible(); }));
    EXPECT_EQ(hoverDelete->toolTip(), QStringLiteral("Delete"));
    QTest::mouseClick(hoverDelete, Qt::LeftButton);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete Language?"));
    QTest::mouseClick(button(confirm, QStringLiteral("Delete Elvish")), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return elvish->isDeleted(); }));
}

// An author links a book's culture to the series bible's religion through the add sheet: each end
// offers only the records in scope, a kind change clears the end's choice, "Add" waits for two
// offered records, and "Series Bible" places the connection in the bible. The list and the
// sidebar count follow; the list's search narrows it.
TEST_F(WorldbuildingWindowTest, AnAuthorAddsAConnectionUnderTheSheetsRulesAndFindsItInTheList)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    // This culture belongs to some other book. It is there to be missing from the picker below,
    // where "Elves" is the one culture offered.
    auto* stranger = context().create<Culture>(QStringLiteral("Other Book Folk"));
    stranger->documentId = std::optional<QString>(QStringLiteral("another-book"));
    auto* guard = context().create<Faction>(QStringLiteral("Guard"));
    guard->documentId = book->documentId();
    auto* faith = context().create<Religion>(QStringLiteral("Old Faith"));
    faith->series = saga;
    ASSERT_TRUE(context().save());

    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->emptyState()->isVisible());
    {
        // The empty state's symbol runs from purple into blue.
        auto* symbol = screen->emptyState()->findChild<QLabel*>(QStringLiteral("connectionsEmptySymbol"));
        ASSERT_TRUE(symbol);
        // The alpha channel is needed to tell the symbol from its transparent surroundings, so the
        // picture is converted to a format that has one.
        const QImage picture = symbol->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor purple = ThemeColor::named(u"purple").resolve(symbol);
        const QColor blue = ThemeColor::named(u"blue").resolve(symbol);
        // Decides which end of the gradient a colour is closer to, by adding up the differences of
        // the three channels. The result is 0 for purple and 1 for blue.
        auto nearest = [&](QColor c) {
            const auto d = [&](const QColor& t) {
                return std::abs(c.red() - t.red()) + std::abs(c.green() - t.green()) + std::abs(c.blue() - t.blue());
            };
            return d(purple) < d(blue) ? 0 : 1;
        };
        int firstOpaque = -1, lastOpaque = -1;
        // One counter walks the picture row by row: the column is the remainder of dividing by the
        // width and the row is the quotient. With a width of 50, pixel 103 lies in column 3 of row
        // 2.
        for (int i = 0; i < picture.width() * picture.height(); ++i) {
            const QColor c = picture.pixelColor(i % picture.width(), i / picture.width());
            // Half-transparent pixels at the edges of the shape have blended colours, so those
            // that are nearly opaque alone decide the first and the last one.
            if (c.alpha() > 200) {
                if (firstOpaque < 0)
                    firstOpaque = i;
                lastOpaque = i;
            }
        }
        // Without this check an empty picture would be read at a negative position below.
        ASSERT_GE(firstOpaque, 0);
        EXPECT_EQ(nearest(picture.pixelColor(firstOpaque % picture.width(), firstOpaque / picture.width())), 0);
        EXPECT_EQ(nearest(picture.pixelColor(lastOpaque % picture.width(), lastOpaque / picture.width())), 1);
    }
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddConnectionSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // The argument picks the end: true stands for the source and false for the target, as the
    // saved connection confirms further down.
    EXPECT_EQ(entries(sheet->elementPicker(true)), (QStringList{"Select element...", "Elves"}));
    pickInCombo(sheet->elementPicker(true), QStringLiteral("Elves"));
    // One end is chosen, and the button still waits for the other.
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    pickInCombo(sheet->kindPicker(false), QStringLiteral("Faction"));
    pickInCombo(sheet->elementPicker(false), QStringLiteral("Guard"));
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    // A new kind drops the record chosen for the old one.
    pickInCombo(sheet->kindPicker(false), QStringLiteral("Religion"));
    // Index 0 is the line "Select element...", so the choice has really been cleared and was not
    // replaced by the first religion.
    EXPECT_EQ(sheet->elementPicker(false)->currentIndex(), 0);
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    pickInCombo(sheet->elementPicker(false), QStringLiteral("Old Faith"));
    pickInCombo(sheet->typePicker(), QStringLiteral("Worships"));
    // The open Type list is wide enough for its longest labels, whatever the closed box's width.
    const int closedWidth = sheet->typePicker()->width();
    sheet->typePicker()->setFixedWidth(90); // a box narrower than its labels
    sheet->typePicker()->showPopup();
    QAbstractItemView* typeList = sheet->typePicker()->view();
    // The rows of the list have usable rectangles after the pop-up is shown, so it is waited for
    // before measuring.
    ASSERT_TRUE(pumpUntil([&] { return typeList->isVisible(); }));
    // The width is measured in the font of the list, which may differ from the font of the closed
    // box.
    const int longest = typeList->fontMetrics().horizontalAdvance(QStringLiteral("Native species"));
    const int row = sheet->typePicker()->findText(QStringLiteral("Native species"));
    ASSERT_GE(row, 0);
    EXPECT_GE(typeList->visualRect(typeList->model()->index(row, 0)).width(),
              longest + sheet->typePicker()->iconSize().width())
        << "list " << typeList->width() << ", closed box " << sheet->typePicker()->width();
    sheet->typePicker()->hidePopup();
    sheet->typePicker()->setFixedWidth(closedWidth);
    // setFixedWidth sets the minimum and the maximum together. Both are released here, so that the
    // layout can size the picker again for the rest of the test.
    sheet->typePicker()->setMinimumWidth(0);
    sheet->typePicker()->setMaximumWidth(QWIDGETSIZE_MAX);
    QTest::keyClicks(sheet->descriptionField(), QStringLiteral("Since the flood"));
    ASSERT_TRUE(sheet->scopePicker());
    QPushButton* bible = nullptr;
    for (auto* b : sheet->scopePicker()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Series Bible"))
            bible = b;
    ASSERT_TRUE(bible);
    QTest::mouseClick(bible, Qt::LeftButton);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return test::fetchAll<WorldbuildingConnection>(context()).size() == 1; }));
    WorldbuildingConnection* link = test::fetchAll<WorldbuildingConnection>(context()).front();
    EXPECT_EQ(link->sourceId(), elves->id());
    // The connection stores the names of its ends beside their ids. The test of deleted records
    // depends on that copy.
    EXPECT_EQ(link->sourceName(), QStringLiteral("Elves"));
    EXPECT_EQ(link->targetType(), WorldbuildingNodeType::religion);
    EXPECT_EQ(link->targetId(), faith->id());
    EXPECT_EQ(link->connectionType(), ConnectionType::worships);
    EXPECT_EQ(link->connectionDescription(), std::optional<QString>(QStringLiteral("Since the flood")));
    // Choosing "Series Bible" leaves the document id empty and sets the series, although one end
    // of the connection belongs to a book.
    EXPECT_FALSE(link->documentId());
    ASSERT_TRUE(link->series());
    EXPECT_EQ(link->series()->id(), saga->id());

    ASSERT_TRUE(pumpUntil([&] { return screen->list()->model()->rowCount() == 1; }));
    EXPECT_TRUE(screen->list()->isVisible());
    EXPECT_EQ(dashboard->state().count(Category::connections), 1);
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
    EXPECT_EQ(screen->list()->model()->rowCount(), 0);
    // The old search text is selected, so that the next typing replaces it. "faith" then matches
    // the target's name without regard to case.
    screen->searchField()->selectAll();
    QTest::keyClicks(screen->searchField(), QStringLiteral("faith"));
    EXPECT_EQ(screen->list()->model()->rowCount(), 1);
}

// The new-connection sheet offers timeline events by their book alone (a book's screen: not the
// series bible's; a bible's screen: those of the series' books, not those without a book), and
// its lists follow the store while it is open.
TEST_F(WorldbuildingWindowTest, TheAddSheetOffersBookEventsAndFollowsTheStore)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // The third argument ties the event to the book. The next two events have no such tie: one
    // belongs to the bible and one to nothing.
    auto* bookEvent = context().create<TimelineEvent>(QStringLiteral("Book Event"), StoryEventType::battle, book->documentId());
    Q_UNUSED(bookEvent);
    auto* bibleEvent = context().create<TimelineEvent>(QStringLiteral("Bible Event"));
    bibleEvent->series = saga;
    context().create<TimelineEvent>(QStringLiteral("Loose Event"));
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddConnectionSheet>();
    ASSERT_TRUE(sheet);
    pickInCombo(sheet->kindPicker(true), QStringLiteral("Timeline Event"));
    // Neither the bible's event nor the loose one is offered, although the bible's records of
    // other kinds are available from a book's screen.
    EXPECT_EQ(entries(sheet->elementPicker(true)), (QStringList{"Select element...", "Book Event"}));

    // A culture added and another removed elsewhere while the sheet is open; the target chosen
    // before stays chosen.
    pickInCombo(sheet->elementPicker(true), QStringLiteral("Book Event"));
    // The kind of the target was not touched, so this also shows that the end starts with
    // cultures.
    EXPECT_EQ(entries(sheet->elementPicker(false)), (QStringList{"Select element...", "Elves"}));
    pickInCombo(sheet->elementPicker(false), QStringLiteral("Elves"));
    auto* dwarves = context().create<Culture>(QStringLiteral("Dwarves"));
    dwarves->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    EXPECT_TRUE(pumpUntil([&] { return entries(sheet->elementPicker(false)).contains(QStringLiteral("Dwarves")); }));
    // The list was refilled with one more entry, and the choice still stands on the same record.
    EXPECT_EQ(sheet->elementPicker(false)->currentText(), QStringLiteral("Elves"));
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    context().remove(elves);
    ASSERT_TRUE(context().save());
    // The chosen record itself disappears from the store this time. Its entry goes, and "Add" is
    // held back again because one end is no longer chosen.
    EXPECT_TRUE(pumpUntil([&] { return !entries(sheet->elementPicker(false)).contains(QStringLiteral("Elves")); }));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    sheet->reject();
    QApplication::processEvents();

    // The series bible's sheet.
    AddConnectionSheet bible(context(), std::nullopt, saga->id(), &window());
    // The sheet is not shown, so the picker is set by index and not with keys, which would need
    // the focus.
    bible.kindPicker(true)->setCurrentIndex(bible.kindPicker(true)->findText(QStringLiteral("Timeline Event")));
    EXPECT_EQ(entries(bible.elementPicker(true)), (QStringList{"Select element...", "Book Event"}));
}

// The graph: the filter, the zoom buttons and their truncated label, a pan by drag, and a click
// on a node (its connections, one opened inside the sheet) and on an edge (its detail sheet).
TEST_F(WorldbuildingWindowTest, TheGraphZoomsPansFiltersAndOpensNodesAndEdges)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    auto* guard = context().create<Faction>(QStringLiteral("Guard"));
    guard->documentId = book->documentId();
    // The connection carries the ids and the names of both ends, and the ids are what its two
    // nodes are found by in the graph.
    context().create<WorldbuildingConnection>(WorldbuildingNodeType::culture, elves->id(), QStringLiteral("Elves"),
                                              WorldbuildingNodeType::faction, guard->id(), QStringLiteral("Guard"),
                                              ConnectionType::allies, ConnectionStrength::strong, book->documentId());
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->graphButton(), Qt::LeftButton);
    ZoomPanCanvas* canvas = screen->canvas();
    ASSERT_TRUE(canvas->isVisible());
    EXPECT_TRUE(screen->zoomInButton()->isVisible());
    // One node for the culture and one for the faction, joined by one edge. The filter steps at
    // the end count down from these numbers.
    ASSERT_EQ(screen->visibleNodes().size(), 2u);
    EXPECT_EQ(screen->visibleEdges().size(), 1u);
    // The legend's row scrolls sideways without a bar, which would take the row's height.
    auto* legend = screen->findChild<QScrollArea*>(QStringLiteral("graphLegend"));
    ASSERT_TRUE(legend && legend->isVisible());
    EXPECT_FALSE(legend->horizontalScrollBar()->isVisible());
    // The row must be as tall as its content needs. A visible scroll bar would take its height
    // from the viewport.
    EXPECT_GE(legend->viewport()->height(), legend->widget()->minimumSizeHint().height());

    // Zoom: buttons only, 50 % to 200 %.
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(screen->zoomOutButton(), Qt::LeftButton);
    // Seven steps down from 100 % are enough to reach the lower limit, and the twenty steps up
    // that follow stop at the upper one instead of going past it.
    EXPECT_EQ(screen->zoomLabel()->text(), QStringLiteral("50%"));
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(screen->zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(screen->zoomLabel()->text(), QStringLiteral("200%"));
    QWheelEvent wheel(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), {}, {0, -120}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    // Not even the wheel with Ctrl held changes the zoom, which stays at the 200 % the buttons
    // reached.
    EXPECT_DOUBLE_EQ(canvas->scale(), 2.0);
    // A plain wheel neither pans nor zooms.
    QWheelEvent plainWheel(QPointF(50, 50), canvas->mapToGlobal(QPointF(50, 50)), {}, {0, -360}, Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &plainWheel);
    EXPECT_EQ(canvas->offset(), QPointF());
    EXPECT_DOUBLE_EQ(canvas->scale(), 2.0);
    // A drag of 100 points moves the drawn graph by 100 divided by the zoom: 50 at 200 %, 200 at
    // 50 %; a drag over a node pans too.
    for (const auto& [zoomOutPresses, moved] : {std::pair{0, 50.0}, std::pair{15, 200.0}}) {
        // The first round keeps the 200 % left from before. The second starts from 100 % after the
        // reset, and its fifteen presses are more than enough to arrive at the lower limit of 50
        // %.
        for (int i = 0; i < zoomOutPresses; ++i)
            QTest::mouseClick(screen->zoomOutButton(), Qt::LeftButton);
        // Positions of nodes are in the coordinates of the graph, and toWidget adds the zoom and
        // the pan. Taking the node's drawn place before and after the drag measures what an author
        // sees.
        const QPointF drawnBefore = canvas->toWidget(*screen->nodePosition(elves->id()));
        const QPoint from = drawnBefore.toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // The pointer moves in two steps, as in a real drag, so that the press on a node turns
        // into a pan and is not taken for a click that opens it.
        QTest::mouseMove(canvas, from + QPoint(50, 0));
        QTest::mouseMove(canvas, from + QPoint(100, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(100, 0));
        const QPointF drawnAfter = canvas->toWidget(*screen->nodePosition(elves->id()));
        EXPECT_NEAR(drawnAfter.x() - drawnBefore.x(), moved, 0.01) << "at " << canvas->scale();
        EXPECT_NEAR(drawnAfter.y(), drawnBefore.y(), 0.01);
        QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
    }
    QTest::mouseClick(screen->resetButton(), Qt::LeftButton);
    EXPECT_EQ(screen->zoomLabel()->text(), QStringLiteral("100%"));
    EXPECT_EQ(canvas->offset(), QPointF());

    // A node opens its connections (a click on its name below the badge is one on the node);
    // one of them opens inside the sheet, and Back returns.
    const QPointF onName = *screen->nodePosition(guard->id()) + QPointF(0, 28);
    ASSERT_EQ(screen->itemAt(onName), std::optional<QString>(QStringLiteral("node:") + guard->id()));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(onName).toPoint());
    // The selected node grows to 1.1 and its stroke to 3 over a fifth of a second, not at once.
    EXPECT_LT(screen->nodeEmphasis(guard->id()), 1.0);
    auto* nodeSheet = waitForModal<NodeDetailSheet>();
    ASSERT_TRUE(nodeSheet);
    EXPECT_EQ(screen->selectedNodeId(), std::optional<QString>(guard->id()));
    ASSERT_TRUE(pumpUntil([&] { return screen->nodeEmphasis(guard->id()) == 1.0; }));
    // The node that was not clicked stays at rest, so the emphasis belongs to the selected one and
    // not to the whole graph.
    EXPECT_EQ(screen->nodeEmphasis(elves->id()), 0.0);
    EXPECT_EQ(screen->selectionAnimation()->duration(), 200);
    EXPECT_EQ(nodeSheet->sectionHeading()->text(), QStringLiteral("Connections (1)"));
    ASSERT_EQ(nodeSheet->list()->count(), 1);
    EXPECT_TRUE(nodeSheet->list()->item(0)->text().contains(QStringLiteral("Elves")));
    QTest::mouseClick(nodeSheet->list()->viewport(), Qt::LeftButton, {},
                      nodeSheet->list()->visualItemRect(nodeSheet->list()->item(0)).center());
    ASSERT_TRUE(nodeSheet->detail());
    EXPECT_EQ(nodeSheet->detail()->title(), QStringLiteral("Elves → Guard"));
    QTest::mouseClick(nodeSheet->backButton(), Qt::LeftButton);
    EXPECT_FALSE(nodeSheet->detail());
    QTest::mouseClick(nodeSheet->doneButton(), Qt::LeftButton);
    // Closing the sheet clears the selection. The emphasis follows more slowly, so it is still
    // above 0 at first and then waited for.
    ASSERT_TRUE(pumpUntil([&] { return !screen->selectedNodeId(); }));
    EXPECT_GT(screen->nodeEmphasis(guard->id()), 0.0) << "the emphasis eases back";
    ASSERT_TRUE(pumpUntil([&] { return screen->nodeEmphasis(guard->id()) == 0.0; }));

    // An edge, clicked near the middle of its line, opens the connection's detail.
    const QPointF middle = (*screen->nodePosition(elves->id()) + *screen->nodePosition(guard->id())) / 2;
    // The click lies 6 beside the line and still opens the edge, so a thin line does not have to
    // be hit exactly.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(middle + QPointF(0, 6)).toPoint());
    auto* detail = waitForModal<ConnectionDetailSheet>();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(screen->selectedEdgeId());
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    QApplication::processEvents();

    // The type filter stays open while types are ticked, marks the shown ones, and has
    // Select All and Clear All on one row; clearing it hides every node and edge.
    QTest::mouseClick(screen->filterButton(), Qt::LeftButton);
    GraphTypeFilterPopover* filter = screen->filterPopover();
    ASSERT_TRUE(filter);
    ASSERT_TRUE(pumpUntil([&] { return filter->isVisible(); }));
    EXPECT_TRUE(screen->filterButton()->isChecked());
    // Reads the colour of the filter button's face 6 from its left edge at half height, where its
    // symbol does not reach. The offset is scaled to the device pixels of the picture.
    const auto plate = [&] {
        const QImage image = screen->filterButton()->grab().toImage();
        return image.pixelColor(int(6 * image.devicePixelRatio()), image.height() / 2);
    };
    const QColor openPlate = plate(); // pink at 20 %
    EXPECT_GT(openPlate.red(), openPlate.green()) << openPlate.name().toStdString();
    EXPECT_EQ(filter->width(), 220);
    EXPECT_TRUE(filter->showsCheckmark(WorldbuildingNodeType::faction));
    QTest::mouseClick(filter->typeRow(WorldbuildingNodeType::faction), Qt::LeftButton);
    EXPECT_TRUE(filter->isVisible()) << "a tick leaves the filter open";
    EXPECT_FALSE(filter->showsCheckmark(WorldbuildingNodeType::faction));
    EXPECT_TRUE(filter->showsCheckmark(WorldbuildingNodeType::culture));
    // Hiding factions takes "Guard" out of the graph and leaves "Elves" as the one node.
    EXPECT_EQ(screen->visibleNodes().size(), 1u);
    QTest::mouseClick(filter->typeRow(WorldbuildingNodeType::faction), Qt::LeftButton);
    EXPECT_TRUE(filter->showsCheckmark(WorldbuildingNodeType::faction));
    EXPECT_EQ(screen->visibleNodes().size(), 2u);
    // The same height and an order from left to right together mean that the two buttons share one
    // row.
    EXPECT_EQ(filter->selectAllButton()->y(), filter->clearAllButton()->y());
    EXPECT_LT(filter->selectAllButton()->x(), filter->clearAllButton()->x());
    QTest::mouseClick(filter->clearAllButton(), Qt::LeftButton);
    EXPECT_TRUE(filter->isVisible());
    EXPECT_FALSE(filter->showsCheckmark(WorldbuildingNodeType::culture));
    EXPECT_TRUE(screen->visibleNodes().empty());
    EXPECT_TRUE(screen->visibleEdges().empty());
    // The point on the edge that was clicked before now meets nothing, so hidden items cannot be
    // opened by accident.
    EXPECT_FALSE(screen->itemAt(middle));
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !filter->isVisible(); }));
    EXPECT_FALSE(screen->filterButton()->isChecked());
    // The button returns to its plain face when the filter closes, so the pink belongs to the open
    // state and not to the choice of types.
    EXPECT_EQ(plate(), AppTheme::Colors::backgroundSecondary.resolve(screen->filterButton()));
}

// The era sheet's "Timeline Order" takes any text: one that is no whole number saves as 0, with
// "Save" never held back and no mark on the field.
TEST_F(WorldbuildingWindowTest, AnEraOrderThatIsNoWholeNumberSavesAsZero)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* era = context().create<HistoricalEra>(QStringLiteral("Age of Ash"), EraType::medieval);
    era->documentId = book->documentId();
    era->timelineOrder = 4;
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::history);
    ScopedRecordListView* eras = dashboard->currentList();
    ASSERT_TRUE(eras);
    // Three different reasons to be refused as a whole number: a letter at the end, a decimal
    // point and a leading blank. The last one shows that the text is not trimmed before it is
    // read.
    for (const QString& typed : {QStringLiteral("12a"), QStringLiteral("1.5"), QStringLiteral(" 7")}) {
        // The order goes back to 4 and is saved before each round, so a 0 left over from the
        // previous text cannot pass for the result of this one.
        era->timelineOrder = 4;
        ASSERT_TRUE(context().save());
        clickRow(eras->list(), QStringLiteral("Age of Ash"));
        auto* sheet = waitForModal<detailsheet::DetailSheet>();
        ASSERT_TRUE(sheet);
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        auto* order = sheet->currentPage()->findChild<QLineEdit*>(QStringLiteral("editTimelineOrder"));
        ASSERT_TRUE(order);
        EXPECT_EQ(order->text(), QStringLiteral("4"));
        order->setFocus();
        order->selectAll();
        QTest::keyClicks(order, typed);
        // Neither the button nor the field reacts to the text, so the author gets no hint before
        // saving that it will be read as 0.
        EXPECT_TRUE(sheet->primaryButton()->isEnabled()) << typed.toStdString();
        EXPECT_TRUE(order->styleSheet().isEmpty()) << typed.toStdString();
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->isEditing()) << typed.toStdString();
        EXPECT_EQ(era->timelineOrder(), 0) << typed.toStdString();
        // The 0 has been written to the store and is not just held in memory.
        EXPECT_FALSE(context().hasChanges());
        sheet->reject();
        ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
}

// Deleting a record, from its list or from its detail sheet, deletes that record alone: the
// connection that ends at it stays, listed under the names it stores, opened as before, and
// left out of the graph only while an end has no node.
TEST_F(WorldbuildingWindowTest, DeletingARecordLeavesTheConnectionsThatNameIt)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    auto* guard = context().create<Faction>(QStringLiteral("Guard"));
    guard->documentId = book->documentId();
    auto* link = context().create<WorldbuildingConnection>(
        WorldbuildingNodeType::culture, elves->id(), QStringLiteral("Elves"), WorldbuildingNodeType::faction,
        guard->id(), QStringLiteral("Guard"), ConnectionType::allies, ConnectionStrength::strong, book->documentId());
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);

    chooseCategory(dashboard, Category::cultures);
    ScopedRecordListView* cultures = dashboard->currentList();
    ASSERT_TRUE(cultures);
    ASSERT_TRUE(pickFromRowMenu(cultures->list(), QStringLiteral("Elves"), QStringLiteral("Delete")));
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(button(confirm, QStringLiteral("Delete Elves")), Qt::LeftButton);
    // The deletion and the empty list are awaited together. The connection is looked at
    // afterwards, when anything removed along with the culture would be gone.
    ASSERT_TRUE(pumpUntil([&] { return elves->isDeleted() && cultures->showsEmptyState(); }));
    EXPECT_FALSE(link->isDeleted());

    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    // The title of the row is made from the names kept on the connection, since the culture itself
    // no longer exists.
    ASSERT_EQ(rows(screen->list()), QStringList{"Elves → Guard"});
    QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {},
                      screen->list()->visualRect(screen->list()->model()->index(0, 0)).center());
    auto* detail = waitForModal<ConnectionDetailSheet>();
    ASSERT_TRUE(detail);
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    QTest::mouseClick(screen->graphButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->canvas()->isVisible());
    // The faction still has its node. The edge needs a node at both ends, so it is left out
    // although its connection is still listed.
    ASSERT_EQ(screen->visibleNodes().size(), 1u);
    EXPECT_TRUE(screen->visibleEdges().empty());
    // Grabbing paints the canvas once, so the drawing code runs over a connection that has lost an
    // end.
    EXPECT_FALSE(screen->canvas()->grab().isNull());

    // The other end: its detail sheet offers only "Done" and "Edit" (the list deletes).
    chooseCategory(dashboard, Category::factions);
    ScopedRecordListView* factions = dashboard->currentList();
    ASSERT_TRUE(factions);
    clickRow(factions->list(), QStringLiteral("Guard"));
    auto* sheet = waitForModal<detailsheet::DetailSheet>();
    ASSERT_TRUE(sheet);
    QStringList toolbar;
    // Taking the direct children alone leaves out the buttons on the pages of the sheet, so what
    // remains is its toolbar.
    for (auto* b : sheet->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisible())
            toolbar << b->text();
    EXPECT_EQ(toolbar, (QStringList{"Done", "Edit"}));
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(pickFromRowMenu(factions->list(), QStringLiteral("Guard"), QStringLiteral("Delete")));
    auto* ask = waitForModal<QMessageBox>();
    ASSERT_TRUE(ask);
    QTest::mouseClick(button(ask, QStringLiteral("Delete Guard")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return guard->isDeleted(); }));

    // A second container reads the file as a new start of the application would, and both records
    // must be gone there while the connection is kept with its two names.
    auto reopened = test::openModelStore(storePath);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(test::fetchAll<Culture>(reopened->mainContext()).empty());
    EXPECT_TRUE(test::fetchAll<Faction>(reopened->mainContext()).empty());
    const auto kept = test::fetchAll<WorldbuildingConnection>(reopened->mainContext());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front()->sourceName(), QStringLiteral("Elves"));
    EXPECT_EQ(kept.front()->targetName(), QStringLiteral("Guard"));
    screen = openConnections(dashboard);
    EXPECT_EQ(rows(screen->list()), QStringList{"Elves → Guard"});
}

// The detail shows the ends as the connection names them; in edit mode the pickers are kept at
// once and outlast "Done", the names, description and notes wait for "Save" (an emptied name
// keeps the stored one), and changing an end touches neither the linked record nor the id; a
// save, an add or a delete that fails is reported and nothing is lost.
TEST_F(WorldbuildingWindowTest, ConnectionEditsAndFailedSavesKeepTheState)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    auto* guard = context().create<Faction>(QStringLiteral("Guard"));
    guard->documentId = book->documentId();
    auto* link = context().create<WorldbuildingConnection>(
        WorldbuildingNodeType::culture, elves->id(), QStringLiteral("Elves"), WorldbuildingNodeType::faction,
        guard->id(), QStringLiteral("Guard"), ConnectionType::allies, ConnectionStrength::weak, book->documentId());
    ASSERT_TRUE(context().save());
    // The culture is renamed after the connection was saved, so the stored name "Elves" and the
    // current name "High Elves" differ. The checks can then tell which of the two a view shows.
    elves->name = QStringLiteral("High Elves");
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->list()->model()->rowCount(), 1);

    QListView* list = screen->list();
    // Opens the sheet from the keyboard, with the first row made current and Return pressed. It
    // gives null when no sheet appears.
    const auto openDetail = [&]() -> ConnectionDetailSheet* {
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        return waitForModal<ConnectionDetailSheet>();
    };
    auto* detail = openDetail();
    ASSERT_TRUE(detail);
    ConnectionDetailContent* content = detail->content();
    EXPECT_EQ(content->endpointText(true), QStringLiteral("Elves\nCulture")) << "the name kept on the connection";
    EXPECT_EQ(content->endpointText(false), QStringLiteral("Guard\nFaction"));
    // While reading there are no name fields. They exist in edit mode, so they are fetched after
    // the click below.
    EXPECT_FALSE(content->endpointNameField(true));
    QTest::mouseClick(content->editButton(), Qt::LeftButton);
    ASSERT_TRUE(content->isEditing());
    QLineEdit* sourceName = content->endpointNameField(true);
    QLineEdit* targetName = content->endpointNameField(false);
    ASSERT_TRUE(sourceName && targetName && content->endpointKindPicker(true) && content->endpointKindPicker(false));
    EXPECT_EQ(sourceName->text(), QStringLiteral("Elves"));
    EXPECT_EQ(targetName->placeholderText(), QStringLiteral("Target name"));
    EXPECT_EQ(content->endpointKindPicker(false)->currentText(), QStringLiteral("Faction"));
    // The pickers write at once; the texts wait for "Save".
    pickInCombo(content->strengthPicker(), QStringLiteral("Critical"));
    pickInCombo(content->endpointKindPicker(true), QStringLiteral("Religion"));
    EXPECT_EQ(link->strength(), ConnectionStrength::critical);
    EXPECT_EQ(link->sourceType(), WorldbuildingNodeType::religion);
    // The kind has changed to a religion while the id still points at the culture, so the picker
    // changes what the end is called and not what it refers to.
    EXPECT_EQ(link->sourceId(), elves->id());
    EXPECT_FALSE(context().hasChanges()) << "kept in the store, not only in memory";
    // The source name is left empty on purpose and the target name replaced, so that one save
    // later shows both rules.
    sourceName->clear();
    targetName->selectAll();
    QTest::keyClicks(targetName, QStringLiteral("City Guard"));
    QTest::keyClicks(content->notesField(), QStringLiteral("Uneasy"));
    // The texts are still the stored ones. They have been typed but not saved, in contrast to the
    // pickers above.
    EXPECT_EQ(link->targetName(), QStringLiteral("Guard"));
    EXPECT_FALSE(link->notes());

    // A store that refuses: the picker and the record go back; "Save" stays in editing.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseEdit BEFORE UPDATE ON WorldbuildingConnection "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    content->typePicker()->setFocus();
    QTest::keyClick(content->typePicker(), Qt::Key_Down); // Allied with -> Enemies with
    QMessageBox* alert = waitForSaveError();
    ASSERT_TRUE(alert);
    alert->accept();
    QApplication::processEvents();
    // The refused change has been undone on the record and in the picker, so the screen does not
    // show a value the store lacks.
    EXPECT_EQ(link->connectionType(), ConnectionType::allies);
    EXPECT_EQ(content->typePicker()->currentText(), QStringLiteral("Allied with"));
    // In edit mode this button reads "Save". The store still refuses, so the sheet has to remain
    // in editing.
    QTest::mouseClick(content->editButton(), Qt::LeftButton);
    alert = waitForSaveError();
    ASSERT_TRUE(alert);
    alert->accept();
    QApplication::processEvents();
    // Everything typed is still in its field, so the save can be repeated once the store accepts
    // it again.
    EXPECT_TRUE(content->isEditing());
    EXPECT_EQ(content->notesField()->toPlainText(), QStringLiteral("Uneasy"));
    EXPECT_EQ(targetName->text(), QStringLiteral("City Guard"));
    EXPECT_FALSE(link->notes());
    // With the trigger gone, the same click saves the same input, and no text has to be entered a
    // second time.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuseEdit"));
    QTest::mouseClick(content->editButton(), Qt::LeftButton);
    EXPECT_FALSE(content->isEditing());
    EXPECT_EQ(link->notes(), std::optional<QString>(QStringLiteral("Uneasy")));
    EXPECT_EQ(link->sourceName(), QStringLiteral("Elves")) << "an emptied name keeps the stored one";
    EXPECT_EQ(link->targetName(), QStringLiteral("City Guard"));
    // The first line is the stored name and the second the kind picked earlier, so both ways of
    // editing meet here.
    EXPECT_EQ(content->endpointText(true), QStringLiteral("Elves\nReligion"));
    EXPECT_EQ(content->title(), QStringLiteral("Elves → City Guard"));
    // The records at the two ends keep their own names. Naming an end changes the connection
    // alone.
    EXPECT_EQ(elves->name(), QStringLiteral("High Elves"));
    EXPECT_EQ(guard->name(), QStringLiteral("Guard"));

    // "Done" in edit mode keeps the type picked and drops the description typed.
    QTest::mouseClick(content->editButton(), Qt::LeftButton);
    pickInCombo(content->typePicker(), QStringLiteral("Enemies with"));
    QTest::keyClicks(content->descriptionField(), QStringLiteral("Lost words"));
    QTest::mouseClick(detail->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !detail->isVisible(); }));
    // The type was stored when it was picked, so closing without "Save" does not take it back,
    // while the description was still waiting and is dropped.
    EXPECT_EQ(link->connectionType(), ConnectionType::enemies);
    EXPECT_FALSE(link->connectionDescription());
    EXPECT_FALSE(context().hasChanges());
    QApplication::processEvents();

    // A delete that cannot be saved keeps the row; an add that cannot be saved keeps the sheet.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseGone BEFORE DELETE ON WorldbuildingConnection "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseNew BEFORE INSERT ON WorldbuildingConnection "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The row's Delete waits under the pointer, as a hover button (a key does not delete).
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    // Showing that nothing appears costs the full waiting time, so a short one is used here.
    EXPECT_FALSE(waitForModal<QMessageBox>(200)) << "no Delete key on the list";
    const QRect firstRow = list->visualRect(list->model()->index(0, 0));
    QTest::mouseMove(list->window()->windowHandle(), list->viewport()->mapTo(list->window(), firstRow.center()));
    auto* hoverDelete = list->viewport()->findChild<QToolButton*>(QStringLiteral("deleteRowButton"));
    ASSERT_TRUE(hoverDelete);
    ASSERT_TRUE(pumpUntil([&] { return hoverDelete->isVisible(); }));
    // There is one button for the whole list and it moves with the pointer, so its centre must lie
    // in the row that is about to be deleted.
    EXPECT_TRUE(firstRow.contains(hoverDelete->mapTo(list->viewport(), hoverDelete->rect().center())));
    EXPECT_EQ(hoverDelete->toolTip(), QStringLiteral("Delete"));
    QTest::mouseClick(hoverDelete, Qt::LeftButton);
    auto* confirm = waitForModal<QMessageBox>();
    ASSERT_TRUE(confirm);
    // A message box may carry the sentence as its main or its informative text, depending on how
    // the question is put together, so whichever is present is compared.
    EXPECT_EQ(confirm->informativeText().isEmpty() ? confirm->text() : confirm->informativeText(),
              QStringLiteral("This will permanently delete the connection between \"Elves\" and \"City Guard\"."));
    QTest::mouseClick(button(confirm, QStringLiteral("Delete Connection")), Qt::LeftButton);
    alert = waitForSaveError();
    ASSERT_TRUE(alert);
    alert->accept();
    QApplication::processEvents();
    // The record and its row are both back after the failed save, so the next step still finds one
    // connection.
    EXPECT_FALSE(link->isDeleted());
    EXPECT_EQ(list->model()->rowCount(), 1);

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    auto* sheet = waitForModal<AddConnectionSheet>();
    ASSERT_TRUE(sheet);
    // The picker shows the culture's current name, unlike the connection, which still says
    // "Elves". The same record is chosen for both ends, and the sheet allows it.
    pickInCombo(sheet->elementPicker(true), QStringLiteral("High Elves"));
    pickInCombo(sheet->elementPicker(false), QStringLiteral("High Elves"));
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    alert = waitForSaveError();
    ASSERT_TRUE(alert);
    alert->accept();
    QApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    // Still the one connection from the start: the refused one has not stayed behind in the
    // context.
    EXPECT_EQ(test::fetchAll<WorldbuildingConnection>(context()).size(), 1u);
    sheet->reject();
}

// The connection sheet as the graph opens it: fixed at 700 by 600; "Done", the trash, the title
// and "Edit" on one bar; a two-way link marked by the double-arrow symbol after the strength; in
// editing, the type and strength pickers 12 apart.
TEST_F(WorldbuildingWindowTest, TheConnectionSheetHasOneToolbarAFixedSizeAndTheTwoWaySymbol)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* elves = context().create<Culture>(QStringLiteral("Elves"));
    elves->documentId = book->documentId();
    auto* guard = context().create<Faction>(QStringLiteral("Guard"));
    guard->documentId = book->documentId();
    auto* link = context().create<WorldbuildingConnection>(
        WorldbuildingNodeType::culture, elves->id(), QStringLiteral("Elves"), WorldbuildingNodeType::faction,
        guard->id(), QStringLiteral("Guard"), ConnectionType::allies, ConnectionStrength::strong, book->documentId());
    // The link runs both ways, so the sheet has a mark to show and the switch in editing has a
    // state to flip.
    link->isBidirectional = true;
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    WorldbuildingGraphView* screen = openConnections(dashboard);
    ASSERT_TRUE(screen);
    QListView* list = screen->list();
    ASSERT_EQ(list->model()->rowCount(), 1);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    auto* detail = waitForModal<ConnectionDetailSheet>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->size(), QSize(700, 600));
    // Equal minimum and maximum sizes are what keeps the sheet from being resized.
    EXPECT_EQ(detail->minimumSize(), QSize(700, 600));
    EXPECT_EQ(detail->maximumSize(), QSize(700, 600)) << "not resizable";

    ConnectionDetailContent* content = detail->content();
    auto* title = content->findChild<ThemeLabel*>(QStringLiteral("connectionTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Elves → Guard"));
    // Converts a widget's rectangle to the coordinates of the sheet, as some of the widgets
    // compared belong to the content and others to the sheet itself.
    const auto inSheet = [detail](const QWidget* w) { return QRect(w->mapTo(detail, QPoint(0, 0)), w->size()); };
    // Listed in the order expected from left to right, so the loop can compare each one with the
    // one before it.
    const QWidget* bar[] = {detail->doneButton(), detail->deleteButton(), title, content->editButton()};
    for (int i = 1; i < 4; ++i) {
        EXPECT_LT(inSheet(bar[i - 1]).right(), inSheet(bar[i]).left()) << i;
        // Two vertical ranges overlap when each begins above the end of the other. The widgets
        // differ in height, so equal tops are not asked for.
        EXPECT_TRUE(inSheet(bar[i]).top() < inSheet(bar[0]).bottom() && inSheet(bar[0]).top() < inSheet(bar[i]).bottom())
            << "on the bar of \"Done\": " << i;
    }

    auto* strength = content->findChild<QWidget*>(QStringLiteral("connectionStrengthCapsule"));
    auto* mark = content->findChild<SymbolView*>(QStringLiteral("connectionBidirectionalMark"));
    ASSERT_TRUE(strength && mark);
    EXPECT_EQ(mark->symbol(), QStringLiteral("arrow.left.arrow.right"));
    // The right edge of a rectangle is its last pixel, so one more is subtracted. An edge at 99
    // and the mark at 112 are 12 apart.
    EXPECT_EQ(inSheet(mark).left() - inSheet(strength).right() - 1, 12);
    for (const QLabel* label : content->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QChar(0x21C4))) << "no text arrow";

    QTest::mouseClick(content->editButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(content->isEditing() && content->typePicker() && content->strengthPicker());
    EXPECT_EQ(inSheet(content->strengthPicker()).left() - inSheet(content->typePicker()).right() - 1, 12);
    EXPECT_EQ(content->editButton()->text(), QStringLiteral("Save"));
    // "Bidirectional" is a switch, flipped with a click.
    auto* both = dynamic_cast<SmallSwitch*>(content->bidirectionalSwitch());
    ASSERT_TRUE(both);
    EXPECT_EQ(both->accessibleName(), QStringLiteral("Bidirectional"));
    // The state is compared with what it was before the click, so the check holds whichever way
    // the switch starts.
    const bool was = both->isChecked();
    QTest::mouseClick(both, Qt::LeftButton);
    EXPECT_NE(both->isChecked(), was);
}

// Each list's batch bar names its own records, before selection mode and once in it.
TEST_F(WorldbuildingWindowTest, TheBatchBarNamesTheRecordsOfItsList)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    context().create<Language>(QStringLiteral("Old Tongue"))->documentId = book->documentId();
    context().create<HistoricalEra>(QStringLiteral("First Age"))->documentId = book->documentId();
    context().create<Species>(QStringLiteral("Fen Kin"))->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    // For each kind the text before selecting and the text while selecting. The rows cover a kind
    // whose prompt uses a shorter noun and one with no text before selecting.
    const struct {
        Category category;
        const char* hint;
        const char* prompt;
    } cases[] = {
        {Category::languages, "Need to move several language entries at once? Select multiple rows and transfer them together.",
         "Select language entries to batch transfer"},
        {Category::history, "Need to move several historical eras at once? Select multiple rows and transfer them together.",
         "Select eras to batch transfer"},
        // The species bar is Select Multiple alone, with nothing before it.
        {Category::species, "", "Select species entries to batch transfer"},
    };
    for (const auto& c : cases) {
        chooseCategory(dashboard, c.category);
        ScopedRecordListView* list = dashboard->currentList();
        ASSERT_TRUE(list);
        auto* text = list->batchBar()->findChild<QLabel*>(QStringLiteral("batchBarText"));
        ASSERT_TRUE(text);
        // The same label is read before and after the click, so it must be updated in place when
        // the selection starts.
        EXPECT_EQ(text->text(), QString::fromUtf8(c.hint));
        QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("selectMultipleButton")),
                          Qt::LeftButton);
        EXPECT_EQ(text->text(), QString::fromUtf8(c.prompt));
        // Selecting is left again before the next category is chosen, so each list is met in its
        // normal state.
        QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("cancelBatchButton")),
                          Qt::LeftButton);
    }
}

// The window's toolbar keeps the title clear of "Done"; the sidebar's counts read in both
// appearances.
TEST_F(WorldbuildingWindowTest, TheToolbarAndTheSidebarCountsAreLaidOutToBeRead)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    for (int i = 0; i < 3; ++i)
        context().create<Culture>(QStringLiteral("Culture %1").arg(i + 1))->documentId = book->documentId();
    context().create<WorldSetting>(QStringLiteral("Eldoria"))->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dashboard->window()));
    QLabel* title = nullptr;
    // The same word may stand on other labels of the window, so the title is the one that is a
    // direct child of the dashboard.
    for (QLabel* label : dashboard->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Worldbuilding") && label->parentWidget() == dashboard)
            title = label;
    ASSERT_TRUE(title);
    // Both widgets are children of the dashboard, so their positions can be compared as they are.
    EXPECT_GE(title->geometry().left() - dashboard->doneButton()->geometry().right(), 8);
    // The toolbar holds "Done" alone.
    QStringList toolbarButtons;
    for (QAbstractButton* button : dashboard->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        toolbarButtons << button->text();
    EXPECT_EQ(toolbarButtons, QStringList{QStringLiteral("Done")});

    // The header's buttons: the filled circle symbols in teal.
    WorldOverviewView* overview = dashboard->overview();
    // The header shows these buttons once it has a world to act on, which is why a world setting
    // was saved above.
    ASSERT_TRUE(pumpUntil([&] { return overview->editButton() && overview->transferButton(); }));
    // An icon does not tell which symbol it was made from, so the button's icon is compared pixel
    // by pixel with one drawn from the expected symbol in teal at the same size.
    const auto sameSymbol = [](QToolButton* button, const char* symbol) {
        const QSize side = button->iconSize();
        return button->icon().pixmap(side).toImage() ==
               SymbolIcon::icon(QString::fromLatin1(symbol), ThemeColor::named(u"teal")).pixmap(side).toImage();
    };
    EXPECT_TRUE(sameSymbol(overview->editButton(), "pencil.circle.fill"));
    EXPECT_TRUE(sameSymbol(overview->transferButton(), "arrow.left.arrow.right.circle.fill"));
    // The counter-check: the comparison can tell two symbols apart, so the two matches above mean
    // something.
    EXPECT_FALSE(sameSymbol(overview->editButton(), "square.and.pencil"));

    auto* sidebar = dashboard->findChild<QListWidget*>(QStringLiteral("categorySidebar"));
    ASSERT_TRUE(sidebar);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QApplication::setPalette(Appearance::palette(scheme));
        QApplication::processEvents();
        const QList<QListWidgetItem*> cultures = sidebar->findItems(QStringLiteral("Cultures"), Qt::MatchExactly);
        ASSERT_EQ(cultures.size(), 1);
        const QRect row = sidebar->visualItemRect(cultures.front());
        // One line of name: 6 above and below the taller of the name and the 24-point frame.
        EXPECT_EQ(row.height(), std::max(QFontMetrics(sidebar->font()).lineSpacing(), 24) + 12);
        // The grab covers this row alone, so positions in the picture count from the row's corner,
        // in device pixels.
        const QImage shot = sidebar->viewport()->grab(row).toImage();
        const double ratio = shot.devicePixelRatio();
        // A point near the corner gives the colour of the bare row. Whatever differs from it
        // counts as drawn.
        const QColor behind = shot.pixelColor(int(2 * ratio), int(2 * ratio));
        // Takes a column in the units of the layout and scales it, while the rows are walked in
        // device pixels, so no line of the picture is skipped.
        const auto inkedColumn = [&](int x) {
            for (int y = 0; y < shot.height(); ++y)
                if (shot.pixelColor(int(x * ratio), y) != behind)
                    return true;
            return false;
        };
        // The name begins 12 after the symbol's 24-point frame, which starts 8 into the row.
        int nameStart = -1;
        // The search begins after the symbol's frame, at 32, and ends at the middle of the row, so
        // neither the symbol nor the count can be taken for the name. Finding nothing leaves -1,
        // which fails the check below.
        for (int x = 8 + 24; x < row.width() / 2 && nameStart < 0; ++x)
            if (inkedColumn(x))
                nameStart = x;
        EXPECT_GE(nameStart, 8 + 24 + 12);
        // Two points of room, because a letter may begin a little to the right of where its text
        // is placed.
        EXPECT_LE(nameStart, 8 + 24 + 12 + 2);
        // The count's capsule is the tertiary surface, in the dark as in the light.
        const QColor capsule = shot.pixelColor(int((row.width() - 8 - 4) * ratio), int(row.height() / 2 * ratio));
        // The sample was taken 4 inside the capsule, which ends 8 before the right edge of the
        // row, so it shows the capsule's own colour and not the digits.
        const QColor tertiary = AppTheme::Colors::backgroundTertiary.resolve(sidebar->palette());
        // The three channel differences are added up and may reach 6 in all, which allows for
        // rounding where colours are blended.
        EXPECT_LE(std::abs(capsule.red() - tertiary.red()) + std::abs(capsule.green() - tertiary.green()) +
                      std::abs(capsule.blue() - tertiary.blue()),
                  6)
            << capsule.name().toStdString() << " for " << tertiary.name().toStdString();
    }
    // The palette is shared by the application, so the light one is put back for whatever runs
    // next.
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
}

// The series id of a window stays in force after its series record is deleted: the window and its
// lists keep to that id's bible and books (here the book that still names the id) and never fall
// back to every record of the store.
TEST_F(WorldbuildingWindowTest, AWindowOnADeletedSeriesKeepsToThatIdsBibleAndBooks)
{
    Manuscript* book = createBookInSaga(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // The id is copied now, because the record it comes from is deleted halfway through.
    const QString sagaId = saga->id();
    const QString seriesScope = QStringLiteral("series:") + sagaId;
    // Three systems with three kinds of owner: the book, the bible and none. Each stage of the
    // test counts a different share of them.
    context().create<MagicSystem>(QStringLiteral("Runecraft"))->documentId = book->documentId();
    context().create<MagicSystem>(QStringLiteral("Bible Weave"))->series = saga;
    context().create<MagicSystem>(QStringLiteral("Loose Weave"));
    // A world without any scope. It would head the page if the window ever fell back to showing
    // the whole store.
    context().create<WorldSetting>(QStringLiteral("Nowhere"));
    ASSERT_TRUE(context().save());
    auto* dashboard =
        qobject_cast<WorldbuildingDashboard*>(ToolWindowHost::shared().open(WindowScenes::worldbuilding, seriesScope));
    ASSERT_TRUE(dashboard);
    // The book's system and the bible's. The loose one is left out even while the series still
    // exists.
    EXPECT_EQ(dashboard->state().count(Category::magic), 2);

    context().remove(saga);
    // The fixture's pointer refers to the record just removed, so it is cleared before anything
    // can use it.
    saga = nullptr;
    ASSERT_TRUE(context().save());
    ASSERT_EQ(book->seriesId(), sagaId) << "the book still names the id";
    const auto expectKeepsToTheId = [&](WorldbuildingDashboard* window) {
        WorldOverviewView* overview = window->overview();
        // The count falls from two to one: "Runecraft" still belongs through its book, which names
        // the id, while "Bible Weave" was tied to the record that is gone. A count of three would
        // mean that the whole store is shown.
        ASSERT_TRUE(pumpUntil([&] { return window->state().count(Category::magic) == 1; }))
            << window->state().count(Category::magic);
        EXPECT_EQ(overview->categoryCard(Category::magic)->countText(), QStringLiteral("1"));
        // No world of that id: the prompt, not the world of no scope.
        EXPECT_TRUE(overview->createButton());
        EXPECT_FALSE(window->state().currentWorldSetting());
        QStringList chips;
        for (FilterChip* chip : overview->scopeChips())
            chips << chip->text();
        EXPECT_EQ(chips, (QStringList{"Series Bible", "All Referenced"}));
        chooseCategory(window, Category::magic);
        ScopedRecordListView* list = window->currentList();
        ASSERT_TRUE(list);
        EXPECT_EQ(rows(list->list()), QStringList{"Runecraft"});
        // The label of the row is the title of its book, so the book can still be found from the
        // id alone.
        EXPECT_EQ(list->state().scopeLabel(*list->state().displayed().front()), QStringLiteral("Book One"));
        EXPECT_EQ(list->scopeChips().size(), 2u);
        // Leaves the window on its overview, as it was found, so that the same checks can be run
        // on another window.
        chooseCategory(window, Category::overview);
    };
    ASSERT_NO_FATAL_FAILURE(expectKeepsToTheId(dashboard));

    // A window opened afresh on that id reads the same.
    QTest::mouseClick(dashboard->doneButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !ToolWindowHost::shared().window(WindowScenes::worldbuilding, seriesScope); }));
    // The old window has been watched through the deletion and could have kept earlier state. This
    // one has nothing but the id to go by.
    auto* reopened =
        qobject_cast<WorldbuildingDashboard*>(ToolWindowHost::shared().open(WindowScenes::worldbuilding, seriesScope));
    ASSERT_TRUE(reopened);
    ASSERT_NO_FATAL_FAILURE(expectKeepsToTheId(reopened));
}

// A book whose stored series id names no series record: the list still stands in that series
// (its chips and batch bar), offers the series bible for the book's culture alone and in a
// batch, and each then says the series could not be resolved, moving nothing.
TEST_F(WorldbuildingWindowTest, ABookOfAMissingSeriesOffersTheBibleAndSaysItCannotBeResolved)
{
    Manuscript* book = createBook(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // Just the id is set and no link to a record, which is the state of a book whose series cannot
    // be found.
    book->seriesId = std::optional<QString>(QStringLiteral("NO-SUCH-SERIES"));
    auto* ash = context().create<Culture>(QStringLiteral("Ash"));
    ash->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::cultures);
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    QListView* rowsView = list->list();
    ASSERT_EQ(rows(rowsView), QStringList{"Ash"});
    QStringList chips;
    for (FilterChip* chip : list->scopeChips())
        chips << chip->text();
    // The chips are those of a book in a series, so the id alone decides them and not whether its
    // record exists.
    EXPECT_EQ(chips, (QStringList{"Series Bible", "This Book", "All Referenced"}));
    ASSERT_TRUE(list->batchBar()->isVisible());

    // Used after the single move and after the batch copy. It waits for the refusal, dismisses it
    // and then checks that the culture still belongs to the book and that no second one was made.
    const auto expectUnresolvedAlert = [&] {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            box = list->transferDialogs().currentDialog();
            return box && box->isVisible() && box->text() == QStringLiteral("Transfer Unavailable");
        }));
        EXPECT_EQ(box->informativeText(), QStringLiteral("The current series could not be resolved."));
        QTest::mouseClick(button(box, QStringLiteral("OK")), Qt::LeftButton);
        // The message is cleared from the state when the alert is dismissed. Waiting for that
        // keeps the next transfer from meeting the old message.
        ASSERT_TRUE(pumpUntil([&] { return !list->state().transfers().errorMessage(); }));
        EXPECT_EQ(ash->documentId(), book->documentId());
        EXPECT_FALSE(ash->series());
        EXPECT_EQ(test::fetchAll<Culture>(context()).size(), 1u);
    };

    const QStringList entries = rowMenuEntries(rowsView, QStringLiteral("Ash"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Copy to Series Bible"))) << entries.join(u'|').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Move to Series Bible"))) << entries.join(u'|').toStdString();
    ASSERT_TRUE(pickFromRowMenu(rowsView, QStringLiteral("Ash"), QStringLiteral("Move to Series Bible")));
    ASSERT_NO_FATAL_FAILURE(expectUnresolvedAlert());

    QTest::mouseClick(list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("selectMultipleButton")),
                      Qt::LeftButton);
    clickRow(rowsView, QStringLiteral("Ash"));
    auto* transfer = list->batchBar()->findChild<QAbstractButton*>(QStringLiteral("transferSelectedButton"));
    // The transfer button needs at least one selected row, so its becoming enabled shows that the
    // click marked the culture.
    ASSERT_TRUE(pumpUntil([&] { return transfer->isEnabled(); }));
    QTest::mouseClick(transfer, Qt::LeftButton);
    QMessageBox* actions = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        actions = list->transferDialogs().currentDialog();
        // With one record selected the noun is in the singular, unlike the batch of three in the
        // test of cultures.
        return actions && actions->isVisible() && actions->text() == QStringLiteral("Transfer Selected Culture");
    }));
    ASSERT_TRUE(button(actions, QStringLiteral("Copy Selected to Series Bible")));
    QTest::mouseClick(button(actions, QStringLiteral("Copy Selected to Series Bible")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(expectUnresolvedAlert());
    // A refused batch keeps the mode and the selection, so the author can choose something else
    // for the same records. A batch that succeeds leaves the mode.
    EXPECT_TRUE(list->state().transfers().isBatchSelecting());
    EXPECT_TRUE(list->state().transfers().isSelected(ash->id()));
}

// Ctrl+click on the selected category leaves no row selected and shows the overview; a card
// selects its row again.
TEST_F(WorldbuildingWindowTest, DeselectingTheCategoryShowsTheOverviewWithNoRowSelected)
{
    ASSERT_TRUE(createBookInSaga(QStringLiteral("Book One")));
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dashboard->window()));
    chooseCategory(dashboard, Category::magic);
    ASSERT_TRUE(dashboard->currentList());
    QListWidget* sidebar = dashboard->sidebar();
    // The row is found by its visible name. One match is required, so that the click below is
    // certain to hit the selected category.
    const QList<QListWidgetItem*> magic = sidebar->findItems(QStringLiteral("Magic Systems"), Qt::MatchExactly);
    ASSERT_EQ(magic.size(), 1);
    // A plain click would select the row again, while Ctrl with a click takes the selection away
    // from it.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      sidebar->visualItemRect(magic.front()).center());
    QApplication::processEvents();
    EXPECT_FALSE(dashboard->currentList());
    EXPECT_TRUE(dashboard->overview()->isVisible());
    // The sidebar's selection is empty and not set to the overview. The state keeps the two apart,
    // although both show the same page.
    EXPECT_EQ(dashboard->state().sidebarSelection(), std::nullopt);
    EXPECT_TRUE(sidebar->selectedItems().isEmpty());

    QTest::mouseClick(dashboard->overview()->categoryCard(Category::lore), Qt::LeftButton);
    ASSERT_TRUE(dashboard->currentList());
    // The row of the opened category is the one selected, so the sidebar recovers from having had
    // no selection.
    ASSERT_EQ(sidebar->selectedItems().size(), 1);
    EXPECT_EQ(sidebar->selectedItems().front()->text(), QStringLiteral("Lore"));
}

// The overview of a book that joins the series while the window is open: the prompt card as wide
// as its message on one line, the shortcut cards with their symbol, title and subtitle and
// nothing else, the chips' titles following the series, and the "Series Bible" badge padded as
// the chips beside it.
TEST_F(WorldbuildingWindowTest, TheOverviewDrawsItsCardsAndBadgeAndItsChipsFollowTheSeries)
{
    // The book is made outside the series, so that the test can let it join while the window is
    // open.
    Manuscript* book = createBook(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    dashboard->window()->resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dashboard->window()));
    WorldOverviewView* overview = dashboard->overview();

    ASSERT_TRUE(overview->header());
    auto* message = overview->header()->findChild<ThemeLabel*>(QStringLiteral("emptyPromptMessage"));
    ASSERT_TRUE(message);
    // The label gets its final width from the layout after it is shown, so the measurements wait
    // until it has one.
    ASSERT_TRUE(pumpUntil([&] { return message->isVisible() && message->width() > 0; }));
    QApplication::processEvents();
    // The label is at least as wide as its whole text on a single line, so nothing has to wrap.
    // The height below confirms it from the other side.
    EXPECT_GE(message->width(), QFontMetrics(message->font()).horizontalAdvance(message->text()));
    EXPECT_LT(message->height(), 2 * QFontMetrics(message->font()).lineSpacing()) << "one line";

    // The symbol expected for each title. A card with a title not in this table stops the test, so
    // a new shortcut has to be added here too.
    const std::map<QString, QString> shortcuts = {
        {QStringLiteral("Characters"), QStringLiteral("person.3.fill")},
        {QStringLiteral("Timeline"), QStringLiteral("calendar.day.timeline.left")},
        {QStringLiteral("Relationships"), QStringLiteral("point.3.connected.trianglepath.dotted")},
    };
    // The loop over the cards would pass with nothing to check if there were none.
    ASSERT_FALSE(overview->shortcutCards().empty());
    for (QWidget* widget : overview->shortcutCards()) {
        auto* card = qobject_cast<WorldOverviewShortcutCard*>(widget);
        ASSERT_TRUE(card);
        SCOPED_TRACE(card->title().toStdString());
        ASSERT_TRUE(shortcuts.count(card->title()));
        // The tool's symbol alone, on no tile and with no chevron after the texts.
        const auto symbols = card->findChildren<SymbolView*>();
        ASSERT_EQ(symbols.size(), 1);
        EXPECT_EQ(symbols.front()->symbol(), shortcuts.at(card->title()));
        // The symbol sits directly in the card. A tile behind it would be a widget in between.
        EXPECT_EQ(symbols.front()->parentWidget(), card);
        EXPECT_EQ(card->subtitleLabel()->color(), AppTheme::Colors::textTertiary);
        // The bottom of the title is its last row of pixels, so one more is subtracted to get the
        // space of 6.
        EXPECT_EQ(card->subtitleLabel()->geometry().top() - card->titleLabel()->geometry().bottom() - 1, 6);
    }

    const auto chipTitles = [&] {
        QStringList titles;
        for (FilterChip* chip : overview->scopeChips())
            titles << chip->text();
        return titles;
    };
    auto* scopeBar = overview->findChild<QWidget*>(QStringLiteral("worldScopeBar"));
    ASSERT_TRUE(scopeBar);
    // A book without a series has a single scope, so there is nothing to choose and the bar is
    // hidden.
    EXPECT_FALSE(scopeBar->isVisible());
    // This world is not saved here. The save inside joinSaga writes it together with the book's
    // new series, so the window learns of both at once.
    auto* bibleWorld = context().create<WorldSetting>(QStringLiteral("Aster"));
    bibleWorld->series = saga;
    joinSaga(book);
    ASSERT_TRUE(pumpUntil([&] { return scopeBar->isVisible(); }));
    EXPECT_EQ(chipTitles(), (QStringList{"Series Bible", "This Book", "All Referenced"}));

    ASSERT_TRUE(pumpUntil([&] { return overview->header()->findChild<CapsuleLabel*>(QStringLiteral("seriesBibleBadge")); }));
    auto* badge = overview->header()->findChild<CapsuleLabel*>(QStringLiteral("seriesBibleBadge"));
    const QFontMetricsF metrics(badge->font());
    // The text plus 24 in width and 12 in height, rounded up to whole points so that nothing is
    // cut off. A text of 78.3 gives 102.3 and therefore 103.
    EXPECT_EQ(badge->sizeHint(), QSize(int(std::ceil(metrics.horizontalAdvance(badge->text()) + 24)),
                                       int(std::ceil(metrics.height() + 12))));
}

// A list open on a book that joins the series: its chips read "This Book", no longer "This
// Document".
TEST_F(WorldbuildingWindowTest, AListsChipTitlesFollowTheSeries)
{
    Manuscript* book = createBook(QStringLiteral("Book One"));
    ASSERT_TRUE(book);
    // A saved record keeps the page out of its empty state, which for magic systems would hide the
    // chips.
    context().create<MagicSystem>(QStringLiteral("Runecraft"))->documentId = book->documentId();
    ASSERT_TRUE(context().save());
    auto* dashboard = openWorldbuilding();
    ASSERT_TRUE(dashboard);
    chooseCategory(dashboard, Category::magic);
    ScopedRecordListView* list = dashboard->currentList();
    ASSERT_TRUE(list);
    joinSaga(book);
    // Three chips alone would not be enough, because they can exist while hidden, so the first
    // must also be visible before the titles are read.
    ASSERT_TRUE(pumpUntil([&] { return list->scopeChips().size() == 3u && list->scopeChips()[0]->isVisible(); }));
    QStringList titles;
    for (auto* chip : list->scopeChips())
        titles << chip->text();
    EXPECT_EQ(titles, (QStringList{"Series Bible", "This Book", "All Referenced"}));
}
