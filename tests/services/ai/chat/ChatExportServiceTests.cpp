/*
 * Checks the two forms a chat can be exported in, a Markdown transcript for reading and a JSON
 * document that can be read back, and the files they are written to. The transcript follows the
 * process-wide default locale, so the fixture fixes that locale before each test and puts the
 * system's back afterwards. The JSON checks go from the raw text to parsed objects and then
 * through a full round trip, where damaged copies must be refused. The last test covers file
 * names, the clearing of old export folders and the permissions of new ones.
 */
#include "services/ai/chat/ChatExportService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace chat_export_service_tests {

using Export = ChatExportService;

class ChatExportTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Local time is used because the transcript prints local hours, so the expected text holds in
    // whatever time zone the tests run.
    QDateTime at(int hour, int minute) const
    {
        return QDateTime(QDate(2026, 3, 4), QTime(hour, minute), Qt::LocalTime);
    }
};

TEST_F(ChatExportTest, WritesTheMarkdownTranscript)
{
    // After the time come the total tokens, prompt tokens, completion tokens and cost. The first
    // message has a count of zero, the last has no count and a cost of zero: both forms must leave
    // the figure out of the message's line.
    const std::vector<Export::Message> messages{
        {MessageRole::user, "Hello there", at(9, 5), 0, std::nullopt, std::nullopt, std::nullopt},
        {MessageRole::assistant, "General Kenobi", at(9, 6), 12345, 10, 20, 0.00123},
        {MessageRole::system, "Be brief.", at(9, 7), std::nullopt, std::nullopt, std::nullopt, 0.0},
    };
    const QString text = Export::exportAsMarkdown("Talk", "OpenAI", "gpt-x", at(9, 0), 1234567, 12.5, messages);
    // The chat's total cost is shown with two decimals and a message's with four, so that small
    // amounts stay visible: 0.00123 becomes $0.0012.
    EXPECT_EQ(text,
              "# Chat: Talk\n\n**Date:** March 4, 2026 at 9:00 AM\n**Provider:** OpenAI (gpt-x)\n"
              "**Total Tokens:** 1,234,567 | **Cost:** $12.50\n\n---\n"
              "## \U0001F464 User\n*9:05 AM*\n\nHello there\n\n---\n\n"
              "## \U0001F916 Assistant\n*9:06 AM* \u00B7 12,345 tokens \u00B7 $0.0012\n\nGeneral Kenobi\n\n---\n\n"
              "## \u2699\uFE0F System\n*9:07 AM*\n\nBe brief.\n\n---\n\n"
              "\n*Exported from Mirefell*\n");
    // A total cost of zero reads as Free. Without messages, the rule under the header is followed
    // directly by the closing line.
    EXPECT_EQ(Export::exportAsMarkdown("Empty", "Ollama", "m", at(9, 0), 0, 0, {}),
              "# Chat: Empty\n\n**Date:** March 4, 2026 at 9:00 AM\n**Provider:** Ollama (m)\n"
              "**Total Tokens:** 0 | **Cost:** Free\n\n---\n\n*Exported from Mirefell*\n");
}

// The C locale's long date names the weekday and its short time the seconds: the export carries neither.
TEST_F(ChatExportTest, MarkdownDatesCarryNoWeekdayOrSecondsInTheCLocale)
{
    // Replaces the fixture's locale for this test only; TearDown resets it.
    QLocale::setDefault(QLocale::c());
    // The odd 37 seconds would show up if seconds were printed. Adding 65 gives 9:01:42, which
    // must appear as 09:01.
    const QDateTime created(QDate(2026, 3, 4), QTime(9, 0, 37), Qt::LocalTime);
    const std::vector<Export::Message> messages{
        {MessageRole::user, "Hello there", created.addSecs(65), 0, std::nullopt, std::nullopt, std::nullopt}};
    const QString text = Export::exportAsMarkdown("Talk", "OpenAI", "gpt-x", created, 0, 0, messages);
    EXPECT_TRUE(text.contains("**Date:** 4 March 2026 at 09:00\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("*09:01*\n")) << qPrintable(text);
    EXPECT_FALSE(text.contains("Wednesday"));
}

TEST_F(ChatExportTest, WritesSortedJsonWithoutNulls)
{
    // The 450 milliseconds are there to be dropped: the exported time ends in whole seconds and a
    // Z for UTC.
    const QDateTime created(QDate(2026, 3, 4), QTime(9, 0, 7, 450), Qt::UTC);
    const std::vector<Export::Message> messages{
        {MessageRole::user, "Hi", created, 3, std::nullopt, std::nullopt, std::nullopt},
        {MessageRole::assistant, "Yes", created, std::nullopt, 10, 20, 0.5},
    };
    const QByteArray json = Export::exportAsJSON("S1", "Talk", "openai", "gpt-x", created, 30, 0.5, messages);
    const QString text = QString::fromUtf8(json);
    // Key order has to be checked in the raw text, because a parsed QJsonObject hands out its keys
    // sorted whatever the document looked like.
    EXPECT_LT(text.indexOf("\"createdAt\""), text.indexOf("\"id\""));
    EXPECT_LT(text.indexOf("\"title\""), text.indexOf("\"totalCost\""));
    EXPECT_FALSE(text.contains("null"));
    const QJsonObject session = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(session["createdAt"].toString(), "2026-03-04T09:00:07Z");
    const QJsonArray list = session["messages"].toArray();
    // The message's total of 3 has no key in the export; only the prompt and completion counts are
    // written. Values that are not set lose their key altogether instead of becoming null.
    EXPECT_EQ(list[0].toObject().keys(), QStringList({"content", "role", "timestamp"}));
    EXPECT_EQ(list[1].toObject().keys(),
              QStringList({"completionTokens", "content", "estimatedCost", "promptTokens", "role", "timestamp"}));
    EXPECT_EQ(*Export::exportAsJSONString("S1", "Talk", "openai", "gpt-x", created, 30, 0.5, messages), text);
    const QJsonObject empty = QJsonDocument::fromJson(Export::exportAsJSON("S", "T", "p", "m", created, 0, 0, {})).object();
    EXPECT_TRUE(empty["messages"].toArray().isEmpty());
}

TEST_F(ChatExportTest, AJsonExportReadsBackIntoItsRecords)
{
    // Whole seconds this time, since a fraction would be lost in the export and the times read
    // back would differ.
    const QDateTime created(QDate(2026, 3, 4), QTime(9, 0, 7), Qt::UTC);
    // The quotes and the line break in the text must survive being escaped and read back.
    const std::vector<Export::Message> messages{
        {MessageRole::user, "Hi \"there\"\n", created, 3, std::nullopt, std::nullopt, std::nullopt},
        {MessageRole::assistant, "Yes", created.addSecs(5), std::nullopt, 10, 20, 0.25},
    };
    const QByteArray json = Export::exportAsJSON("S1", "Talk", "openai", "gpt-x", created, 30, 0.25, messages);
    const auto read = Export::ExportedSession::fromJSON(json);
    ASSERT_TRUE(read) << read.error().toStdString();
    // The records hold the role as a string and have no place for a message's total tokens, so the
    // 3 given above is absent.
    const Export::ExportedSession expected{"S1", "Talk", "openai", "gpt-x", created, 30, 0.25,
                                           {{"user", "Hi \"there\"\n", created, std::nullopt, std::nullopt, std::nullopt},
                                            {"assistant", "Yes", created.addSecs(5), 10, 20, 0.25}}};
    EXPECT_EQ(*read, expected);
    // Writing the records again gives the same bytes, so key order, spacing and time format do not
    // depend on which way the document was made.
    EXPECT_EQ(read->toJSON(), json);

    // Every key is required but the three optional keys of a message; a key of the wrong type
    // fails the document.
    const auto without = [&](const char* key) {
        // Parses the intact export anew for each key, so every document tried lacks exactly one.
        QJsonObject session = QJsonDocument::fromJson(json).object();
        session.remove(key);
        return QJsonDocument(session).toJson();
    };
    for (const char* key : {"id", "title", "provider", "model", "createdAt", "totalTokens", "totalCost", "messages"})
        EXPECT_FALSE(Export::ExportedSession::fromJSON(without(key))) << key;
    QJsonObject session = QJsonDocument::fromJson(json).object();
    // 1.5 is a valid JSON number but not a whole one; it must be refused, not rounded.
    session["totalTokens"] = 1.5;
    EXPECT_FALSE(Export::ExportedSession::fromJSON(QJsonDocument(session).toJson()));
    session = QJsonDocument::fromJson(json).object();
    QJsonArray list = session["messages"].toArray();
    QJsonObject first = list[0].toObject();
    first.remove("timestamp");
    // Qt's JSON objects and arrays are values, so the changed message has to be put back into its
    // list, and the list into the session, to take effect.
    list[0] = first;
    session["messages"] = list;
    EXPECT_FALSE(Export::ExportedSession::fromJSON(QJsonDocument(session).toJson()));
    // Well-formed JSON, but the top level is an array where an object is needed.
    EXPECT_FALSE(Export::ExportedSession::fromJSON("[]"));
}

TEST_F(ChatExportTest, FormatsComeFromTheirRawValues)
{
    EXPECT_EQ(Export::allFormats(), (std::vector<Export::ExportFormat>{Export::ExportFormat::markdown, Export::ExportFormat::json}));
    for (Export::ExportFormat format : Export::allFormats())
        EXPECT_EQ(Export::formatFromRawValue(Export::rawValue(format)), format);
    // Raw values match exactly: another case, a longer name, a leading space or an empty string
    // finds no format.
    for (const char* raw : {"MD", "markdown", "JSON", " json", ""})
        EXPECT_FALSE(Export::formatFromRawValue(raw)) << raw;
    EXPECT_EQ(Export::displayName(Export::ExportFormat::markdown), "Markdown");
    EXPECT_EQ(Export::mimeType(Export::ExportFormat::json), "application/json");
}

TEST_F(ChatExportTest, TheHeadingKeepsTheTitleOnItsLine)
{
    // Line breaks join the title onto the heading's line; nothing else of it changes.
    const QString text = Export::exportAsMarkdown(" Harbor\r\n\ntalk  ", "p", "m", at(9, 0), 0, 0, {});
    // The three break characters become a single space. The title's own leading space stays, hence
    // the two spaces after the colon, and so do the two at its end.
    EXPECT_TRUE(text.startsWith("# Chat:  Harbor talk  \n\n**Date:** ")) << text.toStdString();
}

TEST_F(ChatExportTest, NamesFilesAndWritesThemIntoPrivateFoldersOfTheirOwn)
{
    // The date is passed in, so the expected names do not depend on the day the test runs.
    const QDate day(2026, 3, 4);
    // Each run of spaces becomes one underscore, and punctuation and letters outside ASCII are
    // dropped, so "¡¿Ñandú?!" keeps only "and". A title with nothing left gives just the
    // underscore and the date, and a long one is cut to 50 characters before the date is added.
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {"Chapter 3: The Storm!", "Chapter_3_The_Storm_2026-03-04.md"},
        {QString::fromUtf8("¡¿Ñandú?!"), "and_2026-03-04.md"},
        {"???", "_2026-03-04.md"},
        {"  padded  ", "_padded__2026-03-04.md"},
        {QString(120, 'a'), QString(50, 'a') + "_2026-03-04.md"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Export::generateFilename(c.title, Export::ExportFormat::markdown, day), c.expected);
    EXPECT_EQ(Export::generateFilename("x", Export::ExportFormat::json, day), "x_2026-03-04.json");

    QTemporaryDir root;
    // An old export folder goes; a recent one stays.
    ASSERT_TRUE(QDir(root.path()).mkpath("Mirefell_ChatExport_old"));
    const QByteArray oldPath = QFile::encodeName(root.filePath("Mirefell_ChatExport_old"));
    // Three days back. The folder's times are set only after it exists and before the first
    // export, because creating an export is what clears out old folders.
    const time_t longAgo = time_t(QDateTime::currentSecsSinceEpoch() - 3 * 24 * 3600);
    const utimbuf times{longAgo, longAgo};
    ASSERT_EQ(::utime(oldPath.constData(), &times), 0);
    // Directory parts of the requested name are stripped, so the file cannot land outside its
    // folder. The name \"..\" leaves nothing usable and falls back to Chat_Export.
    const auto first = Export::createTemporaryFile(QStringLiteral("text"), "../../escape.md", root.path());
    const auto second = Export::createTemporaryFile(QByteArray("bytes"), "..", root.path());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(QFileInfo::exists(root.filePath("Mirefell_ChatExport_old")));
    EXPECT_TRUE(first->startsWith(root.path() + "/Mirefell_ChatExport_"));
    EXPECT_TRUE(first->endsWith("/escape.md"));
    EXPECT_TRUE(second->endsWith("/Chat_Export"));
    // Each export gets a new folder, so two exports with the same file name cannot overwrite each
    // other.
    EXPECT_NE(QFileInfo(*first).dir(), QFileInfo(*second).dir());
    // Reading the first file after the second export was made also shows that clearing up spared a
    // recent folder.
    QFile written(*first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "text");
    struct stat info {};
    ASSERT_EQ(::stat(QFileInfo(*first).absolutePath().toLocal8Bit().constData(), &info), 0);
    // The mask keeps only the permission bits: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

} // namespace chat_export_service_tests

using namespace chat_export_service_tests;
