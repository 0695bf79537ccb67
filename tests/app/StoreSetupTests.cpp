#include "app/ApplicationWindow.h"
#include "app/MainWindow.h"
#include "app/StoreSetup.h"
#include "services/CommandCenter.h"
#include "services/library/DocumentManager.h"
#include "viewmodels/OnboardingManager.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "support/TestRecords.h"
#include "platform/store/ModelContext.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;
using store::ModelConfiguration;

namespace {
const QString inMemoryPrefix = QStringLiteral(
    "The database could not be opened. Your data will not be saved between sessions. Try restarting the app.\n\nError: ");
}

TEST(StoreSetup, TheSchemaHoldsEveryRecordTypeInItsOrder)
{
    const auto schema = modelSchema();
    QStringList names;
    for (const store::RecordType* type : schema.types())
        names << type->name();
    EXPECT_EQ(schema.version(), QStringLiteral("1.0.0"));
    EXPECT_EQ(names.join(u' '),
              QStringLiteral("AISettings ChatSession ChatMessage WritingSeries Manuscript ManuscriptPart Chapter "
                             "ManuscriptScene EntityProfile EntityRelationship TimelineEvent ContinuityIssue WorkspaceNote "
                             "StoryStructurePlan WorkspaceAsset StoryMemoryEntry StoryMemorySuggestion WorldSetting "
                             "MagicSystem Culture Religion Faction GeographicRegion HistoricalEra Technology WorldLore "
                             "Language Species WorldbuildingConnection EditorScoreHistory DailyWritingHistory"));
}

// The chain: the local file when it opens; memory with the warning when it does not (the file
// left as it was); an empty store in memory, with the critical text, when memory fails too.
TEST(StoreSetup, FallsBackStepByStepAndLeavesABadFileAlone)
{
    test::TemporaryDataFolder folder;
    const QString good = folder.filePath("good/default.store");
    auto local = openModelStore(modelSchema(), {ModelConfiguration::file(good), ModelConfiguration::memory()});
    EXPECT_EQ(local.attempt, StoreSetupOutcome::Attempt::Local);
    ASSERT_TRUE(local.container);
    EXPECT_TRUE(local.warningMessage().isEmpty());

    const QString bad = folder.filePath("bad.store");
    const QByteArray garbage("this is a manuscript, not a database\n");
    test::writeFile(bad, garbage);
    auto memory = openModelStore(modelSchema(), {ModelConfiguration::file(bad), ModelConfiguration::memory()});
    EXPECT_EQ(memory.attempt, StoreSetupOutcome::Attempt::InMemory);
    ASSERT_TRUE(memory.container);
    EXPECT_TRUE(memory.container->configuration().inMemory);
    EXPECT_EQ(memory.fallbackNotification, QStringLiteral("DatabaseFallbackToInMemory"));
    EXPECT_TRUE(memory.warningMessage().startsWith(inMemoryPrefix)) << memory.warningMessage().toStdString();
    EXPECT_TRUE(memory.warningMessage().contains(bad));
    EXPECT_EQ(test::readFile(bad), garbage);
    // The in-memory store is a full store: fetches work.
    EXPECT_TRUE(memory.container->mainContext().fetch<Manuscript>());

    // A schema no store can hold fails the file and memory: the empty store comes up.
    const auto broken = store::Schema::of<test::TestPage>(QStringLiteral("1.0.0"));
    auto empty = openModelStore(broken, {ModelConfiguration::file(good), ModelConfiguration::memory()});
    EXPECT_EQ(empty.attempt, StoreSetupOutcome::Attempt::EmptyInMemory);
    ASSERT_TRUE(empty.container);
    EXPECT_TRUE(empty.container->configuration().inMemory);
    EXPECT_EQ(empty.fallbackNotification, QStringLiteral("DatabaseFallbackToInMemory"));
    EXPECT_EQ(empty.warningMessage(),
              inMemoryPrefix + QStringLiteral("Critical: database is completely unavailable. Please restart the app."));
    // Reads answer with an error; a record made on it stays usable and is not kept.
    auto& context = empty.container->mainContext();
    EXPECT_FALSE(context.fetch<Manuscript>());
    WritingSeries* series = context.create<WritingSeries>(QStringLiteral("Kept for the session"));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->title.get(), QStringLiteral("Kept for the session"));
    EXPECT_TRUE(context.save());
    EXPECT_FALSE(context.fetch<WritingSeries>());
}

// A store of ours with one damaged page is found out when it opens, before anything is written
// into it: it runs on memory with the warning, and the file keeps every byte it had.
TEST(StoreSetup, AStoreWithADamagedPageIsLeftAsItIs)
{
    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("default.store");
    {
        auto opened = store::ModelContainer::open(modelSchema(), ModelConfiguration::file(path));
        ASSERT_TRUE(opened);
        auto& context = (*opened)->mainContext();
        for (int i = 0; i < 400; ++i)
            context.create<WritingSeries>(QStringLiteral("Series %1 ").arg(i) + QString(200, QLatin1Char('s')));
        ASSERT_TRUE(context.save());
    }
    QByteArray bytes = test::readFile(path);
    ASSERT_GT(bytes.size(), 16 * 4096) << "the rows should span many pages";
    // A page well inside the file, past the schema's pages, becomes noise.
    const qsizetype page = (bytes.size() / 4096 - 2) * 4096;
    for (qsizetype i = page; i < page + 4096; ++i)
        bytes[i] = char((i * 131) & 0xff);
    test::writeFile(path, bytes);

    auto outcome = openModelStore(modelSchema(), {ModelConfiguration::file(path), ModelConfiguration::memory()});
    EXPECT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::InMemory);
    EXPECT_TRUE(outcome.warningMessage().startsWith(inMemoryPrefix)) << outcome.warningMessage().toStdString();
    EXPECT_TRUE(outcome.warningMessage().contains(QStringLiteral("The store file is damaged: ") + path))
        << outcome.warningMessage().toStdString();
    EXPECT_TRUE(outcome.warningMessage().contains(QStringLiteral("restore it from a backup")));
    outcome.container.reset();
    EXPECT_EQ(test::readFile(path), bytes);
}

TEST(StoreSetup, WarningTextNamesTheErrorOrAnUnknownOne)
{
    EXPECT_EQ(databaseWarningMessage("DatabaseFallbackToInMemory", "disk on fire"), inMemoryPrefix + "disk on fire");
    EXPECT_EQ(databaseWarningMessage("DatabaseFallbackToInMemory", QString()), inMemoryPrefix + "Unknown error");
    EXPECT_EQ(databaseWarningMessage("DatabaseFallbackToLocalOnly", "no account"),
              QStringLiteral("Cloud Folder sync is unavailable, so Mirefell data is being stored on this device only. "
                             "Check that the Cloud Folder is available and that Mirefell has access to it, then "
                             "restart the app.\n\nError: no account"));
    EXPECT_TRUE(databaseWarningMessage("somethingElse", "x").isEmpty());
    // Whatever kept the file from opening, the one warning names it in its error.
    test::TemporaryDataFolder folder;
    const QString newer = folder.filePath("newer/default.store");
    {
        auto opened = store::ModelContainer::open(modelSchema(), ModelConfiguration::file(newer));
        ASSERT_TRUE(opened);
    }
    QByteArray header = test::readFile(newer);
    ASSERT_GT(header.size(), 64);
    header[60] = char(0x7f); // the database's user version, far past ours
    ASSERT_TRUE(test::writeFile(newer, header));
    test::writeFile(folder.filePath("blocker"), "not a folder");
    for (const QString& path : {newer, folder.filePath("blocker/default.store")}) {
        SCOPED_TRACE(path.toStdString());
        auto outcome = openModelStore(modelSchema(), {ModelConfiguration::file(path), ModelConfiguration::memory()});
        EXPECT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::InMemory);
        const QString text = outcome.warningMessage();
        EXPECT_TRUE(text.startsWith(inMemoryPrefix)) << text.toStdString();
        EXPECT_GT(text.size(), inMemoryPrefix.size() + 10) << text.toStdString();
    }
    EXPECT_TRUE(openModelStore(modelSchema(), {ModelConfiguration::file(newer), ModelConfiguration::memory()})
                    .warningMessage()
                    .contains(QStringLiteral("newer version")));
}

// The main window tells the author of a degraded store when the fallback notification comes,
// and it comes up on the empty store as well as on a full one.
class StoreSetupWindowTest : public test::LibraryFolderTest {};

TEST_F(StoreSetupWindowTest, TheMainWindowShowsTheFallbackAndRunsOnTheEmptyStore)
{
    test::TemporaryDataFolder folder;
    const auto broken = store::Schema::of<test::TestPage>(QStringLiteral("1.0.0"));
    auto outcome = openModelStore(broken, {ModelConfiguration::file(folder.filePath("a/default.store")),
                                           ModelConfiguration::memory()});
    ASSERT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::EmptyInMemory);
    DocumentManager library(libraryOptions());
    library.setAutoSaveEnabled(false);
    OnboardingManager::shared().completeOnboarding();
    ApplicationWindow app(library, *outcome.container, [] {});
    app.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window()));
    const auto warning = [&]() -> QMessageBox* {
        for (QMessageBox* box : app.window().findChildren<QMessageBox*>(QStringLiteral("DatabaseWarning")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    EXPECT_EQ(warning(), nullptr);
    postStoreFallback(outcome);
    ASSERT_TRUE(test::pumpUntil([&] { return warning() != nullptr; }));
    EXPECT_EQ(warning()->windowTitle(), QStringLiteral("Database Warning"));
    EXPECT_EQ(warning()->text(),
              inMemoryPrefix + QStringLiteral("Critical: database is completely unavailable. Please restart the app."));
    ASSERT_EQ(warning()->buttons().size(), 1);
    EXPECT_EQ(warning()->buttons().constFirst()->text(), QStringLiteral("OK"));
    warning()->buttons().constFirst()->click();
    ASSERT_TRUE(test::pumpUntil([&] { return warning() == nullptr; }));

    // Without a text "error" the warning ends in "Unknown error".
    CommandCenter::shared().post(QStringLiteral("DatabaseFallbackToInMemory"), QVariant(),
                                 QVariantMap{{QStringLiteral("error"), 42}});
    ASSERT_TRUE(test::pumpUntil([&] { return warning() != nullptr; }));
    EXPECT_EQ(warning()->text(), inMemoryPrefix + QStringLiteral("Unknown error"));
    warning()->buttons().constFirst()->click();
    ASSERT_TRUE(test::pumpUntil([&] { return warning() == nullptr; }));

    // The window works on the empty store: a new document can be written.
    const WritingDocument document = library.createDocument(QStringLiteral("Still here"), true);
    EXPECT_TRUE(library.currentDocument().has_value());
}

// The program opens its store in the data folder, keeps a damaged one untouched (running on
// memory instead), and quits cleanly on SIGTERM.
TEST(StoreSetup, ApplicationOpensItsStoreAndSparesADamagedOne)
{
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged store" : "fresh store");
        test::IsolatedAppHome home;
        const QString store = home.home + QStringLiteral("/.local/share/com.korvath.Lorvane/default.store");
        QDir().mkpath(QFileInfo(store).path());
        const QByteArray garbage(4096, '\x5a');
        if (damaged)
            test::writeFile(store, garbage);
        QProcess app;
        home.start(app);
        ASSERT_TRUE(app.waitForStarted(10000));
        // Up once it listens for other launches.
        ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(home.instanceSocket()); }, 30000))
            << app.readAll().toStdString();
        EXPECT_FALSE(app.waitForFinished(1000)) << app.readAll().toStdString();
        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(15000));
        const QByteArray output = app.readAll();
        EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
        if (damaged) {
            EXPECT_EQ(test::readFile(store), garbage);
            EXPECT_TRUE(output.contains("Using in-memory database")) << output.toStdString();
        } else {
            auto reopened = store::ModelContainer::open(modelSchema(), ModelConfiguration::file(store));
            EXPECT_TRUE(reopened);
        }
    }
}
