// A book's story memory and story structure inside the main window as the application builds
// it: the memory section of the Story Bible tab (new, edit, pin, archive; accept, review and
// dismiss a suggestion; a refused save shown and taken back), and the plan list of the Overview
// opening the story-structure window (the planner) through the tool-window host: a structure
// chosen and answered, plans renamed, duplicated, activated and deleted, and the empty worksheet
// saved through its panel and read back with pdftotext.

#include "theme/StyledButton.h"
#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/CommandLineRequest.h"
#include "app/MainWindow.h"
#include "app/ToolWindowHost.h"
#include "models/ModelSchema.h"
#include "models/story/StoryMemoryEntry.h"
#include "models/story/StoryMemorySuggestion.h"
#include "models/story/StoryStructurePlan.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/windows/WindowScenes.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/OutsideReaders.h"
#include "support/StoreFile.h"
#include "theme/ThemeLabel.h"
#include "viewmodels/MainWindowState.h"
#include "views/main/MainContentView.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/series/SeriesWorkspaceView.h"
#include "views/story/StoryMemoryEditorSheet.h"
#include "views/story/StoryMemorySection.h"
#include "views/story/StoryStructurePlannerView.h"
#include "views/story/StoryStructureSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <system_error>

using namespace mirefell;
using Tab = ManuscriptWorkspaceTab;

namespace story_memory_and_structure_tests {

// Drives a real main window with synthesized mouse and keyboard input over a store file in the
// test's own folder, then checks the widgets and the model objects behind them. SetUp builds
// library, store and application in that order; openBook ties a document to its book record and
// opens the workspace, and onPage and shown find the widgets that then appear. The tests read
// through the same main context they hand to the application, so record pointers fetched early
// stay useful across later clicks. Where being on disk matters, a test opens the store file a
// second time instead.
class StoryPlanningTest : public test::LibraryFolderTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which is
    // why TearDown never touches app or container: either may still be null.
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        // The store has to be a real file: refuse() and allow() reach it through storePath, and
        // some tests open that path again to read back what was written.
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        context().setAutosaveInterval(0);
        // The application is handed references to the library and the container, not ownership, so
        // both must exist before it and outlive it.
        app = std::make_unique<ApplicationWindow>(*library, *container);
        window().resize(1300, 900);
        window().show();
        // Tests ask widgets whether they are visible and click at positions inside them, which
        // means little until the window is on screen. Activation follows because keyboard focus
        // belongs to the active window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
    }
    // Runs while the window, context and library still exist, since the fixture's members are
    // destroyed only afterwards. Dialogs go first, then the tool windows: the host comes from a
    // static accessor and is not owned by the fixture, so a planner left open could carry over
    // into the next test.
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        ToolWindowHost::shared().closeAll();
        QApplication::processEvents();
    }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    store::ModelContext& context() { return container->mainContext(); }
    // Asks the window afresh on each call, because the content view can swap its page. The result
    // may be null before a book is open, which openBook waits out.
    ManuscriptWorkspaceView* workspace() { return window().shell()->content()->manuscriptWorkspace(); }

    // Creates a document, gives it a book record, optionally files it under a new series, and
    // opens it. Returns the canonical id that the records store as documentId. Its checks are
    // EXPECTs because GoogleTest's ASSERT macros need a void function, so after a failure the
    // caller still runs on.
    QString openBook(const QString& title, bool inSeries)
    {
        const WritingDocument created = library->createDocument(title, true);
        const QString id = Uuid::canonical(created.id);
        // The library may already keep a book record for the new document.
        Manuscript* book = nullptr;
        // Matches on the document id, not on the title, so a record without a document id is
        // passed over. Creating a record without looking first could leave two for one document.
        for (Manuscript* m : test::fetchAll<Manuscript>(context()))
            if (m->documentId() == id)
                book = m;
        if (!book) {
            book = context().create<Manuscript>(title);
            book->documentId = std::optional<QString>(id);
        }
        // The relation and the stored id are set together so that both name the same series. saga
        // stays null for a book opened without one.
        if (inSeries) {
            saga = context().create<WritingSeries>(QStringLiteral("Saga"));
            book->series = saga;
            book->seriesId = std::optional<QString>(saga->id());
        }
        // Saved before the workspace opens, so the book record and its series are already in the
        // store file when the page is built.
        EXPECT_TRUE(context().save());
        state().openManuscriptWorkspace(id, title);
        EXPECT_TRUE(test::pumpUntil([&] { return workspace() && workspace()->isVisible(); }, 5000));
        return id;
    }
    void clickTab(Tab tab)
    {
        QTest::mouseClick(workspace()->tabButton(tab), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Finds the first T on the current tab page. The search is repeated on every poll because the
    // page may not be built yet or may be replaced. When time runs out the failure is recorded and
    // the last result returned, which can be a hidden widget, so a caller's null check alone does
    // not prove visibility.
    template <class T>
    T* onPage()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::pumpUntil([&] {
            QWidget* page = workspace()->tabPage();
            found = page ? page->findChild<T*>() : nullptr;
            return found && found->isVisible();
        }, 5000));
        return found;
    }
    // Finds a visible top-level window of type T. An empty name accepts any object name; a name
    // tells one message box from another. Windows already closed but not yet destroyed are skipped
    // by the visibility test, and if several match, the last one in the list wins.
    template <class T>
    T* shown(const QString& name = QString())
    {
        T* found = nullptr;
        EXPECT_TRUE(test::pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
                    found = t;
            return found != nullptr;
        }, 3000));
        return found;
    }
    // A disabled widget swallows a mouse click without a sign, so the state is checked first and a
    // failure names the widget. ASSERT returns from this helper only; the calling test goes on.
    static void click(QWidget* widget)
    {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        QApplication::processEvents();
    }
    // Opens the popup `anchor` shows and clicks its item, as the author would with the mouse.
    static bool chooseFromPopup(QWidget* anchor, const QString& item)
    {
        bool chosen = false;
        // The timer is set before the click because a menu may run its own event loop inside that
        // click, which then does not return until the menu closes. The timer fires within that
        // loop and works the menu from there.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The text must match exactly and the item must be enabled. Asking for "Make Active"
            // on the plan that is already active finds nothing, so the menu is closed and the
            // result is false.
            for (QAction* action : menu->actions())
                if (action->text() == item && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    chosen = true;
                    return;
                }
            // Without this, a menu lacking the item would stay open and could hold up the click
            // that opened it.
            menu->close();
        });
        QTest::mouseClick(anchor, Qt::LeftButton, {}, QPoint(anchor->width() / 2, anchor->height() / 2));
        // Two waits: the first ends when the item is taken or no popup is left, the second when
        // the menu has really gone. An open popup grabs the mouse, so the caller's next click
        // would land on it.
        EXPECT_TRUE(test::pumpUntil([&] { return chosen || !QApplication::activePopupWidget(); }, 2000));
        EXPECT_TRUE(test::pumpUntil([&] { return !QApplication::activePopupWidget(); }, 2000));
        QApplication::processEvents();
        return chosen;
    }
    // Lists a menu's texts without triggering anything, using the same timer-before-click order as
    // chooseFromPopup. A separator is listed as "|", so an action, a separator and another action
    // give three items. An empty result counts as a failure.
    static QStringList menuItems(QWidget* anchor)
    {
        QStringList items;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    items << (action->isSeparator() ? QStringLiteral("|") : action->text());
                menu->close();
            }
        });
        QTest::mouseClick(anchor, Qt::LeftButton, {}, QPoint(anchor->width() / 2, anchor->height() / 2));
        EXPECT_TRUE(test::pumpUntil([&] { return !items.isEmpty(); }, 2000));
        QApplication::processEvents();
        return items;
    }
    // Makes writes to one table fail at the database while the application runs unchanged. Both
    // INSERT and UPDATE are blocked, since a save may need either; deletes still pass. The name is
    // pasted into the SQL unquoted, so it must be a plain table name: "StoryMemoryEntry" gives the
    // triggers refuseInsStoryMemoryEntry and refuseUpdStoryMemoryEntry.
    void refuse(const char* table)
    {
        const QByteArray sql = QByteArray("CREATE TRIGGER refuseIns") + table + " BEFORE INSERT ON " + table
            + " BEGIN SELECT RAISE(ABORT, 'disk full'); END; CREATE TRIGGER refuseUpd" + table + " BEFORE UPDATE ON "
            + table + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
        ASSERT_TRUE(test::execOnStoreFile(storePath, sql.constData()));
    }
    // Undoes refuse() for the same table by dropping the two triggers by name. There is no IF
    // EXISTS, so SQLite rejects the statement if refuse() was not called first.
    void allow(const char* table)
    {
        ASSERT_TRUE(test::execOnStoreFile(
            storePath, (QByteArray("DROP TRIGGER refuseIns") + table + "; DROP TRIGGER refuseUpd" + table).constData()));
    }
    // Reads through the application's main context, archived entries included, so it shows the
    // live records and is no proof of what is on disk. Callers index the result as creation order:
    // [0] is the first memory written, [1] the second.
    std::vector<StoryMemoryEntry*> storedEntries()
    {
        return test::fetchAll<StoryMemoryEntry>(context());
    }
    // Fills the open memory sheet with the keyboard and saves with the mouse.
    void writeMemory(const QString& title, const QString& body, bool pin, std::optional<int> scopeIndex = std::nullopt)
    {
        auto* sheet = shown<StoryMemoryEditorSheet>();
        ASSERT_TRUE(sheet);
        sheet->titleField()->setFocus();
        // Selecting everything first makes the typing replace what is there. When an existing
        // memory is edited, "Tides" would otherwise become "TidesTides".
        QTest::keyClick(sheet->titleField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sheet->titleField(), title);
        // Sends a single key press: index 1 moves one step down, any other value one step up. That
        // is enough for a picker with the book first and the series second, 1 going from book to
        // series and 0 going back. Without an index the sheet's own choice stands, and the picker
        // may be absent.
        if (scopeIndex) {
            ASSERT_TRUE(sheet->scopePicker());
            sheet->scopePicker()->setFocus();
            QTest::keyClick(sheet->scopePicker(), *scopeIndex == 1 ? Qt::Key_Down : Qt::Key_Up);
        }
        // pin is the wanted end state, not a toggle. Space flips the switch, so it is pressed only
        // when the switch differs; pressing it regardless would unpin a memory that should stay
        // pinned.
        if (pin != sheet->pinSwitch()->isChecked()) {
            sheet->pinSwitch()->setFocus();
            QTest::keyClick(sheet->pinSwitch(), Qt::Key_Space);
        }
        sheet->bodyEditor()->setFocus();
        QTest::keyClick(sheet->bodyEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sheet->bodyEditor(), body);
        // The sheet may destroy itself on closing, which would leave a plain pointer dangling. The
        // guarded pointer turns null then, and the wait accepts either a destroyed or a hidden
        // sheet.
        QPointer<StoryMemoryEditorSheet> open(sheet);
        click(sheet->saveButton());
        EXPECT_TRUE(test::pumpUntil([&] { return !open || !open->isVisible(); }, 2000));
    }

    // Declaration order matters: members are destroyed in reverse, so the application goes first,
    // then the container, then the library it refers to.
    std::unique_ptr<DocumentManager> library;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    // Set by openBook only when a series is asked for. The record is created by the context, and
    // the fixture does not delete it.
    WritingSeries* saga = nullptr;
};

// The book needs a series here because the sheet offers a scope choice only then. Two memories are
// followed through: the pinned "Lighthouse", which ends archived, and "Tides", which moves from
// the book to the series and back.
TEST_F(StoryPlanningTest, MemoriesAreWrittenPinnedEditedAndArchivedInABookOfASeries)
{
    const QString id = openBook(QStringLiteral("Harbour Lights"), true);
    clickTab(Tab::storyBible);
    auto* section = onPage<StoryMemorySection>();
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->state()->configuration().allowsSeriesScope);
    EXPECT_TRUE(section->emptyState() && section->emptyState()->isVisible());

    // Keyboard alone: Tab to "New Memory" is the same as a click; Space presses it.
    section->newMemoryButton()->setFocus();
    QTest::keyClick(section->newMemoryButton(), Qt::Key_Space);
    auto* sheet = shown<StoryMemoryEditorSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Memory"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // Spaces, a line break and another space leave the editor non-empty, so a check for empty text
    // alone would wrongly enable Save.
    QTest::keyClicks(sheet->bodyEditor(), QStringLiteral("  "));
    QTest::keyClick(sheet->bodyEditor(), Qt::Key_Return);
    QTest::keyClicks(sheet->bodyEditor(), QStringLiteral(" "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled()); // blank details keep Save off
    // The title is typed with two spaces on each side and expected back as "Lighthouse", so saving
    // trims it. The blanks typed into the details above are selected and overwritten.
    writeMemory(QStringLiteral("  Lighthouse  "), QStringLiteral("The lamp has been dark for ten years."), true);
    auto entries = storedEntries();
    ASSERT_EQ(entries.size(), 1u);
    StoryMemoryEntry* lamp = entries[0];
    EXPECT_EQ(lamp->title(), QStringLiteral("Lighthouse"));
    EXPECT_TRUE(lamp->isPinned());
    EXPECT_EQ(lamp->documentId(), id);

    // Filed under the series through "Applies to": the series id and no book id.
    click(section->newMemoryButton());
    writeMemory(QStringLiteral("Tides"), QStringLiteral("Spring tides flood the lower town."), false, 1);
    entries = storedEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->scope(), StoryMemoryScope::series);
    EXPECT_EQ(entries[1]->seriesId(), saga->id());
    EXPECT_EQ(entries[1]->documentId(), std::nullopt);
    ASSERT_TRUE(section->entryRow(entries[1]->id()));
    EXPECT_EQ(section->shownEntryIds(), (QStringList{lamp->id(), entries[1]->id()})); // pinned first

    // Edit from the row's menu: back to "This Manuscript" takes the book's id, so it stays here.
    ASSERT_TRUE(chooseFromPopup(section->entryRow(entries[1]->id())->findChild<QToolButton*>(QStringLiteral("entryActionsButton")),
                                QStringLiteral("Edit")));
    sheet = shown<StoryMemoryEditorSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Memory"));
    writeMemory(QStringLiteral("Tides"), QStringLiteral("Spring tides flood the lower town twice a year."), false, 0);
    // entries was not fetched again after the edit, so this reads the same record as before:
    // editing changes it in place. Scope and ids move together, the book id coming back as the
    // series id is cleared.
    EXPECT_EQ(entries[1]->documentId(), id);
    EXPECT_EQ(entries[1]->seriesId(), std::nullopt);
    EXPECT_TRUE(section->entryRow(entries[1]->id()));

    // Archive: Cancel leaves it; Archive takes it out of the section.
    const QDateTime stamp = lamp->updatedAt();
    ASSERT_TRUE(chooseFromPopup(section->entryRow(lamp->id())->findChild<QToolButton*>(QStringLiteral("entryActionsButton")),
                                QStringLiteral("Archive")));
    auto* confirm = shown<QMessageBox>(QStringLiteral("archiveMemoryConfirmation"));
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QStringLiteral("Lighthouse will be removed from active Story Memory. It will not be sent to AI context."));
    click(confirm->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    // The time noted before the menu opened must be unchanged, which shows that cancelling does
    // not touch the record at all, beyond leaving it unarchived.
    EXPECT_EQ(lamp->updatedAt(), stamp);
    EXPECT_FALSE(lamp->archivedAt());
    ASSERT_TRUE(chooseFromPopup(section->entryRow(lamp->id())->findChild<QToolButton*>(QStringLiteral("entryActionsButton")),
                                QStringLiteral("Archive")));
    // The second Archive opens a confirmation of its own, so it is looked up again; the first was
    // closed by Cancel and may no longer exist.
    confirm = shown<QMessageBox>(QStringLiteral("archiveMemoryConfirmation"));
    ASSERT_TRUE(confirm);
    click(confirm->findChild<QPushButton*>(QStringLiteral("archiveButton")));
    // Archiving stamps the record with a time and keeps it. Only its row leaves the section, which
    // is why lamp can still be read here.
    EXPECT_TRUE(lamp->archivedAt());
    EXPECT_FALSE(section->entryRow(lamp->id()));
    // A second container on the same file sees only what was saved. Both memories come back, and
    // only "Lighthouse" carries an archive time, so the count is 1 + 0 = 1.
    auto reopened = test::openModelStore(storePath);
    int archived = 0;
    for (auto* e : test::fetchAll<StoryMemoryEntry>(reopened->mainContext()))
        archived += e->archivedAt() ? 1 : 0;
    EXPECT_EQ(archived, 1);
}

TEST_F(StoryPlanningTest, SuggestionsAreAcceptedReviewedAndDismissedAndARefusedSaveIsTakenBack)
{
    const QString id = openBook(QStringLiteral("Harbour Lights"), false);
    auto* plain = context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, id, std::nullopt,
                                                          StoryMemoryCategory::canon, QStringLiteral("Ferry"),
                                                          QStringLiteral("The ferry runs at dawn."), QStringLiteral("Seen in chapter 2"));
    auto* review = context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, id, std::nullopt,
                                                           StoryMemoryCategory::constraint, QStringLiteral("Curfew"),
                                                           QStringLiteral("No one walks after dark."));
    auto* noise = context().create<StoryMemorySuggestion>(StoryMemoryScope::manuscript, id, std::nullopt,
                                                          StoryMemoryCategory::openQuestion, QStringLiteral("Gulls"),
                                                          QStringLiteral("Why so many gulls?"));
    // Saving the three suggestions first means that the later check for unsaved changes speaks for
    // the refused accept alone.
    ASSERT_TRUE(context().save());
    clickTab(Tab::storyBible);
    auto* section = onPage<StoryMemorySection>();
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->suggestionsList());
    ASSERT_TRUE(section->suggestionRow(plain->id()));
    ASSERT_TRUE(section->suggestionRow(review->id()));
    ASSERT_TRUE(section->suggestionRow(noise->id()));
    // These accessors return null for a part that is not shown. Pending suggestions are enough to
    // replace the empty state, even though there are no entries to list.
    EXPECT_FALSE(section->emptyState());
    EXPECT_FALSE(section->entriesList());

    // A refused save: the error line shows, the suggestion stays pending and no entry exists.
    refuse("StoryMemoryEntry");
    // Accepting touches two records, a new entry and the suggestion's status. Only the entry's
    // table refuses writes, yet the suggestion must stay pending too: both changes hold or neither
    // does.
    click(section->suggestionRow(plain->id())->findChild<QPushButton*>(QStringLiteral("acceptButton")));
    EXPECT_EQ(section->errorLine()->text(), QStringLiteral("Couldn't accept this memory suggestion."));
    EXPECT_TRUE(section->errorLine()->isVisible());
    EXPECT_EQ(plain->status(), StoryMemorySuggestionStatus::pending);
    EXPECT_TRUE(storedEntries().empty());
    EXPECT_TRUE(section->suggestionRow(plain->id()));
    // Nothing half-done may remain in the context. A leftover entry would be written by the next
    // successful save, and accepting again would then add a second one.
    EXPECT_FALSE(context().hasChanges());
    allow("StoryMemoryEntry");

    // The same press now succeeds and hides the earlier error line. The row is looked up anew
    // because the list may have been rebuilt since the refusal.
    click(section->suggestionRow(plain->id())->findChild<QPushButton*>(QStringLiteral("acceptButton")));
    EXPECT_FALSE(section->errorLine()->isVisible());
    EXPECT_EQ(plain->status(), StoryMemorySuggestionStatus::accepted);
    ASSERT_EQ(storedEntries().size(), 1u);
    EXPECT_EQ(storedEntries()[0]->source(), StoryMemorySource::aiSuggested);

    click(section->suggestionRow(review->id())->findChild<QPushButton*>(QStringLiteral("editBeforeAcceptButton")));
    auto* sheet = shown<StoryMemoryEditorSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Review Memory"));
    EXPECT_FALSE(sheet->scopePicker()); // a book without a series has nothing else to file under
    // The reworded text goes into the new entry only. The suggestion becomes accepted but keeps
    // its own title, "Curfew", as checked below.
    writeMemory(QStringLiteral("Curfew bell"), QStringLiteral("The bell rings at nine; no one walks after."), false);
    ASSERT_EQ(storedEntries().size(), 2u);
    EXPECT_EQ(storedEntries()[1]->title(), QStringLiteral("Curfew bell"));
    EXPECT_EQ(review->status(), StoryMemorySuggestionStatus::accepted);
    EXPECT_EQ(review->title(), QStringLiteral("Curfew"));

    auto* dismiss = section->suggestionRow(noise->id())->findChild<StyledButton*>(QStringLiteral("dismissButton"));
    ASSERT_TRUE(dismiss);
    // Bordered, and marked as the destructive choice by its error-coloured text.
    EXPECT_TRUE(std::holds_alternative<SecondaryButtonStyle>(dismiss->buttonStyle()));
    // Both colours are resolved against the same widget, so the comparison holds whichever
    // appearance the window is using.
    EXPECT_EQ(dismiss->textColor().resolve(dismiss), AppTheme::Colors::error.resolve(dismiss));
    click(dismiss);
    EXPECT_EQ(noise->status(), StoryMemorySuggestionStatus::dismissed);
    EXPECT_FALSE(section->suggestionsList());
    // Headings exist only for categories that have entries. Ferry gives CANON and the reviewed
    // Curfew gives CONSTRAINT, while the dismissed question adds none.
    EXPECT_EQ(section->groupHeadings(), (QStringList{"CANON", "CONSTRAINT"}));
}

// The list and the planner are two windows onto the same plans, so most steps act in one and check
// the record or the other window.
TEST_F(StoryPlanningTest, ThePlanListOpensThePlannerWhereAStructureIsChosenAnsweredAndManaged)
{
    const QString id = openBook(QStringLiteral("Harbour Lights"), false);
    clickTab(Tab::overview);
    auto* list = onPage<StoryStructureSection>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->subtitleText(), QStringLiteral("Choose an original planning structure for this manuscript."));
    EXPECT_TRUE(list->emptyNote());

    click(list->chooseStructureButton());
    // Tool windows are found by scene and document id, so each manuscript has its own planner. The
    // cast gives null if no such window is open.
    auto* planner = qobject_cast<StoryStructurePlannerView*>(ToolWindowHost::shared().window(WindowScenes::storyStructure, id));
    ASSERT_TRUE(planner);
    EXPECT_TRUE(test::pumpUntil([&] { return planner->isVisible(); }, 3000));
    EXPECT_EQ(planner->windowTitle(), QStringLiteral("Story Structure"));
    EXPECT_EQ(planner->screen(), StoryStructurePlannerView::Screen::templatePicker);
    EXPECT_EQ(planner->navigationTitle(), QStringLiteral("Choose a Structure"));
    EXPECT_FALSE(planner->plansButton()->isVisible());

    click(planner->templateCard(QStringLiteral("three-act-v1")));
    ASSERT_EQ(planner->screen(), StoryStructurePlannerView::Screen::planEditor);
    // Clicking the template card both created the plan and selected it; no separate save or
    // confirmation step comes between.
    StoryStructurePlan* plan = planner->selectedPlan();
    ASSERT_TRUE(plan);
    // Field ids are taken from the plan's own template instead of being written out here, so the
    // test does not depend on how they are spelled.
    const auto fields = plan->templateDefinition()->allFields();
    QPlainTextEdit* answer = planner->answerEditor(fields[0].id);
    ASSERT_TRUE(answer);
    answer->setFocus();
    QTest::keyClicks(answer, QStringLiteral("A storm closes the harbour."));
    EXPECT_EQ(plan->answer(fields[0].id), QStringLiteral("A storm closes the harbour."));
    EXPECT_EQ(planner->completionLine()->text(), QStringLiteral("12% complete"));
    // The list beside it follows at once.
    EXPECT_EQ(list->rowTexts(plan->id()),
              (QStringList{"Three Act Active", "12% complete", "A storm closes the harbour.", list->rowTexts(plan->id()).value(3)}));
    EXPECT_EQ(list->subtitleText(), QStringLiteral("1 saved plan for this manuscript."));

    // Duplicate, rename and make active from the row menus.
    ASSERT_TRUE(chooseFromPopup(list->menuButton(plan->id()), QStringLiteral("Duplicate Structure")));
    ASSERT_EQ(list->shownPlanIds().size(), 2);
    // The active plan is listed first, and duplicating makes the copy active, so the front id is
    // the copy's and no longer the original's.
    const QString copyId = list->shownPlanIds().front();
    EXPECT_EQ(list->rowTexts(copyId).front(), QStringLiteral("Three Act Copy Active"));
    EXPECT_EQ(list->subtitleText(), QStringLiteral("2 saved plans for this manuscript."));
    // The copy is already active, so its menu does not offer to activate it. The menu is only read
    // here, and nothing in it is chosen.
    EXPECT_FALSE(menuItems(list->menuButton(copyId)).contains(QStringLiteral("Make Active")));

    ASSERT_TRUE(chooseFromPopup(list->menuButton(plan->id()), QStringLiteral("Rename Structure")));
    QDialog* prompt = list->renamePrompt();
    ASSERT_TRUE(prompt);
    // The prompt starts with the current title, so it has to be selected before typing or the new
    // name would be added to the old one.
    EXPECT_EQ(list->renameField()->text(), QStringLiteral("Three Act"));
    QTest::keyClick(list->renameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(list->renameField(), QStringLiteral("Storm draft"));
    QTest::keyClick(list->renameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(plan->displayTitle(), QStringLiteral("Storm draft"));

    ASSERT_TRUE(chooseFromPopup(list->menuButton(plan->id()), QStringLiteral("Make Active")));
    EXPECT_TRUE(plan->isActive());
    EXPECT_EQ(list->shownPlanIds().front(), plan->id());

    // Opening a plan from the list selects it in the planner already open.
    click(list->rowButton(copyId));
    // planner is still the pointer obtained at the start: the click changed the selection in that
    // window, and the test never had to look for another.
    EXPECT_EQ(planner->selectedPlanID(), copyId);

    // Delete the active plan: the other becomes active; the confirmation names the template.
    ASSERT_TRUE(chooseFromPopup(list->menuButton(plan->id()), QStringLiteral("Delete Structure")));
    QMessageBox* confirm = list->deleteConfirmation();
    ASSERT_TRUE(confirm);
    auto* remove = confirm->findChild<QPushButton*>(QStringLiteral("deleteButton"));
    EXPECT_EQ(remove->text(), QStringLiteral("Delete Three Act"));
    click(remove);
    // Only ids are compared from here on. plan points to the record just deleted and must not be
    // read again.
    ASSERT_EQ(list->shownPlanIds(), QStringList{copyId});
    EXPECT_TRUE(context().fetch<StoryStructurePlan>().value().front()->isActive());
}

// Three exports depend on one another: the first has no remembered folder, the second panel must
// open where the first one saved, and that same panel is then used for an export that fails.
TEST_F(StoryPlanningTest, TheEmptyWorksheetIsSavedWhereTheAuthorChooses)
{
    // A folder remembered from an earlier export would decide where the panel opens and hide the
    // default this test checks.
    Settings::standard().remove(QStringLiteral("lastExportFolder"));
    const QString id = openBook(QStringLiteral("Harbour Lights"), false);
    clickTab(Tab::overview);
    auto* list = onPage<StoryStructureSection>();
    ASSERT_TRUE(list);
    click(list->chooseStructureButton());
    auto* planner = qobject_cast<StoryStructurePlannerView*>(ToolWindowHost::shared().window(WindowScenes::storyStructure, id));
    ASSERT_TRUE(planner);
    click(planner->templateCard(QStringLiteral("three-act-v1")));
    ASSERT_TRUE(planner->worksheetButton());
    click(planner->worksheetButton());
    QFileDialog* panel = planner->savePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Save Empty Worksheet"));
    // "fileNameEdit" is the name Qt gives the text field inside its own file dialog. A native
    // system panel has no such child, so the test relies on Qt's dialog being used.
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Three Act-worksheet.pdf"));
    // A first export starts in the documents folder (home when there is none), never where the
    // application was launched.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const std::string started = QDir(panel->directory()).absolutePath().toStdString();
    EXPECT_EQ(started, (QFileInfo(documents).isDir() ? QDir(documents) : QDir::home()).absolutePath().toStdString());
    // This presumes that the tests are not themselves started from the documents or home folder,
    // where the two paths would be equal.
    EXPECT_NE(started, QDir::current().absolutePath().toStdString());
    const QString destination = root.filePath(QStringLiteral("Three Act-worksheet.pdf"));
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    // An absolute path is typed, so the file goes into the test's folder whatever folder the panel
    // is showing.
    QTest::keyClicks(name, destination);
    QTest::keyClick(name, Qt::Key_Return);
    // The export finishes after the panel has closed, so both signs are awaited: the planner no
    // longer busy and the file present. Either alone could come too early for reading the PDF.
    ASSERT_TRUE(test::pumpUntil([&] { return !planner->isExporting() && QFile::exists(destination); }, 15000));
    EXPECT_FALSE(planner->exportAlert());
    const auto text = test::pdfPageText(destination, 1);
    ASSERT_TRUE(text);
    // Spacing in extracted PDF text follows the page layout, so runs of whitespace are collapsed
    // before comparing. The closing "1" is the last text on the first page.
    EXPECT_TRUE(test::collapsedWhitespace(*text).startsWith(QStringLiteral("Three Act Worksheet")));
    EXPECT_TRUE(test::collapsedWhitespace(*text).endsWith(QStringLiteral("1")));
    EXPECT_EQ(planner->worksheetButton()->text(), QStringLiteral("Print Empty Worksheet"));

    // The next worksheet panel starts in the folder the author chose.
    click(planner->worksheetButton());
    QFileDialog* again = planner->savePanel();
    ASSERT_TRUE(again);
    // The first file was saved directly in root, so that is the folder expected here, not the
    // documents folder again.
    EXPECT_EQ(QDir(again->directory()).absolutePath().toStdString(), QDir(root.path()).absolutePath().toStdString());

    // When the worksheet's temporary folder cannot be made, the alert gives the file system's
    // own reason.
    QTemporaryFile notAFolder;
    // Opening creates the file on disk, and it must happen before TMPDIR changes, because the
    // temporary file is itself placed in the temporary folder.
    ASSERT_TRUE(notAFolder.open());
    // A null result means the variable was not set, which differs from set but empty. The guard
    // below keeps the two apart, unsetting it in one case and writing the old value back in the
    // other.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const auto restoreTemp = qScopeGuard([&] { savedTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemp); });
    // Qt takes its temporary folder from TMPDIR on Unix. With an ordinary file as that path, no
    // folder can be made beneath it and the system reports "not a directory". The guard restores
    // the variable even when an ASSERT leaves the test early.
    qputenv("TMPDIR", QFile::encodeName(QFileInfo(notAFolder.fileName()).absoluteFilePath()));
    auto* againName = again->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(againName);
    const QString refused = root.filePath(QStringLiteral("Refused-worksheet.pdf"));
    QTest::keyClick(againName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(againName, refused);
    QTest::keyClick(againName, Qt::Key_Return);
    ASSERT_TRUE(test::pumpUntil([&] { return !planner->isExporting() && planner->exportAlert(); }, 15000));
    // The expected text comes from the standard library's message for the same error, not from a
    // literal, so it follows the wording of the platform the test runs on.
    EXPECT_EQ(planner->exportAlert()->text().toStdString(), std::make_error_code(std::errc::not_a_directory).message());
    // A failed export must leave nothing at the chosen place, not even an empty file.
    EXPECT_FALSE(QFile::exists(refused));
    planner->exportAlert()->done(QMessageBox::Ok);
}

// The series' own panel: series memory only, filed under the series with no scope choice, and
// its suggestions reviewed there.
TEST_F(StoryPlanningTest, TheSeriesWorkspaceKeepsTheSeriesMemory)
{
    auto* series = context().create<WritingSeries>(QStringLiteral("Saga"));
    // A memory that belongs to a book, stored beside the series so the section has something to
    // leave out. "DOC-9" is only an id here; this test creates no document for it.
    auto* bookOnly = context().create<StoryMemoryEntry>(StoryMemoryScope::manuscript, QStringLiteral("DOC-9"), std::nullopt,
                                                        StoryMemoryCategory::canon, QStringLiteral("Book fact"), QStringLiteral("x"));
    auto* idea = context().create<StoryMemorySuggestion>(StoryMemoryScope::series, std::nullopt, series->id(),
                                                         StoryMemoryCategory::creativeDirection, QStringLiteral("Tone"),
                                                         QStringLiteral("Keep the sea menacing."));
    ASSERT_TRUE(context().save());
    // Gives the sidebar a chance to take in the new series before its row is looked up by kind and
    // id.
    QApplication::processEvents();
    QTreeWidgetItem* row = window().shell()->sidebar()->item({AppSidebar::Selection::Kind::series, series->id()});
    ASSERT_TRUE(row);
    QTreeWidget* tree = window().shell()->sidebar()->list();
    // The click position comes from the row's rectangle in the viewport, which lies outside the
    // visible area while the row is scrolled away. Item views take mouse events on the viewport,
    // so that is the click's target.
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    ASSERT_TRUE(test::pumpUntil([&] { return window().shell()->content()->seriesWorkspace() != nullptr; }, 3000));
    auto* section = window().shell()->content()->seriesWorkspace()->findChild<StoryMemorySection*>();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->state()->configuration().subtitle,
              QStringLiteral("Approved series canon, constraints, direction, and open questions shared across books."));
    EXPECT_FALSE(section->entryRow(bookOnly->id()));
    ASSERT_TRUE(section->suggestionRow(idea->id()));

    click(section->suggestionRow(idea->id())->findChild<QPushButton*>(QStringLiteral("editBeforeAcceptButton")));
    auto* sheet = shown<StoryMemoryEditorSheet>();
    ASSERT_TRUE(sheet);
    // In the series' own panel there is no book to file under, so the sheet has no picker and
    // writeMemory must be called without a scope index.
    EXPECT_FALSE(sheet->scopePicker());
    writeMemory(QStringLiteral("Tone"), QStringLiteral("Keep the sea menacing, never cruel."), true);
    click(section->newMemoryButton());
    writeMemory(QStringLiteral("Map"), QStringLiteral("Three islands and a drowned fourth."), false);
    QStringList seriesTitles;
    // An entry counts only with series scope, this series' id and no book id, which also rules out
    // the book's memory. The comparison below expects creation order: "Tone" from the review, then
    // "Map".
    for (auto* e : storedEntries())
        if (e->scope() == StoryMemoryScope::series && e->seriesId() == series->id() && !e->documentId())
            seriesTitles << e->title();
    EXPECT_EQ(seriesTitles, (QStringList{"Tone", "Map"}));
    // Three entries are stored by now, and the section shows two of them.
    EXPECT_EQ(section->shownEntryIds().size(), 2);
}

// A second launch that opens a file replaces the series workspace while the author is writing a
// new memory in its sheet: the sheet stays, and Save still files what was typed under the series.
TEST_F(StoryPlanningTest, AMemoryTypedWhileAnotherFileOpensIsStillSaved)
{
    auto* series = context().create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(context().save());
    QApplication::processEvents();
    QTreeWidgetItem* row = window().shell()->sidebar()->item({AppSidebar::Selection::Kind::series, series->id()});
    ASSERT_TRUE(row);
    QTreeWidget* tree = window().shell()->sidebar()->list();
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    ASSERT_TRUE(test::pumpUntil([&] { return window().shell()->content()->seriesWorkspace() != nullptr; }, 3000));
    // This page is expected to be destroyed during the test. The guarded pointer turns null when
    // that happens, and the wait further down uses exactly this as its signal.
    QPointer<StoryMemorySection> section = window().shell()->content()->seriesWorkspace()->findChild<StoryMemorySection*>();
    ASSERT_TRUE(section);
    click(section->newMemoryButton());
    // Also guarded, because whether the sheet survives the page that opened it is the very thing
    // being tested.
    QPointer<StoryMemoryEditorSheet> sheet = shown<StoryMemoryEditorSheet>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->titleField(), QStringLiteral("Harbour"));
    sheet->bodyEditor()->setFocus();
    QTest::keyClicks(sheet->bodyEditor(), QStringLiteral("The harbour chain is raised at dusk."));

    const QString file = root.filePath(QStringLiteral("arrival.md"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("# Arrival\n\nThe ferry came in late.\n");
    out.close();
    const auto request = CommandLineRequest::parse({file}, root.path());
    ASSERT_TRUE(request);
    // The parsed request is handed straight to the running application's entry object, so no
    // second process is started.
    app->entry().handle(*request);
    // Waits until the section is destroyed, not merely hidden. Pressing Save any earlier would
    // exercise the old page and prove nothing about a sheet that outlives it.
    ASSERT_TRUE(test::pumpUntil([&] { return !section; }, 10000)) << "the workspace page was not replaced";

    ASSERT_TRUE(sheet && sheet->isVisible());
    click(sheet->saveButton());
    ASSERT_TRUE(test::pumpUntil([&] { return !sheet || !sheet->isVisible(); }, 2000));
    QApplication::processEvents();
    const auto entries = storedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->title(), QStringLiteral("Harbour"));
    EXPECT_EQ(entries[0]->body(), QStringLiteral("The harbour chain is raised at dusk."));
    // The series workspace is gone by now, so the sheet must have kept the series it was opened
    // for; the newly opened file has no bearing on where the memory is filed.
    EXPECT_EQ(entries[0]->seriesId(), series->id());
    // The live context could show an entry that was never written, so the store file is opened
    // again to confirm that the memory reached it.
    auto reopened = test::openModelStore(storePath);
    EXPECT_EQ(test::fetchAll<StoryMemoryEntry>(reopened->mainContext()).size(), 1u);
}

} // namespace story_memory_and_structure_tests

using namespace story_memory_and_structure_tests;
