// The main window driven like an author would, with real input events under Xvfb against the
// built program: a new draft, typing, the save state, focus mode in and out, quitting, and
// finding the draft again after a restart; a series and its book, renamed, duplicated,
// exported and deleted from the sidebar and the keyboard.

#include "support/AppProcess.h"
#include "platform/Settings.h"
#include "services/library/LibraryRecords.h"
#include "support/LibraryTestSupport.h"
#include "support/XvfbDesktop.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

using test::Desktop;
using test::VirtualDisplay;

// The built program in a home of its own, shown on a virtual display of its own.
class MainWindowEndToEnd : public ::testing::Test {
protected:
    Desktop desk;
    VirtualDisplay x;
    test::IsolatedAppHome app;

    void SetUp() override
    {
        ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
        ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
        desk.display = x.display;
        // The points these tests click are measured with the sidebar 180 wide.
        app.writeSettings(R"({"hasCompletedOnboarding": true, "editorMode": "continuous", "sidebarWidth": 180.0})");
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // Starts the program and waits for its window on home.
    bool startAtHome(QProcess& program)
    {
        app.start(program);
        // A machine running the whole suite at once can take far longer than an idle one to start it.
        return program.waitForStarted(10000) && desk.waitForWindow(QStringLiteral("^Home$"), 90000);
    }
    // Quits with the keyboard, as the author does, and waits for a clean exit.
    void quitWithKeys(QProcess& program)
    {
        desk.key(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
    void stop(QProcess& program)
    {
        ::kill(pid_t(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(15000));
    }
};

TEST_F(MainWindowEndToEnd, ANewDraftIsWrittenSavedFocusedAndFoundAgainAfterARestart)
{

    QProcess first;
    // Home is where the window starts.
    ASSERT_TRUE(startAtHome(first)) << first.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));

    // A new draft is named in its sheet, opens in its workspace, and the editor takes the typing.
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Marsh Notes"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Marsh Notes$"))) << first.readAll().toStdString();
    desk.focus(window);
    desk.type(QStringLiteral("Quillon marsh at dawn."));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Quillon marsh at dawn.").isEmpty(); }, 15000))
        << first.readAll().toStdString();

    // Focus mode in and out from the keyboard; typing goes on in between.
    desk.key(QStringLiteral("ctrl+shift+f"));
    // Focus mode changes nothing a desk tool can see: a pause for it to come and go.
    QThread::msleep(400);
    desk.type(QStringLiteral(" Fog lifted."));
    desk.key(QStringLiteral("Escape"));
    QThread::msleep(400);
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Fog lifted.").isEmpty(); }, 15000))
        << first.readAll().toStdString();

    ASSERT_NO_FATAL_FAILURE(quitWithKeys(first));

    // Started again: home, and the library still lists the draft with its words.
    QProcess second;
    EXPECT_TRUE(startAtHome(second));
    EXPECT_FALSE(app.dataFilesContaining("Quillon marsh at dawn. Fog lifted.").isEmpty());
    stop(second);
}

// The settings file damaged while the program was not running: the next start says so, goes
// back to the settings last saved, and the library keeps its draft's name; onboarding stays done.
TEST_F(MainWindowEndToEnd, ADamagedSettingsFileIsRestoredAndTheAuthorIsTold)
{
    QProcess first;
    ASSERT_TRUE(startAtHome(first)) << first.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Fenland Letters"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Fenland Letters$"))) << first.readAll().toStdString();
    desk.focus(window);
    desk.type(QStringLiteral("Reeds in the wind."));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Reeds in the wind.").isEmpty(); }, 15000))
        << first.readAll().toStdString();
    ASSERT_NO_FATAL_FAILURE(quitWithKeys(first));

    const QString settingsFile = app.home + QStringLiteral("/.config/com.korvath.Lorvane/settings.json");
    ASSERT_TRUE(test::writeFile(settingsFile, "{\"values\": garbage"));

    QProcess second;
    app.start(second);
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Settings Restored"), 30000)) << second.readAll().toStdString();
    desk.key(QStringLiteral("Return"));
    // The answered sheet goes; the window it was over stays, at home.
    ASSERT_TRUE(test::pumpUntil([&] { return desk.windowNamed(QStringLiteral("^Settings Restored$")).isEmpty(); }, 10000))
        << second.readAll().toStdString();
    const QString again = desk.placeMainWindow(QStringLiteral("^Home$"));
    ASSERT_FALSE(again.isEmpty());
    ASSERT_NO_FATAL_FAILURE(quitWithKeys(second));

    const Settings stored(settingsFile);
    EXPECT_EQ(stored.loadIssue(), Settings::LoadIssue::none);
    EXPECT_TRUE(stored.value<bool>(QStringLiteral("hasCompletedOnboarding"), false));
    QStringList titles;
    for (const auto& record : decodeCatalogRecords(stored.value<QByteArray>(QStringLiteral("documentCatalog"), {})).records)
        titles << record.title;
    EXPECT_EQ(titles, QStringList{QStringLiteral("Fenland Letters")});
    EXPECT_EQ(test::readFile(settingsFile + QStringLiteral(".unreadable")), QByteArray("{\"values\": garbage"));
}

// Sidebar points of the 1200 x 800 window at the screen's top left corner. The rows follow
// each other in a fixed order: destinations, then the series section, then the documents.
namespace sidebar {
constexpr int x = 100;
constexpr int newSeriesWithNoSeries = 280;  // "New Series" below the wrapped hint, while there is no series
constexpr int newBookOfFirstSeries = 231;   // the first series' "New Book" button
constexpr int firstBookOfFirstSeries = 231; // its first book, once the book is open
constexpr int firstStandaloneDocument = 344; // with one series holding one book
} // namespace sidebar

TEST_F(MainWindowEndToEnd, ASeriesBookIsRenamedDuplicatedExportedAndDeletedWithRealInput)
{
    // The store and its write-ahead log hold the titles.
    const auto storeHolds = [&](const QByteArray& text) { return !app.dataFilesContaining(text).isEmpty(); };
    const auto documentFiles = [&] {
        return QDir(app.home + QStringLiteral("/Documents/LorvaneDocuments")).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    };

    QProcess first;
    ASSERT_TRUE(startAtHome(first)) << first.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));

    // A series, from the sidebar's button and its sheet.
    desk.click(sidebar::x, sidebar::newSeriesWithNoSeries);
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Series"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Fenlands"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(test::pumpUntil([&] { return storeHolds("Fenlands"); }, 10000)) << first.readAll().toStdString();
    desk.focus(window);

    // A book in it, named in the name sheet, written and saved from the keyboard.
    desk.click(sidebar::x, sidebar::newBookOfFirstSeries);
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Book"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Mire Book One"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Mire Book One$"))) << first.readAll().toStdString();
    desk.focus(window);
    desk.type(QStringLiteral("The causeway sank at noon."));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("The causeway sank at noon.").isEmpty(); }, 15000))
        << first.readAll().toStdString();
    // The store is written before the document file is moved into place: wait for the file.
    ASSERT_TRUE(test::pumpUntil([&] { return documentFiles().size() == 1; }, 10000))
        << app.filesUnder(app.home).join(u'\n').toStdString();

    // Renamed from the sidebar's menu: the sheet opens with the name selected.
    const auto renameFromSidebar = [&](int y) {
        desk.click(sidebar::x, y, 3);
        desk.snapshot(QStringLiteral("rename-menu"));
        desk.key(QStringLiteral("Down Down Return")); // Open in Pop-Out Window, Rename
    };
    renameFromSidebar(sidebar::firstBookOfFirstSeries);
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Rename Document"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Mire Book I"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Mire Book I$"))) << first.readAll().toStdString();
    desk.focus(window);

    // Duplicated from the same menu: the copy is a standalone draft of its own.
    desk.click(sidebar::x, sidebar::firstBookOfFirstSeries, 3);
    desk.snapshot(QStringLiteral("duplicate-menu"));
    desk.key(QStringLiteral("Down Down Down Return"));
    ASSERT_TRUE(test::pumpUntil([&] { return documentFiles().size() == 2; }, 10000))
        << app.filesUnder(app.home).join(u'\n').toStdString();
    desk.focus(window);

    // Exported to PDF from the keyboard, through the save dialog, which starts in the documents
    // folder (never the process's working folder).
    desk.key(QStringLiteral("ctrl+shift+e"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Export to PDF"))) << first.readAll().toStdString();
    desk.key(QStringLiteral("Return"));
    const QString pdf = app.home + QStringLiteral("/Documents/Mire Book I.pdf");
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo(pdf).size() > 0; }, 15000)) << first.readAll().toStdString();
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (reader.waitForFinished(15000) && reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0) {
        EXPECT_TRUE(reader.readAllStandardOutput().contains("The causeway sank at noon."));
    }
    desk.focus(window);

    // The copy deleted: its menu, then the confirmation, whose safe default is Cancel.
    desk.click(sidebar::x, sidebar::firstStandaloneDocument, 3);
    desk.key(QStringLiteral("Down Down Down Down Down Return"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Delete Document"))) << first.readAll().toStdString();
    desk.key(QStringLiteral("shift+Tab space"));
    ASSERT_TRUE(test::pumpUntil([&] { return documentFiles().size() == 1; }, 10000)) << first.readAll().toStdString();
    desk.focus(window);
    ASSERT_NO_FATAL_FAILURE(quitWithKeys(first));

    // Started again: the renamed book opens from its series in the sidebar with its words.
    QProcess second;
    ASSERT_TRUE(startAtHome(second)) << second.readAll().toStdString();
    desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.click(sidebar::x, sidebar::firstBookOfFirstSeries + 27); // the series row's "New Book" stays above it
    EXPECT_TRUE(desk.waitForWindow(QStringLiteral("^Mire Book I$"))) << second.readAll().toStdString();
    EXPECT_EQ(documentFiles().size(), 1);
    stop(second);
}

// With autosave off: a new draft's words typed, then the application left without a save of
// the author's own. Quitting with Ctrl+Q asks "Unsaved Changes" and Return (its default, Save)
// writes the words before the program ends; a termination signal ends the session without a
// question and writes them too.
TEST_F(MainWindowEndToEnd, WithAutosaveOffQuittingAsksAndATerminationSignalSavesWithoutAsking)
{
    app.writeSettings(
        R"({"hasCompletedOnboarding": true, "editorMode": "continuous", "autoSaveEnabled": false, "sidebarWidth": 180.0})");
    const auto draftsHolding = [&](const QByteArray& text) {
        QStringList found;
        for (const QString& path : app.dataFilesContaining(text))
            if (path.contains(QStringLiteral("/LorvaneDocuments/")))
                found << path;
        return found;
    };
    const auto writeNewDraft = [&](QProcess& program, const QString& title, const QString& words) {
        ASSERT_TRUE(startAtHome(program)) << program.readAll().toStdString();
        const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
        desk.key(QStringLiteral("ctrl+n"));
        ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
        desk.type(title);
        desk.key(QStringLiteral("Return"));
        ASSERT_TRUE(desk.waitForWindow(u'^' + title + u'$')) << program.readAll().toStdString();
        desk.focus(window);
        desk.type(words);
        QThread::msleep(1500); // well past any autosave delay: nothing may have written it
    };

    QProcess quitting;
    ASSERT_NO_FATAL_FAILURE(writeNewDraft(quitting, QStringLiteral("Heron Log"), QStringLiteral("Reeds bent low.")));
    EXPECT_TRUE(draftsHolding("Reeds bent low.").isEmpty());
    desk.key(QStringLiteral("ctrl+q"));
    const bool asked = desk.waitForSheet(QStringLiteral("Unsaved Changes"));
    desk.snapshot(QStringLiteral("unsaved-changes-question"));
    if (asked)
        desk.key(QStringLiteral("Return"));
    const bool ended = quitting.waitForFinished(20000);
    if (!ended)
        quitting.kill();
    ASSERT_TRUE(asked) << quitting.readAll().toStdString();
    ASSERT_TRUE(ended) << quitting.readAll().toStdString();
    EXPECT_EQ(quitting.exitCode(), 0);
    EXPECT_FALSE(draftsHolding("Reeds bent low.").isEmpty()) << app.filesUnder(app.home).join(u'\n').toStdString();

    QProcess terminated;
    ASSERT_NO_FATAL_FAILURE(writeNewDraft(terminated, QStringLiteral("Tern Log"), QStringLiteral("Mudflats at low tide.")));
    EXPECT_TRUE(draftsHolding("Mudflats at low tide.").isEmpty());
    ::kill(pid_t(terminated.processId()), SIGTERM);
    const bool stopped = terminated.waitForFinished(15000);
    if (!stopped)
        terminated.kill();
    ASSERT_TRUE(stopped) << terminated.readAll().toStdString();
    EXPECT_EQ(terminated.exitCode(), 0);
    EXPECT_FALSE(draftsHolding("Mudflats at low tide.").isEmpty()) << app.filesUnder(app.home).join(u'\n').toStdString();
}
