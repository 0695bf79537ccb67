/*
 * Checks what the search palette gets from each kind of hit: its row texts, icon, category, and
 * the document it belongs to. Concrete items are built with their own data and then read through
 * SearchableItem, so the tests cover the overrides the palette depends on. Commands differ from
 * the other kinds: they make their own id, carry a navigation id and hold an action to run. The
 * items are independent, and no test leaves state for another.
 */
#include "models/writing/SearchItems.h"

#include "platform/Uuid.h"

#include <gtest/gtest.h>

#include <memory>

using namespace mirefell;

TEST(SearchItems, CategoriesAreExactLabels)
{
    // The match respects case and wants the whole plural label; a near miss gives nullopt, not a
    // fallback category.
    EXPECT_EQ(fromRaw<SearchCategory>(u"Chapters"), SearchCategory::chapters);
    EXPECT_EQ(fromRaw<SearchCategory>(u"chapters"), std::nullopt);
    EXPECT_EQ(fromRaw<SearchCategory>(u"Chapter"), std::nullopt);
    const auto cases = allCases<SearchCategory>();
    // The count and the two ends fix the order of the categories in part: a new one added at the
    // front or back, or in between, must be a deliberate change here too.
    ASSERT_EQ(cases.size(), 7u);
    EXPECT_EQ(cases.front(), SearchCategory::characters);
    EXPECT_EQ(cases.back(), SearchCategory::commands);
    EXPECT_EQ(icon(SearchCategory::timeline), QStringLiteral("calendar.circle.fill"));
    EXPECT_EQ(icon(SearchCategory::commands), QStringLiteral("command"));
}

// What each kind of hit shows and carries, read through the common interface as the palette does.
TEST(SearchItems, EachKindFillsItsRow)
{
    // The same two optionals go into the items and into the expected rows, so a row checks that
    // the document reference passes through unchanged.
    const std::optional<QString> doc = QStringLiteral("DOC-1");
    const std::optional<QString> docName = QStringLiteral("Mire");
    struct Row {
        // Held by the base type, so that items of different classes fit in one table and the calls
        // below reach each class's own override.
        std::shared_ptr<SearchableItem> item;
        const char* title;
        const char* subtitle;
        const char* icon;
        SearchCategory category;
        std::optional<QString> documentId;
        std::optional<QString> documentName;
    };
    // The odd rows mark the edges. Chapter numbers are written plainly, with no grouping in 12345
    // and no special case for 0. A scene summary is replaced by "(No summary)" only when it is
    // empty; two spaces count as a summary and are shown as they are. The character has no
    // document, and both of its fields stay nullopt rather than becoming empty strings. A document
    // names itself as its own document.
    const std::vector<Row> rows{
        {std::make_shared<CharacterSearchItem>("Ada", "Character", "C1", std::nullopt, std::nullopt), "Ada",
         "Character", "person.fill", SearchCategory::characters, std::nullopt, std::nullopt},
        {std::make_shared<EventSearchItem>("Flood", "Year 3", "E1", doc, docName), "Flood", "Year 3",
         "calendar.circle.fill", SearchCategory::timeline, doc, docName},
        {std::make_shared<WorldbuildingSearchItem>("Fen", "Region", "map", "W1", doc, docName), "Fen", "Region",
         "map", SearchCategory::worldbuilding, doc, docName},
        {std::make_shared<ChapterSearchItem>("Storm", "Part One", 4, "CH1", doc, docName), "Storm",
         "Part One \u2022 Chapter 4", "book.fill", SearchCategory::chapters, doc, docName},
        {std::make_shared<ChapterSearchItem>("Zero", "P", 0, "CH0", doc, docName), "Zero", "P \u2022 Chapter 0",
         "book.fill", SearchCategory::chapters, doc, docName},
        {std::make_shared<ChapterSearchItem>("Long", "P", 12345, "CH2", doc, docName), "Long",
         "P \u2022 Chapter 12345", "book.fill", SearchCategory::chapters, doc, docName},
        {std::make_shared<SceneSearchItem>("", "Storm", "Dialogue", "S1", doc, docName), "(No summary)",
         "Storm \u2022 Dialogue", "film.fill", SearchCategory::scenes, doc, docName},
        {std::make_shared<SceneSearchItem>("  ", "Storm", "Action", "S2", doc, docName), "  ",
         "Storm \u2022 Action", "film.fill", SearchCategory::scenes, doc, docName},
        {std::make_shared<DocumentSearchItem>("Mire", "Draft", "D1", "manuscript"), "Mire", "Draft", "doc.fill",
         SearchCategory::documents, QStringLiteral("D1"), QStringLiteral("Mire")},
    };
    for (const Row& row : rows) {
        const SearchableItem& item = *row.item;
        SCOPED_TRACE(row.title);
        // The expected texts are read as UTF-8 because some subtitles hold a bullet, which takes
        // more than one byte; reading them as Latin-1 would split it into several characters.
        EXPECT_EQ(item.title(), QString::fromUtf8(row.title));
        EXPECT_EQ(item.subtitle(), QString::fromUtf8(row.subtitle));
        EXPECT_EQ(item.icon(), QString::fromUtf8(row.icon));
        EXPECT_EQ(item.category(), row.category);
        EXPECT_EQ(item.documentId(), row.documentId);
        EXPECT_EQ(item.documentName(), row.documentName);
        EXPECT_EQ(item.navigationId(), std::nullopt);
    }
    // The specific getters return the same text that the common interface shows as the subtitle,
    // here "Character", so the two can't drift apart unnoticed.
    EXPECT_EQ(CharacterSearchItem("Ada", "Character", "C1", doc, docName).characterType(), QStringLiteral("Character"));
    EXPECT_EQ(CharacterSearchItem("Ada", "Character", "C1", doc, docName).id(), QStringLiteral("C1"));
    EXPECT_EQ(EventSearchItem("Flood", "Year 3", "E1", doc, docName).date(), QStringLiteral("Year 3"));
    EXPECT_EQ(WorldbuildingSearchItem("Fen", "Region", "map", "W1", doc, docName).type(), QStringLiteral("Region"));
    const DocumentSearchItem document("Mire", "Draft", "D1", "writingdoc");
    // Opening a document hit needs no separate reference: its id serves for both. The document
    // type has its own getter and doesn't appear in the title or subtitle.
    EXPECT_EQ(document.documentId(), document.id());
    EXPECT_EQ(document.documentType(), QStringLiteral("writingdoc"));
}

TEST(SearchItems, EveryCommandIsADistinctHit)
{
    // Both actions hold a reference to this counter, so it must be declared before the items and
    // outlive them.
    int runs = 0;
    const CommandSearchItem a("Characters", "Open the characters", "person.2", [&runs] { ++runs; },
                              QStringLiteral("characters"));
    const CommandSearchItem b("Characters", "Open the characters", "person.2", [&runs] { ++runs; },
                              QStringLiteral("characters"));
    // All the constructor arguments are equal, yet the ids differ, because each command generates
    // a new one. Ids of commands therefore can't be stored and looked up after the items are
    // rebuilt; the navigation id is the part that stays the same.
    EXPECT_NE(a.id(), b.id());
    EXPECT_TRUE(Uuid::isCanonical(a.id()));
    EXPECT_EQ(a.category(), SearchCategory::commands);
    EXPECT_EQ(a.icon(), QStringLiteral("person.2"));
    EXPECT_EQ(a.navigationId(), std::optional<QString>("characters"));
    EXPECT_EQ(a.documentId(), std::nullopt);
    EXPECT_EQ(a.documentName(), std::nullopt);
    // The first pair of parentheses fetches the callable, the second runs it. The count of 1 shows
    // that building the items and reading their fields ran nothing.
    a.action()();
    EXPECT_EQ(runs, 1);
}
