// The find bar closed with one Escape, pressed as an author does (real key events on a display
// with a window manager, against the built program), in the continuous and the paged editor:
// the typing after it goes into the draft, not into the find field.

#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/XvfbDesktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace find_bar_escape_end_to_end_tests {

class FindBarEscapeEndToEnd : public ::testing::TestWithParam<const char*> {
protected:
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;
    QProcess windowManager;

    void SetUp() override
    {
        ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
        ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
        desk.display = x.display;
        // A window manager hands the keyboard around as on the author's desktop.
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (!openbox.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), x.display);
            windowManager.setProcessEnvironment(env);
            windowManager.start(openbox, {});
            windowManager.waitForStarted(10000);
            // The window manager has taken the screen once it names itself on the root window.
            ASSERT_TRUE(test::pumpUntil([&] {
                QProcess xprop;
                xprop.setProcessEnvironment(env);
                xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                xprop.waitForFinished(10000);
                return xprop.readAllStandardOutput().contains("window id");
            }, 60000));
        }
        app.writeSettings(QStringLiteral(R"({"hasCompletedOnboarding": true, "editorMode": "%1"})").arg(QString::fromLatin1(GetParam())).toUtf8());
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    void TearDown() override
    {
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(5000);
        }
    }
};

} // namespace find_bar_escape_end_to_end_tests

using namespace find_bar_escape_end_to_end_tests;

TEST_P(FindBarEscapeEndToEnd, OneEscapeInTheFindFieldClosesTheBar)
{
    QProcess program;
    app.start(program);
    ASSERT_TRUE(program.waitForStarted(10000) && desk.waitForWindow(QStringLiteral("^Home$"), 90000))
        << program.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    desk.type(QStringLiteral("Marsh Notes"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Marsh Notes$"))) << program.readAll().toStdString();
    desk.focus(window);
    // The program shows nothing outside when the new draft's editor takes the keys: a pause.
    QThread::msleep(500);
    desk.type(QStringLiteral("Herons over the marsh."));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Herons over the marsh.").isEmpty(); }, 15000))
        << program.readAll().toStdString();

    // Find, a search typed, one Escape: the bar is gone and the editor takes the typing again.
    desk.key(QStringLiteral("ctrl+f"));
    // The find bar lives inside the window, so there is no window to wait for: pauses for it
    // to open, to search and to close.
    QThread::msleep(600);
    desk.type(QStringLiteral("marsh"));
    QThread::msleep(600);
    desk.snapshot(QStringLiteral("find-bar-open"));
    desk.key(QStringLiteral("Escape"));
    QThread::msleep(600);
    desk.snapshot(QStringLiteral("find-bar-after-escape"));
    desk.key(QStringLiteral("End"));
    desk.type(QStringLiteral(" Fog lifted."));
    desk.key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Fog lifted.").isEmpty(); }, 15000))
        << program.readAll().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(15000);
}

INSTANTIATE_TEST_SUITE_P(Editors, FindBarEscapeEndToEnd, ::testing::Values("continuous", "paginated"));
