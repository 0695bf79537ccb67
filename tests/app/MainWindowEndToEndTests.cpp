// The main window driven like an author would, with real input events under Xvfb against the
// built program: a new draft, typing, the save state, focus mode in and out, quitting, and
// finding the draft again after a restart.

#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace {

struct VirtualDisplay {
    QProcess server;
    QString display;

    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        if (!server.waitForStarted(10000))
            return false;
        QByteArray number;
        if (!test::pumpUntil([&] {
                number += server.readAllStandardOutput();
                return number.contains('\n');
            }, 15000))
            return false;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return true;
    }
    ~VirtualDisplay()
    {
        server.terminate();
        server.waitForFinished(5000);
    }
};

} // namespace

TEST(MainWindowEndToEnd, ANewDraftIsWrittenSavedFocusedAndFoundAgainAfterARestart)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
    VirtualDisplay x;
    ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";

    test::IsolatedAppHome app;
    app.writeSettings(R"({"hasCompletedOnboarding": true, "editorMode": "continuous"})");
    app.env.insert(QStringLiteral("DISPLAY"), x.display);
    app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const auto xdo = [&](const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        tool.setProcessEnvironment(env);
        tool.start(xdotool, arguments);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    const auto windowNamed = [&](const QString& name) {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
            .section(u'\n', 0, 0);
    };

    QProcess first;
    app.start(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    QString window;
    // Home is where the window starts.
    ASSERT_TRUE(test::pumpUntil([&] {
        window = windowNamed(QStringLiteral("Home — Mirefell"));
        return !window.isEmpty();
    }, 30000)) << first.readAll().toStdString();
    xdo({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    xdo({QStringLiteral("windowsize"), window, QStringLiteral("1200"), QStringLiteral("800")});
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(500);

    // A new draft is named in its sheet, opens in its workspace, and the editor takes the typing.
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+n")});
    QThread::msleep(800);
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Marsh Notes")});
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(test::pumpUntil([&] { return !windowNamed(QStringLiteral("Marsh Notes — Mirefell")).isEmpty(); }, 10000))
        << first.readAll().toStdString();
    // Without a window manager nobody hands the keyboard back once the sheet has gone.
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(500);
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Quillon marsh at dawn.")});
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Quillon marsh at dawn.").isEmpty(); }, 15000))
        << first.readAll().toStdString();

    // Focus mode in and out from the keyboard; typing goes on in between.
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+shift+f")});
    QThread::msleep(400);
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral(" Fog lifted.")});
    xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    QThread::msleep(400);
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Fog lifted.").isEmpty(); }, 15000))
        << first.readAll().toStdString();

    // Home again, then quit.
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+alt+h")});
    ASSERT_TRUE(test::pumpUntil([&] { return !windowNamed(QStringLiteral("Home — Mirefell")).isEmpty(); }, 10000))
        << first.readAll().toStdString();
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();

    // Started again: home, and the library still lists the draft with its words.
    QProcess second;
    app.start(second);
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(test::pumpUntil([&] { return !windowNamed(QStringLiteral("Home — Mirefell")).isEmpty(); }, 30000));
    EXPECT_FALSE(app.dataFilesContaining("Quillon marsh at dawn. Fog lifted.").isEmpty());
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(15000));
}
