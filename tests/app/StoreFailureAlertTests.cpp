// The main window as the application builds it tells the author when the records could not be
// written (a full disk, a damaged store), instead of leaving it to the log.

#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "platform/store/ModelContainer.h"
#include "platform/store/ModelContext.h"
#include "services/library/DocumentManager.h"
#include "support/LibraryTestSupport.h"
#include "support/StoreFile.h"
#include "views/components/ErrorBanner.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        QApplication::processEvents();
    }

    QString storePath;
    std::unique_ptr<DocumentManager> library;
    std::unique_ptr<store::ModelContainer> container;
    std::unique_ptr<ApplicationWindow> app;
};

} // namespace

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
