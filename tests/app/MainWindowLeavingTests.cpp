// Leaving a draft with unsaved words while autosave is off, in the main window as the
// application builds it: every way of leaving (quitting, hiding the main window with its close
// button, another draft...) asks "Unsaved Changes", and Save, Don't Save and Cancel each do
// their part, with the words checked on disk.

#include "app/ApplicationDelegate.h"
#include "services/library/LibraryStorageFolders.h"
#include "app/ApplicationEntry.h"
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/Manuscript.h"
#include "platform/Settings.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "support/LibraryTestSupport.h"
#include "platform/text/RtfReader.h"
#include "support/MessageBoxes.h"
#include "viewmodels/FileImportEntry.h"
#include "viewmodels/OnboardingManager.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "views/export/DocumentNameSheet.h"
#include "viewmodels/MainWindowState.h"
#include "services/NavigationDestination.h"
#include "ShownDrafts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace main_window_leaving_tests {

enum class Leave { quitting, closeWindow, switchDraft, newDocument, importing };
enum class Answer { save, dontSave, cancel };

const char* name(Leave leave)
{
    switch (leave) {
    case Leave::quitting: return "Quit (Ctrl+Q)";
    case Leave::closeWindow: return "closing the window";
    case Leave::switchDraft: return "switching drafts";
    case Leave::newDocument: return "a new document";
    case Leave::importing: return "an import";
    }
    return "";
}

QString buttonText(Answer answer)
{
    switch (answer) {
    case Answer::save: return QStringLiteral("Save");
    case Answer::dontSave: return QStringLiteral("Don't Save");
    case Answer::cancel: return QStringLiteral("Cancel");
    }
    return {};
}

class MainWindowLeavingTest : public test::LibraryFolderTest {
protected:
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingDocument alder;
    WritingDocument birch;
    QString importFile;
    int quits = 0;
    int rounds = 0;

    // A library with two drafts, "Alder" saved and open in the main window, autosave off.
    void start()
    {
        app.reset();
        library.reset();
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        // A library folder and settings of their own each time: the drafts of an earlier round
        // stay out of the catalog.
        settings = Settings::inMemory();
        auto options = libraryOptions();
        options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("library-%1").arg(++rounds));
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        quits = 0;
        app = std::make_unique<ApplicationWindow>(*library, *container, [this] { ++quits; });
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));

        birch = library->createDocument(QStringLiteral("Birch"), false);
        alder = test::createShownDraft(window(), *library, QStringLiteral("Alder"));
        library->editCurrentDocument([](WritingDocument& d) { d.content = AttributedString(QStringLiteral("Alder begins.")); });
        library->markDocumentModified();
        ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        ASSERT_TRUE(pumpUntil([&] {
            return window().documentEditor() && window().documentEditor()->isVisible()
                && window().documentEditor()->editor();
        }));
        importFile = root.filePath(QStringLiteral("Fen Letters.txt"));
        QFile text(importFile);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Letters from the fen.");
    }

    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
        app.reset();
    }

    MainWindow& window() { return app->window(); }

    // Types into the main window's editor with real key events until the library holds it.
    void type(const QString& text)
    {
        QWidget* view = window().documentEditor()->editor()->textView();
        window().activateWindow();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
        ASSERT_TRUE(pumpUntil([&] {
            return library->hasUnsavedChanges() && library->currentDocument()->content.string().contains(text);
        }));
    }

    QString alderOnDisk() const
    {
        return fileText(library->storageFolders().documentFile(alder));
    }
    static QString fileText(const QString& path)
    {
        auto text = RtfReader::read(test::readFile(path));
        return text ? text->string() : QString();
    }

    // Runs `act` on the modal window once `find` finds it, without blocking: the modal windows
    // here run loops of their own, one inside the other.
    template <class Find, class Act>
    static void whenShown(Find find, Act act, const char* what = "the expected window")
    {
        auto* poll = new QTimer;
        poll->setInterval(20);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, [poll, find, act, started, what] {
            if (auto* shown = find()) {
                poll->stop();
                poll->deleteLater();
                act(shown);
            } else if (started->elapsed() > 10000) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << what << " did not show";
            }
        });
        poll->start();
    }

    // Clicks the answer in the "Unsaved Changes" question once it shows; counts the questions.
    int asked = 0;
    void answerQuestion(Answer answer)
    {
        whenShown(
            [] {
                auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return alert && alert->objectName() == QStringLiteral("unsavedChangesAlert") ? alert : nullptr;
            },
            [this, answer](QMessageBox* alert) {
                ++asked;
                EXPECT_EQ(alert->text(), QStringLiteral("Unsaved Changes"));
                EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Save"));
                for (QAbstractButton* b : alert->buttons())
                    if (b->text() == buttonText(answer))
                        return b->click();
                ADD_FAILURE() << "no button " << buttonText(answer).toStdString();
            },
            "the question");
    }

    QAction* fileAction(const QString& text)
    {
        for (QAction* a : window().findChildren<QAction*>())
            if (a->text().remove(u'&') == text)
                return a;
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }

    // Starts the leave as the author does; `done` says when it went ahead.
    std::function<bool()> startLeaving(Leave leave)
    {
        const auto current = [this](const QString& title) {
            return library->currentDocument() && library->currentDocument()->title == title;
        };
        switch (leave) {
        case Leave::quitting:
            QTest::keyClick(window().documentEditor()->editor()->textView(), Qt::Key_Q, Qt::ControlModifier);
            return [this] { return quits == 1; };
        case Leave::closeWindow:
            // The main window is hidden, not closed: the application goes on.
            window().close();
            return [this] { return !window().isVisible() && quits == 0; };
        case Leave::switchDraft:
            window().appState()->openManuscriptWorkspace(Uuid::canonical(birch.id), std::nullopt);
            return [current] { return current(QStringLiteral("Birch")); };
        case Leave::newDocument:
            whenShown([] { return qobject_cast<DocumentNameSheet*>(QApplication::activeModalWidget()); },
                      [](DocumentNameSheet* sheet) {
                          sheet->nameField()->selectAll();
                          QTest::keyClicks(sheet->nameField(), QStringLiteral("Cedar"));
                          QTest::keyClick(sheet->nameField(), Qt::Key_Return);
                      });
            fileAction(QStringLiteral("New Document"))->trigger();
            return [current] { return current(QStringLiteral("Cedar")); };
        case Leave::importing:
            app->entry().fileImport().handleFileImport({importFile});
            return [this] {
                return library->currentDocument()
                    && library->currentDocument()->content.string().contains(QStringLiteral("Letters from the fen."));
            };
        }
        return {};
    }
};

} // namespace main_window_leaving_tests

using namespace main_window_leaving_tests;

// Every leave, every answer: Save writes the words and goes on, Don't Save goes on and leaves
// the file as it was, Cancel stays with the words still unsaved.
TEST_F(MainWindowLeavingTest, EveryLeaveAsksAndEachAnswerDoesItsPart)
{
    for (Leave leave : {Leave::quitting, Leave::closeWindow, Leave::switchDraft, Leave::newDocument, Leave::importing}) {
        for (Answer answer : {Answer::cancel, Answer::dontSave, Answer::save}) {
            SCOPED_TRACE(std::string(name(leave)) + ", " + buttonText(answer).toStdString());
            ASSERT_NO_FATAL_FAILURE(start());
            const QString words = QStringLiteral(" Herons rose.");
            ASSERT_NO_FATAL_FAILURE(type(words));
            QSignalSpy quitCancelled(&app->delegate(), &ApplicationDelegate::terminationCancelled);
            asked = 0;
            answerQuestion(answer);
            const auto wentAhead = startLeaving(leave);
            ASSERT_TRUE(pumpUntil([&] { return asked == 1; }))
                << "the question was not asked; open: "
                << (library->currentDocument() ? library->currentDocument()->title.toStdString() : std::string("none"))
                << ", status " << int(library->saveStatus()) << ", error " << library->errorMessage().toStdString()
                << ", modal " << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString() : "");
            if (answer == Answer::cancel) {
                if (leave == Leave::quitting) {
                    EXPECT_TRUE(pumpUntil([&] { return !quitCancelled.isEmpty(); }));
                }
                QTest::qWait(100); // nothing to wait for: the check is that the program does not quit
                EXPECT_EQ(quits, 0);
                EXPECT_TRUE(library->currentDocument() && library->currentDocument()->id == alder.id);
                EXPECT_TRUE(library->hasUnsavedChanges());
                EXPECT_TRUE(window().isVisible());
                EXPECT_TRUE(alderOnDisk().startsWith(QStringLiteral("Alder begins.")));
                EXPECT_FALSE(alderOnDisk().contains(words));
                continue;
            }
            EXPECT_TRUE(pumpUntil(wentAhead));
            EXPECT_TRUE(alderOnDisk().startsWith(QStringLiteral("Alder begins.")));
            EXPECT_EQ(alderOnDisk().contains(words), answer == Answer::save) << alderOnDisk().toStdString();
            EXPECT_EQ(asked, 1);
            if (leave == Leave::closeWindow) {
                // Window > Show Main Window brings it back with the draft still open.
                QAction* show = nullptr;
                for (QAction* top : window().menuBar()->actions())
                    if (top->menu())
                        for (QAction* a : top->menu()->actions())
                            if (a->text().remove(u'&').startsWith(QStringLiteral("Show Main Window")))
                                show = a;
                ASSERT_TRUE(show);
                show->trigger();
                EXPECT_TRUE(pumpUntil([&] { return window().isVisible(); }));
                EXPECT_TRUE(library->currentDocument() && library->currentDocument()->id == alder.id);
                EXPECT_EQ(quits, 0);
            }
        }
    }
}

// After Don't Save, Home counts the words the draft kept, not the ones given up: the book record
// that followed the typing goes back to the file's text.
TEST_F(MainWindowLeavingTest, HomeCountsTheWordsKeptAfterDontSave)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto record = [this]() -> Manuscript* {
        auto found = container->mainContext().fetch<Manuscript>(
            [&](const Manuscript& m) { return m.documentId() == std::optional<QString>(Uuid::canonical(alder.id)); });
        return found && !found->empty() ? found->front() : nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" Herons rose over the reeds.")));
    // The record follows the typing after its pause.
    ASSERT_TRUE(pumpUntil([&] { return record() && record()->currentWordCount() == 7; }));
    asked = 0;
    answerQuestion(Answer::dontSave);
    ASSERT_TRUE(pumpUntil(startLeaving(Leave::switchDraft)));

    window().appState()->handleNavigation(NavigationDestination::of(NavigationDestination::Kind::home));
    QString shown;
    const bool counted = pumpUntil([&] {
        for (auto* row : window().findChildren<QAbstractButton*>(QStringLiteral("recentDocumentRow")))
            if (row->isVisible() && row->accessibleName() == QStringLiteral("Alder"))
                if (auto* words = row->findChild<QLabel*>(QStringLiteral("words")))
                    shown = words->text();
        return shown == QStringLiteral("2");
    }, 3000);
    EXPECT_TRUE(counted) << shown.toStdString();
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->currentWordCount(), 2);
}

// Words given up with Don't Save are gone from the lists too: the draft opens again with its
// file's text and nothing unsaved, and a later save never writes them.
TEST_F(MainWindowLeavingTest, DontSaveLeavesNoGivenUpWordsToReopenOrSaveLater)
{
    for (Leave leave : {Leave::switchDraft, Leave::newDocument}) {
        SCOPED_TRACE(name(leave));
        ASSERT_NO_FATAL_FAILURE(start());
        const QString givenUp = QStringLiteral(" Sixth");
        const QDateTime savedAt = library->currentDocument()->lastModified;
        ASSERT_NO_FATAL_FAILURE(type(givenUp));
        asked = 0;
        answerQuestion(Answer::dontSave);
        ASSERT_TRUE(pumpUntil(startLeaving(leave)));

        for (const auto* list : {&library->documentCatalog(), &library->recentDocuments()})
            for (const WritingDocument& listed : *list)
                if (listed.id == alder.id) {
                    EXPECT_EQ(listed.content.string().toStdString(), "Alder begins.");
                    EXPECT_EQ(listed.lastModified, savedAt);
                }

        window().appState()->openManuscriptWorkspace(Uuid::canonical(alder.id), std::nullopt);
        ASSERT_TRUE(pumpUntil([&] { return library->currentDocument() && library->currentDocument()->id == alder.id; }));
        EXPECT_EQ(library->currentDocument()->content.string().toStdString(), "Alder begins.");
        EXPECT_FALSE(library->hasUnsavedChanges());
        ASSERT_TRUE(pumpUntil([&] {
            return window().documentEditor() && window().documentEditor()->editor()
                && window().documentEditor()->editor()->textView()->isVisible();
        }));
        ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" Egrets.")));
        ASSERT_TRUE(QCoro::waitFor(library->saveCurrentDocument(false)));
        EXPECT_EQ(alderOnDisk().toStdString(), "Alder begins. Egrets.");
    }
}
