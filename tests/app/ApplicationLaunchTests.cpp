#include "app/ApplicationDelegate.h"
#include "app/MainWindow.h"
#include "services/library/DocumentManager.h"
#include "platform/Settings.h"
#include "services/audio/TextToSpeechService.h"
#include "support/AppProcess.h"
#include "support/CompoundFiles.h"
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
#include <unistd.h>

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

// A first start stores no read-aloud voice: the voice is settled (and stored) when the author
// first reads aloud or picks one in the settings, not because the main window built its editor.
TEST(ApplicationLaunch, AFirstStartStoresNoReadAloudVoice)
{
    // Without an installed voice there would be nothing to store, and nothing to catch.
    ASSERT_FALSE(TextToSpeechService::shared().allVoices().isEmpty());
    test::IsolatedAppHome app;
    QProcess process;
    app.start(process);
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(test::pumpUntil([&] {
        output += process.readAll();
        return output.contains("catalog-load finish");
    }, 30000)) << output.toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(15000));
    const Settings stored(app.home + QStringLiteral("/.config/com.korvath.Lorvane/settings.json"));
    EXPECT_FALSE(stored.keys().isEmpty()) << "the settings were never written";
    for (const QString& key : stored.keys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("tts."))) << key.toStdString();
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

// An old Word document opened from the command line is converted by LibreOffice (here a stand-in
// found on the PATH, as LibreOffice is, that starts a child of its own and waits). The copy of
// the manuscript it converts lies in the user's private temporary folder; a termination signal
// stops the converter with all it started, and whatever a quit or a kill left in that folder
// goes at the next start. A launch that hands its request to the running instance leaves that
// instance's copies alone.
TEST(ApplicationLaunch, AnImportCutShortLeavesNoCopyOfTheManuscriptAndNoConverterRunning)
{
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    // Gone, or ended and waiting for a parent that no longer reaps it.
    const auto gone = [](qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        test::IsolatedAppHome app;
        app.writeSettings(R"({"hasCompletedOnboarding": true})");
        const QString bin = app.root.filePath(QStringLiteral("bin"));
        const QString record = app.root.filePath(QStringLiteral("converter.txt"));
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(test::writeFile(bin + QStringLiteral("/soffice"),
                                    QStringLiteral("#!/bin/sh\nsleep 120 &\necho \"$$ $! $*\" > '%1.part'\n"
                                                   "mv '%1.part' '%1'\nwait\n")
                                        .arg(record)
                                        .toUtf8()));
        QFile::setPermissions(bin + QStringLiteral("/soffice"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        app.env.insert(QStringLiteral("PATH"), bin + u':' + app.env.value(QStringLiteral("PATH")));
        ASSERT_TRUE(test::writeFile(app.outside + QStringLiteral("/old.doc"),
                                    test::compoundFile(QStringLiteral("WordDocument"),
                                                       test::wordStream("The keeper's secret lay in the lamp room."))));

        QProcess process;
        app.start(process, {QStringLiteral("old.doc")});
        ASSERT_TRUE(process.waitForStarted(10000));
        ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(record); }, 60000)) << process.readAll().toStdString();
        const QStringList started = QString::fromUtf8(test::readFile(record)).trimmed().split(u' ');
        ASSERT_GE(started.size(), 3);
        const qint64 converter = started.at(0).toLongLong();
        const qint64 converterChild = started.at(1).toLongLong();
        const QString copy = started.last();

        const QString root = app.tmp + QStringLiteral("/mirefell-") + QString::number(::geteuid());
        ASSERT_TRUE(copy.startsWith(root + u'/')) << copy.toStdString();
        EXPECT_EQ(test::readFile(copy), test::readFile(app.outside + QStringLiteral("/old.doc")));
        EXPECT_EQ(modeOf(copy) & 077, 0);
        for (QString folder = QFileInfo(copy).absolutePath(); folder.startsWith(root); folder = QFileInfo(folder).absolutePath())
            EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        if (signal == SIGTERM) {
            EXPECT_TRUE(test::pumpUntil([&] { return gone(converter) && gone(converterChild); }, 10000))
                << "the converter outlived the quit";
        }

        // The next start finds the copies of the cut-short import and removes them before it
        // makes any of its own.
        QProcess next;
        app.env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.korvath.Lorvane.Application.info=true"));
        app.start(next);
        ASSERT_TRUE(next.waitForStarted(10000));
        QByteArray output;
        ASSERT_TRUE(test::pumpUntil(
            [&] {
                output += next.readAll();
                return output.contains("temporary-folder-emptied") || next.state() == QProcess::NotRunning;
            },
            30000));
        QStringList leftovers;
        for (const QString& file : test::IsolatedAppHome::filesUnder(app.tmp))
            if (!QFileInfo(file).fileName().startsWith(QStringLiteral(".instance.lock")))
                leftovers << file;
        EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(u' ').toStdString();

        // A copy the running instance is making meanwhile survives a launch that hands over to it.
        const QString inUse = root + QStringLiteral("/Mirefell_DocumentExport_A/Book.pdf");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(inUse).absolutePath()));
        ASSERT_TRUE(test::writeFile(inUse, "%PDF-1.7"));
        QProcess handedOver;
        app.start(handedOver);
        ASSERT_TRUE(handedOver.waitForFinished(30000));
        EXPECT_TRUE(QFileInfo::exists(inUse));

        ::kill(pid_t(next.processId()), SIGTERM);
        EXPECT_TRUE(next.waitForFinished(30000));
        for (const qint64 pid : {converter, converterChild})
            if (!gone(pid))
                ::kill(pid_t(pid), SIGKILL);
    }
}

namespace application_launch_tests {
class MainWindowQuitTest : public mirefell::test::LibraryFolderTest {};
} // namespace application_launch_tests

using application_launch_tests::MainWindowQuitTest;

// Quit is the application delegate's: with nothing to prepare it ends the event loop cleanly.
TEST_F(MainWindowQuitTest, HasItsTitleAndQuitsFromTheMenu)
{
    mirefell::DocumentManager library(libraryOptions());
    mirefell::MainWindow window;
    mirefell::ApplicationDelegate delegate(library, window);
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
}
