// What makes the main window's shell (sidebar, header, content, footer) lay itself out again:
// a change it shows, never the author's typing, driven through the window the application
// builds with real key events.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "support/LibraryTestSupport.h"
#include "viewmodels/DocumentActionsManager.h"
#include "viewmodels/MainWindowState.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainShellView.h"
#include "ShownDrafts.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace mirefell;

namespace shell_refresh_tests {

class ShellRefreshTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
    }

    // Real keys at the end of the text, until the document holds them.
    void type(const QString& text)
    {
        QWidget* view = app->window().documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        ASSERT_TRUE(test::pumpUntil(
            [&] { return library->currentDocument() && library->currentDocument()->content.string().endsWith(text); }));
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace shell_refresh_tests

using namespace shell_refresh_tests;

// Once the header says the draft has unsaved changes, more typing (pause after pause, each
// handed to the document, the library's lists and the book's record) changes nothing the shell
// shows; a new title does.
TEST_F(ShellRefreshTest, TypingLeavesTheShellAloneWhileATitleChangeRefreshesIt)
{
    test::createShownDraft(app->window(), *library, QStringLiteral("Draft"));
    ASSERT_TRUE(test::pumpUntil([&] {
        return app->window().documentEditor() && app->window().documentEditor()->isVisible()
            && app->window().documentEditor()->editor();
    }));
    MainWindowState& state = *app->window().appState();
    QSignalSpy text(library.get(), &DocumentManager::currentContentChanged);
    QSignalSpy listed(library.get(), &DocumentManager::recentDocumentsChanged);
    QSignalSpy recorded(&container->mainContext(), &store::ModelContext::didSave);
    // One pause in typing: the document, then the lists and the book's record catch up.
    const auto typeAndSettle = [&](const QString& words) {
        const qsizetype texts = text.count(), lists = listed.count(), records = recorded.count();
        type(words);
        ASSERT_TRUE(test::pumpUntil([&] {
            return text.count() > texts && listed.count() > lists && recorded.count() > records;
        }));
    };
    typeAndSettle(QStringLiteral("The first words. "));
    ASSERT_EQ(state.headerSubtitle(), QStringLiteral("Current draft. Unsaved changes."));

    QSignalSpy refreshes(&state, &MainWindowState::stateChanged);
    typeAndSettle(QStringLiteral("More of them. "));
    typeAndSettle(QStringLiteral("And a last line."));
    EXPECT_EQ(refreshes.count(), 0);

    library->renameDocument(*library->currentDocument(), QStringLiteral("Renamed"));
    ASSERT_TRUE(test::pumpUntil([&] { return refreshes.count() > 0; }));
    EXPECT_EQ(state.headerTitle(), QStringLiteral("Renamed"));
}

// The sidebar's rows stay as they are while the author types (the lists and the book's record
// catching up after each pause); a new title builds them again, with the new title.
TEST_F(ShellRefreshTest, TheSidebarBuildsItsRowsOnlyWhenTheyMove)
{
    test::createShownDraft(app->window(), *library, QStringLiteral("Draft"));
    ASSERT_TRUE(test::pumpUntil([&] {
        return app->window().documentEditor() && app->window().documentEditor()->isVisible()
            && app->window().documentEditor()->editor();
    }));
    QTreeWidget* list = app->window().shell()->sidebar()->list();
    const auto rowTitled = [&](const QString& title) {
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->text(0) == title)
                return *it;
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    ASSERT_TRUE(test::pumpUntil([&] { return rowTitled(QStringLiteral("Draft")); }));
    test::runQueuedWork(); // the rows the draft's opening replaced are gone
    QPointer<QPushButton> newDocument =
        list->findChild<QPushButton*>(QStringLiteral("sidebarButton:New Document"));
    ASSERT_TRUE(newDocument);

    QSignalSpy recorded(&container->mainContext(), &store::ModelContext::didSave);
    QSignalSpy listed(library.get(), &DocumentManager::recentDocumentsChanged);
    for (const QString& words : {QStringLiteral("The first words. "), QStringLiteral("More of them.")}) {
        const qsizetype records = recorded.count(), lists = listed.count();
        type(words);
        ASSERT_TRUE(test::pumpUntil([&] { return recorded.count() > records && listed.count() > lists; }));
    }
    test::runQueuedWork();
    EXPECT_TRUE(newDocument) << "the rows were built again";

    library->renameDocument(*library->currentDocument(), QStringLiteral("Renamed"));
    EXPECT_TRUE(test::pumpUntil([&] { return !newDocument && rowTitled(QStringLiteral("Renamed")); }));
}

// Renaming the open document from the library's list writes the document as the author has it:
// the catalog and its stored copy keep the unsaved text, not the listed copy's older one.
TEST_F(ShellRefreshTest, RenamingTheOpenDocumentKeepsItsUnsavedTextInTheRecords)
{
    const WritingDocument draft = test::createShownDraft(app->window(), *library, QStringLiteral("Draft"));
    ASSERT_TRUE(test::pumpUntil([&] {
        return app->window().documentEditor() && app->window().documentEditor()->isVisible()
            && app->window().documentEditor()->editor();
    }));
    type(QStringLiteral("Words not saved yet."));
    const auto listed = [&]() -> const WritingDocument* {
        for (const WritingDocument& d : library->documentCatalog())
            if (d.id == draft.id)
                return &d;
        return nullptr;
    };
    ASSERT_TRUE(listed());
    ASSERT_FALSE(listed()->content.string().contains(QStringLiteral("not saved")));

    DocumentActionsManager actions(library.get(), assetStore);
    actions.rename(*listed());
    actions.confirmRename(QStringLiteral("Marsh"));
    ASSERT_TRUE(listed());
    EXPECT_EQ(listed()->title, QStringLiteral("Marsh"));
    EXPECT_EQ(listed()->content.string(), QStringLiteral("Words not saved yet."));
    EXPECT_EQ(library->currentDocument()->title, QStringLiteral("Marsh"));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Words not saved yet."));
}
