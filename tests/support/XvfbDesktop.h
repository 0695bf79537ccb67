#pragma once
// A virtual display of its own (Xvfb) and real input events on it (xdotool), for the tests that
// drive the built program as an author does.

#include "support/LibraryTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace mirefell::test {

struct VirtualDisplay {
    QProcess server;
    QString display;

    bool start(const QString& screen = QStringLiteral("1400x900x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        // -noreset: without it the server resets when the last client leaves, and a program
        // started again in that moment cannot connect (a test that quits and restarts the
        // program hits it under load).
        // MIREFELL_TEST_DISPLAY (":11") names the display to take on a machine where each user
        // has one of their own; otherwise the server picks a free one.
        const QString fixed = qEnvironmentVariable("MIREFELL_TEST_DISPLAY");
        QStringList arguments = fixed.isEmpty() ? QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")}
                                                : QStringList{fixed};
        arguments << QStringLiteral("-noreset") << QStringLiteral("-screen") << QStringLiteral("0") << screen
                  << QStringLiteral("-nolisten") << QStringLiteral("tcp");
        server.start(xvfb, arguments);
        if (!server.waitForStarted(10000))
            return false;
        if (!fixed.isEmpty()) {
            display = fixed;
            // Ready once a client can connect.
            return pumpUntil([&] {
                QProcess probe;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("DISPLAY"), display);
                probe.setProcessEnvironment(env);
                probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
                return probe.waitForFinished(5000) && probe.exitCode() == 0;
            }, 15000);
        }
        QByteArray number;
        if (!pumpUntil([&] {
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

// Real input events through xdotool on the virtual display.
struct Desktop {
    QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QString display;

    // What xdotool printed; `errors`, when given, receives what it said on its error stream.
    QString run(const QStringList& arguments, QByteArray* errors = nullptr) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(xdotool, arguments);
        tool.waitForFinished(20000);
        if (errors)
            *errors = tool.readAllStandardError();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // The windows a search finds (xdotool's search criteria and pattern). A window destroyed
    // while xdotool walks the window tree (a sheet just answered) ends the whole search with an
    // X error (BadWindow) and no answer, whatever else is on screen: such a search is made
    // again, so no answer means that no window matched.
    QStringList search(const QStringList& criteria) const
    {
        QByteArray errors;
        QString found;
        for (int attempt = 0; attempt < 50; ++attempt) {
            found = run(QStringList{QStringLiteral("search")} + criteria, &errors);
            if (!errors.contains("X Error"))
                break;
        }
        return found.split(u'\n', Qt::SkipEmptyParts);
    }
    // The first visible window whose name matches, or none.
    QString windowNamed(const QString& name) const
    {
        return search({QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name}).value(0);
    }
    bool waitForWindow(const QString& name, int milliseconds = 10000) const
    {
        return pumpUntil([&] { return !windowNamed(name).isEmpty(); }, milliseconds);
    }
    // A sheet or dialog, by its exact title, shown and holding the keyboard.
    bool waitForSheet(const QString& title, int milliseconds = 10000) const
    {
        const QString pattern = u'^' + title + u'$';
        return pumpUntil([&] {
            const QString sheet = windowNamed(pattern);
            return !sheet.isEmpty() && run({QStringLiteral("getwindowfocus")}) == sheet;
        }, milliseconds);
    }
    // The program's windows on screen: its windows, sheets and open menus.
    QStringList programWindows() const
    {
        return search({QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("^Mirefell$")});
    }
    // Presses `keys`, which open a menu, and waits for it: a menu is a window of its own, with no
    // name to look for, so the menu is the program's window that was not on screen before.
    bool openMenu(const QString& keys, int milliseconds = 10000) const
    {
        const QStringList before = programWindows();
        key(keys);
        return pumpUntil([&] {
            const QStringList now = programWindows();
            return std::ranges::any_of(now, [&](const QString& window) { return !before.contains(window); });
        }, milliseconds);
    }
    void type(const QString& text, int delayMs = 30) const
    {
        run({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
    }
    void key(const QString& keys) const { run(QStringList{QStringLiteral("key")} + keys.split(u' ')); }
    // Clicks at a point of the screen; the window sits at its top left corner.
    void click(int x, int y, int button = 1) const
    {
        run({QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
             QString::number(button)});
        QThread::msleep(600);
    }
    // Without a window manager nobody hands the keyboard back once a sheet or menu has gone.
    void focus(const QString& window) const
    {
        run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QThread::msleep(300);
    }
    // With MIREFELL_E2E_SHOTS naming a folder, keeps a picture of the screen there (for
    // finding out why a step went wrong).
    void snapshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("MIREFELL_E2E_SHOTS");
        if (folder.isEmpty())
            return;
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), folder + u'/' + name + QStringLiteral(".png")});
        import.waitForFinished(10000);
    }
    // The window of that name (waited for) moved to the screen's top left corner at 1200 x 800
    // and given the keyboard; none when it never showed.
    QString placeMainWindow(const QString& name, int milliseconds = 10000) const
    {
        QString window;
        if (!pumpUntil([&] { return !(window = windowNamed(name)).isEmpty(); }, milliseconds))
            return {};
        run({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
        run({QStringLiteral("windowsize"), window, QStringLiteral("1200"), QStringLiteral("800")});
        focus(window);
        QThread::msleep(300);
        return window;
    }
};

} // namespace mirefell::test
