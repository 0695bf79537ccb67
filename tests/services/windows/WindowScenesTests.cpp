/*
 * Pins the text form of window scopes and the table of windows. The scope tests write a scope from
 * an optional document id and series id, then parse such texts back into the two ids. The window
 * tests look entries up by id and check a few of their fields.
 */
#include "services/windows/WindowScenes.h"

#include <gtest/gtest.h>

using namespace mirefell;

namespace {
const QString D = QStringLiteral("11111111-2222-3333-4444-555555555555");
// Its letters are upper case and the comparisons are exact, so parsing must keep an id's case.
const QString S = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
} // namespace

TEST(MirefellWindowScope, WritesTheScopeOfADocumentASeriesOrEverything)
{
    EXPECT_EQ(MirefellWindowScope::scope(std::nullopt, std::nullopt), QStringLiteral("__all_documents__"));
    EXPECT_EQ(MirefellWindowScope::scope(D, std::nullopt), QStringLiteral("document:") + D);
    EXPECT_EQ(MirefellWindowScope::scope(std::nullopt, S), QStringLiteral("series:") + S);
    // With both ids the document part comes first, so equal pairs give equal text.
    EXPECT_EQ(MirefellWindowScope::scope(D, S), QStringLiteral("document:%1|series:%2").arg(D, S));
}

TEST(MirefellWindowScope, ReadsBackTheIdsOfEveryForm)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> document;
        std::optional<QString> series;
    };
    // Reading is looser than writing: parts may come in either order, and empty parts between bars
    // are skipped.
    const std::vector<Case> cases{
        {QStringLiteral("document:%1|series:%2").arg(D, S), D, S},
        {QStringLiteral("series:") + S, std::nullopt, S},
        {D, D, std::nullopt}, // a bare id is a document id
        {QStringLiteral("__all_documents__"), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("document:"), QString(), std::nullopt}, // the empty id, not none
        {QStringLiteral("series:%1|document:%2").arg(S, D), D, S},
        {QStringLiteral("|document:%1||").arg(D), D, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        // An optional holding an empty string differs from nullopt, so "document:" must yield a
        // present id.
        EXPECT_EQ(MirefellWindowScope::documentID(c.text), c.document);
        EXPECT_EQ(MirefellWindowScope::seriesID(c.text), c.series);
    }
    // Round trip.
    const QString both = MirefellWindowScope::scope(D, S);
    // This holds because the text is already document first; a series-first text would come back
    // reordered.
    EXPECT_EQ(MirefellWindowScope::scope(MirefellWindowScope::documentID(both), MirefellWindowScope::seriesID(both)),
              both);
}

TEST(WindowScenes, ListsEveryWindowWithItsTitleSizeAndValue)
{
    const auto& all = WindowScenes::all();
    // Adding or removing a window means changing this count.
    ASSERT_EQ(all.size(), 7u);
    const WindowScene* chat = WindowScenes::find(QStringLiteral("ai-chat-window"));
    // ASSERT ends the test here, before a null pointer is dereferenced below.
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->title, QStringLiteral("AI Assistant"));
    EXPECT_EQ(chat->defaultSize, QSize(420, 700));
    const WindowScene* profiles = WindowScenes::find(QStringLiteral("profiles-window"));
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->title, QStringLiteral("Characters"));
    EXPECT_EQ(profiles->defaultValue, MirefellWindowScope::allDocuments);
    const WindowScene* structure = WindowScenes::find(QStringLiteral("story-structure-window"));
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->value, WindowScene::Value::documentId);
    EXPECT_TRUE(structure->defaultValue.isEmpty());
    // An unknown id gives null, so callers must check the result.
    EXPECT_EQ(WindowScenes::find(QStringLiteral("nothing")), nullptr);
}
