#pragma once
// A virtual display of its own (Xvfb) and real input events on it (xdotool), for the tests that
// drive the built program as an author does.

#include "support/LibraryTestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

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
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                            QStringLiteral("-screen"), QStringLiteral("0"), screen,
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(10000))
            return false;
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

    QString run(const QStringList& arguments) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(xdotool, arguments);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    QString windowNamed(const QString& name) const
    {
        return run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
            .section(u'\n', 0, 0);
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
    QString placeMainWindow(const QString& name) const
    {
        const QString window = windowNamed(name);
        run({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
        run({QStringLiteral("windowsize"), window, QStringLiteral("1200"), QStringLiteral("800")});
        focus(window);
        QThread::msleep(300);
        return window;
    }
};

} // namespace mirefell::test
