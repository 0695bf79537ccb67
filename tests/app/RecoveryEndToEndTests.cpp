// The built program under Xvfb, ended by a termination signal while its documents folder cannot
// be written: the words typed since the last save come back at the next start.

#include "support/AppProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/TestFolders.h"
#include "support/XvfbDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

using namespace mirefell;

namespace recovery_end_to_end_tests {

class RecoveryEndToEnd : public ::testing::Test {
protected:
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;

    void SetUp() override
    {
        ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
        ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
        desk.display = x.display;
        app.writeSettings(R"({"hasCompletedOnboarding": true, "editorMode": "continuous"})");
        app.env.insert(QStringLiteral("DISPLAY"), x.display);
        app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    QString documents() const { return app.home + QStringLiteral("/Documents/LorvaneDocuments"); }

    // The document files (not the store, not the recovery copies) that hold `text`.
    QStringList documentFilesContaining(const QByteArray& text) const
    {
        QStringList found;
        for (const QString& path : test::IsolatedAppHome::filesUnder(documents()))
            if (test::readFile(path).contains(text))
                found << path;
        return found;
    }

    QStringList recoveryCopies() const
    {
        return test::IsolatedAppHome::filesUnder(app.home).filter(QStringLiteral("/Recovery/"));
    }
};

TEST_F(RecoveryEndToEnd, WordsLostToAnUnwritableFolderAtTerminationAreOfferedBackAndRestored)
{
    QProcess first;
    app.start(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Home$"), 90000)) << first.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << first.readAll().toStdString();
    desk.type(QStringLiteral("Marsh Notes"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Marsh Notes$"))) << first.readAll().toStdString();
    desk.focus(window);
    desk.type(QStringLiteral("Quillon marsh at dawn."));
    desk.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(test::pumpUntil([&] { return !documentFilesContaining("Quillon marsh at dawn.").isEmpty(); }, 15000))
        << first.readAll().toStdString();

    // The folder's place taken by a plain file (a read-only folder does not stop root): the next
    // save fails, and the author is told so.
    ASSERT_TRUE(QDir().rename(documents(), documents() + QStringLiteral(".away")));
    ASSERT_TRUE(test::writeFile(documents(), "not a folder"));
    desk.type(QStringLiteral(" Fog lifted over the reeds."));
    desk.key(QStringLiteral("ctrl+s"));
    QByteArray said;
    ASSERT_TRUE(test::pumpUntil([&] {
        said += first.readAll();
        return said.contains("shown to the author: Failed to save document");
    }, 15000)) << said.toStdString();

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(recoveryCopies().size(), 1) << first.readAll().toStdString();

    // The next start, the folder back: the offer comes up, Restore is its default answer.
    ASSERT_TRUE(QFile::remove(documents()));
    ASSERT_TRUE(QDir().rename(documents() + QStringLiteral(".away"), documents()));
    QProcess second;
    app.start(second);
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("Recover Unsaved Words"), 90000)) << second.readAll().toStdString();
    desk.snapshot(QStringLiteral("recovery-offer"));
    desk.key(QStringLiteral("Return"));
    EXPECT_TRUE(test::pumpUntil(
        [&] { return !documentFilesContaining("Quillon marsh at dawn. Fog lifted over the reeds.").isEmpty(); }, 15000))
        << second.readAll().toStdString();
    EXPECT_TRUE(test::pumpUntil([&] { return recoveryCopies().isEmpty(); }, 15000));
    ::kill(pid_t(second.processId()), SIGTERM);
    EXPECT_TRUE(second.waitForFinished(15000));
}

} // namespace recovery_end_to_end_tests

using namespace recovery_end_to_end_tests;
