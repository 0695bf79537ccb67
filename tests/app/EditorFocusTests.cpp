// Every way the main window shows an editor for writing leaves the keyboard with that editor:
// the author's next keys are text in the shown draft, never the sidebar's type-ahead, another
// draft or a command addressed to another editor. Driven through the window the application
// builds, with real mouse clicks and key presses, in both editor layouts.

#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "support/MenuText.h"
#include "app/MenuCommands.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "viewmodels/MainWindowState.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/FindReplaceBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/VersionHistoryView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/library/LibraryView.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainContentView.h"
#include "views/main/MainShellView.h"
#include "views/main/ManuscriptWorkspaceView.h"
#include "views/palette/SearchPaletteView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include "views/editor/DocumentEditorToolbar.h"
#include <QTextBlock>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "views/editor/PageContainerView.h"
#include "services/pages/PaginatedLayoutManager.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;
using Kind = NavigationDestination::Kind;

namespace editor_focus_tests {

// How the author gets to an editor ready for writing.
enum class Way {
    sidebarFromHome,
    sidebarFromOtherDraft,
    sidebarShownDraft,
    writeTab,
    writeTabFromHistory,
    writeTabFromToolbarHistory,
    historyEscape,
    newDocumentKeys,
    libraryCard,
    homeRecentRow,
    searchPalette,
};

const char* name(Way way)
{
    switch (way) {
    case Way::sidebarFromHome: return "sidebarFromHome";
    case Way::sidebarFromOtherDraft: return "sidebarFromOtherDraft";
    case Way::writeTab: return "writeTab";
    case Way::writeTabFromHistory: return "writeTabFromHistory";
    case Way::writeTabFromToolbarHistory: return "writeTabFromToolbarHistory";
    case Way::historyEscape: return "historyEscape";
    case Way::sidebarShownDraft: return "sidebarShownDraft";
    case Way::newDocumentKeys: return "newDocumentKeys";
    case Way::libraryCard: return "libraryCard";
    case Way::homeRecentRow: return "homeRecentRow";
    case Way::searchPalette: return "searchPalette";
    }
    return "";
}

// The window the application builds over two drafts on disk, with the editor layout given.
class EditorFocusWindow : public test::LibraryFolderTest {
protected:
    void start(const char* editorMode)
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(editorMode));
        Settings::standard().setValue(QStringLiteral("showingSidebar"), true);
        OnboardingManager::shared().completeOnboarding();
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(
            modelSchema(), store::ModelConfiguration::file(root.filePath(QStringLiteral("store.sqlite"))));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        // Two drafts of some length on disk; neither open.
        harbor = savedDraft(QStringLiteral("Harbor Lights"));
        marsh = savedDraft(QStringLiteral("Marsh Notes"));

        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        window().resize(1300, 900);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_TRUE(pumpUntil([&] { return row(harbor) && row(marsh); }));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        QApplication::processEvents();
        app.reset();
    }

    QString savedDraft(const QString& title)
    {
        const WritingDocument created = library->createDocument(title, true);
        QString text;
        for (int chapter = 1; chapter <= 40; ++chapter)
            text += QStringLiteral("Chapter %1\nThe lamps along the quay went out one by one, and the tide kept "
                                   "its own counsel under the boards.\n")
                        .arg(chapter)
                        .repeated(6);
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
        EXPECT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        library->closeDocument();
        return Uuid::canonical(created.id);
    }
    MainWindow& window() { return app->window(); }
    MainWindowState& state() { return *window().appState(); }
    MainShellView& shell() { return *window().shell(); }
    QTreeWidget* sidebarList() { return shell().sidebar()->list(); }
    QTreeWidgetItem* row(const QString& id)
    {
        return shell().sidebar()->item({AppSidebar::Selection::Kind::document, id});
    }
    QString selectedRow()
    {
        const QList<QTreeWidgetItem*> selected = sidebarList()->selectedItems();
        return selected.size() == 1 ? selected.front()->text(0) : QStringLiteral("<%1 rows>").arg(selected.size());
    }
    QString shownId() const
    {
        const auto& current = library->currentDocument();
        return current ? Uuid::canonical(current->id) : QString();
    }
    RichPasteTextView* shownText()
    {
        LibraryDocumentEditor* editor = window().documentEditor();
        return editor && editor->editor() ? editor->editor()->textView() : nullptr;
    }
    // The draft `id` shown in its workspace with its editor ready for text.
    bool showing(const QString& id)
    {
        const bool shown = pumpUntil([&] {
            ManuscriptWorkspaceView* workspace = shell().content()->manuscriptWorkspace();
            return shownId() == id && workspace && workspace->isVisible() && workspace->showsEditor() && shownText()
                && shownText()->isVisible() && !window().documentEditor()->screen()->showsHistory();
        });
        // What the opening queued runs before the author's next move, as it would at their pace.
        QApplication::processEvents();
        return shown;
    }
    void clickRow(QTreeWidgetItem* item)
    {
        sidebarList()->scrollToItem(item);
        QTest::mouseClick(sidebarList()->viewport(), Qt::LeftButton, {}, sidebarList()->visualItemRect(item).center());
    }
    void openHarborFromSidebar()
    {
        clickRow(row(harbor));
        ASSERT_TRUE(showing(harbor));
    }
    // Keys go where the application sends them: the focus widget, else the window.
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClicks(target ? target : &window(), text);
        QApplication::processEvents();
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QString harbor;
    QString marsh;
};

class EditorFocusTest : public EditorFocusWindow, public ::testing::WithParamInterface<std::tuple<Way, const char*>> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(std::get<1>(GetParam()))); }
};

class PopOutFocusTest : public EditorFocusWindow, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(GetParam())); }
};

// After each way in, the typed word lands in the shown draft's text, the sidebar still marks
// that draft, no other draft opened, and the Format menu's Heading restyles that draft.
TEST_P(EditorFocusTest, TheShownEditorTakesTheKeys)
{
    const Way way = std::get<0>(GetParam());
    QString expected = harbor;
    ManuscriptWorkspaceView* workspace = nullptr;
    switch (way) {
    case Way::sidebarFromHome:
        openHarborFromSidebar();
        break;
    case Way::sidebarFromOtherDraft:
        // Writing in one draft, then picking the other: the first hands over and is saved.
        library->setAutoSaveEnabled(true);
        clickRow(row(marsh));
        ASSERT_TRUE(showing(marsh));
        type(QStringLiteral("Reeds "));
        openHarborFromSidebar();
        break;
    case Way::sidebarShownDraft:
        openHarborFromSidebar();
        clickRow(row(harbor));
        QApplication::processEvents();
        break;
    case Way::writeTab:
    case Way::writeTabFromHistory:
        openHarborFromSidebar();
        workspace = shell().content()->manuscriptWorkspace();
        QTest::mouseClick(workspace->tabButton(way == Way::writeTab ? ManuscriptWorkspaceTab::overview
                                                                     : ManuscriptWorkspaceTab::history),
                          Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            return way == Way::writeTab ? !workspace->showsEditor() : window().documentEditor()->screen()->showsHistory();
        }));
        QApplication::processEvents();
        QTest::mouseClick(workspace->tabButton(ManuscriptWorkspaceTab::write), Qt::LeftButton);
        ASSERT_TRUE(showing(harbor));
        break;
    case Way::writeTabFromToolbarHistory: {
        // The version history opened with the editor's own History button (the Write tab stays
        // chosen), left with the Write tab.
        openHarborFromSidebar();
        workspace = shell().content()->manuscriptWorkspace();
        QToolButton* button = nullptr;
        for (auto* b : window().documentEditor()->findChildren<QToolButton*>())
            if (b->accessibleName() == QStringLiteral("Version History") && b->isVisible())
                button = b;
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            VersionHistoryView* history = window().documentEditor()->historyView();
            return history && history->isVisible();
        }));
        QApplication::processEvents();
        QTest::mouseClick(workspace->tabButton(ManuscriptWorkspaceTab::write), Qt::LeftButton);
        ASSERT_TRUE(showing(harbor));
        break;
    }
    case Way::historyEscape: {
        // The version history shown from its tab, left with Escape.
        openHarborFromSidebar();
        workspace = shell().content()->manuscriptWorkspace();
        QTest::mouseClick(workspace->tabButton(ManuscriptWorkspaceTab::history), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] {
            VersionHistoryView* history = window().documentEditor()->historyView();
            return history && history->isVisible();
        }));
        QApplication::processEvents();
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys ? keys : &window(), Qt::Key_Escape);
        ASSERT_TRUE(showing(harbor));
        break;
    }
    case Way::newDocumentKeys: {
        // A draft open, the keyboard on the sidebar (reached with Tab), then Ctrl+N and Create.
        openHarborFromSidebar();
        sidebarList()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
        auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
        QTest::keyClick(sheet->nameField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sheet->nameField(), QStringLiteral("Tidewater"));
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        // The desktop gives the keyboard back to the window the sheet belonged to.
        ASSERT_TRUE(pumpUntil([] { return !QApplication::activeModalWidget(); }, 3000));
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        ASSERT_TRUE(pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->title == QStringLiteral("Tidewater")
                && !state().isCreatingDocument();
        }));
        expected = shownId();
        ASSERT_TRUE(showing(expected));
        break;
    }
    case Way::libraryCard: {
        clickRow(shell().sidebar()->item({AppSidebar::Selection::Kind::library, {}}));
        LibraryView* screen = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            screen = qobject_cast<LibraryView*>(shell().content()->libraryScreen());
            return screen && screen->isVisible() && screen->shownBooks().size() == 2;
        }));
        const int at = screen->shownBooks()[0].documentId() == harbor ? 0 : 1;
        QListView* grid = screen->grid();
        const QModelIndex card = grid->model()->index(at, 0);
        grid->scrollTo(card);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(card).center());
        ASSERT_TRUE(showing(harbor));
        break;
    }
    case Way::homeRecentRow: {
        QAbstractButton* recent = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            for (auto* b : shell().content()->homeScreen()->findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow")))
                if (b->accessibleName() == QStringLiteral("Harbor Lights") && b->isVisible())
                    recent = b;
            return recent != nullptr;
        }));
        QTest::mouseClick(recent, Qt::LeftButton);
        ASSERT_TRUE(showing(harbor));
        break;
    }
    case Way::searchPalette: {
        // From the other draft: Ctrl+K, the title, Return.
        clickRow(row(marsh));
        ASSERT_TRUE(showing(marsh));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        SearchPaletteView* palette = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (palette = window().findChild<SearchPaletteView*>()) != nullptr; }));
        QTest::keyClicks(palette->searchField(), QStringLiteral("harbor"));
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        ASSERT_TRUE(showing(harbor));
        ASSERT_TRUE(pumpUntil([&] {
            auto* shown = window().findChild<SearchPaletteView*>();
            return !shown || !shown->isVisible();
        }));
        QApplication::processEvents();
        break;
    }
    }
    const auto documentsBefore = library->documentCatalog().size();
    type(QStringLiteral("Marsh"));

    ASSERT_EQ(shownId(), expected);
    ASSERT_TRUE(shownText());
    EXPECT_TRUE(shownText()->document()->toPlainText().startsWith(QStringLiteral("Marsh")))
        << "focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(selectedRow().toStdString(), library->currentDocument()->title.toStdString());
    EXPECT_EQ(library->documentCatalog().size(), documentsBefore);
    EXPECT_TRUE(state().selectedDestination() == NavigationDestination::manuscriptWorkspace(expected));

    // A heading asked of the active editor (as the formatting bar asks it) reaches the shown
    // draft's editor: its first paragraph, where the caret is.
    CommandCenter::shared().post(CommandNames::formatHeading,
                                 ActiveDocumentEditorScopeStore::shared().activeNotificationObject());
    QApplication::processEvents();
    EXPECT_EQ(ActiveDocumentEditorScopeStore::shared().activeScopeID(),
              ActiveDocumentEditorScopeStore::mainEditorScopeID(expected));
    EXPECT_EQ(shownText()->document()->firstBlock().begin().fragment().charFormat().font().pointSizeF(), 24.0);
    EXPECT_EQ(shownId(), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, EditorFocusTest,
                         ::testing::Combine(::testing::Values(Way::sidebarFromHome, Way::sidebarFromOtherDraft, Way::sidebarShownDraft,
                                                              Way::writeTab, Way::writeTabFromHistory, Way::writeTabFromToolbarHistory, Way::historyEscape,
                                                              Way::newDocumentKeys,
                                                              Way::libraryCard, Way::homeRecentRow, Way::searchPalette),
                                            ::testing::Values("paged", "continuous")),
                         [](const auto& info) {
                             return std::string(name(std::get<0>(info.param))) + "_" + std::get<1>(info.param);
                         });

// A draft popped out into a window of its own: that window's editor has the keys once it is up.
TEST_P(PopOutFocusTest, ItsEditorTakesTheKeys)
{
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), marsh}});
    DocumentWindow* popOut = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            if (w->documentID() == marsh)
                popOut = w;
        return popOut && popOut->isActiveWindow();
    }));
    QApplication::processEvents();
    type(QStringLiteral("Heron"));
    RichPasteTextView* text = popOut->screen()->editor()->textView();
    EXPECT_TRUE(text->document()->toPlainText().startsWith(QStringLiteral("Heron")))
        << "focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(ActiveDocumentEditorScopeStore::shared().activeScopeID(), popOut->session()->editorScopeID());
}

INSTANTIATE_TEST_SUITE_P(Layouts, PopOutFocusTest, ::testing::Values("paged", "continuous"));

class NewDraftFocusTest : public EditorFocusWindow {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("continuous")); }
    QPushButton* sidebarButton(const QString& title)
    {
        for (QPushButton* button : sidebarList()->findChildren<QPushButton*>(QStringLiteral("sidebarButton:") + title))
            if (button->isVisible())
                return button;
        return nullptr;
    }
    QString modalTitle() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? modal->windowTitle() : QString();
    }
};

// The sidebar's New Document, a name and Return, and the author typing as soon as the window's
// title names the new draft: those keys, queued behind the turn that named it, land in its text
// (not on the sidebar button the rebuilt rows would hand the keyboard to), and no other sheet
// opens.
TEST_F(NewDraftFocusTest, KeysTypedOnceTheWindowNamesTheNewDraftLandInIt)
{
    QPushButton* create = sidebarButton(QStringLiteral("New Document"));
    ASSERT_TRUE(create);
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); }, 3000));
    auto* sheet = qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget());
    QTest::keyClick(sheet->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Tidewater"));
    bool titled = false;
    QString typedInto;
    QObject::connect(&window(), &QWidget::windowTitleChanged, &window(), [&](const QString& title) {
        if (titled || !title.startsWith(QStringLiteral("Tidewater")))
            return;
        titled = true;
        QMetaObject::invokeMethod(&window(), [&] {
            // Keys go to the window's keyboard owner, which the desktop hands them to as the
            // sheet goes.
            QWidget* target = window().focusWidget();
            typedInto = target ? QString::fromLatin1(target->metaObject()->className()) + u' ' + target->objectName()
                               : QStringLiteral("none");
            QTest::keyClicks(target ? target : &window(), QStringLiteral("Mara counted them."));
        }, Qt::QueuedConnection);
    });
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !typedInto.isEmpty() && !QApplication::activeModalWidget(); }, 5000))
        << "sheet: " << modalTitle().toStdString();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_TRUE(showing(shownId()));
    EXPECT_TRUE(shownText()->document()->toPlainText().startsWith(QStringLiteral("Mara counted them.")))
        << "typed into: " << typedInto.toStdString();
    EXPECT_EQ(library->currentDocument()->title.toStdString(), "Tidewater");
}

// The keyboard on the sidebar's New Document while its rows are built again (here for a draft
// renamed elsewhere): it stays on New Document, so a space opens that sheet, not New Series'.
TEST_F(NewDraftFocusTest, TheSidebarsRebuiltRowsKeepTheKeyboardOnItsButton)
{
    QPointer<QPushButton> before = sidebarButton(QStringLiteral("New Document"));
    ASSERT_TRUE(before);
    before->setFocus(Qt::TabFocusReason);
    const auto renamed = library->document(marsh);
    ASSERT_TRUE(renamed);
    library->renameDocument(*renamed, QStringLiteral("Salt Marsh Notes"));
    ASSERT_TRUE(pumpUntil([&] { return !before; }));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, sidebarButton(QStringLiteral("New Document"))) << focused->objectName().toStdString();
    QTest::keyClick(focused, Qt::Key_Space);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeModalWidget(); }, 3000));
    EXPECT_TRUE(qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget())) << modalTitle().toStdString();
}

class EditorKeysTest : public EditorFocusWindow {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("continuous")); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &window(), Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Chapters & Acts from the writing tools menu; the sheet's rows once it holds more than
    // `moreThan` headings and has the keyboard.
    QListView* openOutlineSheet(int moreThan)
    {
        QMenu* tools = window().documentEditor()->screen()->toolbar()->writingToolsMenu();
        emit tools->aboutToShow(); // filled as it opens
        QAction* outline = nullptr;
        for (QAction* a : tools->actions())
            if (test::withoutMnemonic(a->text()) == QStringLiteral("Chapters && Acts"))
                outline = a;
        if (!outline)
            return nullptr;
        outline->trigger();
        QDialog* sheet = nullptr;
        if (!pumpUntil([&] {
                sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return sheet && sheet->objectName() == QStringLiteral("DocumentOutlineSheet") && QApplication::focusWidget()
                    && sheet->isAncestorOf(QApplication::focusWidget());
            }, 5000))
            return nullptr;
        QListView* rows = sheet->findChild<QListView*>();
        if (!rows || !pumpUntil([&] { return rows->model() && rows->model()->rowCount() > moreThan; }, 5000))
            return nullptr;
        return rows;
    }
};

// Find, a term, then Find and Replace: the term stays to be found and the keys typed next are
// the replacement; Find again selects the term, so a new one is typed over it.
TEST_F(EditorKeysTest, FindAndReplaceOverATermTakesTheReplacement)
{
    openHarborFromSidebar();
    press(Qt::Key_F, Qt::ControlModifier);
    FindReplaceBar* bar = window().documentEditor()->screen()->findBar();
    ASSERT_TRUE(pumpUntil([&] { return bar->isVisible() && bar->findField()->hasFocus(); }));
    type(QStringLiteral("lamps along"));
    press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    type(QStringLiteral("harbor lights"));
    EXPECT_EQ(bar->findText(), QStringLiteral("lamps along"));
    EXPECT_EQ(bar->replaceText(), QStringLiteral("harbor lights"));
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("tide"));
    EXPECT_EQ(bar->findText(), QStringLiteral("tide"));
}

// Chapters & Acts (the writing tools menu), Down, Return: the chosen heading is selected, and the
// keyboard is back in the text.
TEST_F(EditorKeysTest, AJumpFromTheOutlineSelectsTheHeading)
{
    openHarborFromSidebar();
    QListView* rows = openOutlineSheet(1);
    ASSERT_TRUE(rows);
    rows->setFocus();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    RichPasteTextView* text = shownText();
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && text->textCursor().position() > 0; }, 5000));
    // The desktop gives the keyboard back to the window the sheet belonged to.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const QTextCursor caret = text->textCursor();
    const QString heading = caret.block().text().trimmed();
    ASSERT_TRUE(heading.startsWith(QStringLiteral("Chapter "))) << heading.toStdString();
    EXPECT_EQ(caret.selectedText(), heading);
    EXPECT_TRUE(text->hasFocus());
}

class PagedEditorKeysTest : public EditorKeysTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("paginated")); }
};

// On the pages, a jump from Chapters & Acts to a chapter further on shows that chapter's page
// from its top, with the caret at the heading.
TEST_F(PagedEditorKeysTest, AJumpFromTheOutlineShowsTheChaptersPageFromItsTop)
{
    openHarborFromSidebar();
    auto* pages = qobject_cast<PageContainerView*>(shownText());
    ASSERT_TRUE(pages);
    QListView* rows = openOutlineSheet(30);
    ASSERT_TRUE(rows);
    rows->setFocus();
    for (int i = 0; i < 30; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && pages->textCursor().position() > 0; }, 5000));
    const int page = pages->layoutManager()->pageIndex(pages->textCursor().position());
    ASSERT_GT(page, 1);
    const int pageTop = int(std::lround(pages->layoutManager()->pageTop(page) * pages->displayScale()));
    // The heading lies on the page where the view begins, which is its page's top (or, for a
    // heading far down a page, only as far below it as shows the heading).
    ASSERT_TRUE(pumpUntil([&] { return pages->verticalScrollBar()->value() >= pageTop; }, 5000))
        << pages->verticalScrollBar()->value() << " vs " << pageTop;
    const QRect caret = pages->caretRect(pages->textCursor());
    EXPECT_TRUE(pages->viewport()->rect().contains(caret));
    const double caretFromPageTop = pages->layoutManager()->caretRect(pages->textCursor().position()).top()
        - pages->layoutManager()->pageTop(page);
    if (caretFromPageTop * pages->displayScale() < pages->viewport()->height() - 60)
        EXPECT_EQ(pages->verticalScrollBar()->value(), pageTop);
    EXPECT_TRUE(pages->textCursor().block().text().startsWith(QStringLiteral("Chapter ")));
}

} // namespace editor_focus_tests

using namespace editor_focus_tests;
