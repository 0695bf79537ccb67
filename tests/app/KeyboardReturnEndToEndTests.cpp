// Where the keyboard goes once something has come between the author and the draft, with real
// input on a display with a window manager, against the built program: a click on the window a
// sheet blocks, the editor layout changed in the settings, the version history left with Done or
// Escape. Each time the next keys land where the author was typing (or in the sheet), never in
// the sidebar or on a toolbar button.

#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "support/XvfbDesktop.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace keyboard_return_end_to_end_tests {

// Points of the 1200 x 800 main window, in its own area.
constexpr int sidebarX = 60;
constexpr int sidebarLibraryRowY = 160; // a row of the sidebar below its destinations
constexpr int historyButtonX = 1147;    // the editor toolbar's History, at the right end
constexpr int historyButtonY = 133;
constexpr int writeTabX = 255; // the workspace's Write tab, above the editor
constexpr int writeTabY = 94;
// The settings window's Paginated and Continuous choices, in its own client area.
constexpr int settingsModeX = 37;
constexpr int settingsContinuousY = 332;
constexpr int settingsPaginatedY = 376;

class KeyboardReturnEndToEnd : public ::testing::Test {
protected:
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;
    QProcess windowManager;
    QProcess program;
    QString window;

    void SetUp() override
    {
        ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        ASSERT_FALSE(openbox.isEmpty()) << "openbox is installed by scripts/bootstrap";
        ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
        desk.display = x.display;
        // The window manager activates a window that is clicked, blocked or not.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        env.insert(QStringLiteral("HOME"), app.home);
        windowManager.setProcessEnvironment(env);
        windowManager.start(openbox, {});
        ASSERT_TRUE(windowManager.waitForStarted(10000));
        ASSERT_TRUE(test::pumpUntil([&] {
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(10000);
            return xprop.readAllStandardOutput().contains("window id");
        }, 60000));
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            ::kill(pid_t(program.processId()), SIGTERM);
            if (!program.waitForFinished(15000))
                program.kill();
        }
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(5000);
        }
    }

    void startAtHome(const char* editorMode)
    {
        // The points these tests click are measured with the sidebar 180 wide.
        app.writeSettings(QStringLiteral(R"({"hasCompletedOnboarding": true, "editorMode": "%1", "sidebarWidth": 180.0})")
                              .arg(QString::fromLatin1(editorMode))
                              .toUtf8());
        app.start(program);
        ASSERT_TRUE(program.waitForStarted(10000) && desk.waitForWindow(QStringLiteral("^Home$"), 90000))
            << program.readAll().toStdString();
        window = desk.placeMainWindow(QStringLiteral("^Home$"));
    }
    // A new draft named `title` holding `text`, saved, the caret at its end.
    void writeDraft(const QString& title, const QString& text)
    {
        desk.key(QStringLiteral("ctrl+n"));
        ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
        desk.type(title);
        desk.key(QStringLiteral("Return"));
        ASSERT_TRUE(desk.waitForWindow(u'^' + title + u'$')) << program.readAll().toStdString();
        desk.focus(window);
        // The new draft's editor takes the keys without showing anything outside: a pause.
        QThread::msleep(500);
        desk.type(text);
        ASSERT_TRUE(saved(text.toUtf8()));
    }
    // A click at a point of `target`'s own area, wherever the window manager placed it.
    void clickIn(const QString& target, int x, int y) const
    {
        desk.run({QStringLiteral("mousemove"), QStringLiteral("--window"), target, QString::number(x), QString::number(y),
                  QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(600);
    }
    // Ctrl+S, then the draft on disk holds `text`.
    bool saved(const QByteArray& text)
    {
        desk.key(QStringLiteral("ctrl+s"));
        return test::pumpUntil([&] { return !app.dataFilesContaining(text).isEmpty(); }, 15000);
    }
};

} // namespace keyboard_return_end_to_end_tests

using namespace keyboard_return_end_to_end_tests;

// Ctrl+N, then a click on the sidebar behind the sheet: the desktop activates the main window,
// which the sheet blocks; the sheet takes the keyboard back, so the name typed next is the
// new draft's.
TEST_F(KeyboardReturnEndToEnd, AClickBehindASheetLeavesTheKeysWithTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(startAtHome("continuous"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    clickIn(window, sidebarX, sidebarLibraryRowY);
    desk.snapshot(QStringLiteral("click-behind-sheet"));
    EXPECT_TRUE(desk.waitForSheet(QStringLiteral("New Document"), 5000))
        << "focus: " << desk.run({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}).toStdString()
        << " active: " << desk.run({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}).toStdString();
    desk.type(QStringLiteral("Tidewater"));
    desk.key(QStringLiteral("Return"));
    EXPECT_TRUE(desk.waitForWindow(QStringLiteral("^Tidewater$"))) << program.readAll().toStdString();
}

// The editor layout switched in the settings window, which Ctrl+W then closes: the draft's new
// editor has the keys and the caret where it was, in either direction. (Typed into the sidebar,
// "Settings" would have been chosen by its type-ahead.)
TEST_F(KeyboardReturnEndToEnd, TheEditorKeepsTheKeysOverALayoutChangeInTheSettings)
{
    const struct {
        const char* from;
        const char* to;
        int choiceY;
        QString words;
    } changes[] = {{"continuous", "paginated", settingsPaginatedY, QStringLiteral("Herons over the marsh.")},
                   {"paginated", "continuous", settingsContinuousY, QStringLiteral("Bitterns in the reeds.")}};
    const QString settingsFile = app.home + QStringLiteral("/.config/com.korvath.Lorvane/settings.json");
    for (const auto& change : changes) {
        SCOPED_TRACE(change.from);
        ASSERT_NO_FATAL_FAILURE(startAtHome(change.from));
        ASSERT_NO_FATAL_FAILURE(writeDraft(QStringLiteral("Marsh Notes"), change.words));
        desk.key(QStringLiteral("ctrl+comma"));
        ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Preferences"))) << program.readAll().toStdString();
        const QString settings = desk.windowNamed(QStringLiteral("^Preferences$"));
        clickIn(settings, settingsModeX, change.choiceY);
        ASSERT_TRUE(test::pumpUntil([&] { return test::readFile(settingsFile).contains(change.to); }, 10000))
            << "the layout choice was not saved";
        desk.key(QStringLiteral("ctrl+w"));
        ASSERT_TRUE(test::pumpUntil([&] { return desk.run({QStringLiteral("getwindowfocus")}) == window; }, 10000));
        desk.type(QStringLiteral(" Settled."));
        EXPECT_TRUE(saved((change.words + QStringLiteral(" Settled.")).toUtf8())) << program.readAll().toStdString();
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(15000));
    }
}

// The version history opened from the editor toolbar and left with Escape or the Write tab:
// the editor has the keys again, with the caret where it was.
TEST_F(KeyboardReturnEndToEnd, TheEditorTakesTheKeysBackAfterTheVersionHistory)
{
    ASSERT_NO_FATAL_FAILURE(startAtHome("continuous"));
    ASSERT_NO_FATAL_FAILURE(writeDraft(QStringLiteral("Fen Letters"), QStringLiteral("Reeds in the wind.")));
    const struct {
        const char* way;
        QString typed;
    } leavings[] = {{"Escape", QStringLiteral(" Rain came.")}, {"Write", QStringLiteral(" Fog lifted.")}};
    QString expected = QStringLiteral("Reeds in the wind.");
    for (const auto& leaving : leavings) {
        SCOPED_TRACE(leaving.way);
        clickIn(window, historyButtonX, historyButtonY);
        // The history lists its revisions inside the window: a pause for it to come up.
        QThread::msleep(800);
        desk.snapshot(QStringLiteral("version-history"));
        if (QByteArray(leaving.way) == "Escape")
            desk.key(QStringLiteral("Escape"));
        else
            clickIn(window, writeTabX, writeTabY);
        QThread::msleep(500);
        desk.type(leaving.typed);
        expected += leaving.typed;
        EXPECT_TRUE(saved(expected.toUtf8())) << program.readAll().toStdString();
    }
}
