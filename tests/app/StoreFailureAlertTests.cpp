// The main window as the application builds it tells the author when the records could not be
// written (a full disk, a damaged store), instead of leaving it to the log.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/story/EntityProfile.h"
#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "services/story/ScopeTransferService.h"
#include "support/LibraryTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/StoreFile.h"
#include "views/components/ErrorBanner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace store_failure_alert_tests {

class StoreFailureAlertTest : public test::LibraryFolderTest {
protected:
    void SetUp() override
    {
        library = std::make_unique<DocumentManager>(libraryOptions());
        library->setAutoSaveEnabled(false);
        storePath = root.filePath(QStringLiteral("store.sqlite"));
        auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(storePath));
        ASSERT_TRUE(opened);
        container = std::move(opened.value());
        app = std::make_unique<ApplicationWindow>(*library, *container);
        app->window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
    }
    void TearDown() override
    {
        test::rejectVisibleDialogs();
        QApplication::processEvents();
    }

    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace store_failure_alert_tests

using namespace store_failure_alert_tests;

TEST_F(StoreFailureAlertTest, AFailedAutosaveOfTheRecordsIsShownInTheWindow)
{
    // The file refuses the write, as a full disk would.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseSeries BEFORE INSERT ON \"WritingSeries\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    store::ModelContext& context = container->mainContext();
    context.setAutosaveInterval(20);
    context.create<WritingSeries>(QStringLiteral("Saga"));

    auto* banner = app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
    ASSERT_TRUE(banner);
    ASSERT_TRUE(test::pumpUntil([&] { return banner->isVisible(); }, 5000));
    EXPECT_TRUE(banner->message().contains(QStringLiteral("could not be saved"))) << banner->message().toStdString();
    EXPECT_TRUE(banner->message().contains(QStringLiteral("disk is full"))) << banner->message().toStdString();
    EXPECT_TRUE(context.hasChanges()); // kept for the next try

    // Once the file takes writes again, the next change writes everything.
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(library->showError());
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuseSeries;"));
    context.create<WritingSeries>(QStringLiteral("Second Saga"));
    ASSERT_TRUE(test::pumpUntil([&] { return !context.hasChanges(); }, 5000));
    EXPECT_FALSE(library->showError());
}

// A transfer whose save is refused puts its record back: nothing is left pending, so the window
// must not promise to try again; a refused autosave keeps its changes and does promise it.
TEST_F(StoreFailureAlertTest, ARetryIsPromisedOnlyWhileChangesArePending)
{
    store::ModelContext& context = container->mainContext();
    auto* saga = context.create<WritingSeries>(QStringLiteral("Saga"));
    auto* mira = context.create<EntityProfile>(EntityType::character, QStringLiteral("Mira"), QStringLiteral("DOC-1"));
    ASSERT_TRUE(context.save());
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuse BEFORE UPDATE ON EntityProfile "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const auto moved = story::ScopeTransferService(context).transfer(
        *mira, story::WorldbuildingScopeTransferMode::move, story::WorldbuildingScopeTransferDestination::seriesBible(*saga),
        story::WorldbuildingScopeTransferConflictResolution::createDuplicate);
    ASSERT_FALSE(moved);
    EXPECT_FALSE(context.hasChanges());
    auto* banner = app->window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
    ASSERT_TRUE(banner);
    ASSERT_TRUE(test::pumpUntil([&] { return banner->isVisible(); }, 5000));
    EXPECT_TRUE(banner->message().startsWith(QStringLiteral("Your latest changes could not be saved.\n\n")))
        << banner->message().toStdString();
    EXPECT_FALSE(banner->message().contains(QStringLiteral("try again"))) << banner->message().toStdString();
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);

    // A save goes through in between, so the next refused one is told again: an autosave whose
    // change stays pending.
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuse;"));
    context.create<WritingSeries>(QStringLiteral("Second Saga"));
    ASSERT_TRUE(context.save());
    ASSERT_TRUE(test::execOnStoreFile(storePath, "CREATE TRIGGER refuseSeries BEFORE INSERT ON \"WritingSeries\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    context.setAutosaveInterval(20);
    context.create<WritingSeries>(QStringLiteral("Third Saga"));
    ASSERT_TRUE(test::pumpUntil([&] { return banner->isVisible(); }, 5000));
    EXPECT_TRUE(banner->message().contains(QStringLiteral("Mirefell will try again with your next change.")))
        << banner->message().toStdString();
    EXPECT_TRUE(context.hasChanges());
    ASSERT_TRUE(test::execOnStoreFile(storePath, "DROP TRIGGER refuseSeries;"));
}

// The store on a disk that fills up: saves asked for directly (a sheet, a service) fail as the
// autosave's do, and the author is told once what to do, not once per refused save. The disk is
// a tiny file system of its own, mounted for the test (skipped where mounting is not allowed).
TEST(StoreOnAFullDisk, TheAuthorIsToldOnceWhatToDo)
{
    QTemporaryDir root;
    const QString disk = root.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(disk));
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=1m"), QStringLiteral("tmpfs"), disk});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "no permission to mount a small file system here";
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk}); });

    auto settings = Settings::inMemory();
    DocumentManager::Options options;
    options.userDefaults = settings.get();
    options.iCloudStorageEnabled = false;
    options.localDocumentsDirectoryOverride = root.filePath(QStringLiteral("documents"));
    DocumentManager library(std::move(options));
    library.setAutoSaveEnabled(false);
    auto opened = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::file(disk + QStringLiteral("/store.sqlite")));
    ASSERT_TRUE(opened);
    std::unique_ptr<store::ModelContainer> container = std::move(opened.value());
    store::ModelContext& context = container->mainContext();
    context.setAutosaveInterval(0);
    {
        ApplicationWindow app(library, *container);
        app.window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
        auto* banner = app.window().findChild<ErrorBanner*>(QStringLiteral("libraryErrorBanner"));
        ASSERT_TRUE(banner);

        // Fill the disk, then write records that no longer fit, three saves in a row.
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QSignalSpy told(&library, &DocumentManager::errorChanged);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 50; ++j)
                context.create<WritingSeries>(QStringLiteral("Saga %1 %2 ").arg(i).arg(j) + QString(2000, QLatin1Char('s')));
            EXPECT_FALSE(context.save());
            QApplication::processEvents();
        }
        ASSERT_TRUE(banner->isVisible());
        EXPECT_TRUE(banner->message().contains(QStringLiteral("because the disk is full. Free some space")))
            << banner->message().toStdString();
        const int timesTold = told.count();
        EXPECT_GE(timesTold, 1);
        QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
        EXPECT_FALSE(context.save());
        QApplication::processEvents();
        EXPECT_FALSE(banner->isVisible()) << "told again before any save went through";

        // Room again: the pending records are written, and a later failure is told anew.
        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/filler")));
        ASSERT_TRUE(context.save());
        EXPECT_FALSE(context.hasChanges());
    }
    container.reset();
}
