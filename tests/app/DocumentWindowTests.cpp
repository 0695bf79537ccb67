#include "app/ApplicationDelegate.h"
#include "app/ApplicationWindow.h"
#include "viewmodels/OnboardingManager.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/editor/ActiveDocumentEditorScopeStore.h"
#include "services/windows/DocumentPopOutWindowRegistry.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace {

class DocumentWindowTest : public test::LibraryFolderTest {
protected:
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
    static void answerAlert(const QString& name, const QString& button)
    {
        QTimer::singleShot(0, [name, button] {
            ASSERT_TRUE(pumpUntil([&] {
                auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return alert && alert->objectName() == name;
            }));
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            for (QAbstractButton* b : alert->buttons()) {
                if (b->text() == button)
                    return b->click();
            }
            ADD_FAILURE() << "no button " << button.toStdString();
        });
    }

    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> shell;
    std::map<QString, QString> written;
    QString failingTitle = QStringLiteral("<none>");
};

} // namespace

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
    EXPECT_TRUE(window->footer()->text().contains(QStringLiteral("4 words")));
}

// A command for the active editor never reaches another window's editor.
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
    QTest::qWait(50);
    EXPECT_EQ(written.count(QStringLiteral("Second")), 0u);
    EXPECT_TRUE(second->session()->hasUnsavedChanges());
}

// One editor per document: asking again brings the existing window forward, the main window
// does not open a document a pop-out edits, and the main window's document is not popped out.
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
    EXPECT_FALSE(library->currentDocument().has_value());

    const WritingDocument main = library->createDocument(QStringLiteral("Main"), true);
    CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                 QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(main.id)}});
    EXPECT_EQ(DocumentWindow::openWindows().size(), 1);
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

    answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Cancel"));
    window->close();
    QTest::qWait(50);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->session()->hasUnsavedChanges());

    answerAlert(QStringLiteral("unsavedChangesAlert"), QStringLiteral("Don't Save"));
    window->close();
    EXPECT_TRUE(pumpUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(written.count(QStringLiteral("Unsure")), 0u);
    EXPECT_FALSE(DocumentPopOutWindowRegistry::shared().hasOpenSession(*Uuid::parse(id)));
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
