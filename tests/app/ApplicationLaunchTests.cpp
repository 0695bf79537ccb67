#include "app/MainWindow.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace mirefell;

// The built program starts with its own identity on the offscreen platform, writes nothing
// outside its home and XDG folders, and quits cleanly when asked to terminate.
TEST(ApplicationLaunch, StartsAndQuitsWithoutTouchingOtherFolders)
{
    test::IsolatedAppHome app;
    QProcess process;
    app.start(process);
    ASSERT_TRUE(process.waitForStarted(10000));
    // Up once it listens for other launches; still running after a moment: it did not crash or
    // exit on its own.
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(app.instanceSocket()); }, 30000))
        << process.readAll().toStdString();
    EXPECT_FALSE(process.waitForFinished(1500)) << process.readAll().toStdString();

    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();

    const QStringList outside = test::IsolatedAppHome::filesUnder(app.outside);
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
}

// The store, the revisions and the settings are the user's alone from the first start, and
// folders an earlier version left open to others are closed at the next.
TEST(ApplicationLaunch, TheApplicationsOwnFoldersAreMadePrivateAtStart)
{
    test::IsolatedAppHome app;
    app.writeSettings(R"({"hasCompletedOnboarding": true})");
    const QString config = app.home + QStringLiteral("/.config/com.korvath.Lorvane");
    const QString data = app.home + QStringLiteral("/.local/share/com.korvath.Lorvane");
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                      | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(config, open));
    QProcess process;
    app.start(process);
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(app.instanceSocket()); }, 30000))
        << process.readAll().toStdString();
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    EXPECT_EQ(modeOf(config), 0700);
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(app.home + QStringLiteral("/.cache/com.korvath.Lorvane")), 0700);
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(15000));
    // The store was made inside the private folder.
    EXPECT_FALSE(QDir(data).entryList(QDir::Files).isEmpty());
}

// A document of one paragraph of two megabytes without a blank, opened from the command line
// in the paged editor: its layout goes on in steps between turns of the event loop, so a
// termination signal that arrives as the layout begins ends the program at once (it once
// waited minutes for the whole paragraph).
TEST(ApplicationLaunch, ATerminationSignalEndsTheProgramWhileALongParagraphIsLaidOut)
{
    test::IsolatedAppHome app;
    app.writeSettings(R"({"hasCompletedOnboarding": true, "editorMode": "paginated"})");
    QByteArray list("[");
    for (int i = 0; list.size() < 2 * 1024 * 1024; ++i)
        list += (i ? ",\"" : "\"") + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex() + '"';
    list += ']';
    {
        QFile file(app.outside + QStringLiteral("/digests.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(list);
    }
    app.env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.korvath.Lorvane.LargeManuscriptPerformance.info=true"));
    QProcess process;
    app.start(process, {QStringLiteral("digests.txt")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // The paged editor has the text and starts laying it out.
    QByteArray output;
    const bool filled = test::pumpUntil(
        [&] {
            output += process.readAll();
            return output.contains("pagination text-storage-set") || process.state() == QProcess::NotRunning;
        },
        120000);
    ASSERT_TRUE(filled && process.state() == QProcess::Running) << output.toStdString();

    ::kill(pid_t(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(60000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << (output + process.readAll()).toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(MainWindow, HasItsTitleAndQuitsFromTheMenu)
{
    mirefell::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mirefell"));
    ASSERT_NE(window.quitAction(), nullptr);
    EXPECT_EQ(window.quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(window.menuBar()->actions().size() >= 1);

    // Choosing Quit ends the event loop with a clean exit code.
    bool timedOut = false;
    QTimer::singleShot(0, window.quitAction(), &QAction::trigger);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(window.isVisible());
}
