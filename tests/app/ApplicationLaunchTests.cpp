#include "app/MainWindow.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// The built program starts with its own identity on the offscreen platform, writes nothing
// outside its home and XDG folders, and quits cleanly when asked to terminate.
TEST(ApplicationLaunch, StartsAndQuitsWithoutTouchingOtherFolders)
{
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    const QString tmp = root.filePath(QStringLiteral("tmp"));
    for (const QString& folder : {home, outside, tmp})
        QDir().mkpath(folder);
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(outside);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(MIREFELL_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Still running after a moment: it did not crash or exit on its own.
    EXPECT_FALSE(app.waitForFinished(1500)) << app.readAll().toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();

    EXPECT_TRUE(filesUnder(outside).isEmpty()) << filesUnder(outside).join(QLatin1Char(' ')).toStdString();
}

TEST(MainWindow, HasItsTitleAndQuitsFromTheMenu)
{
    mirefell::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Mirefell"));
    ASSERT_NE(window.quitAction(), nullptr);
    EXPECT_EQ(window.quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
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
