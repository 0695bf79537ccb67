#include "app/StoreSetup.h"
#include "models/ModelSchema.h"
#include "models/writing/WritingSeries.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "support/TestRecords.h"
#include "platform/store/ModelContext.h"

#include <QDir>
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
const QString keptText = QStringLiteral(
    "Your documents are still saved as files, but changes to the story bible, the AI chats and the library's other "
    "records made in this session will be lost when you quit.");
const QString inMemoryPrefix = QStringLiteral("The database could not be opened. ") + keptText
                               + QStringLiteral(" Try restarting the app.\n\nError: ");
// A damaged file fails the same way after a restart: the advice is its backup, not a restart.
const QString damagedFilePrefix = QStringLiteral("The database is damaged. It was left as it is. ") + keptText
                                  + QStringLiteral(" Restore the database from a backup, or move it aside to start "
                                                   "with a new one, then open Mirefell again.\n\nError: ");
}

// The chain: the local file when it opens; memory with the specified warning when it does not
// (the file left as it was); nothing at all when memory fails too.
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
    EXPECT_TRUE(memory.warningMessage().startsWith(damagedFilePrefix)) << memory.warningMessage().toStdString();
    EXPECT_TRUE(memory.warningMessage().contains(bad));
    EXPECT_EQ(test::readFile(bad), garbage);
    // The in-memory store is a full store: fetches work.
    EXPECT_TRUE(memory.container->mainContext().fetch<Manuscript>());

    // A schema no store can hold fails every attempt.
    const auto broken = store::Schema::of<test::TestPage>(QStringLiteral("1.0.0"));
    auto none = openModelStore(broken, {ModelConfiguration::file(good), ModelConfiguration::memory()});
    EXPECT_EQ(none.attempt, StoreSetupOutcome::Attempt::Unavailable);
    EXPECT_FALSE(none.container);
    EXPECT_EQ(criticalDatabaseText(), QStringLiteral("Critical: database is completely unavailable. Please restart the app."));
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
    EXPECT_TRUE(outcome.warningMessage().startsWith(damagedFilePrefix)) << outcome.warningMessage().toStdString();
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
    EXPECT_EQ(databaseWarningMessage("DatabaseFallbackToInMemory", "damaged", StoreSetupOutcome::Failure::damaged),
              damagedFilePrefix + "damaged");
    // A store whose folder cannot be made (a file stands in its place) may open after the
    // author has moved that file: the restart stays suggested.
    test::TemporaryDataFolder folder;
    test::writeFile(folder.filePath("blocker"), "not a folder");
    auto outcome = openModelStore(modelSchema(), {ModelConfiguration::file(folder.filePath("blocker/default.store")),
                                                  ModelConfiguration::memory()});
    EXPECT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::InMemory);
    EXPECT_TRUE(outcome.warningMessage().startsWith(inMemoryPrefix)) << outcome.warningMessage().toStdString();
}

// Every fallback says that the documents are still saved and the store's records are not, and
// what to do for its own cause: a newer store asks for the newer Mirefell, a full disk for room,
// and neither of them (nor a damaged file) for a restart that cannot help.
TEST(StoreSetup, EachWarningSaysWhatIsKeptAndWhatToDo)
{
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
    const QString damaged = folder.filePath("damaged.store");
    test::writeFile(damaged, QByteArray(4096, '\x5a'));

    struct Case {
        const char* name;
        QString path;
        StoreSetupOutcome::Failure failure;
        QString advice;
    };
    const std::vector<Case> cases{
        {"newer", newer, StoreSetupOutcome::Failure::newerVersion, QStringLiteral("Install the newer version of Mirefell")},
        {"damaged", damaged, StoreSetupOutcome::Failure::damaged, QStringLiteral("Restore the database from a backup")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = openModelStore(modelSchema(), {ModelConfiguration::file(c.path), ModelConfiguration::memory()});
        ASSERT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::InMemory);
        EXPECT_EQ(outcome.failure, c.failure);
        const QString text = outcome.warningMessage();
        EXPECT_TRUE(text.contains(keptText)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.advice)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("restarting"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("will not be saved between sessions"))) << text.toStdString();
    }
    const QString full = databaseWarningMessage("DatabaseFallbackToInMemory", "The disk that holds the store is full",
                                                StoreSetupOutcome::Failure::diskFull);
    EXPECT_TRUE(full.startsWith(QStringLiteral("The database could not be opened because the disk is full. ") + keptText
                                + QStringLiteral(" Free some space on the disk")))
        << full.toStdString();

    // A real full disk: a tiny file system of its own (skipped where mounting is not allowed).
    const QString mountPoint = folder.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=512k"), QStringLiteral("tmpfs"), mountPoint})
        != 0)
        GTEST_SKIP() << "no permission to mount a small file system here";
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
    const QString path = QDir(mountPoint).filePath(QStringLiteral("default.store"));
    {
        auto opened = store::ModelContainer::open(modelSchema(), ModelConfiguration::file(path));
        ASSERT_TRUE(opened);
    }
    {
        QFile filler(QDir(mountPoint).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    auto outcome = openModelStore(modelSchema(), {ModelConfiguration::file(path), ModelConfiguration::memory()});
    ASSERT_EQ(outcome.attempt, StoreSetupOutcome::Attempt::InMemory);
    EXPECT_EQ(outcome.failure, StoreSetupOutcome::Failure::diskFull);
    EXPECT_FALSE(outcome.warningMessage().contains(QStringLiteral("restarting"))) << outcome.warningMessage().toStdString();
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
