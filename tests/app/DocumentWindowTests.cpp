#include "app/ApplicationDelegate.h"
#include "app/ApplicationWindow.h"
#include "viewmodels/OnboardingManager.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "models/writing/WritingSeries.h"
#include "views/main/AppSidebar.h"
#include "views/main/MainShellView.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/library/OpenDocumentRegistry.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "services/audio/FakeSpeechSynthesizer.h"
#include "services/audio/TextToSpeechService.h"
#include "viewmodels/TextToSpeechViewModel.h"
#include "views/editor/DocumentEditorReadAloud.h"
#include "views/components/ErrorBanner.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/editor/SaveStatusView.h"
#include "views/export/DocumentNameSheet.h"
#include "views/main/FooterBar.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "viewmodels/MainWindowState.h"
#include "services/NavigationDestination.h"
#include "theme/AccessibilitySettings.h"
#include "theme/AppTheme.h"
#include "theme/Appearance.h"
#include "platform/text/RtfReader.h"
#include "support/TestFolders.h"
#include "services/library/LibrarySaveAs.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace mirefell;
using test::pumpUntil;

namespace document_window_tests {

class DocumentWindowTest : public test::LibraryFolderTest {
protected:
    // Opens the draft in the main window's workspace; whether its editor came to show it.
    [[nodiscard]] bool showsInTheMainWindow(const WritingDocument& draft)
    {
        MainWindow& main = shell->window();
        main.appState()->openManuscriptWorkspace(Uuid::canonical(draft.id), draft.title);
        return pumpUntil([&] {
            return library->currentDocument() && library->currentDocument()->id == draft.id && main.documentEditor()
                && main.documentEditor()->isVisible() && main.documentEditor()->editor();
        });
    }
    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        options.editorSyncSettle = []() -> QCoro::Task<void> { co_return; };
        options.persistenceOverride = [this](WritingDocument d) -> QCoro::Task<DocumentManager::SaveResult> {
            if (d.title == failingTitle)
                co_return Unexpected(LibraryError::other(QStringLiteral("The disk is full.")));
            written[d.title] = d.content.string();
            co_return d;
        };
        library = std::make_unique<DocumentManager>(std::move(options));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        // An author who has been through the welcome pages: their modal sheet would hold every
        // window's keys.
        OnboardingManager::shared().completeOnboarding();
        shell = std::make_unique<ApplicationWindow>(*library, *container);
        shell->window().show();
    }

    void TearDown() override
    {
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        shell.reset();
    }

    DocumentWindow* popOut(const QString& title)
    {
        const WritingDocument created = library->createDocument(title, false);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(created.id)},
                                                 {QStringLiteral("preferredTitle"), title}});
        for (DocumentWindow* w : DocumentWindow::openWindows()) {
            if (w->documentID() == Uuid::canonical(created.id)) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                return w;
            }
        }
        ADD_FAILURE() << "no pop-out window for " << title.toStdString();
        return nullptr;
    }

    static QWidget* textView(DocumentWindow* window) { return window->screen()->editor()->textView(); }

    // Types into the window's editor with real key events, which makes it the active editor.
    static void type(DocumentWindow* window, const QString& text)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* view = textView(window);
        view->setFocus();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QTest::keyClicks(view, text);
        // The paged editor publishes typing after a short pause.
        EXPECT_TRUE(pumpUntil([&] { return window->session()->hasUnsavedChanges(); }));
    }

    // Clicks `button` of the modal alert named `name` once it shows.
    // Clicks `button` of the alert named `name` once it shows; the flag tells when it has.
    static std::shared_ptr<bool> answerAlert(const QString& name, const QString& button)
    {
        auto answered = std::make_shared<bool>(false);
        QTimer::singleShot(0, [name, button, answered] {
            ASSERT_TRUE(pumpUntil([&] {
                auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return alert && alert->objectName() == name;
            }));
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            for (QAbstractButton* b : alert->buttons()) {
                if (b->text() == button) {
                    *answered = true;
                    return b->click();
                }
            }
            ADD_FAILURE() << "no button " << button.toStdString();
        });
        return answered;
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    std::map<QString, QString> written;
    QString failingTitle = QStringLiteral("<none>");
};

} // namespace document_window_tests

using namespace document_window_tests;

// Typing in a pop-out window and pressing Ctrl+S saves that window's document: the menu's key
// serves every window and reaches the editor the author is typing in.
TEST_F(DocumentWindowTest, TypingAndCtrlSSavesThePopOutDocument)
{
    DocumentWindow* window = popOut(QStringLiteral("Chapter One"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Chapter One[*]"));
    type(window, QStringLiteral("Rain on the moor"));
    ASSERT_TRUE(pumpUntil([&] { return window->session()->hasUnsavedChanges(); }));
    EXPECT_TRUE(window->isWindowModified());
    QTest::keyClick(textView(window), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return written.count(QStringLiteral("Chapter One")) == 1; }));
    EXPECT_EQ(written[QStringLiteral("Chapter One")], QStringLiteral("Rain on the moor"));
    ASSERT_TRUE(pumpUntil([&] { return !window->session()->hasUnsavedChanges(); }));
    EXPECT_EQ(window->session()->saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->footer()->figures().wordCount, 4);
    // The menu bar's Save reaches the window's session through its editor: with nothing unsaved
    // it changes nothing (no "Saving…").
    QAction* menuSave = shell->window().findChild<QAction*>(QStringLiteral("saveAction"));
    ASSERT_TRUE(menuSave);
    menuSave->trigger();
    EXPECT_EQ(window->session()->saveStatus(), SaveStatus::saved);
    EXPECT_EQ(window->saveStatusView()->status(), SaveStatus::saved);
}

// The header's keys belong to the window that has them: in a pop-out window that is the key
// window, Ctrl+S and Ctrl+Shift+S save and save-as its own document, also when the editor last
// typed in is the main window's.
TEST_F(DocumentWindowTest, ThePopOutsSaveKeysActOnItsOwnDocument)
{
    library->setAutoSaveEnabled(false);
    std::vector<LibrarySaveAs::PanelRequest> requests;
    library->documentSaveAs().setPanel([&](LibrarySaveAs::PanelRequest request)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        requests.push_back(request);
        co_return std::nullopt;
    });
    DocumentWindow* window = popOut(QStringLiteral("Pop Draft"));
    ASSERT_TRUE(window);
    type(window, QStringLiteral("Pop text here."));

    MainWindow& main = shell->window();
    const WritingDocument alpha = library->createDocument(QStringLiteral("Alpha Draft"), false);
    main.appState()->openManuscriptWorkspace(Uuid::canonical(alpha.id), QStringLiteral("Alpha Draft"));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == alpha.id && main.documentEditor()
            && main.documentEditor()->isVisible() && main.documentEditor()->editor();
    }));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* mainView = main.documentEditor()->editor()->textView();
    QTest::mouseClick(mainView, Qt::LeftButton, {}, mainView->rect().center());
    QTest::keyClicks(mainView, QStringLiteral("Main words."));
    ASSERT_TRUE(pumpUntil([&] { return library->hasUnsavedChanges(); }));
    ASSERT_NE(ActiveDocumentEditorScopeStore::shared().activeScopeID(), window->session()->editorScopeID());

    // The pop-out becomes the key window; the keys are pressed on its header.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->saveButton()->setFocus();
    QTest::keyClick(window->saveButton(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return written.count(QStringLiteral("Pop Draft")) == 1; }));
    EXPECT_EQ(written[QStringLiteral("Pop Draft")], QStringLiteral("Pop text here."));
    ASSERT_TRUE(pumpUntil([&] { return !window->session()->hasUnsavedChanges(); }));
    test::runQueuedWork();
    EXPECT_EQ(written.count(QStringLiteral("Alpha Draft")), 0u) << "the main window's draft was saved";
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_NE(library->saveStatus(), SaveStatus::saving);

    QTest::keyClick(window->saveButton(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0].suggestedName, QStringLiteral("Pop Draft.rtf"));
}

// A command for the active editor never reaches another window's editor.
// The Write / History switch: one section chosen at a time, by mouse or keyboard.
TEST_F(DocumentWindowTest, TheSectionSwitchChoosesOneSectionAtATime)
{
    DocumentWindow* window = popOut(QStringLiteral("Sections"));
    ASSERT_TRUE(window);
    QAbstractButton* history = window->historySwitch();
    ASSERT_TRUE(history) << "the switch shows from the second major version on, which this build is";
    QAbstractButton* write = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b != history && b->text() == QStringLiteral("Write"))
            write = b;
    ASSERT_TRUE(write && write->isChecked());
    // The two segments share a picker at the leading edge, at most 240 wide.
    const QWidget* picker = history->parentWidget();
    ASSERT_EQ(picker, write->parentWidget());
    EXPECT_LE(picker->width(), 240);
    EXPECT_LE(picker->x(), 12);
    EXPECT_GE(picker->width(), history->sizeHint().width() + write->sizeHint().width());
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_TRUE(history->isChecked());
    EXPECT_FALSE(write->isChecked());
    EXPECT_TRUE(window->screen()->showsHistory());
    write->setFocus();
    QTest::keyClick(write, Qt::Key_Space);
    EXPECT_TRUE(write->isChecked());
    EXPECT_FALSE(history->isChecked());
    EXPECT_FALSE(window->screen()->showsHistory());
}

TEST_F(DocumentWindowTest, ASecondWindowNeverActsOnTheFirstOnesCommands)
{
    library->setAutoSaveEnabled(false);
    DocumentWindow* first = popOut(QStringLiteral("First"));
    DocumentWindow* second = popOut(QStringLiteral("Second"));
    ASSERT_TRUE(first && second);
    type(second, QStringLiteral("second words"));
    type(first, QStringLiteral("first words"));
    ASSERT_EQ(ActiveDocumentEditorScopeStore::shared().activeScopeID(), first->session()->editorScopeID());
    QTest::keyClick(textView(first), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return written.count(QStringLiteral("First")) == 1; }));
    test::runQueuedWork(); // the second window must write nothing: nothing to wait for
    EXPECT_EQ(written.count(QStringLiteral("Second")), 0u);
    EXPECT_TRUE(second->session()->hasUnsavedChanges());
}

// Commands go to the editor last clicked or typed in: a window that only becomes the key window
// (the window manager activating it, its editor given the focus back) does not take them.
TEST_F(DocumentWindowTest, BecomingTheKeyWindowLeavesTheActiveEditorAsItWas)
{
    library->setAutoSaveEnabled(false);
    DocumentWindow* first = popOut(QStringLiteral("First"));
    DocumentWindow* second = popOut(QStringLiteral("Second"));
    ASSERT_TRUE(first && second);
    auto& scopes = ActiveDocumentEditorScopeStore::shared();
    type(second, QStringLiteral("second words"));
    type(first, QStringLiteral("first words"));
    ASSERT_EQ(scopes.activeScopeID(), first->session()->editorScopeID());
    for (DocumentWindow* window : {second, first, second}) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == textView(window); }));
        test::runQueuedWork();
        EXPECT_EQ(scopes.activeScopeID(), first->session()->editorScopeID());
    }
    // A click in the key window's editor makes it the active one, and so does typing.
    QTest::mouseClick(textView(second), Qt::LeftButton, {}, textView(second)->rect().center());
    EXPECT_EQ(scopes.activeScopeID(), second->session()->editorScopeID());
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    test::runQueuedWork();
    EXPECT_EQ(scopes.activeScopeID(), second->session()->editorScopeID());
    QTest::keyClick(textView(first), Qt::Key_A);
    EXPECT_EQ(scopes.activeScopeID(), first->session()->editorScopeID());
}

// One window per document: asking again brings the existing window forward, the main window
// opens a document a pop-out edits through that window's open document, and the main window's
// document opens in a window of its own, both editing its one open document.
TEST_F(DocumentWindowTest, OneEditorPerDocument)
{
    DocumentWindow* window = popOut(QStringLiteral("Shared"));
    ASSERT_TRUE(window);
    const QString id = window->documentID();
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), id}});
    EXPECT_EQ(DocumentWindow::openWindows().size(), 1);

    const auto document = library->document(id);
    ASSERT_TRUE(document);
    library->openDocument(*document);
    ASSERT_TRUE(library->currentDocument().has_value());
    EXPECT_EQ(Uuid::canonical(library->currentDocument()->id), id);
    EXPECT_EQ(library->openDocuments().document(document->id), &window->session()->openDocument());
    EXPECT_EQ(&library->openDocument(), &window->session()->openDocument());

    const WritingDocument main = library->createDocument(QStringLiteral("Main"), true);
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(main.id)}});
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 2; }));
    // The main window's draft stays open there; both edit its one open document.
    ASSERT_TRUE(library->currentDocument().has_value());
    EXPECT_EQ(library->currentDocument()->id, main.id);
    EXPECT_TRUE(shell->delegate().popOutWindows().hasOpenSession(main.id));
    EXPECT_EQ(library->openDocuments().document(main.id), &library->openDocument());
}

// A document a pop-out window edits opens in the main window too: both editors edit its one
// open document, each shows what the other typed, and a save writes every word of both.
TEST_F(DocumentWindowTest, TheMainWindowOpensADocumentAPopOutEditsAndNoWordIsLost)
{
    DocumentWindow* window = popOut(QStringLiteral("Shared"));
    ASSERT_TRUE(window);
    const auto typeAtEnd = [](QWidget* top, QWidget* view, const QString& text) {
        top->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
    };
    typeAtEnd(window, textView(window), QStringLiteral("Gulls slept."));
    ASSERT_TRUE(pumpUntil([&] { return window->session()->document().content.string() == QStringLiteral("Gulls slept."); }));

    const auto shared = library->document(window->documentID());
    ASSERT_TRUE(shared);
    ASSERT_TRUE(showsInTheMainWindow(*shared));
    EXPECT_EQ(&library->openDocument(), &window->session()->openDocument());
    MainWindow& main = shell->window();
    const auto mainText = [&main] { return main.documentEditor()->editor()->plainText(); };
    ASSERT_TRUE(pumpUntil([&] { return mainText() == QStringLiteral("Gulls slept."); }))
        << mainText().toStdString() << " / " << library->currentDocument()->content.string().toStdString();
    RichTextEditor* mainEditor = main.documentEditor()->editor();

    typeAtEnd(&main, mainEditor->textView(), QStringLiteral(" Tide rose."));
    const QString both = QStringLiteral("Gulls slept. Tide rose.");
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == both; }))
        << library->currentDocument()->content.string().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return window->screen()->editor()->plainText() == both; }))
        << window->screen()->editor()->plainText().toStdString();

    typeAtEnd(window, textView(window), QStringLiteral(" Dawn came."));
    const QString all = both + QStringLiteral(" Dawn came.");
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == all; }))
        << library->currentDocument()->content.string().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return mainText() == all; })) << mainText().toStdString();
    ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
    EXPECT_EQ(written[QStringLiteral("Shared")], all);
    EXPECT_FALSE(window->session()->hasUnsavedChanges());
}

// The main window's draft popped out and the pop-out closed again: the main window shows the
// draft as before, with its words, in its editor.
TEST_F(DocumentWindowTest, ClosingThePopOutOfTheMainWindowsDraftLeavesTheMainWindowAsItWas)
{
    MainWindow& main = shell->window();
    const WritingDocument harbor = library->createDocument(QStringLiteral("Harbor"), false);
    const QString id = Uuid::canonical(harbor.id);
    ASSERT_TRUE(showsInTheMainWindow(harbor));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget* mainView = main.documentEditor()->editor()->textView();
    mainView->setFocus();
    QTest::keyClicks(mainView, QStringLiteral("The tide turned."));
    ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string() == QStringLiteral("The tide turned."); }));

    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), id}});
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 1; }));
    DocumentWindow* window = DocumentWindow::openWindows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window's close button.
    window->close();
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().isEmpty(); }));

    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && library->currentDocument()->id == harbor.id && main.documentEditor()->editor()
            && main.documentEditor()->screen()->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))
            && !main.documentEditor()->screen()->findChild<QWidget*>(QStringLiteral("EditorEmptyState"))->isVisible();
    }, 5000)) << "the main window shows no draft";
    EXPECT_EQ(main.appState()->selectedDestination(), NavigationDestination::manuscriptWorkspace(id));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("The tide turned."));
    EXPECT_TRUE(main.documentEditor()->editor()->textView()->isVisible());
}

// While a revision is being restored into the main window's draft, no pop-out request opens a
// window or makes a document.
TEST_F(DocumentWindowTest, NoPopOutOpensWhileARevisionIsRestored)
{
    const WritingDocument main = library->createDocument(QStringLiteral("Restored"), true);
    const WritingDocument other = library->createDocument(QStringLiteral("Other"), false);
    const auto recents = library->recentDocuments().size();
    // The requests arrive the moment the restore begins.
    bool asked = false;
    QObject::connect(library.get(), &DocumentManager::isRestoringRevisionChanged, library.get(), [&] {
        if (!library->isRestoringRevision() || asked)
            return;
        asked = true;
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(other.id)}});
        CommandCenter::shared().post(CommandNames::newPopOutDocument);
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(main.id)}});
    });
    (void)test::awaitResult(library->restoreActiveRevision(Uuid::make(), main.id));
    ASSERT_TRUE(asked);
    QApplication::processEvents();
    EXPECT_TRUE(DocumentWindow::openWindows().isEmpty());
    EXPECT_EQ(library->recentDocuments().size(), recents);
    EXPECT_TRUE(library->currentDocument().has_value());
}

// The sidebar's new book of a series comes straight from the author and touches nothing the
// restore works on: its window opens, the book in its series, even while a revision is
// restored. The command with a series id, which any window may post, waits for the restore.
TEST_F(DocumentWindowTest, TheSidebarsNewPopOutBookOpensInItsSeriesEvenDuringARestore)
{
    const WritingDocument main = library->createDocument(QStringLiteral("Restored"), true);
    store::ModelContext& records = container->mainContext();
    WritingSeries* saga = records.create<WritingSeries>(QStringLiteral("Saga"));
    ASSERT_TRUE(records.save());
    bool asked = false;
    QObject::connect(library.get(), &DocumentManager::isRestoringRevisionChanged, library.get(), [&] {
        if (!library->isRestoringRevision() || asked)
            return;
        asked = true;
        CommandCenter::shared().post(CommandNames::newPopOutDocumentInSeries, QVariant(),
                                     QVariantMap{{QStringLiteral("seriesID"), saga->id()}});
        EXPECT_TRUE(DocumentWindow::openWindows().isEmpty());
        emit shell->window().shell()->sidebar()->newPopOutDocumentInSeries(saga);
    });
    (void)test::awaitResult(library->restoreActiveRevision(Uuid::make(), main.id));
    ASSERT_TRUE(asked);
    ASSERT_EQ(DocumentWindow::openWindows().size(), 1);
    const QString id = DocumentWindow::openWindows().front()->documentID();
    EXPECT_NE(id, Uuid::canonical(main.id));
    bool inSeries = false;
    const auto books = records.fetch<Manuscript>();
    ASSERT_TRUE(books);
    for (Manuscript* book : *books)
        if (book->documentId() == id)
            inSeries = book->seriesId() == saga->id();
    EXPECT_TRUE(inSeries);
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->id, main.id);
}

// Closing with unsaved edits and autosave off asks; Cancel keeps the window, Don't Save closes
// it without writing.
TEST_F(DocumentWindowTest, ClosingAsksTheThreeButtonQuestion)
{
    library->setAutoSaveEnabled(false);
    DocumentWindow* window = popOut(QStringLiteral("Unsure"));
    ASSERT_TRUE(window);
    QPointer<DocumentWindow> guard(window);
    const QString id = window->documentID();
    type(window, QStringLiteral("maybe"));
    ASSERT_TRUE(pumpUntil([&] { return window->session()->requiresClosePreparation(); }));

    const auto cancelled = answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Cancel"));
    window->close();
    ASSERT_TRUE(pumpUntil([&] { return *cancelled; }));
    test::runQueuedWork(); // the window must stay: nothing more to wait for
    ASSERT_TRUE(guard);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->session()->hasUnsavedChanges());

    answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Don't Save"));
    window->close();
    EXPECT_TRUE(pumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(written.count(QStringLiteral("Unsure")), 0u);
    EXPECT_FALSE(shell->delegate().popOutWindows().hasOpenSession(*Uuid::parse(id)));
}

// The main window's draft popped out, typed into there and closed with "Don't Save": the words
// go with the pop-out, so the main window shows the text as stored and nothing as unsaved. Words
// the main window typed itself since the last save are never given up by the pop-out: they stay
// on screen, marked unsaved, and quitting asks about them.
TEST_F(DocumentWindowTest, DontSaveInAPopOutOfTheMainWindowsDraftGivesUpOnlyThePopOutsWords)
{
    library->setAutoSaveEnabled(false);
    MainWindow& main = shell->window();
    const WritingDocument harbor = library->createDocument(QStringLiteral("Harbor"), false);
    const QString id = Uuid::canonical(harbor.id);
    ASSERT_TRUE(showsInTheMainWindow(harbor));
    const auto typeInMain = [&](const QString& text) {
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QWidget* view = main.documentEditor()->editor()->textView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument()->content.string().endsWith(text); }));
    };
    const auto mainShows = [&] { return main.documentEditor()->editor()->plainText(); };
    typeInMain(QStringLiteral("Kept."));
    library->manualSave();
    ASSERT_TRUE(pumpUntil([&] { return written[QStringLiteral("Harbor")] == QStringLiteral("Kept.") && !library->hasUnsavedChanges(); }));

    const auto popOutAndType = [&](const QString& text) -> DocumentWindow* {
        CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                     QVariantMap{{QStringLiteral("documentID"), id}});
        if (!pumpUntil([&] { return DocumentWindow::openWindows().size() == 1; }))
            return nullptr;
        DocumentWindow* window = DocumentWindow::openWindows().front();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        QWidget* view = textView(window);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        if (!pumpUntil([&] { return window->session()->document().content.string().endsWith(text); }))
            return nullptr;
        return window;
    };
    const auto closeWithoutSaving = [&](DocumentWindow* window) {
        QPointer<DocumentWindow> guard(window);
        const auto answered = answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Don't Save"));
        window->close();
        return pumpUntil([&] { return *answered && guard.isNull(); });
    };

    // Only the pop-out typed: its words go.
    DocumentWindow* window = popOutAndType(QStringLiteral(" Lost."));
    ASSERT_TRUE(window);
    ASSERT_TRUE(closeWithoutSaving(window));
    EXPECT_TRUE(pumpUntil([&] { return mainShows() == QStringLiteral("Kept."); })) << mainShows().toStdString();
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Kept."));
    EXPECT_FALSE(library->hasUnsavedChanges());
    EXPECT_EQ(written[QStringLiteral("Harbor")], QStringLiteral("Kept."));

    // The main window typed too: nothing is given up, and quitting asks.
    typeInMain(QStringLiteral(" Mine."));
    window = popOutAndType(QStringLiteral(" Theirs."));
    ASSERT_TRUE(window);
    ASSERT_TRUE(closeWithoutSaving(window));
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("Kept. Mine. Theirs."));
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_FALSE(shell->delegate().canTerminateNow());
    const auto saved = answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Save"));
    EXPECT_TRUE(QCoro::waitFor(shell->delegate().prepareForTermination()));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(written[QStringLiteral("Harbor")], QStringLiteral("Kept. Mine. Theirs."));
}

TEST_F(DocumentWindowTest, ClosingWithAutosaveOnSavesFirst)
{
    DocumentWindow* window = popOut(QStringLiteral("Sure"));
    ASSERT_TRUE(window);
    QPointer<DocumentWindow> guard(window);
    type(window, QStringLiteral("kept"));
    ASSERT_TRUE(pumpUntil([&] { return window->session()->requiresClosePreparation(); }));
    window->close();
    ASSERT_TRUE(pumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(written[QStringLiteral("Sure")], QStringLiteral("kept"));
}

// Ctrl+W closes a pop-out window as its close button does: its work is saved first.
TEST_F(DocumentWindowTest, CtrlWClosesThePopOutAfterSavingIt)
{
    DocumentWindow* window = popOut(QStringLiteral("Shut"));
    ASSERT_TRUE(window);
    QPointer<DocumentWindow> guard(window);
    type(window, QStringLiteral("last words"));
    QTest::keyClick(textView(window), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(written[QStringLiteral("Shut")], QStringLiteral("last words"));
    EXPECT_TRUE(shell->window().isVisible());
}

TEST_F(DocumentWindowTest, PressingTheTitleRenamesTheDocument)
{
    DocumentWindow* window = popOut(QStringLiteral("Working Title"));
    ASSERT_TRUE(window);
    int renamed = 0;
    CommandCenter::shared().observe(CommandNames::documentRenamed, window, [&](const CommandNotification&) { ++renamed; });
    QTest::mouseClick(window->titleButton(), Qt::LeftButton);
    DocumentNameSheet* sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (sheet = window->findChild<DocumentNameSheet*>()) && sheet->isVisible(); }));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Working Title"));
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("  The Moor "));
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return window->session()->document().title == QStringLiteral("The Moor"); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("The Moor[*]"));
    EXPECT_EQ(window->titleButton()->text(), QStringLiteral("The Moor"));
    EXPECT_EQ(renamed, 1);
}

// Quitting prepares the open document and every pop-out window; when one cannot be saved the
// quit stops, says which, and brings that window forward.
TEST_F(DocumentWindowTest, QuittingStopsWhenAPopOutWindowCannotBeSaved)
{
    failingTitle = QStringLiteral("Broken");
    DocumentWindow* broken = popOut(QStringLiteral("Broken"));
    DocumentWindow* fine = popOut(QStringLiteral("Fine"));
    ASSERT_TRUE(broken && fine);
    type(broken, QStringLiteral("lost?"));
    type(fine, QStringLiteral("kept"));
    QString reported;
    QObject::connect(&shell->delegate(), &ApplicationDelegate::popOutWindowNotPrepared,
                     [&](const QString& title) { reported = title; });
    EXPECT_FALSE(shell->delegate().canTerminateNow());
    EXPECT_FALSE(QCoro::waitFor(shell->delegate().prepareForTermination()));
    EXPECT_EQ(reported, QStringLiteral("Broken"));
    EXPECT_TRUE(broken->isVisible() && fine->isVisible());
    EXPECT_TRUE(broken->session()->hasUnsavedChanges());
    ASSERT_TRUE(broken->session()->errorMessage());

    // With the failure gone, every window is saved and the quit goes ahead.
    failingTitle = QStringLiteral("<none>");
    EXPECT_TRUE(QCoro::waitFor(shell->delegate().prepareForTermination()));
    EXPECT_EQ(written[QStringLiteral("Broken")], QStringLiteral("lost?"));
    EXPECT_EQ(written[QStringLiteral("Fine")], QStringLiteral("kept"));
}

// Closing the main window hides it; the pop-out window goes on with its document and its
// words, and Window > Show Main Window (Ctrl+1) typed there brings the main window back.
TEST_F(DocumentWindowTest, TheMainWindowHidesAndComesBackFromAPopOutWindow)
{
    DocumentWindow* window = popOut(QStringLiteral("Heron Notes"));
    ASSERT_TRUE(window);
    shell->window().close();
    ASSERT_TRUE(pumpUntil([&] { return !shell->window().isVisible(); }));
    EXPECT_TRUE(window->isVisible());
    type(window, QStringLiteral("Still here."));
    QTest::keyClick(textView(window), Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(pumpUntil([&] { return shell->window().isVisible(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->session()->document().content.string().contains(QStringLiteral("Still here.")));
}

TEST_F(DocumentWindowTest, AMissingDocumentShowsANoticeAndClosesWithoutAQuestion)
{
    auto* window = new DocumentWindow(*library, QStringLiteral("not-a-document"));
    QPointer<DocumentWindow> guard(window);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Document Unavailable"));
    auto* notice = window->findChild<QLabel*>(QStringLiteral("unavailableNotice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("This document could not be opened."));
    EXPECT_FALSE(window->isAvailable());
    window->close();
    EXPECT_TRUE(pumpUntil([&] { return guard.isNull(); }));
}

// Save As from a pop-out window, through the library's save panel (stubbed here): the panel is
// asked for the title in the document's format with the "Switch to new file" toggle; a cancel
// changes nothing; a confirmed file is written, and the window, its title and the library's
// catalog follow it. Ctrl+Shift+S typed in the window's editor asks as the button does.
TEST_F(DocumentWindowTest, SaveAsWritesTheChosenFileAndTheWindowFollowsIt)
{
    QTemporaryDir elsewhere;
    std::vector<LibrarySaveAs::PanelRequest> requests;
    std::optional<LibrarySaveAs::PanelChoice> answer;
    library->documentSaveAs().setPanel([&](LibrarySaveAs::PanelRequest request)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        requests.push_back(request);
        co_return answer;
    });
    DocumentWindow* window = popOut(QStringLiteral("Chapter One"));
    ASSERT_TRUE(window);
    const QString id = window->documentID();
    const std::optional<QUrl> before = window->session()->document().originalFileURL;
    EXPECT_EQ(window->windowFilePath(), before && before->isLocalFile() ? before->toLocalFile() : QString());
    type(window, QStringLiteral("Rain on the moor"));

    QTest::mouseClick(window->saveAsButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0].title, QStringLiteral("Save As"));
    EXPECT_EQ(requests[0].suggestedName, QStringLiteral("Chapter One.rtf"));
    EXPECT_TRUE(requests[0].showsSwitchToggle);
    test::runQueuedWork(); // a cancelled panel must change nothing: nothing to wait for
    EXPECT_EQ(window->session()->document().title, QStringLiteral("Chapter One"));
    EXPECT_FALSE(window->session()->errorMessage());

    const QString file = QDir(elsewhere.path()).filePath(QStringLiteral("Moor Copy.rtf"));
    answer = LibrarySaveAs::PanelChoice{file, true};
    QTest::keyClick(textView(window), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pumpUntil([&] { return window->session()->document().title == QStringLiteral("Moor Copy"); }));
    EXPECT_EQ(requests.size(), 2u);
    const auto written = RtfReader::read(test::readFile(file));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->string(), QStringLiteral("Rain on the moor"));
    EXPECT_EQ(window->session()->document().originalFileURL, QUrl::fromLocalFile(file));
    EXPECT_EQ(window->session()->saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(window->session()->hasUnsavedChanges());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Moor Copy[*]"));
    EXPECT_EQ(window->titleButton()->text(), QStringLiteral("Moor Copy"));
    // The window names the file it now shows.
    EXPECT_EQ(window->windowFilePath(), file);
    // Still the same document, still this window's: the library lists it under its new name.
    EXPECT_EQ(window->documentID(), id);
    EXPECT_TRUE(shell->delegate().popOutWindows().hasOpenSession(*Uuid::parse(id)));
    const auto listed = library->document(id);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->title, QStringLiteral("Moor Copy"));
}

// A file the library refuses (its own storage) fails in the library's words, and the document
// stays where it was.
TEST_F(DocumentWindowTest, AFailedSaveAsSaysWhyAndKeepsTheDocument)
{
    QDir().mkpath(local());
    library->documentSaveAs().setPanel([this](LibrarySaveAs::PanelRequest)
                                -> QCoro::Task<std::optional<LibrarySaveAs::PanelChoice>> {
        co_return LibrarySaveAs::PanelChoice{QDir(local()).filePath(QStringLiteral("Copy.rtf")), true};
    });
    DocumentWindow* window = popOut(QStringLiteral("Kept Here"));
    ASSERT_TRUE(window);
    type(window, QStringLiteral("words"));
    QTest::mouseClick(window->saveAsButton(), Qt::LeftButton);
    ErrorBanner* banner = window->errorBanner();
    ASSERT_TRUE(pumpUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->message(), QStringLiteral("Failed to save document: Choose a folder outside the library’s own "
                                                "storage to save a copy."));
    EXPECT_EQ(window->session()->saveStatus(), SaveStatus::unsaved);
    EXPECT_EQ(window->session()->document().title, QStringLiteral("Kept Here"));
    EXPECT_FALSE(QFileInfo::exists(QDir(local()).filePath(QStringLiteral("Copy.rtf"))));
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window->session()->errorMessage());
}

// The pop-out window's footer is the main window's bar: the figures follow the session and the
// detailed counts are made off the GUI thread once typing pauses.
TEST_F(DocumentWindowTest, TheFooterCountsThePopOutText)
{
    DocumentWindow* window = popOut(QStringLiteral("Counted"));
    ASSERT_TRUE(window);
    window->footer()->setCountDelay(0);
    type(window, QStringLiteral("One two. Three four."));
    ASSERT_TRUE(pumpUntil([&] { return window->footer()->figures().wordCount == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return window->footer()->textStatistics().has_value(); }));
    EXPECT_EQ(window->footer()->textStatistics()->sentences, 2);
    EXPECT_EQ(window->footer()->textStatistics()->charactersWithoutSpaces, 17);
    EXPECT_EQ(window->footer()->figures().characterCount, window->session()->characterCount());
}

// One editor per document is decided by the sessions the registry holds: a window that could
// not find its document edits nothing and does not keep the main window from opening it; a
// document a pop-out window edits opens there through that window's object but is not restored.
TEST_F(DocumentWindowTest, TheMainWindowAsksTheRegistryForAnEditingSession)
{
    OpenDocumentRegistry& registry = library->openDocuments();
    const WritingDocument document = library->createDocument(QStringLiteral("Held"), false);
    const QString id = Uuid::canonical(document.id);
    QWidget unavailableWindow;
    registry.listWindow(id, &unavailableWindow);
    library->openDocument(document);
    ASSERT_TRUE(library->currentDocument());
    EXPECT_EQ(library->currentDocument()->id, document.id);

    const WritingDocument other = library->createDocument(QStringLiteral("Elsewhere"), false);
    DocumentWindowSession otherSession(other, library.get());
    EXPECT_EQ(&registry.open(other.id, otherSession.openDocument(), &otherSession), &otherSession.openDocument());
    // A document a pop-out window edits opens in the main window too, through the same object.
    library->openDocument(other);
    EXPECT_EQ(library->currentDocument()->id, other.id);
    EXPECT_EQ(&library->openDocument(), &otherSession.openDocument());
    library->openDocument(document);
    ASSERT_EQ(library->currentDocument()->id, document.id);

    DocumentWindowSession session(*library->currentDocument(), library.get());
    EXPECT_EQ(&registry.open(document.id, session.openDocument(), &session), &session.openDocument());
    const auto refused = test::awaitResult(library->restoreActiveRevision(Uuid::make(), document.id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, LibraryError::Kind::historyChanged);
    EXPECT_FALSE(library->isRestoringRevision());
    registry.release(document.id, &session);
    registry.release(other.id, &otherSession);
    registry.unlistWindow(id, &unavailableWindow);
}

// The pop-out window and the main window in both appearances, at a narrow and a wide size: the
// footers and their last figure lie inside their windows, clear of the edge. With MIREFELL_SHOTS_DIR set the shots are saved there.
// A switch of appearance while the window is open gives its header the new appearance's
// colours, as if it had been opened in it.
TEST_F(DocumentWindowTest, TheHeaderFollowsASwitchOfAppearance)
{
    const QPalette previous = QApplication::palette();
    QApplication::setPalette(Appearance::palette(ColorScheme::light));
    DocumentWindow* window = popOut(QStringLiteral("The Fen"));
    ASSERT_TRUE(window);
    QWidget* header = window->titleButton()->parentWidget();
    QApplication::processEvents();
    const QColor lightHeader = header->palette().color(QPalette::Window);
    const QColor lightTitle = window->titleButton()->palette().color(QPalette::ButtonText);
    QApplication::setPalette(Appearance::palette(ColorScheme::dark));
    QApplication::processEvents();
    const QColor darkHeader = header->palette().color(QPalette::Window);
    EXPECT_NE(darkHeader, lightHeader);
    EXPECT_LT(darkHeader.lightnessF(), 0.4) << darkHeader.name().toStdString();
    EXPECT_NE(window->titleButton()->palette().color(QPalette::ButtonText), lightTitle);

    // The title's pencil is drawn in the tertiary text colour, which is the text colour at a
    // lower opacity: no pixel of it is more opaque than that colour.
    const QImage pencil = window->titleButton()->icon().pixmap(window->titleButton()->iconSize()).toImage();
    int opaquest = 0;
    for (int y = 0; y < pencil.height(); ++y)
        for (int x = 0; x < pencil.width(); ++x)
            opaquest = std::max(opaquest, pencil.pixelColor(x, y).alpha());
    EXPECT_GT(opaquest, 0);
    EXPECT_LE(opaquest, AppTheme::Colors::textTertiary.resolve().alpha() + 8);
    EXPECT_LE(window->titleButton()->iconSize().height(), 18);
    QApplication::setPalette(previous);
}

// Another window becoming key fades the accent out of the header instead of switching it off:
// the tint passes through colours in between, then settles on the plain header with the title
// in the secondary colour and the save state dimmed, and the easing stops. With reduce motion
// the look changes at once.
TEST_F(DocumentWindowTest, TheHeaderEasesBetweenTheKeyAndTheOtherLook)
{
    DocumentWindow* window = popOut(QStringLiteral("The Fen"));
    ASSERT_TRUE(window);
    QWidget* header = window->titleButton()->parentWidget();
    const auto headerColour = [&] { return header->palette().color(QPalette::Window).rgb(); };
    const auto settle = [&](bool key) {
        std::set<QRgb> seen;
        EXPECT_TRUE(pumpUntil([&] {
            seen.insert(headerColour());
            return window->isWindowActive() == key && window->headerEmphasis() == (key ? 1.0 : 0.0);
        }));
        seen.insert(headerColour());
        return seen.size();
    };
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle(true);
    QWidget& main = shell->window();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    EXPECT_GT(settle(false), 2u) << "the tint went from key to plain with nothing in between";
    EXPECT_EQ(header->palette().color(QPalette::Window), AppTheme::Colors::backgroundSecondary.resolve(window));
    // The secondary colour as it shows on the header (it is translucent): the title reads grey,
    // not the key window's dark text.
    const QColor plainHeader = header->palette().color(QPalette::Window);
    const QColor title = window->titleButton()->palette().color(QPalette::ButtonText);
    EXPECT_EQ(title.rgb(), Contrast::composite(AppTheme::Colors::textSecondary.resolve(window), plainHeader).rgb());
    EXPECT_NE(title.rgb(), Contrast::composite(AppTheme::Colors::textPrimary.resolve(window), plainHeader).rgb());
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(window->saveStatusView()->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_NEAR(dim->opacity(), 0.78, 1e-9);
    for (auto* animation : window->findChildren<QVariantAnimation*>(QStringLiteral("headerLookAnimation")))
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped) << "nothing runs once the header has settled";

    AccessibilitySettings::shared().setReduceMotion(true);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(settle(true), 2u);
    EXPECT_NEAR(dim->opacity(), 1.0, 1e-9);
    AccessibilitySettings::shared().setReduceMotion(false);
}

TEST_F(DocumentWindowTest, BothWindowsKeepTheirFootersInsideInBothAppearances)
{
    const QString shots = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    DocumentWindow* window = popOut(QStringLiteral("The Moor"));
    ASSERT_TRUE(window);
    type(window, QStringLiteral("Rain on the moor. The wind rose over the heather."));
    library->createDocument(QStringLiteral("Main Draft"), true);
    QMainWindow& main = shell->window();
    const QPalette previous = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QApplication::setPalette(Appearance::palette(scheme));
        const QString name = scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
        for (const int width : {900, 1400}) {
            for (QWidget* shown : {static_cast<QWidget*>(window), static_cast<QWidget*>(&main)}) {
                shown->resize(width, 720);
                // The footers are laid out again on the turns after the resize.
                EXPECT_TRUE(pumpUntil([&] {
                    if (shown->width() != width)
                        return false;
                    for (FooterBar* footer : shown->findChildren<FooterBar*>()) {
                        if (!footer->isVisible())
                            continue;
                        if (footer->mapTo(shown, QPoint(0, 0)).x() + footer->width() > shown->width())
                            return false;
                        auto* pages = footer->findChild<QLabel*>(QStringLiteral("footerPages"));
                        if (!footer->isCompactLayout() && pages && pages->isVisible()
                            && (pages->mapTo(shown, QPoint(0, 0)).x() + pages->width() > shown->width() - 11
                                || pages->width() < pages->sizeHint().width()))
                            return false;
                    }
                    return true;
                }));
                for (FooterBar* footer : shown->findChildren<FooterBar*>()) {
                    if (!footer->isVisible())
                        continue;
                    const QRect inWindow(footer->mapTo(shown, QPoint(0, 0)), footer->size());
                    EXPECT_LE(inWindow.right(), shown->width() - 1) << width << " " << name.toStdString();
                    // The last figure keeps the bar's margin from the window's edge.
                    auto* pages = footer->findChild<QLabel*>(QStringLiteral("footerPages"));
                    if (!footer->isCompactLayout() && pages && pages->isVisible()) {
                        const QRect figure(pages->mapTo(shown, QPoint(0, 0)), pages->size());
                        EXPECT_LE(figure.right(), shown->width() - 12) << width << " " << name.toStdString();
                        EXPECT_GE(pages->width(), pages->sizeHint().width());
                    }
                }
                if (!shots.isEmpty())
                    shown->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2-%3.png")
                                                                .arg(shown == window ? QStringLiteral("popout")
                                                                                     : QStringLiteral("main"))
                                                                .arg(width)
                                                                .arg(name)));
            }
        }
    }
    QApplication::setPalette(previous);
}

namespace document_window_tests {

// Typing right before the author leaves, in either editor: the pages still hold it back (they
// publish after a pause), the continuous editor has handed it over within each keystroke.
class HeldTypingTest : public DocumentWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QString::fromLatin1(GetParam()));
        DocumentWindowTest::SetUp();
    }
    void TearDown() override
    {
        DocumentWindowTest::TearDown();
        Settings::standard().remove(QStringLiteral("editorMode"));
    }

    // Real keys into `view`, with no pause after them: the pages still hold the words.
    static void typeAndLeaveAtOnce(QWidget* view, RichTextEditor* editor, const QString& text)
    {
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QTest::keyClicks(view, text);
        if (QString::fromLatin1(GetParam()) == QStringLiteral("paginated"))
            ASSERT_TRUE(editor->hasPendingSync()) << "the pages published before the way out was taken";
        else
            ASSERT_FALSE(editor->hasPendingSync()) << "the continuous editor held a keystroke back";
    }
};

} // namespace document_window_tests

// Every way out of a pop-out window, taken right after the last keystroke, takes those words
// with it.
TEST_P(HeldTypingTest, EveryWayOutOfAPopOutTakesTheWordsJustTyped)
{
    enum class Way { closeButton, ctrlW, ctrlWAskingFirst, quitting };
    const struct {
        Way way;
        const char* title;
    } cases[] = {
        {Way::closeButton, "Close Button"},
        {Way::ctrlW, "Ctrl W"},
        {Way::ctrlWAskingFirst, "Ctrl W Autosave Off"},
        {Way::quitting, "Quitting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QString::fromLatin1(c.title);
        library->setAutoSaveEnabled(c.way != Way::ctrlWAskingFirst);
        DocumentWindow* window = popOut(title);
        ASSERT_TRUE(window);
        QPointer<DocumentWindow> guard(window);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        std::shared_ptr<bool> asked;
        if (c.way == Way::ctrlWAskingFirst)
            asked = answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Save"));
        typeAndLeaveAtOnce(textView(window), window->screen()->editor(), QStringLiteral("Rain on the moor. Quick"));
        switch (c.way) {
        case Way::closeButton:
            window->close();
            break;
        case Way::ctrlW:
        case Way::ctrlWAskingFirst:
            QTest::keyClick(textView(window), Qt::Key_W, Qt::ControlModifier);
            break;
        case Way::quitting:
            EXPECT_TRUE(QCoro::waitFor(shell->delegate().prepareForTermination()));
            window->close();
            break;
        }
        ASSERT_TRUE(pumpUntil([&] { return guard.isNull(); }));
        EXPECT_EQ(written[title], QStringLiteral("Rain on the moor. Quick"));
        if (asked) {
            EXPECT_TRUE(*asked) << "with autosave off, the words held back are unsaved changes to ask about";
        }
    }
}

// Quitting from the main window right after typing, with autosave off, asks about those words
// before anything else happens; Cancel keeps them in the editor and writes nothing.
TEST_P(HeldTypingTest, QuittingRightAfterTypingInTheMainWindowAsksFirst)
{
    library->setAutoSaveEnabled(false);
    MainWindow& main = shell->window();
    const WritingDocument harbor = library->createDocument(QStringLiteral("Harbor"), false);
    main.appState()->openManuscriptWorkspace(Uuid::canonical(harbor.id), QStringLiteral("Harbor"));
    ASSERT_TRUE(pumpUntil([&] {
        return library->currentDocument() && main.documentEditor() && main.documentEditor()->isVisible()
            && main.documentEditor()->editor();
    }));
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    RichTextEditor* editor = main.documentEditor()->editor();
    const auto asked = answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Cancel"));
    typeAndLeaveAtOnce(editor->textView(), editor, QStringLiteral("The tide turned."));
    EXPECT_FALSE(QCoro::waitFor(shell->delegate().prepareForTermination()));
    EXPECT_TRUE(*asked);
    EXPECT_EQ(written.count(QStringLiteral("Harbor")), 0u);
    EXPECT_TRUE(library->hasUnsavedChanges());
    EXPECT_EQ(library->currentDocument()->content.string(), QStringLiteral("The tide turned."));
}

// The main window's draft popped out: Ctrl+S pressed in the pop-out right after typing there
// writes those words too, also while the main window's editor is the one last used.
TEST_P(HeldTypingTest, CtrlSInAPopOutOfTheMainWindowsDraftTakesTheWordsJustTyped)
{
    library->setAutoSaveEnabled(false);
    const WritingDocument harbor = library->createDocument(QStringLiteral("Harbor"), false);
    const QString id = Uuid::canonical(harbor.id);
    ASSERT_TRUE(showsInTheMainWindow(harbor));
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), id}});
    ASSERT_TRUE(pumpUntil([&] { return DocumentWindow::openWindows().size() == 1; }));
    DocumentWindow* window = DocumentWindow::openWindows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(&window->session()->openDocument(), &library->openDocument()) << "the two windows share the draft";
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    typeAndLeaveAtOnce(textView(window), window->screen()->editor(), QStringLiteral("The tide turned."));
    QTest::keyClick(textView(window), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return written.count(QStringLiteral("Harbor")) == 1; }));
    EXPECT_EQ(written[QStringLiteral("Harbor")], QStringLiteral("The tide turned."));
}

INSTANTIATE_TEST_SUITE_P(BothEditors, HeldTypingTest, ::testing::Values("continuous", "paginated"),
                         [](const auto& info) { return std::string(info.param); });

// A reading of one book ends when the main window turns to another book, or leaves the editor:
// it stops where it was (its progress kept), no restart for a voice change follows, and the
// caret in the book shown is left where it opened.
TEST_F(DocumentWindowTest, ReadingAloudEndsWhenTheMainWindowTurnsToAnotherBookOrLeavesIt)
{
    auto* synth = new test::FakeSpeechSynthesizer;
    TextToSpeechService speech(synth);
    MainWindow& main = shell->window();
    const WritingDocument first = library->createDocument(QStringLiteral("Heard Book"), false);
    const WritingDocument second = library->createDocument(QStringLiteral("Quiet Book"), false);
    const QString words = QStringLiteral("One two three four five six seven eight.");
    const auto readTo = [&](const WritingDocument& book) {
        EXPECT_TRUE(showsInTheMainWindow(book));
        DocumentEditorView* screen = main.documentEditor()->screen();
        library->editCurrentDocument([&](WritingDocument& doc) { doc.content = AttributedString(words); });
        screen->reloadContent();
        EXPECT_TRUE(pumpUntil([&] { return screen->editor()->plainText() == words; }));
        EditorReadAloudController* reading = screen->readAloud()->controller();
        reading->useSpeechService(&speech);
        screen->editor()->setSelectedRange({0, 0});
        screen->readAloud()->handlePrimaryAction();
        EXPECT_FALSE(synth->spoken.empty());
        synth->start(0);
        synth->word(0, 8, 5); // "three"
        EXPECT_TRUE(pumpUntil([&] { return reading->isSpeaking() && reading->viewModel()->currentWordRange(); }));
        return screen;
    };

    DocumentEditorView* screen = readTo(first);
    ASSERT_FALSE(HasFailure());
    const int stopsBefore = synth->stops;
    // A voice change starts a restart that would read the old book on; another book comes first.
    Settings::standard().setValue(QStringLiteral("tts.speechRate"), 0.61);
    ASSERT_TRUE(screen->readAloud()->controller()->hasPendingRestart());
    ASSERT_TRUE(showsInTheMainWindow(second));
    EXPECT_FALSE(screen->readAloud()->controller()->hasPendingRestart());
    ASSERT_TRUE(pumpUntil([&] { return screen->readAloud()->controller()->playbackState() == PlaybackState::idle; }));
    EXPECT_GT(synth->stops, stopsBefore);
    EXPECT_GT(speech.progress(), 0.0) << "the progress is kept";
    EXPECT_EQ(screen->editor()->selectedRange(), (TextRange{0, 0}));
    Settings::standard().remove(QStringLiteral("tts.speechRate"));

    // Going Home from a reading ends it too.
    screen = readTo(second);
    ASSERT_FALSE(HasFailure());
    main.appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
    ASSERT_TRUE(pumpUntil([&] { return !main.documentEditor()->isVisible(); }));
    EXPECT_TRUE(pumpUntil([&] { return screen->readAloud()->controller()->playbackState() == PlaybackState::idle; }));
}
