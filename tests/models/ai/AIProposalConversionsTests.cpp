#include "models/ModelSchema.h"
#include "models/ai/AIProposalConversions.h"
#include "models/story/EntityProfile.h"
#include "platform/store/ModelContext.h"

#include <gtest/gtest.h>

using namespace mirefell;

TEST(ProfileProposalConversion, CharacterCarriesItsDetailsIntoSections)
{
    ProfileProposal p;
    p.entityType = EntityType::character;
    p.name = QStringLiteral("Anna Berg");
    p.aliases = QStringList{QStringLiteral("The Ferrywoman")};
    p.description = QStringLiteral("Keeps the river crossing.");
    p.role = CharacterRole::deuteragonist;
    p.status = EntityStatus::deceased;
    p.sexGender = QStringLiteral("female");
    p.appearance = QStringLiteral("Tall, grey eyes");
    p.personality = QStringLiteral("stubborn"); // free text, not carried
    p.background = QStringLiteral("Born on the ferry.");
    p.traits = QStringList{QStringLiteral("loyal")};
    p.motivations = QStringList{QStringLiteral("keep the crossing open")};
    p.significance = QStringLiteral("high");

    const auto profile = toEntityProfile(p, QStringLiteral("DOC-1"));
    EXPECT_EQ(profile->modelContext(), nullptr);
    EXPECT_EQ(profile->type(), EntityType::character);
    EXPECT_EQ(profile->name(), p.name);
    EXPECT_EQ(profile->documentId(), QStringLiteral("DOC-1"));
    EXPECT_NE(profile->id(), p.id);
    EXPECT_EQ(profile->aliases(), *p.aliases);
    EXPECT_EQ(profile->manualDescription(), p.description);
    EXPECT_EQ(profile->status(), EntityStatus::deceased);
    EXPECT_EQ(profile->role(), CharacterRole::deuteragonist);
    EXPECT_EQ(profile->sexGender(), QStringLiteral("female"));
    CharacterPhysical physical;
    physical.appearance = p.appearance;
    EXPECT_EQ(profile->physical(), physical);
    CharacterPersonality personality;
    personality.traits = p.traits;
    personality.motivations = p.motivations;
    EXPECT_EQ(profile->personality(), personality);
    CharacterBackground background;
    background.backstory = p.background;
    EXPECT_EQ(profile->background(), background);

    // The new record goes into a store like any other.
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    context.insert(toEntityProfile(p, std::nullopt));
    EXPECT_TRUE(context.save());
}

TEST(ProfileProposalConversion, SparseAndNonCharacterProposals)
{
    ProfileProposal sparse;
    sparse.entityType = EntityType::character;
    sparse.name = QStringLiteral("Nameless");
    sparse.aliases = QStringList{};
    sparse.sexGender = QString();
    const auto character = toEntityProfile(sparse, std::nullopt);
    EXPECT_FALSE(character->aliasesData().has_value()) << "empty aliases are not set";
    EXPECT_FALSE(character->sexGender().has_value());
    EXPECT_FALSE(character->manualDescription().has_value());
    EXPECT_FALSE(character->documentId().has_value());
    EXPECT_EQ(character->status(), EntityStatus::active);
    EXPECT_EQ(character->role(), std::nullopt);
    // The three sections are set even with nothing in them.
    EXPECT_EQ(character->physical(), CharacterPhysical{});
    EXPECT_EQ(character->personality(), CharacterPersonality{});
    EXPECT_EQ(character->background(), CharacterBackground{});

    ProfileProposal place;
    place.entityType = EntityType::location;
    place.name = QStringLiteral("Harbour Town");
    place.role = CharacterRole::minor;
    place.sexGender = QStringLiteral("n/a");
    place.appearance = QStringLiteral("fog");
    place.status = EntityStatus::historical;
    const auto location = toEntityProfile(place, std::nullopt);
    EXPECT_EQ(location->type(), EntityType::location);
    EXPECT_EQ(location->status(), EntityStatus::historical);
    EXPECT_FALSE(location->roleRaw() || location->sexGender() || location->physicalData() || location->personalityData()
                 || location->backgroundData());
}
