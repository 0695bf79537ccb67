#include "app/ApplicationDelegate.h"
#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/XvfbDesktop.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocalSocket>
#include <QMainWindow>
#include <QStandardPaths>
#include <QThread>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace application_entry_tests {

class ApplicationDelegateTest : public test::LibraryFolderTest {
protected:
    DocumentManager::UnsavedChangesAnswer answer = DocumentManager::UnsavedChangesAnswer::cancel;
    std::unique_ptr<DocumentManager> library;
    QMainWindow window;
    int quits = 0;

    void SetUp() override
    {
        DocumentManager::Options options = libraryOptions();
        options.unsavedChangesPrompt = [this] { return answer; };
        library = std::make_unique<DocumentManager>(std::move(options));
        library->setAutoSaveEnabled(false);
        window.show();
    }

    void typeUnsavedText(const QString& text)
    {
        library->createNewDocument(QStringLiteral("Draft"));
        library->editCurrentDocument([&](WritingDocument& d) { d.content = AttributedString(text); });
        library->markDocumentModified();
    }
};

} // namespace application_entry_tests

using namespace application_entry_tests;

TEST_F(ApplicationDelegateTest, QuitEndsAtOnceWhenNothingIsPending)
{
    ApplicationDelegate delegate(*library, window, [this] { ++quits; });
    EXPECT_TRUE(delegate.canTerminateNow());
    delegate.requestQuit();
    EXPECT_TRUE(test::pumpUntil([&] { return quits == 1; }));
}

// The main window's close button hides it and the application goes on; with unsaved text the
// document is left first (here: asked about), and the window stays when the author cancels.
TEST_F(ApplicationDelegateTest, ClosingTheMainWindowHidesItOnceItsDocumentMayBeLeft)
{
    ApplicationDelegate delegate(*library, window, [this] { ++quits; });
    window.close();
    EXPECT_FALSE(window.isVisible());
    delegate.reopenMainWindow();
    EXPECT_TRUE(window.isVisible());

    typeUnsavedText(QStringLiteral("words kept in the hidden window"));
    window.close();
    QTest::qWait(50); // nothing to wait for: the check is that the window stays
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(library->hasUnsavedChanges());

    answer = DocumentManager::UnsavedChangesAnswer::save;
    window.close();
    ASSERT_TRUE(test::pumpUntil([&] { return !window.isVisible(); }));
    EXPECT_FALSE(library->hasUnsavedChanges());
    EXPECT_TRUE(library->currentDocument() && library->currentDocument()->content.string() == QStringLiteral("words kept in the hidden window"));
    EXPECT_EQ(quits, 0);
}

// While the main window is hidden its menu keys still serve the window the author is in: Quit
// quits from there, and a key the focused field claims for itself (its own undo) stays the field's.
TEST_F(ApplicationDelegateTest, TheMenuKeysServeTheOtherWindowsWhileTheMainWindowIsHidden)
{
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    QAction* undo = file->addAction(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    undo->setShortcutContext(Qt::ApplicationShortcut);
    int undos = 0;
    QObject::connect(undo, &QAction::triggered, [&] { ++undos; });
    ApplicationDelegate delegate(*library, window, [this] { ++quits; });
    window.close();
    ASSERT_FALSE(window.isVisible());

    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.setFocus();
    QTest::keyClicks(&other, QStringLiteral("ab"));
    QTest::keyClick(&other, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(other.text(), QString()); // the field undid its own typing
    QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(test::pumpUntil([&] { return quits == 1; }));
}

TEST_F(ApplicationDelegateTest, QuittingWithUnsavedTextSavesFirstOrStaysWhenTheAuthorCancels)
{
    ApplicationDelegate delegate(*library, window, [this] { ++quits; });
    typeUnsavedText(QStringLiteral("words not yet on disk"));
    EXPECT_FALSE(delegate.canTerminateNow());

    // Cancelled: the window stays and nothing quits.
    delegate.requestQuit();
    EXPECT_TRUE(test::pumpUntil([&] { return !delegate.isTerminating(); }));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(library->hasUnsavedChanges());

    // Saved: the text is on disk before the application is allowed to end.
    answer = DocumentManager::UnsavedChangesAnswer::save;
    delegate.requestQuit();
    ASSERT_TRUE(test::pumpUntil([&] { return quits == 1; }));
    EXPECT_FALSE(library->hasUnsavedChanges());
    EXPECT_FALSE(test::IsolatedAppHome::filesUnder(local()).isEmpty());
    bool found = false;
    for (const QString& path : test::IsolatedAppHome::filesUnder(local())) {
        QFile file(path);
        found = found || (file.open(QIODevice::ReadOnly) && file.readAll().contains("words not yet on disk"));
    }
    EXPECT_TRUE(found);
}

// A second launch with a file hands it to the running instance, which imports it into its own
// library; the second launch ends at once.
TEST(ApplicationEntry, ASecondLaunchImportsItsFileIntoTheRunningInstance)
{
    test::IsolatedAppHome app;
    app.writeSettings(R"({"hasCompletedOnboarding": true})");
    QProcess running;
    app.start(running);
    ASSERT_TRUE(running.waitForStarted(10000));
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(app.instanceSocket()); }, 20000))
        << running.readAll().toStdString();

    const QString file = app.outside + QStringLiteral("/Handed over.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Text handed over by a second launch.\n");
    }
    QProcess second;
    app.start(second, {QStringLiteral("Handed over.txt")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // The running instance stored it in its library.
    EXPECT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Text handed over by a second launch.").isEmpty(); },
                                20000));

    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(15000));
    EXPECT_EQ(running.exitCode(), 0) << running.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(app.instanceSocket()));
}

// The whole road an author takes, on a real X server: open a file given on the command line,
// type into it, save with the keyboard, quit with the keyboard, start again: the words are kept.
TEST(ApplicationEntry, TypedTextSavedWithTheKeyboardSurvivesARestart)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xvfb.isEmpty() || xdotool.isEmpty()) << "Xvfb and xdotool are installed by scripts/bootstrap";

    test::VirtualDisplay x;
    ASSERT_TRUE(x.start());
    const QString display = x.display;

    test::IsolatedAppHome app;
    app.writeSettings(R"({"hasCompletedOnboarding": true, "editorMode": "continuous"})");
    app.env.insert(QStringLiteral("DISPLAY"), display);
    app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const auto xdo = [&](const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
        tool.start(xdotool, arguments);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };

    const QString file = app.outside + QStringLiteral("/Chapter One.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("The first line.\n");
    }
    QProcess first;
    app.start(first, {file});
    ASSERT_TRUE(first.waitForStarted(10000));
    QString window;
    ASSERT_TRUE(test::pumpUntil([&] {
        window = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("^(Mirefell|Home|Chapter One)$")}).section(u'\n', 0, 0);
        return !window.isEmpty() && !app.dataFilesContaining("The first line.").isEmpty();
    }, 30000)) << first.readAll().toStdString();
    // The imported document is shown once the window carries its title.
    ASSERT_TRUE(test::pumpUntil([&] {
        return !xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Chapter One$")}).isEmpty();
    }, 30000));
    xdo({QStringLiteral("windowmove"), window, QStringLiteral("0"), QStringLiteral("0")});
    xdo({QStringLiteral("windowsize"), window, QStringLiteral("1200"), QStringLiteral("800")});
    ASSERT_TRUE(test::pumpUntil([&] {
        return xdo({QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("1200x800"));
    }));
    // Into the text, at its end.
    xdo({QStringLiteral("mousemove"), QStringLiteral("600"), QStringLiteral("300"), QStringLiteral("click"),
         QStringLiteral("1")});
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral(" Zephyr words.")});
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+s")});
    EXPECT_TRUE(test::pumpUntil([&] { return !app.dataFilesContaining("Zephyr words.").isEmpty(); }, 15000))
        << first.readAll().toStdString();
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();

    // Started again, the library still holds the words and the program runs.
    QProcess second;
    app.start(second);
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_FALSE(second.waitForFinished(2000));
    EXPECT_FALSE(app.dataFilesContaining("Zephyr words.").isEmpty());
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(15000));
}

// The desktop entry passes the freedesktop validator, offers the two shortcut actions with their
// icons (and no other) and opens the document types the importers read; the icon is a valid
// picture.
TEST(DesktopIntegration, TheDesktopEntryAndIconAreValid)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {QStringLiteral(MIREFELL_DESKTOP_FILE)});
    ASSERT_TRUE(validate.waitForFinished(20000)) << "desktop-file-validate is installed by scripts/bootstrap";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    QFile entry(QStringLiteral(MIREFELL_DESKTOP_FILE));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    for (const QString& needle :
         {QStringLiteral("Actions=open-manuscript;capture-note;\n"), QStringLiteral("--capture-note"),
          QStringLiteral("[Desktop Action open-manuscript]\nName=Open Manuscript\nIcon=accessories-dictionary\n"),
          QStringLiteral("[Desktop Action capture-note]\nName=Capture a Note\nIcon=view-pim-notes\n"),
          QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
          QStringLiteral("text/markdown"), QStringLiteral("application/rtf"), QStringLiteral("Icon=com.korvath.Lorvane")})
        EXPECT_TRUE(text.contains(needle)) << needle.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("[Desktop Action ")), 2);

    const QIcon icon(QStringLiteral(MIREFELL_APP_ICON));
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
}
