/*
 * Converts ProfileProposal values with toEntityProfile and checks what reaches the new
 * EntityProfile and what is left behind. A full character is followed into its plain fields and
 * its physical, personality and background sections, then converted again and saved in an
 * in-memory store. A nearly empty proposal shows the defaults, and kinds other than character show
 * that the character details are dropped for them. The conversion needs no store; inserting the
 * result is a separate step for the caller.
 */
#include "models/ModelSchema.h"
#include "models/ai/AIProposalConversions.h"
#include "models/story/EntityProfile.h"
#include "models/story/TrackedAttribute.h"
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
    p.personality = QStringLiteral("Stubborn, warm once trusted");
    p.background = QStringLiteral("Born on the ferry.");
    p.traits = QStringList{QStringLiteral("loyal")};
    p.motivations = QStringList{QStringLiteral("keep the crossing open")};
    p.significance = QStringLiteral("high");

    const auto profile = toEntityProfile(p, QStringLiteral("DOC-1"));
    EXPECT_EQ(profile->modelContext(), nullptr);
    EXPECT_EQ(profile->type(), EntityType::character);
    EXPECT_EQ(profile->name(), p.name);
    EXPECT_EQ(profile->documentId(), QStringLiteral("DOC-1"));
    // The profile is a record of its own and must not take over the proposal's id.
    EXPECT_NE(profile->id(), p.id);
    EXPECT_EQ(profile->aliases(), *p.aliases);
    EXPECT_EQ(profile->manualDescription(), p.description);
    EXPECT_EQ(profile->status(), EntityStatus::deceased);
    EXPECT_EQ(profile->role(), CharacterRole::deuteragonist);
    EXPECT_EQ(profile->sexGender(), QStringLiteral("female"));
    // Each section is compared as a whole against one built here with just the fields the proposal
    // feeds. That way a value landing in the wrong field of the section shows up too, which a
    // check of the appearance alone would miss.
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
    // The personality text, the significance, the quotation and the confidence have no field
    // of their own and are not carried; the new profile is not scored.
    EXPECT_TRUE(profile->attributes().empty());
    // attributes() gives an empty list even when nothing is stored, so the stored data is checked
    // separately: it has to be absent, not an encoded empty list.
    EXPECT_FALSE(profile->attributesData().has_value());
    EXPECT_EQ(profile->completenessScore(), 0);

    // The new record goes into a store like any other.
    auto container = store::ModelContainer::open(modelSchema(), store::ModelConfiguration::memory());
    ASSERT_TRUE(container);
    auto& context = (*container)->mainContext();
    // The profile checked above stays outside the store. A fresh one is converted and handed
    // straight to insert, this time without a document id, so saving must also work for a profile
    // tied to no document.
    context.insert(toEntityProfile(p, std::nullopt));
    EXPECT_TRUE(context.save());
}

TEST(ProfileProposalConversion, SparseAndNonCharacterProposals)
{
    // Two kinds of "nothing" are mixed here. The aliases and sexGender are set but empty, while
    // description, role and status are not set at all. Both kinds must end up absent in the
    // profile, with status as the exception.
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
    // A missing status falls back to active, whereas a missing role stays missing.
    EXPECT_EQ(character->status(), EntityStatus::active);
    EXPECT_EQ(character->role(), std::nullopt);
    // The three sections are set even with nothing in them.
    EXPECT_EQ(character->physical(), CharacterPhysical{});
    EXPECT_EQ(character->personality(), CharacterPersonality{});
    EXPECT_EQ(character->background(), CharacterBackground{});
    EXPECT_EQ(character->completenessScore(), 0);
    EXPECT_TRUE(character->attributes().empty());

    // The role, sexGender and appearance are filled in although this is a location, so a
    // conversion that copied them without looking at the kind would be caught.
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
    // The operands are tested for presence, so one set value fails the line. Unlike the sparse
    // character above, whose sections exist but are empty, a location must have no section data at
    // all.
    EXPECT_FALSE(location->roleRaw() || location->sexGender() || location->physicalData() || location->personalityData()
                 || location->backgroundData());
    EXPECT_EQ(location->completenessScore(), 0);
}

// Any other kind of entity takes nothing of the character details, nor the personality text,
// the kind of place, the significance, the quotation or the confidence.
TEST(ProfileProposalConversion, ANonCharacterTakesOnlyItsNameAliasesDescriptionAndStatus)
{
    for (const EntityType type : {EntityType::location, EntityType::item, EntityType::organization, EntityType::creature}) {
        // The trace puts the raw kind into a failure message; without it the four rounds of the
        // loop would look alike.
        SCOPED_TRACE(toRaw(type).toStdString());
        ProfileProposal p;
        p.entityType = type;
        p.name = QStringLiteral("Saltmarsh");
        p.aliases = QStringList{QStringLiteral("The Marsh")};
        p.description = QStringLiteral("Flooded flats south of the harbour.");
        p.status = EntityStatus::historical;
        p.role = CharacterRole::protagonist;
        p.sexGender = QStringLiteral("none");
        p.appearance = QStringLiteral("Grey reeds, black water");
        p.personality = QStringLiteral("Brooding");
        p.background = QStringLiteral("Drained once, lost to the sea.");
        p.traits = QStringList{QStringLiteral("treacherous"), QStringLiteral("quiet")};
        p.motivations = QStringList{QStringLiteral("none")};
        p.locationType = QStringLiteral("wetland");
        p.significance = QStringLiteral("Where the ferry sank");
        p.sourceText = QStringLiteral("the marsh took the ferry");
        p.reasoning = QStringLiteral("named twice");
        p.confidence = 0.7;

        const auto profile = toEntityProfile(p, QStringLiteral("DOC-1"));
        EXPECT_EQ(profile->type(), type);
        EXPECT_EQ(profile->name(), p.name);
        EXPECT_EQ(profile->documentId(), QStringLiteral("DOC-1"));
        EXPECT_EQ(profile->aliases(), *p.aliases);
        EXPECT_EQ(profile->manualDescription(), p.description);
        EXPECT_EQ(profile->status(), EntityStatus::historical);
        // attributesData is included because the dropped details, such as the kind of place or the
        // significance, must not slip into the attributes either.
        EXPECT_FALSE(profile->roleRaw() || profile->sexGender() || profile->physicalData() || profile->personalityData()
                     || profile->backgroundData() || profile->attributesData());
        EXPECT_EQ(profile->completenessScore(), 0);
    }
}
