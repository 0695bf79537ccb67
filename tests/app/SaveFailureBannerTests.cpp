// A save that fails while the author types, in the main window and in a pop-out window as the
// application builds them: the keys go on through the keyboard (to whichever window has the
// focus, as a real keyboard's do), and every one of them must land in the editor while the
// failure is shown in the window without taking the focus.
#include "app/ApplicationWindow.h"
#include "app/DocumentWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/Uuid.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/CommandCenter.h"
#include "services/CommandNames.h"
#include "services/library/DocumentManager.h"
#include "services/library/LibraryStorageFolders.h"
#include "services/library/OpenDocument.h"
#include "services/windows/DocumentWindowSession.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "viewmodels/OnboardingManager.h"
#include "views/components/ErrorBanner.h"
#include "views/editor/DocumentEditorView.h"
#include "views/editor/LibraryDocumentEditor.h"
#include "views/editor/RichPasteTextView.h"
#include "views/editor/RichTextEditor.h"
#include "ShownDrafts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace save_failure_banner_tests {

enum class BannerHost { mainWindow, popOut };
// How the write fails: the documents folder gone under an autosave or under Ctrl+S, or the
// store refusing a write of the records as a full disk does.
enum class WriteFailure { autosave, manualSave, storeFull };

struct BannerCase {
    const char* name;
    BannerHost host;
    WriteFailure failure;
};

class SaveFailureBannerTest : public test::LibraryFolderTest, public ::testing::WithParamInterface<BannerCase> {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        options.clock = nullptr;
        folder = root.filePath(QStringLiteral("documents"));
        options.localDocumentsDirectoryOverride = folder;
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveInterval(0.2);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));

        if (GetParam().host == BannerHost::mainWindow) {
            document = test::createShownDraft(app->window(), *library, QStringLiteral("Draft"));
            ASSERT_TRUE(pumpUntil([&] {
                return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                    && app->window().documentEditor()->editor();
            }));
            window = &app->window();
            view = app->window().documentEditor()->editor()->textView();
        } else {
            document = library->createDocument(QStringLiteral("Draft"), false);
            CommandCenter::shared().post(CommandNames::openDocumentInPopOutWindow, QVariant(),
                                         QVariantMap{{QStringLiteral("documentID"), Uuid::canonical(document.id)}});
            ASSERT_EQ(DocumentWindow::openWindows().size(), 1);
            popOut = DocumentWindow::openWindows().front();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popOut));
            window = popOut;
            view = popOut->screen()->editor()->textView();
        }
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        view->setFocus();
    }

    void TearDown() override
    {
        mend();
        for (DocumentWindow* w : DocumentWindow::openWindows())
            delete w;
        app.reset();
    }

    // Each key goes to the window that has the focus when it is pressed, as the keyboard's do;
    // with no window focused it goes nowhere.
    static void typeAtKeyboard(const QString& text)
    {
        for (const QChar c : text) {
            if (QWindow* target = QGuiApplication::focusWindow())
                QTest::keyClick(target, c.toLatin1());
            QApplication::processEvents();
        }
    }

    static void pressAtKeyboard(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        if (QWindow* target = QGuiApplication::focusWindow())
            QTest::keyClick(target, key, modifiers);
    }

    void breakWrites(WriteFailure failure)
    {
        if (failure == WriteFailure::storeFull) {
            ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseSeries BEFORE INSERT ON \"WritingSeries\" "
                                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
            container->mainContext().setAutosaveInterval(20);
        } else {
            // The folder's place taken by a plain file: no write into it can succeed.
            ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // Counts each failure as it reaches the window that shows it; the store's, as they
        // happen (the author is told of the first until a save goes through again).
        if (failure == WriteFailure::storeFull)
            QObject::connect(&container->mainContext(), &store::ModelContext::saveFailed, library.get(), [this] { ++failures; });
        else if (popOut)
            QObject::connect(popOut->session(), &DocumentWindowSession::errorMessageChanged, popOut, [this] {
                failures += popOut->session()->errorMessage() ? 1 : 0;
            });
        else
            QObject::connect(library.get(), &DocumentManager::errorChanged, library.get(),
                             [this] { failures += library->showError() ? 1 : 0; });
    }

    // A write that fails: Ctrl+S, a change of the records, or (for an autosave) the typing itself.
    void provoke(WriteFailure failure)
    {
        if (failure == WriteFailure::manualSave)
            pressAtKeyboard(Qt::Key_S, Qt::ControlModifier);
        if (failure == WriteFailure::storeFull)
            container->mainContext().create<WritingSeries>(QStringLiteral("Saga %1").arg(failures));
    }

    void mend()
    {
        if (QFileInfo(folder).isFile()) {
            QFile::remove(folder);
            QDir().rename(folder + QStringLiteral(".moved"), folder);
        }
        test::execOnStoreFile(storePath, "DROP TRIGGER IF EXISTS refuseSeries;");
    }

    // The banner that carries this failure: the pop-out window's own for its document, the
    // main window's for the library and the store.
    ErrorBanner* banner() const
    {
        if (popOut && GetParam().failure != WriteFailure::storeFull)
            return popOut->errorBanner();
        return app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
    }

    int failures = 0;
    QString folder;
    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingDocument document;
    QPointer<DocumentWindow> popOut;
    QPointer<QWidget> window;
    QPointer<QTextEdit> view;
};

} // namespace save_failure_banner_tests

using namespace save_failure_banner_tests;

TEST_P(SaveFailureBannerTest, EveryKeyReachesTheEditorAndTheFailureStaysInSightUntilClosed)
{
    const BannerCase c = GetParam();
    if (c.failure == WriteFailure::manualSave)
        library->setAutoSaveEnabled(false);
    typeAtKeyboard(QStringLiteral("Rain on the moor."));
    breakWrites(c.failure);
    provoke(c.failure);
    ASSERT_TRUE(pumpUntil([&] { return failures >= 1; }));
    ErrorBanner* shown = banner();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(pumpUntil([&] { return shown->isVisible(); }));

    // The author goes on, and the next write fails as well: the same banner takes its message.
    const QString rest = QStringLiteral(" The fen is dark and the rain goes on all night.");
    typeAtKeyboard(rest);
    provoke(c.failure);
    ASSERT_TRUE(pumpUntil([&] { return failures >= 2; }));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Rain on the moor.") + rest);
    EXPECT_EQ(QApplication::focusWidget(), view.data());
    EXPECT_TRUE(window->isActiveWindow());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->heading(), QStringLiteral("Error"));
    EXPECT_TRUE(shown->message().contains(c.failure == WriteFailure::storeFull ? QStringLiteral("could not be saved")
                                                                               : QStringLiteral("Failed to save document: ")))
        << shown->message().toStdString();
    int visibleBanners = 0;
    for (ErrorBanner* b : shown->window()->findChildren<ErrorBanner*>())
        visibleBanners += b->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleBanners, 1);
    // MIREFELL_SHOTS names a folder to keep a picture of the window in, for looking at it.
    if (const QString shots = qEnvironmentVariable("MIREFELL_SHOTS"); !shots.isEmpty()) {
        EXPECT_TRUE(shown->window()->grab().save(QDir(shots).filePath(QStringLiteral("save-failure-%1.png").arg(c.name))));
    }

    // Closed by the author, it ends the error; the editor still has the keyboard.
    mend();
    QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(shown->isVisible());
    if (popOut && shown == popOut->errorBanner())
        EXPECT_FALSE(popOut->session()->errorMessage().has_value());
    else
        EXPECT_FALSE(library->showError());
    EXPECT_EQ(QApplication::focusWidget(), view.data());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailureBannerTest,
                         ::testing::Values(BannerCase{"mainWindowAutosave", BannerHost::mainWindow, WriteFailure::autosave},
                                           BannerCase{"mainWindowManualSave", BannerHost::mainWindow, WriteFailure::manualSave},
                                           BannerCase{"mainWindowStoreFull", BannerHost::mainWindow, WriteFailure::storeFull},
                                           BannerCase{"popOutAutosave", BannerHost::popOut, WriteFailure::autosave},
                                           BannerCase{"popOutManualSave", BannerHost::popOut, WriteFailure::manualSave},
                                           BannerCase{"popOutStoreFull", BannerHost::popOut, WriteFailure::storeFull}),
                         [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

namespace save_failure_banner_tests {

// A save that fails in the main window, on the library's clock moved by hand: the banner names
// the draft by its title (its file is named by its id), Ctrl+S that goes through again takes the
// banner away, and a failed save is tried again on its own, so the words reach the disk once the
// folder takes writes again without another key.
class SaveRetryTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        folder = root.filePath(QStringLiteral("documents"));
        options.localDocumentsDirectoryOverride = folder;
        if (withHistory)
            options.revisionSnapshotsDirectory = root.filePath(QStringLiteral("history"));
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveInterval(1);
        container = test::openModelStore(root.filePath(QStringLiteral("store.sqlite")));
        ASSERT_TRUE(container);
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        document = test::createShownDraft(app->window(), *library, QStringLiteral("Moor Diary"));
        ASSERT_TRUE(pumpUntil([&] {
            return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                && app->window().documentEditor()->editor();
        }));
        view = app->window().documentEditor()->editor()->textView();
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
        view->setFocus();
    }
    void TearDown() override
    {
        mend();
        app.reset();
    }
    void breakFolder()
    {
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".moved")));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void mend()
    {
        if (QFileInfo(folder).isFile()) {
            QFile::remove(folder);
            QDir().rename(folder + QStringLiteral(".moved"), folder);
        }
    }
    ErrorBanner* banner() const { return app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner")); }
    bool bannerShown() const { return banner() && banner()->isVisible(); }
    bool saved() const { return !library->hasUnsavedChanges() && library->saveStatus() != SaveStatus::saving; }

    bool withHistory = false;
    QString folder;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    WritingDocument document;
    QPointer<QTextEdit> view;
};

class SaveNewsBannerTest : public SaveRetryTest {
protected:
    SaveNewsBannerTest() { withHistory = true; }
};

TEST_F(SaveRetryTest, TheBannerSaysWhyClearsOnTheNextSaveAndAFailedSaveIsTriedAgain)
{
    QTest::keyClicks(view, QStringLiteral("Rain on the moor."));
    breakFolder();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return bannerShown(); }));
    // "Failed to save document: " and the error's own description, which names the file.
    const QString message = banner()->message();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Failed to save document: The file “%1.rtf”")
                                       .arg(Uuid::canonical(document.id))))
        << message.toStdString();

    // Writable again: Ctrl+S goes through and the failure is no longer shown.
    mend();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return saved(); }));
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(library->showError());

    // An autosave fails; the author types nothing more. Once the folder takes writes again the
    // words are written by the next try, after the back-off's first wait.
    QTest::keyClicks(view, QStringLiteral(" The fen is dark."));
    ASSERT_TRUE(pumpUntil([&] { return library->hasUnsavedChanges(); }));
    breakFolder();
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(pumpUntil([&] { return bannerShown(); }));
    ASSERT_FALSE(saved());
    mend();
    // Time passes (the try waits on the library's clock); no key is pressed.
    ASSERT_TRUE(pumpUntil([&] {
        clock.advance(OpenDocument::firstRetryDelay);
        return saved();
    }));
    EXPECT_FALSE(bannerShown());
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(folder).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("The fen is dark."));

    // While the folder stays broken the tries go on quietly, further apart each time; a banner
    // the author closed stays closed.
    QTest::keyClicks(view, QStringLiteral(" Night."));
    ASSERT_TRUE(pumpUntil([&] { return library->hasUnsavedChanges(); }));
    breakFolder();
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(pumpUntil([&] { return bannerShown(); }));
    QTest::mouseClick(banner()->closeButton(), Qt::LeftButton);
    for (int i = 0; i < 6; ++i)
        clock.advance(OpenDocument::longestRetryDelay); // each advance lets the tries run
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(saved());
    mend();
    ASSERT_TRUE(pumpUntil([&] {
        clock.advance(OpenDocument::longestRetryDelay);
        return saved();
    }));
}

// Another program changed the draft's file: the save keeps that version in the history and goes
// through, so the banner tells it as news, not as an error; a failure after it is an error again.
TEST_F(SaveNewsBannerTest, AFileChangedElsewhereIsToldAsANoteAndAFailureAsAnError)
{
    QTest::keyClicks(view, QStringLiteral("Rain on the moor."));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return saved(); }));
    const QString file = library->storageFolders().documentFile(*library->currentDocument());
    ASSERT_TRUE(test::writeFile(file, "{\\rtf1\\ansi Sun on the moor, from another program.}"));

    QTest::keyClicks(view, QStringLiteral(" Wind."));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return saved() && bannerShown(); }));
    EXPECT_TRUE(banner()->message().contains(QStringLiteral("changed by another program"))) << banner()->message().toStdString();
    EXPECT_EQ(banner()->heading().toStdString(), "Note");
    EXPECT_EQ(banner()->tone(), ErrorBanner::Tone::information);

    QTest::keyClicks(view, QStringLiteral(" Hail."));
    breakFolder();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return bannerShown() && banner()->message().startsWith(QStringLiteral("Failed to save")); }));
    EXPECT_EQ(banner()->heading().toStdString(), "Error");
    EXPECT_EQ(banner()->tone(), ErrorBanner::Tone::failure);
}

} // namespace save_failure_banner_tests
