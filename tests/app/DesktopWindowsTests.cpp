// The built program's windows on a real desktop: a 1280 x 800 virtual screen with openbox as the
// window manager, which frames every window with a title bar and borders only after it is shown.
// The main window's frame lies inside the screen on a first start and stays where it was over
// restarts; the AI chat window's stored width is clamped to the screen and to its minimum, and
// its width comes back after a switch to another application; a box about the settings file
// comes up over the welcome pages, not under them.
//
// On a developer machine without Xvfb, openbox or the X tools these tests are skipped; under CI
// (scripts/bootstrap installs them) they fail instead.

#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/XvfbDesktop.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace desktop_windows_tests {

const QRect screen(0, 0, 1280, 800);

QString runTool(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000))
        tool.kill();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// A window as the window manager shows it: its client area, and the frame around it once the
// window manager has framed it (empty before).
struct Framed {
    QRect client;
    QRect frame;
    bool operator==(const Framed& other) const { return client == other.client && frame == other.frame; }
};

std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    return out << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
std::ostream& operator<<(std::ostream& out, const Framed& f)
{
    return out << "client " << f.client << ", frame " << f.frame;
}

class DesktopWindows : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    test::Desktop desk;
    QProcess openbox;
    test::IsolatedAppHome app;
    QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));

    void SetUp() override
    {
        const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const bool tools = !wm.isEmpty() && !xprop.isEmpty() && !xwininfo.isEmpty() && !desk.xdotool.isEmpty()
                        && !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
        if (!tools) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "Xvfb, openbox, xdotool, xprop and xwininfo are installed by scripts/bootstrap";
            GTEST_SKIP() << "needs Xvfb, openbox, xdotool, xprop and xwininfo (scripts/bootstrap installs them)";
        }
        ASSERT_TRUE(x.start(QStringLiteral("1280x800x24")));
        desk.display = x.display;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("HOME"), app.home); // openbox reads and writes its own files there
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), app.home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), app.home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), app.home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), app.home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), app.runtime);
        openbox.setProcessEnvironment(env);
        openbox.setProcessChannelMode(QProcess::MergedChannels);
        openbox.start(wm, {});
        ASSERT_TRUE(openbox.waitForStarted(10000));
        // The window manager has taken the screen once it names itself on the root window.
        ASSERT_TRUE(test::pumpUntil([&] {
            return root(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains(QStringLiteral("window id"));
        }, 60000)) << openbox.readAll().toStdString();
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    void TearDown() override
    {
        if (openbox.state() != QProcess::NotRunning) {
            openbox.terminate();
            openbox.waitForFinished(5000);
        }
    }

    QString root(const QString& property) const { return runTool(x.display, xprop, {QStringLiteral("-root"), property}); }

    // The window's client area and frame, read from the X server.
    Framed read(const QString& window) const
    {
        Framed out;
        const QString info = runTool(x.display, xwininfo, {QStringLiteral("-id"), window});
        const auto field = [&](const char* name) {
            const auto match = QRegularExpression(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        out.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
        const auto extents = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                                 .match(runTool(x.display, xprop, {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
        if (extents.hasMatch()) {
            const int left = extents.captured(1).toInt(), right = extents.captured(2).toInt();
            const int top = extents.captured(3).toInt(), bottom = extents.captured(4).toInt();
            out.frame = out.client.adjusted(-left, -top, right, bottom);
        }
        return out;
    }

    // The window once the window manager has framed it and neither it nor the program has moved
    // or resized it for a while (a placement made again once the frame is known included).
    Framed settled(const QString& window) const
    {
        Framed last = read(window);
        QElapsedTimer unchanged;
        unchanged.start();
        const bool ok = test::pumpUntil([&] {
            const Framed now = read(window);
            if (!(now == last) || now.frame.isEmpty()) {
                last = now;
                unchanged.restart();
                return false;
            }
            // A frame still off the screen waits longer for the placement the program makes once
            // it knows the frame: on a loaded machine its event loop may be busy for a while with
            // the first screen. Left off the screen after that, it is so for good.
            return unchanged.hasExpired(screen.contains(now.frame) ? 1500 : 8000);
        }, 90000);
        EXPECT_TRUE(ok) << "the window never settled: " << last;
        return last;
    }

    bool start(QProcess& program, const QString& title)
    {
        app.start(program);
        // A machine running the whole suite at once can take far longer than an idle one.
        return program.waitForStarted(10000) && desk.waitForWindow(title, 90000);
    }
    void quit(QProcess& program, const QString& window)
    {
        desk.focus(window);
        desk.key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(program.waitForFinished(30000)) << program.readAll().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
    void stop(QProcess& program)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(15000));
    }
};

} // namespace desktop_windows_tests

using namespace desktop_windows_tests;

TEST_F(DesktopWindows, TheMainWindowsFrameLiesInsideTheScreenAndStaysPutOverThreeRestarts)
{
    app.writeSettings(R"({"hasCompletedOnboarding": true})");
    const QString title = QStringLiteral("^Home$");
    std::vector<Framed> launches;
    for (int launch = 0; launch < 4; ++launch) {
        SCOPED_TRACE(launch == 0 ? "first start" : "restart");
        QProcess program;
        ASSERT_TRUE(start(program, title)) << program.readAll().toStdString();
        const QString window = desk.windowNamed(title);
        const Framed placed = settled(window);
        launches.push_back(placed);
        // The whole frame, title bar and footer included, on the screen.
        EXPECT_TRUE(screen.contains(placed.frame)) << placed;
        ASSERT_NO_FATAL_FAILURE(quit(program, window));
    }
    // Not moved by the author, the window comes back exactly where it was.
    for (size_t i = 2; i < launches.size(); ++i)
        EXPECT_EQ(launches[i], launches[1]) << "launch " << i;
    EXPECT_EQ(launches[1].client.size(), launches[0].client.size());
}

TEST_F(DesktopWindows, TheChatWindowsStoredWidthIsClampedToTheScreenAndToItsMinimum)
{
    struct Case {
        double stored;
        int frameWidth; // 0: the screen's width
    } cases[] = {{2500, 0}, {200, 340}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        app.writeSettings(QStringLiteral(R"({"hasCompletedOnboarding": true, "hasDismissedAISetupWizard": true,
                                             "aiChatWindowWidth": %1})")
                              .arg(c.stored)
                              .toUtf8());
        QProcess program;
        ASSERT_TRUE(start(program, QStringLiteral("^Home$"))) << program.readAll().toStdString();
        desk.focus(desk.windowNamed(QStringLiteral("^Home$")));
        desk.key(QStringLiteral("ctrl+shift+k")); // Open AI Chat in Window
        ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^AI Assistant$"), 60000)) << program.readAll().toStdString();
        const Framed chat = settled(desk.windowNamed(QStringLiteral("^AI Assistant$")));
        EXPECT_TRUE(screen.contains(chat.frame)) << chat;
        if (c.frameWidth == 0) {
            EXPECT_EQ(chat.frame.width(), screen.width()) << chat;
        } else {
            // The frame's borders come on top of the least client width; the window opened at
            // the trailing side of the screen, not in its top left corner.
            EXPECT_EQ(chat.client.width(), c.frameWidth) << chat;
            EXPECT_GT(chat.frame.left(), screen.width() / 2) << chat;
            // Back from another application, the window has the width it had when the author
            // left, even when it was resized (and that width stored) in the meantime.
            const QString window = desk.windowNamed(QStringLiteral("^AI Assistant$"));
            desk.run({QStringLiteral("windowsize"), window, QStringLiteral("600"), QString::number(chat.client.height())});
            ASSERT_EQ(settled(window).client.width(), 600);
            QProcess other;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), x.display);
            other.setProcessEnvironment(env);
            other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("elsewhere"), QStringLiteral("Elsewhere")});
            ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^elsewhere$"), 30000));
            // The other application holds the focus only once its window is mapped: until then
            // Mirefell has not been left.
            const QString elsewhere = desk.windowNamed(QStringLiteral("^elsewhere$"));
            ASSERT_TRUE(test::pumpUntil([&] {
                desk.run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), elsewhere});
                return desk.run({QStringLiteral("getactivewindow")}) == elsewhere;
            }, 20000));
            // Mirefell hears that it was left through its own event queue, after the window
            // manager has moved the focus: the chat window settles before it is resized.
            ASSERT_EQ(settled(window).client.width(), 600);
            desk.run({QStringLiteral("windowsize"), window, QStringLiteral("800"), QString::number(chat.client.height())});
            ASSERT_EQ(settled(window).client.width(), 800);
            desk.run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            EXPECT_TRUE(test::pumpUntil([&] { return read(window).client.width() == 600; }, 20000)) << read(window);
            other.kill();
            other.waitForFinished(5000);
        }
        stop(program);
    }
}

TEST_F(DesktopWindows, TheSettingsResetBoxComesUpOverTheWelcomePages)
{
    // A first start (no onboarding done) with a settings file that cannot be read.
    app.writeSettings("{\"values\": garbage");
    QProcess program;
    app.start(program);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Welcome to Mirefell$"), 90000)) << program.readAll().toStdString();
    // The box holds the keyboard and lies above every other window of the program.
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Settings Reset"), 60000)) << program.readAll().toStdString();
    const QString box = desk.windowNamed(QStringLiteral("^Settings Reset$"));
    const auto stackedLast = [&] {
        const QString stacking = root(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        const QStringList ids = stacking.section(u'#', 1).split(u',', Qt::SkipEmptyParts);
        return !ids.isEmpty() && ids.last().trimmed().toULongLong(nullptr, 16) == box.toULongLong();
    };
    EXPECT_TRUE(test::pumpUntil(stackedLast, 10000)) << root(QStringLiteral("_NET_CLIENT_LIST_STACKING")).toStdString();
    // Answered, the welcome pages go on.
    desk.key(QStringLiteral("Return"));
    EXPECT_TRUE(test::pumpUntil([&] { return desk.windowNamed(QStringLiteral("^Settings Reset$")).isEmpty(); }, 20000));
    stop(program);
}
