/*
 * Pins the story bible enumerations to their exact raw texts, case order, display texts and JSON
 * reading. The first test goes from raw text to case and back, the second checks the texts shown
 * for a case, and the third reads raw texts out of a parsed JSON object. The tests share no state,
 * so they can run in any order.
 */
#include "models/story/EntityKinds.h"
#include "models/story/RelationshipType.h"
#include "models/story/StoryEventType.h"
#include "models/story/StoryMemoryCategory.h"
#include "models/story/StoryMemoryScope.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(StoryBibleEnumerations, RawValuesAreExactAndOrdered)
{
    // Matching is exact: a capital letter or a leading space gives nullopt, with no trimming and
    // no fallback case.
    EXPECT_EQ(fromRaw<EntityType>(u"organization"), EntityType::organization);
    EXPECT_EQ(fromRaw<EntityType>(u"Organization"), std::nullopt);
    EXPECT_EQ(fromRaw<EntityType>(u" item"), std::nullopt);
    EXPECT_EQ(fromRaw<EntityType>(u""), std::nullopt);
    EXPECT_EQ(fromRaw<EntityStatus>(u"mentioned"), EntityStatus::mentioned);
    EXPECT_EQ(fromRaw<CharacterRole>(u"mentioned"), CharacterRole::mentioned);
    // concept and friend are C++ keywords, so the enumerators carry an underscore that the raw
    // text must not have.
    EXPECT_EQ(fromRaw<EntityType>(u"concept"), EntityType::concept_);
    EXPECT_EQ(fromRaw<RelationshipType>(u"friend"), RelationshipType::friend_);
    // Raw texts do not follow one spelling rule: memberOf is written member_of, while openQuestion
    // keeps its camel case. A raw text can't be derived from the enumerator's name.
    EXPECT_EQ(toRaw(RelationshipType::memberOf), QStringLiteral("member_of"));
    EXPECT_EQ(fromRaw<RelationshipType>(u"memberOf"), std::nullopt);
    EXPECT_EQ(toRaw(StoryMemoryCategory::openQuestion), QStringLiteral("openQuestion"));

    const auto kinds = allCases<EntityType>();
    // The size is asserted first because front() and back() on an empty vector are undefined.
    ASSERT_EQ(kinds.size(), 8u);
    EXPECT_EQ(kinds.front(), EntityType::character);
    EXPECT_EQ(kinds.back(), EntityType::custom);
    EXPECT_EQ(allCases<RelationshipType>().size(), 27u);
    EXPECT_EQ(allCases<StoryEventType>().size(), 14u);
}

TEST(StoryBibleEnumerations, NamesIconsAndColours)
{
    EXPECT_EQ(displayName(EntityType::creature), QStringLiteral("Creature"));
    EXPECT_EQ(icon(EntityType::organization), QStringLiteral("building.2.fill"));
    EXPECT_EQ(colorName(EntityType::concept_), QStringLiteral("cyan"));
    EXPECT_EQ(displayName(CharacterRole::deuteragonist), QStringLiteral("Deuteragonist"));
    EXPECT_EQ(displayName(RelationshipType::knowsOf), QStringLiteral("Knows Of"));
    EXPECT_EQ(displayName(StoryEventType::wedding), QStringLiteral("Wedding"));
    EXPECT_EQ(icon(StoryEventType::journey), QStringLiteral("figure.walk"));
    EXPECT_EQ(colorName(StoryEventType::founding), QStringLiteral("brown"));
    EXPECT_EQ(displayName(StoryMemoryCategory::discardedIdea), QStringLiteral("Discarded Idea"));
    EXPECT_EQ(displayName(StoryMemoryScope::series), QStringLiteral("Series"));
}

TEST(StoryBibleEnumerations, JsonReadingRefusesUnknownValues)
{
    // The role names no CharacterRole case and n holds a number, so requireRaw is tried on a wrong
    // text, a wrong JSON type and an absent key.
    const auto object = json::Json::parse(R"({"role":"hero","kind":"item","n":3})");
    EXPECT_THROW(json::requireRaw<CharacterRole>(object, "role"), json::DecodingError);
    EXPECT_THROW(json::requireRaw<EntityType>(object, "n"), json::DecodingError);
    EXPECT_THROW(json::requireRaw<EntityType>(object, "missing"), json::DecodingError);
    EXPECT_EQ(json::requireRaw<EntityType>(object, "kind"), EntityType::item);
    // An absent key is an error for requireRaw but a plain nullopt for optionalRaw.
    EXPECT_EQ(json::optionalRaw<EntityType>(object, "missing"), std::nullopt);
}
