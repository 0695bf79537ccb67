// A book's workspace inside the main window as the application builds it: every book opens in
// its workspace on Write; the tabs switch by mouse and keyboard; a landmark leads back to its
// heading in the editor; notes are written, edited, reordered and deleted (and a refused save
// leaves nothing behind); and a series is created with a summary from the sidebar.

#include "app/ApplicationWindow.h"
#include <QScrollBar>
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/workspace/WorkspaceNote.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/PendingEditorContentSyncQuery.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "viewmodels/MainWindowSeries.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/ManuscriptWorkspaceState.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/VersionHistoryView.h"
#include "views/main/FooterBar.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/home/SeriesSheets.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/main/WorkspaceNoteEditorSheet.h"
#include "views/workspace/WorkspaceAssetBrowserView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirefell;
using Kind = NavigationDestination::Kind;
using Tab = ManuscriptWorkspaceTab;

namespace manuscript_workspace_tests {

// Each test drives the real application window over its own DocumentManager and store file. SetUp
// builds them and the tests act through mouse clicks and key presses. Results are read back from
// the window state, the widgets or the store context. Helpers that find widgets do so at each
// call, because a page may replace its children when a tab or its data changes.
class ManuscriptWorkspaceTest : public test::LibraryFolderTest {
protected:
    // Read by SetUp, not by a constructor, so an override in a derived fixture takes effect and
    // one scenario can run in both editor layouts.
    virtual QString editorMode() const { return QStringLiteral("continuous"); }
    void landmarkLeadsBackToItsHeading();
    // The order matters: settings first, then the library and the store, then the window built
    // over both. A failed ASSERT here returns early from SetUp with the remaining objects still
    // null.
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), editorMode());
        // The series test clicks a button in the sidebar, so the sidebar is switched on in the
        // settings whatever an earlier run left there.
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        library = std::make_unique<DocumentManager>(libraryOptions());
        // With auto-save off, a document edit made by a test does not start a save of its own in
        // the middle of the steps being checked.
        library->setAutoSaveEnabled(false);
        // The path is kept because refuse() and allow() later run SQL on this same file to make
        // the store reject writes.
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        // At this width the tabs are separate buttons, which clickTab needs. At 560 pixels they
        // give way to a pop-up menu, as the first test checks.
        window().resize(1300, 900);
        window().show();
        // Key clicks and focus checks need a window that is really on screen and active, so the
        // wait comes before any test step.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
    }
    // Some tests end with a dialog still open, such as the failure alert after a refused deletion.
    // Dialogs are dismissed and pending events run while the window, the container and the library
    // still exist.
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
    }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    store::ModelContext& context() { return container->mainContext(); }
    // May be null before a book has been opened. Tests call openBook first, which waits until the
    // workspace is the current, visible page.
    ManuscriptWorkspaceView* workspace() { return shell().content()->manuscriptWorkspace(); }

    // A book with `text`, opened in its workspace the way the library and home open one.
    QString openBook(const QString& title, const QString& text)
    {
        const WritingDocument created = library->createDocument(title, true);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        const QString id = Uuid::canonical(created.id);
        state().openManuscriptWorkspace(id, title);
        EXPECT_TRUE(test::pumpUntil([&] {
            return workspace() && shell().content()->currentWidget() == workspace() && workspace()->isVisible();
        }, 5000));
        return id;
    }
    // Sends a real click, so a hidden or disabled segment does not get switched behind the user's
    // back. Events are processed afterwards so that the new page is in place for the caller's next
    // lookup.
    void clickTab(Tab tab)
    {
        QAbstractButton* button = workspace()->tabButton(tab);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Searches the current tab's page and gives null when there is no page or no such child. Call
    // it again after a change instead of keeping the pointer, as the page's widgets may have been
    // rebuilt.
    template <class T = QWidget>
    T* pageChild(const QString& name)
    {
        QWidget* page = workspace()->tabPage();
        return page ? page->findChild<T*>(name) : nullptr;
    }
    QWidget* overviewLoaded()
    {
        // The facts label begins with three dots until its figures are ready, so the page counts
        // as loaded once that prefix is gone. Reading the labels sooner could catch the
        // placeholder.
        EXPECT_TRUE(test::pumpUntil([&] {
            auto* facts = pageChild<QLabel>(QStringLiteral("overviewFacts"));
            return facts && !facts->text().startsWith(QStringLiteral("..."));
        }, 5000));
        QApplication::processEvents();
        return workspace()->tabPage();
    }
    // Looks once and returns at once, which suits a check that a dialog has gone. modal() is the
    // counterpart that waits for one to appear.
    template <class T>
    T* shown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
    // Waits up to three seconds for a visible top-level widget of type T. If several are visible,
    // the last one in the list is returned, so a previous dialog of the same type should be closed
    // first. On a timeout it records a failure and returns null.
    template <class T>
    T* modal()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::pumpUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
                    found = t;
            return found != nullptr;
        }, 3000));
        return found;
    }
    // Opens the note's actions menu and chooses an item, as the author would with the mouse.
    void chooseNoteAction(const QString& noteId, const QString& item)
    {
        auto* more = pageChild<QToolButton>(QStringLiteral("noteActions:") + noteId);
        ASSERT_TRUE(more);
        bool chosen = false;
        // The timer is armed before the click because QToolButton can show its menu in a nested
        // event loop, and the click then returns only when the menu has closed. The choice has to
        // be made from inside that loop.
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // QAction::text() returns a copy, so stripping the mnemonic ampersand for the
            // comparison leaves the menu's own label alone. A disabled item is not clicked, and
            // the test then fails with the item's name.
            for (QAction* action : menu->actions())
                if (action->text().remove(u'&') == item && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    chosen = true;
                    return;
                }
            // Without a match the menu is closed, so that a nested loop can end and the test
            // reports the missing item instead of hanging.
            menu->close();
        });
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_TRUE(test::pumpUntil([&] { return !QApplication::activePopupWidget(); }, 2000));
        EXPECT_TRUE(chosen) << item.toStdString();
        QApplication::processEvents();
    }
    // Reads the state from the button's menu without opening it. It also returns false when the
    // note, the menu or the item is absent, so a caller expecting false should first wait for the
    // note's button to exist.
    bool menuItemEnabled(const QString& noteId, const QString& item)
    {
        auto* more = pageChild<QToolButton>(QStringLiteral("noteActions:") + noteId);
        if (!more || !more->menu())
            return false;
        for (QAction* action : more->menu()->actions())
            if (action->text().remove(u'&') == item)
                return action->isEnabled();
        return false;
    }
    std::vector<WorkspaceNote*> notes() { return workspace()->state()->workspaceNotes(); }
    // Installs an SQLite trigger that aborts the given operation on the table, so the application
    // meets a genuine store error on its normal save path. The names are joined into the SQL
    // unquoted, so pass plain literals. For WorkspaceNote and INSERT the trigger is called
    // refuse_WorkspaceNoteINSERT.
    void refuse(const char* table, const char* operation)
    {
        const QByteArray sql = QByteArray("CREATE TRIGGER refuse_") + table + operation + " BEFORE " + operation
            + " ON " + table + " BEGIN SELECT RAISE(ABORT, 'disk full'); END;";
        ASSERT_TRUE(test::execOnStoreFile(storePath, sql.constData()));
    }
    // Drops the trigger that refuse() made, so it must get the same table and operation, spelled
    // the same way. Without a matching trigger the SQL fails and so does the assertion.
    void allow(const char* table, const char* operation)
    {
        ASSERT_TRUE(test::execOnStoreFile(storePath, (QByteArray("DROP TRIGGER refuse_") + table + operation).constData()));
    }
    // Writes a note in the sheet: title and body typed, then Save.
    WorkspaceNoteEditorSheet* writeNote(const QString& title, const QString& body)
    {
        auto* sheet = modal<WorkspaceNoteEditorSheet>();
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        sheet->titleField()->selectAll();
        QTest::keyClicks(sheet->titleField(), title);
        QWidget* text = sheet->editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, body);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QApplication::processEvents();
        return sheet;
    }

    // Members are destroyed in reverse order, so the window goes first, then the store container,
    // then the library. The window was built with references to the other two and must not outlive
    // them; keep this order when adding members.
    std::unique_ptr<DocumentManager> library;
    QString storePath;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

TEST_F(ManuscriptWorkspaceTest, ABookOpensOnWriteAndTheTabsSwitchByMouseAndKeyboard)
{
    const QString id = openBook(QStringLiteral("Saltmere"), QStringLiteral("Chapter 1\nThe tide came in.\n"));
    ASSERT_TRUE(workspace()->tabBar()->isVisible());
    // Leaving Write asks the main editor for the text it still holds back, first.
    QStringList asked;
    // Each query is recorded as its scope id, with "+flush" added when it asks for pending text to
    // be written out. The check below can then tell a flush of this book's editor from a query for
    // another editor or one without a flush.
    CommandCenter::shared().observe(QString(CommandNames::queryPendingEditorContentSync), workspace(),
                                    [&](const CommandNotification& n) {
                                        if (auto* query = PendingEditorContentSyncQuery::from(n.object))
                                            asked << query->scopeID() + (query->flush() ? "+flush" : "");
                                    });
    EXPECT_TRUE(workspace()->showsEditor());
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::write);
    // Version 2 offers History, second.
    ASSERT_TRUE(workspace()->tabButton(Tab::history));
    EXPECT_TRUE(workspace()->tabButton(Tab::write)->isChecked());

    clickTab(Tab::overview);
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::overview);
    EXPECT_TRUE(asked.contains(QStringLiteral("main-document-editor-") + id + QStringLiteral("+flush"))) << asked.join(' ').toStdString();
    EXPECT_FALSE(workspace()->showsEditor());
    overviewLoaded();
    // The text is "Chapter 1" (9 characters), a line break, "The tide came in." (17) and a final
    // line break: 9 + 1 + 17 + 1 = 28. Line breaks count as characters here, while the summary
    // preview below drops the last one.
    EXPECT_EQ(pageChild<QLabel>(QStringLiteral("overviewFacts"))->text(), QStringLiteral("6 words · 28 characters"));
    EXPECT_EQ(pageChild<QLabel>(QStringLiteral("summaryPreview"))->text(), QStringLiteral("Chapter 1\nThe tide came in."));
    EXPECT_EQ(pageChild<QLabel>(QStringLiteral("seriesBadge"))->text(), QStringLiteral("Standalone manuscript"));
    EXPECT_EQ(pageChild<QLabel>(QStringLiteral("statusBadge"))->text(), QStringLiteral("Drafting"));
    // The button is present on the page of a standalone book but hidden, so the check is on its
    // visibility and not on its absence.
    EXPECT_FALSE(pageChild(QStringLiteral("openSeriesWorkspaceButton"))->isVisible());

    // The keyboard: Space on a focused segment.
    QAbstractButton* story = workspace()->tabButton(Tab::storyBible);
    story->setFocus(Qt::TabFocusReason);
    QTest::keyClick(story, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::storyBible);
    ASSERT_TRUE(pageChild(QStringLiteral("worldbuildingContextSection")));
    EXPECT_TRUE(pageChild(QStringLiteral("mirefellShortcuts")));

    // History shows the editor with its version history; Write hides it again.
    clickTab(Tab::history);
    EXPECT_TRUE(workspace()->showsEditor());
    EXPECT_TRUE(state().isManuscriptHistoryVisible());
    // Focus on the document needs the Write tab: focus mode over the history keeps it.
    state().setFocusMode(true);
    EXPECT_TRUE(state().isManuscriptHistoryVisible());
    state().setFocusMode(false);
    clickTab(Tab::write);
    EXPECT_FALSE(state().isManuscriptHistoryVisible());
    // Escape in the history goes back to Write.
    clickTab(Tab::history);
    VersionHistoryView* history = window().documentEditor()->historyView();
    ASSERT_TRUE(history && history->isVisible());
    // The key goes to the history view itself, so this checks the view's own way out and not a
    // shortcut of the main window.
    QTest::keyClick(history, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::write);
    EXPECT_FALSE(window().documentEditor()->screen()->showsHistory());

    // Focus mode is the text's only on the Write tab: another tab keeps its bar and its page,
    // and the editor its tools; on Write the bar goes and the editor focuses.
    DocumentEditorView* screen = window().documentEditor()->screen();
    clickTab(Tab::notesAndAssets);
    // Focus mode is switched on in the window state while the editor is out of sight. The state
    // holds it, and it reaches the bar and the editor once Write is clicked below, with no second
    // call.
    state().setFocusMode(true);
    QApplication::processEvents();
    EXPECT_TRUE(workspace()->tabBar()->isVisible());
    EXPECT_FALSE(workspace()->showsEditor());
    EXPECT_FALSE(screen->isFocusMode());
    clickTab(Tab::write);
    EXPECT_FALSE(workspace()->tabBar()->isVisible());
    EXPECT_TRUE(workspace()->showsEditor());
    EXPECT_TRUE(screen->isFocusMode());
    state().setFocusMode(false);
    QApplication::processEvents();
    EXPECT_TRUE(workspace()->tabBar()->isVisible());
    EXPECT_FALSE(screen->isFocusMode());
    // Back to Notes & Assets, so that the pop-up menu below starts from a known entry and a single
    // Up key has a known target.
    clickTab(Tab::notesAndAssets);

    // A narrow window: the sections are a pop-up menu labelled "Document section".
    window().resize(560, 700);
    // The switch from segments to pop-up follows the resize through the event loop, so it is
    // waited for and not checked straight away.
    ASSERT_TRUE(test::pumpUntil([&] { return workspace()->sectionPicker()->isVisible(); }, 3000));
    EXPECT_FALSE(workspace()->segmentedControl()->isVisible());
    EXPECT_EQ(workspace()->sectionPicker()->accessibleName(), QStringLiteral("Document section"));
    QComboBox* picker = workspace()->sectionPicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Up); // from Notes & Assets to Overview
    QApplication::processEvents();
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::overview);

    // Opening another book starts it on Write.
    openBook(QStringLiteral("Second"), QStringLiteral("Words."));
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::write);
    EXPECT_TRUE(workspace()->showsEditor());
}

// The editor's own History button leads to the workspace's History tab, where the version
// history is shown; the history shows on no other tab.
TEST_F(ManuscriptWorkspaceTest, TheEditorsHistoryButtonOpensTheHistoryTab)
{
    openBook(QStringLiteral("Looking Back"), QStringLiteral("Words."));
    ASSERT_TRUE(ManuscriptWorkspaceTabs::isHistoryAvailable());
    QToolButton* button = nullptr;
    // The button is found by its accessible name, and a hidden one is passed over, since a click
    // has to reach one the user could see.
    for (auto* b : window().documentEditor()->findChildren<QToolButton*>())
        if (b->accessibleName() == QStringLiteral("Version History") && b->isVisible())
            button = b;
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::history);
    EXPECT_EQ(workspace()->selectedTab(), Tab::history);
    EXPECT_TRUE(state().isManuscriptHistoryVisible());
    EXPECT_TRUE(test::pumpUntil([&] {
        VersionHistoryView* history = window().documentEditor()->historyView();
        return history && history->isVisible();
    }));
    // The footer gives way while the history is shown in the workspace.
    EXPECT_FALSE(shell().footer()->isVisible());

    clickTab(Tab::write);
    EXPECT_FALSE(window().documentEditor()->screen()->showsHistory());
    EXPECT_FALSE(state().isManuscriptHistoryVisible());
}

// While a revision is being restored the tab bar is shown but unusable, and no tab change
// is taken.
TEST_F(ManuscriptWorkspaceTest, TheTabsStayWhileARevisionIsRestored)
{
    const QString id = openBook(QStringLiteral("Restored"), QStringLiteral("Words."));
    bool checked = false;
    // The signal comes both when the restore starts and when it ends. The slot acts on the start
    // alone, and once, because the bar and the tab rule have to be examined while the restore is
    // still running.
    QObject::connect(library.get(), &DocumentManager::isRestoringRevisionChanged, library.get(), [&] {
        if (!library->isRestoringRevision() || checked)
            return;
        checked = true;
        EXPECT_TRUE(workspace()->tabBar()->isVisible());
        EXPECT_FALSE(workspace()->tabBar()->isEnabled());
        // This goes past the disabled bar and sets the tab directly on the state, so the refusal
        // is shown to hold there too and not just for clicks.
        state().setSelectedManuscriptWorkspaceTab(Tab::overview);
        EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::write);
    });
    (void)test::awaitResult(library->restoreActiveRevision(Uuid::make(), *Uuid::parse(id)));
    // The checks above sit inside the slot and would be skipped without a word if the signal never
    // came, so this makes sure they ran.
    ASSERT_TRUE(checked);
    EXPECT_TRUE(workspace()->tabBar()->isEnabled());
    EXPECT_TRUE(workspace()->showsEditor());
}

// The pages lay the book out by themselves: the heading must be shown there too.
class ManuscriptWorkspacePagedTest : public ManuscriptWorkspaceTest {
protected:
    QString editorMode() const override { return QStringLiteral("paginated"); }
};

TEST_F(ManuscriptWorkspaceTest, ALandmarkLeadsBackToItsHeadingInTheEditor)
{
    landmarkLeadsBackToItsHeading();
}

TEST_F(ManuscriptWorkspacePagedTest, ALandmarkLeadsBackToItsHeadingOnThePages)
{
    landmarkLeadsBackToItsHeading();
}

// Runs once per editor layout, through the two tests above. It follows a landmark from the
// Overview page to the editor and checks the tab, then the selection, then the scroll position,
// since each is reached at its own time.
void ManuscriptWorkspaceTest::landmarkLeadsBackToItsHeading()
{
    QString text;
    // Chapters long enough that the last heading starts far below the first screen.
    for (int i = 1; i <= 9; ++i) {
        text += QStringLiteral("Chapter %1\n").arg(i);
        for (int line = 0; line < 12; ++line)
            text += QStringLiteral("The marsh kept its secrets for one more night.\n");
    }
    openBook(QStringLiteral("Fen"), text);
    clickTab(Tab::overview);
    overviewLoaded();

    // Eight landmarks and the toggle; all nine after it.
    auto landmarks = [&] {
        QList<QAbstractButton*> shown;
        for (QAbstractButton* b : workspace()->tabPage()->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("landmark:")) && b->isVisible())
                shown << b;
        return shown;
    };
    EXPECT_EQ(landmarks().size(), 8);
    auto* toggle = pageChild<QPushButton>(QStringLiteral("landmarkToggle"));
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show all 9 landmarks"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return landmarks().size() == 9; }, 2000));
    // Fetched again, because expanding the list may have replaced the button along with the rows.
    toggle = pageChild<QPushButton>(QStringLiteral("landmarkToggle"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Show first 8"));

    // The ninth heading, by keyboard.
    const int ninth = text.indexOf(QStringLiteral("Chapter 9"));
    QAbstractButton* row = nullptr;
    for (QAbstractButton* b : landmarks())
        if (b->accessibleName() == QStringLiteral("Open Chapter 9 in editor"))
            row = b;
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    ASSERT_TRUE(test::pumpUntil([&] { return workspace()->showsEditor(); }, 2000));
    EXPECT_EQ(state().selectedManuscriptWorkspaceTab(), Tab::write);
    RichTextEditor* editor = window().documentEditor()->editor();
    // The editor comes into view before the jump has been carried out, so the selection has its
    // own, longer wait. On failure the message gives the actual and the expected offset.
    ASSERT_TRUE(test::pumpUntil([&] { return editor->selectedRange().location == ninth; }, 5000))
        << editor->selectedRange().location << " " << ninth;
    // The selection covers the heading's nine characters and leaves out its line break.
    EXPECT_EQ(editor->selectedRange().length, QStringLiteral("Chapter 9").size());
    // The heading is brought into sight, not only selected somewhere below the fold.
    RichPasteTextView* view = editor->textView();
    // The caret rectangle is worked out anew at each poll, in viewport coordinates, so it follows
    // both scrolling and any layout still going on. The whole rectangle must fit: a heading cut
    // off at the edge does not count as shown.
    auto headingShown = [&] {
        QTextCursor at(view->document());
        at.setPosition(ninth);
        return view->viewport()->rect().contains(view->caretRect(at));
    };
    // The message lambda runs only if the wait fails. It prints the caret rectangle, the viewport
    // size and the scroll position, which tell a jump that never scrolled from one that stopped
    // short.
    EXPECT_TRUE(test::pumpUntil(headingShown, 5000)) << [&] {
        QTextCursor at(view->document());
        at.setPosition(ninth);
        const QRect r = view->caretRect(at);
        return QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(view->viewport()->width()).arg(view->viewport()->height()).toStdString() + " scroll " + std::to_string(view->verticalScrollBar()->value()) + "/" + std::to_string(view->verticalScrollBar()->maximum());
    }();
}

TEST_F(ManuscriptWorkspaceTest, NotesAreWrittenEditedReorderedAndDeleted)
{
    const QString id = openBook(QStringLiteral("Saltmere"), QStringLiteral("Words."));
    clickTab(Tab::notesAndAssets);
    ASSERT_TRUE(pageChild(QStringLiteral("emptyNotesState")));
    // Under the notes, the book's own asset browser.
    ASSERT_TRUE(pageChild(QStringLiteral("workspaceAssetsSection")));
    auto* assets = pageChild(QStringLiteral("workspaceAssetsSection"))->findChild<WorkspaceAssetBrowserView*>();
    ASSERT_TRUE(assets);
    EXPECT_TRUE(assets->isVisible());

    // Three notes: the first by mouse, the others by keyboard.
    QTest::mouseClick(pageChild<QPushButton>(QStringLiteral("newNoteButton")), Qt::LeftButton);
    auto* sheet = modal<WorkspaceNoteEditorSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New Note"));
    // A note not yet saved has no id of its own, so its scope ends in "-new". Once stored, the
    // scope ends in the note's id, as the edit step below checks, which keeps its editor apart
    // from the main one and from other notes.
    EXPECT_EQ(sheet->editor()->notificationScopeID(), QStringLiteral("workspace-note-") + id + QStringLiteral("-new"));
    writeNote(QStringLiteral("Tides"), QStringLiteral("High water at six"));
    // Waits for the stored note and for the sheet to close. Otherwise modal() could pick up the
    // old sheet when the next note is written.
    ASSERT_TRUE(test::pumpUntil([&] { return notes().size() == 1 && !shown<WorkspaceNoteEditorSheet>(); }, 3000));
    for (const QString& title : {QStringLiteral("Boats"), QStringLiteral("Gulls")}) {
        auto* add = pageChild<QPushButton>(QStringLiteral("newNoteButton"));
        // The lookup is repeated inside the wait because saving a note can rebuild the section,
        // and a button found earlier may be gone.
        ASSERT_TRUE(test::pumpUntil([&] { return (add = pageChild<QPushButton>(QStringLiteral("newNoteButton"))); }));
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        writeNote(title, title + QStringLiteral(" body"));
    }
    ASSERT_TRUE(test::pumpUntil([&] { return notes().size() == 3; }, 3000));
    QStringList titles;
    for (WorkspaceNote* n : notes())
        titles << n->title();
    EXPECT_EQ(titles, (QStringList{"Tides", "Boats", "Gulls"}));
    EXPECT_EQ(notes()[0]->plainTextPreview(), QStringLiteral("High water at six"));
    ASSERT_TRUE(test::pumpUntil([&] {
        auto* subtitle = pageChild(QStringLiteral("workspaceNotesSection"));
        auto* label = subtitle ? subtitle->findChild<QLabel*>(QStringLiteral("sectionSubtitle")) : nullptr;
        return label && label->text() == QStringLiteral("3 workspace notes, kept separate from manuscript export.");
    }, 3000));

    // Edit the first: the sheet opens with its text under its own scope id.
    const QString tidesId = notes()[0]->id();
    QTest::mouseClick(pageChild<QAbstractButton>(QStringLiteral("openNote:") + tidesId), Qt::LeftButton);
    sheet = modal<WorkspaceNoteEditorSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Edit Note"));
    EXPECT_EQ(sheet->editor()->notificationScopeID(), QStringLiteral("workspace-note-") + id + QLatin1Char('-') + tidesId);
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Tides"));
    EXPECT_EQ(sheet->editor()->attributedText().string(), QStringLiteral("High water at six"));
    writeNote(QStringLiteral("Tide Tables"), QStringLiteral("Low water at noon"));
    ASSERT_TRUE(test::pumpUntil([&] { return notes()[0]->title() == QStringLiteral("Tide Tables"); }, 3000));
    EXPECT_EQ(notes()[0]->plainTextPreview(), QStringLiteral("Low water at noon"));

    // Reorder: the first cannot go up; down it goes, and every note is renumbered.
    ASSERT_TRUE(test::pumpUntil([&] { return pageChild(QStringLiteral("noteActions:") + tidesId) != nullptr; }));
    EXPECT_FALSE(menuItemEnabled(tidesId, QStringLiteral("Move Up")));
    chooseNoteAction(tidesId, QStringLiteral("Move Down"));
    // The order goes from Tides, Boats, Gulls to Boats, Tides, Gulls, the first now bearing its
    // new title. Read in that order, the sort values must be 0, 1, 2 with no gap or duplicate.
    ASSERT_TRUE(test::pumpUntil([&] { return notes()[1]->id() == tidesId; }, 3000));
    std::vector<double> orders;
    for (WorkspaceNote* n : notes())
        orders.push_back(n->sortOrder());
    EXPECT_EQ(orders, (std::vector<double>{0, 1, 2}));
    // A clean context shows that the move was saved at once and not left for some later save to
    // carry along.
    EXPECT_FALSE(context().hasChanges());

    // Delete, confirmed.
    ASSERT_TRUE(test::pumpUntil([&] { return pageChild(QStringLiteral("noteActions:") + tidesId) != nullptr; }));
    chooseNoteAction(tidesId, QStringLiteral("Delete Note"));
    auto* confirm = modal<QMessageBox>();
    ASSERT_TRUE(confirm);
    // The question names the note by its edited title, so it is built from the current note and
    // not from what the row first showed.
    EXPECT_EQ(confirm->text(), QStringLiteral("Tide Tables will be removed from this workspace. Your manuscript text will not change."));
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmDeleteNote")), Qt::LeftButton);
    ASSERT_TRUE(test::pumpUntil([&] { return notes().size() == 2; }, 3000));
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ManuscriptWorkspaceTest, AddAssetOpensItsPanelInTheDocumentsFolder)
{
    openBook(QStringLiteral("Saltmere"), QStringLiteral("Words."));
    clickTab(Tab::notesAndAssets);
    auto* section = pageChild(QStringLiteral("workspaceAssetsSection"));
    ASSERT_TRUE(section);
    auto* assets = section->findChild<WorkspaceAssetBrowserView*>();
    ASSERT_TRUE(assets);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // canonicalPath() gives an empty string for a folder that does not exist, and two empty
    // strings would compare equal below, so existence is settled first.
    ASSERT_TRUE(QDir(documents).exists());
    // If the Documents folder were also the current directory, a file panel that merely fell back
    // to its default would pass the check below.
    ASSERT_NE(QDir(documents).canonicalPath(), QDir::current().canonicalPath());

    // Both ways in: the header's button and the empty state's.
    for (QAbstractButton* add : {assets->findChild<QAbstractButton*>(QStringLiteral("addAsset")),
                                 assets->findChild<QAbstractButton*>(QStringLiteral("addFirstAsset"))}) {
        ASSERT_TRUE(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(test::pumpUntil([&] { return assets->assetImporter() != nullptr; }));
        QFileDialog* panel = assets->assetImporter();
        EXPECT_EQ(panel->objectName(), QStringLiteral("addWorkspaceAssetsPanel"));
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(documents).canonicalPath());
        panel->reject();
        // The importer must be gone before the next click, or the wait for a new panel would be
        // met by the old one.
        ASSERT_TRUE(test::pumpUntil([&] { return assets->assetImporter() == nullptr; }));
    }
}

// Without a Cloud Folder the files stay on this device, and the notice says so.
TEST_F(ManuscriptWorkspaceTest, WithoutACloudFolderTheAssetsNoticeSaysTheFilesStayOnThisDevice)
{
    openBook(QStringLiteral("Saltmere"), QStringLiteral("Words."));
    clickTab(Tab::notesAndAssets);
    auto* section = pageChild(QStringLiteral("workspaceAssetsSection"));
    ASSERT_TRUE(section);
    auto* assets = section->findChild<WorkspaceAssetBrowserView*>();
    ASSERT_TRUE(assets);
    EXPECT_EQ(assets->storageNoticeText(),
              QStringLiteral("The Cloud Folder is unavailable, so assets are stored only on this device. Keep originals "
                             "or include them in backups if you need them elsewhere."));
}

TEST_F(ManuscriptWorkspaceTest, ANoteTheStoreRefusesKeepsTheSheetOpenAndLeavesNothingPending)
{
    openBook(QStringLiteral("Saltmere"), QStringLiteral("Words."));
    clickTab(Tab::notesAndAssets);
    // The trigger blocks inserts and nothing else, so the sheet opens and takes text as usual and
    // the failure comes at Save.
    refuse("WorkspaceNote", "INSERT");
    QTest::mouseClick(pageChild<QPushButton>(QStringLiteral("newNoteButton")), Qt::LeftButton);
    auto* sheet = writeNote(QStringLiteral("Kept"), QStringLiteral("Typed text"));
    ASSERT_TRUE(sheet);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Kept"));
    EXPECT_EQ(sheet->editor()->attributedText().string(), QStringLiteral("Typed text"));
    EXPECT_TRUE(notes().empty());
    // The failed insert must not stay pending in the context, or the next save of anything else
    // would try to write this note again.
    EXPECT_FALSE(context().hasChanges());

    // Allowed again, the same sheet saves.
    allow("WorkspaceNote", "INSERT");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Exactly one note: the refused attempt has left no second copy for the successful save to
    // write with it.
    ASSERT_TRUE(test::pumpUntil([&] { return notes().size() == 1 && !shown<WorkspaceNoteEditorSheet>(); }, 3000));

    // A refused deletion says so, and the note stays.
    const QString noteId = notes()[0]->id();
    refuse("WorkspaceNote", "DELETE");
    ASSERT_TRUE(test::pumpUntil([&] { return pageChild(QStringLiteral("noteActions:") + noteId) != nullptr; }));
    chooseNoteAction(noteId, QStringLiteral("Delete Note"));
    auto* confirm = modal<QMessageBox>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmDeleteNote")), Qt::LeftButton);
    // The alert is looked for by object name, because the confirmation just answered is a message
    // box too and type alone would not tell them apart. It is left open for TearDown.
    ASSERT_TRUE(test::pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("noteFailureAlert") && w->isVisible())
                return true;
        return false;
    }, 3000));
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(ManuscriptWorkspaceTest, ASeriesIsCreatedWithASummaryFromTheSidebarAndARefusedSaveKeepsTheEntries)
{
    auto* newSeries = shell().findChild<QPushButton*>(QStringLiteral("sidebarButton:New Series"));
    ASSERT_TRUE(newSeries);

    // Refused first: the alert, the entries kept, nothing left in the context.
    refuse("WritingSeries", "INSERT");
    QTest::mouseClick(newSeries, Qt::LeftButton);
    auto* sheet = modal<CreateSeriesSheet>();
    ASSERT_TRUE(sheet);
    // With no title there is nothing to create, so the button starts disabled, and the Return key
    // below is held to the same rule.
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_TRUE(test::pumpUntil([&] { return sheet->titleField()->hasFocus(); }, 2000));
    QTest::keyClick(sheet->titleField(), Qt::Key_Return); // blank: nothing
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClicks(sheet->titleField(), QStringLiteral("  The Fen Cycle  "));
    QTest::keyClick(sheet->titleField(), Qt::Key_Tab);
    // A subtitle of nothing but spaces is typed on purpose: after trimming it must be stored as no
    // subtitle, not as an empty string.
    QTest::keyClicks(sheet->subtitleField(), QStringLiteral("   "));
    QTest::keyClick(sheet->subtitleField(), Qt::Key_Tab);
    // The text goes to the fields directly, so this is what proves that two Tabs lead from the
    // title through the subtitle to the summary.
    ASSERT_TRUE(sheet->summaryField()->hasFocus());
    QTest::keyClicks(sheet->summaryField(), QStringLiteral("Three books"));
    QTest::keyClick(sheet->summaryField(), Qt::Key_Return); // a line break, not a creation
    QTest::keyClicks(sheet->summaryField(), QStringLiteral("of marsh."));
    EXPECT_TRUE(test::fetchAll<WritingSeries>(context()).empty());
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    // Looked up straight after the click with no wait: the alert must already exist as a child of
    // the sheet, and must not block, or the click would not have returned.
    auto* alert = qobject_cast<QMessageBox*>(sheet->findChild<QMessageBox*>(QStringLiteral("createSeriesFailedAlert")));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Couldn\u2019t create the series"));
    EXPECT_EQ(alert->text(), QStringLiteral("Your entries are still here. Try creating the series again."));
    QTest::keyClick(alert, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->createButton()->isEnabled());
    // The line break typed with Return is part of the summary and has to survive the failed save
    // along with the words.
    EXPECT_EQ(sheet->summaryField()->toPlainText(), QStringLiteral("Three books\nof marsh."));
    EXPECT_TRUE(test::fetchAll<WritingSeries>(context()).empty());
    EXPECT_FALSE(context().hasChanges());

    // Allowed: Return in the subtitle creates it, trimmed, with the summary and no subtitle.
    allow("WritingSeries", "INSERT");
    sheet->subtitleField()->setFocus();
    QTest::keyClick(sheet->subtitleField(), Qt::Key_Return);
    // Sent before the sheet has been seen to close, so it tests the gap in which a repeated key
    // could start a second creation. The count of one below is the proof.
    QTest::keyClick(sheet->subtitleField(), Qt::Key_Return); // a second Return creates nothing more
    ASSERT_TRUE(test::pumpUntil([&] { return !shown<CreateSeriesSheet>(); }, 3000));
    const auto all = test::fetchAll<WritingSeries>(context());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->title(), QStringLiteral("The Fen Cycle"));
    EXPECT_FALSE(all[0]->subtitle().has_value());
    EXPECT_EQ(all[0]->summary(), std::optional<QString>(QStringLiteral("Three books\nof marsh.")));
    // The state's own flag must be cleared along with the sheet, so that it agrees with what is on
    // screen.
    EXPECT_FALSE(state().series().showingCreateSeriesSheet());
}

} // namespace manuscript_workspace_tests

using namespace manuscript_workspace_tests;
