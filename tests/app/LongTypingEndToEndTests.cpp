// A long stretch of writing in the built program under Xvfb, typed with real key events: four
// hundred words in bursts with pauses on both sides of the autosave delay, a chapter heading and
// a page break among them, then quitting. Every word reaches the file, in the order typed.

#include "platform/text/RtfReader.h"
#include "support/AppProcess.h"
#include "support/XvfbDesktop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\x{000C}\\x{2028}\\x{2029}]+"));
    QStringList words = text.split(separators, Qt::SkipEmptyParts);
    // The heading's typed "#" is its mark, not a word.
    words.removeAll(QStringLiteral("#"));
    return words;
}

} // namespace

TEST(LongTypingEndToEnd, FourHundredWordsWithPausesAHeadingAndAPageBreakAllReachTheFile)
{
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;
    ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
    ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
    desk.display = x.display;
    // The paged editor, as the author gets it, with the default two-second autosave.
    app.writeSettings(R"({"hasCompletedOnboarding": true})");
    app.env.insert(QStringLiteral("DISPLAY"), x.display);
    app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess program;
    app.start(program);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("Home — Mirefell"), 90000)) << program.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("Home — Mirefell"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    desk.type(QStringLiteral("Marsh Book"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("Marsh Book — Mirefell"))) << program.readAll().toStdString();
    desk.focus(window);

    // Twenty bursts of twenty words, each word its own (a place in the book and a number), so
    // a word lost, doubled or moved shows. The pauses run from half a second to four, across
    // the two-second autosave delay and the editor's own hold.
    static const char* vocabulary[] = {"fen", "reed", "heron", "tide", "lantern", "causeway", "mist", "salt",
                                       "marsh", "willow", "dusk", "ferry", "peat", "gull", "sluice", "bank"};
    const int pauses[] = {500, 1600, 2100, 2400, 3000, 4000, 1900, 2600, 1200, 2200};
    QStringList expected;
    int number = 0;
    for (int burst = 0; burst < 20; ++burst) {
        if (burst == 8) {
            // A chapter heading of its own paragraph ("# " and Return make it one).
            desk.key(QStringLiteral("Return"));
            desk.type(QStringLiteral("# Chapter Two"), 30);
            expected << QStringLiteral("Chapter") << QStringLiteral("Two");
            desk.key(QStringLiteral("Return"));
            QThread::msleep(2300);
        }
        if (burst == 14) {
            // A page break from the keyboard, then the new page's first paragraph.
            desk.key(QStringLiteral("ctrl+shift+Return"));
            QThread::msleep(2200);
        }
        QStringList words;
        for (int i = 0; i < 20; ++i) {
            ++number;
            words << QString::fromLatin1(vocabulary[number % int(std::size(vocabulary))]) + QString::number(number);
        }
        desk.type(words.join(u' ') + u' ', 30);
        expected += words;
        QThread::msleep(pauses[burst % int(std::size(pauses))]);
    }
    desk.snapshot(QStringLiteral("long-typing"));

    desk.key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

    const QDir documents(app.home + QStringLiteral("/Documents/LorvaneDocuments"));
    const QStringList files = documents.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << app.filesUnder(app.home).join(u'\n').toStdString();
    QFile file(documents.filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto text = RtfReader::read(file.readAll());
    ASSERT_TRUE(text);
    const QStringList saved = wordsOf(text->string());
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(expected.size(), 402);
    EXPECT_TRUE(text->string().contains(QChar(0x0C)));
}
