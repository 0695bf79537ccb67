// A long stretch of writing in the built program under Xvfb, typed with real key events: four
// hundred words in bursts with pauses on both sides of the autosave delay, a chapter heading and
// a page break among them, then quitting. Every word reaches the file, in the order typed. And
// steady typing without a pause, ended by a kill: no more than the last seconds are lost.

#include "platform/text/RtfReader.h"
#include "support/AppProcess.h"
#include "support/XvfbDesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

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

// The words of the one document file under `home`.
QStringList savedWords(const QString& home)
{
    const QDir documents(home + QStringLiteral("/Documents/LorvaneDocuments"));
    const QStringList files = documents.entryList({QStringLiteral("*.rtf")}, QDir::Files);
    if (files.size() != 1)
        return {};
    QFile file(documents.filePath(files.front()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto text = RtfReader::read(file.readAll());
    return text ? wordsOf(text->string()) : QStringList();
}

} // namespace

// Twelve seconds of steady typing on the pages (the default editor), never pausing long enough
// for the pages' own hand-over, then the program is killed as a crash or a power cut would end
// it: the file holds every word but those of about the last autosave delay, as the continuous
// editor does. The words go at an author's pace on purpose: the pace is what keeps the pages
// from handing over.
TEST(LongTypingEndToEnd, AKillDuringSteadyTypingLosesNoMoreThanTheLastAutosaveDelay)
{
    test::Desktop desk;
    test::VirtualDisplay x;
    test::IsolatedAppHome app;
    ASSERT_FALSE(desk.xdotool.isEmpty()) << "xdotool is installed by scripts/bootstrap";
    ASSERT_TRUE(x.start()) << "Xvfb is installed by scripts/bootstrap";
    desk.display = x.display;
    app.writeSettings(R"({"hasCompletedOnboarding": true})");
    app.env.insert(QStringLiteral("DISPLAY"), x.display);
    app.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess program;
    app.start(program);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Home$"), 90000)) << program.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    desk.type(QStringLiteral("Fen Book"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Fen Book$"))) << program.readAll().toStdString();
    desk.focus(window);

    static const char* vocabulary[] = {"fen", "reed", "heron", "tide", "mist", "salt", "marsh", "dusk"};
    QStringList typed;
    std::vector<qint64> startedAt;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 12000) {
        typed << QString::fromLatin1(vocabulary[typed.size() % qsizetype(std::size(vocabulary))])
                     + QString::number(typed.size() + 1);
        startedAt.push_back(clock.elapsed());
        desk.type(typed.back() + u' ', 110);
    }
    const qint64 killedAt = clock.elapsed();
    ::kill(pid_t(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(15000));

    QStringList saved = savedWords(app.home);
    // A save may have caught the word being typed halfway.
    if (!saved.isEmpty() && saved.size() <= typed.size() && saved.back() != typed[saved.size() - 1]
        && typed[saved.size() - 1].startsWith(saved.back()))
        saved.removeLast();
    ASSERT_LE(saved.size(), typed.size());
    EXPECT_EQ(saved, typed.mid(0, saved.size()));
    const qint64 lostSeconds = saved.size() == typed.size() ? 0 : killedAt - startedAt[size_t(saved.size())];
    // One autosave delay (two seconds), the write, and the word under way when the save took it.
    EXPECT_LE(lostSeconds, 3500) << (typed.size() - saved.size()) << " of " << typed.size() << " words lost";
}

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
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Home$"), 90000)) << program.readAll().toStdString();
    const QString window = desk.placeMainWindow(QStringLiteral("^Home$"));
    desk.key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(desk.waitForSheet(QStringLiteral("New Document"))) << program.readAll().toStdString();
    desk.type(QStringLiteral("Marsh Book"));
    desk.key(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitForWindow(QStringLiteral("^Marsh Book$"))) << program.readAll().toStdString();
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
