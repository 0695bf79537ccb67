// Failures that follow one another in the main window as the application builds it: the store
// refusing its writes, a version the history cannot keep, a document that cannot be saved. The
// banner keeps the cause in sight while its consequences wait behind it; a failure that puts
// the author's words at risk still takes the banner, and every failure is shown in turn as the
// author closes the one before.
#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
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

#include <gtest/gtest.h>

using namespace mirefell;
using test::pumpUntil;

namespace failure_banner_order_tests {

const QString storeFailure = QStringLiteral("could not be saved");
const QString historyFailure = QStringLiteral("could not be kept in its version history");
const QString documentFailure = QStringLiteral("Failed to save document: ");

class FailureBannerOrderTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        Settings::standard().setValue(QStringLiteral("editorMode"), QStringLiteral("continuous"));
        OnboardingManager::shared().completeOnboarding();
        DocumentManager::Options options = libraryOptions();
        folder = root.filePath(QStringLiteral("documents"));
        history = root.filePath(QStringLiteral("history"));
        options.localDocumentsDirectoryOverride = folder;
        options.revisionSnapshotsDirectory = history;
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        library->configure(&container->mainContext());
        app = std::make_unique<ApplicationWindow>(*library, *container, [] {});
        app->window().resize(1200, 800);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
        test::createShownDraft(app->window(), *library, QStringLiteral("Fen Notes"));
        ASSERT_TRUE(pumpUntil([&] {
            return app->window().documentEditor() && app->window().documentEditor()->isVisible()
                && app->window().documentEditor()->editor();
        }));
        view = app->window().documentEditor()->editor()->textView();
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
        view->setFocus();
        // One version kept while everything still takes writes.
        QTest::keyClicks(view, QStringLiteral("Rain."));
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() && QDir(history).exists(); }));
        ASSERT_FALSE(library->showError()) << library->errorMessage().toStdString();
    }

    void TearDown() override
    {
        unblock(folder);
        unblock(history);
        test::execOnStoreFile(storePath, "DROP TRIGGER IF EXISTS refuseSeries;");
        app.reset();
    }

    // A plain file takes the folder's place: nothing can be written into it.
    static void block(const QString& path)
    {
        ASSERT_TRUE(QDir().rename(path, path + QStringLiteral(".moved")));
        QFile blocker(path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    static void unblock(const QString& path)
    {
        if (QFileInfo(path).isFile()) {
            QFile::remove(path);
            QDir().rename(path + QStringLiteral(".moved"), path);
        }
    }

    // The store refuses every write of the records, as on a full disk, and is given one.
    void failStoreWrite()
    {
        ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseSeries BEFORE INSERT ON \"WritingSeries\" "
                                                     "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
        container->mainContext().setAutosaveInterval(20);
        container->mainContext().create<WritingSeries>(QStringLiteral("Saga"));
    }

    void typeAndSave(const QString& words)
    {
        QTest::keyClicks(view, words);
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    }

    ErrorBanner* banner() const { return app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner")); }
    bool bannerShows(const QString& part) const
    {
        return banner() && banner()->isVisible() && banner()->message().contains(part);
    }
    void closeBanner() { QTest::mouseClick(banner()->closeButton(), Qt::LeftButton); }

    QString folder, history, storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
    QPointer<QTextEdit> view;
};

} // namespace failure_banner_order_tests

using namespace failure_banner_order_tests;

TEST_F(FailureBannerOrderTest, TheCauseStaysInSightAndWhatFollowedItShowsWhenItIsClosed)
{
    block(history);
    failStoreWrite();
    ASSERT_TRUE(pumpUntil([&] { return bannerShows(storeFailure); }));

    // The next save keeps the words but not their version: a consequence, told behind the cause.
    typeAndSave(QStringLiteral(" Wind."));
    // The version is given up while the save is still finishing: wait for both.
    ASSERT_TRUE(pumpUntil([&] { return library->waitingErrorMessages().size() == 1 && !library->hasUnsavedChanges(); }));
    EXPECT_TRUE(library->waitingErrorMessages().front().contains(historyFailure));
    EXPECT_TRUE(bannerShows(storeFailure)) << banner()->message().toStdString();

    closeBanner();
    EXPECT_TRUE(bannerShows(historyFailure)) << banner()->message().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), view.data());
    closeBanner();
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_FALSE(library->showError());
}

TEST_F(FailureBannerOrderTest, AFailureThatLeavesWordsUnsavedTakesTheBannerFromALesserOne)
{
    block(history);
    typeAndSave(QStringLiteral(" Wind."));
    ASSERT_TRUE(pumpUntil([&] { return bannerShows(historyFailure); }));

    block(folder);
    typeAndSave(QStringLiteral(" Hail."));
    ASSERT_TRUE(pumpUntil([&] { return bannerShows(documentFailure); }));
    EXPECT_TRUE(library->hasUnsavedChanges());
    ASSERT_EQ(library->waitingErrorMessages().size(), 1);
    EXPECT_TRUE(library->waitingErrorMessages().front().contains(historyFailure));

    // The save that goes through again ends its own failure; the lesser one comes forward.
    unblock(folder);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return !library->hasUnsavedChanges() && bannerShows(historyFailure); }));
    closeBanner();
    EXPECT_FALSE(library->showError());
}
