/*
 * Runs the legacy relationship migration on hand-made profiles and checks the records it produces.
 * The fixture builds legacy entries and holds in-memory settings; the test stores lists on
 * profiles, saves, migrates, and reads back the new records and what is left of each list. The
 * settings carry the completion flag from one call to the next, so the order of migrating,
 * resetting and migrating again decides what the later steps see.
 */
#include "services/story/RelationshipMigrationService.h"

#include "StoryTestSupport.h"

#include "models/writing/WritingSeries.h"
#include "platform/Settings.h"

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace relationship_migration_service_tests {

class RelationshipMigrationTest : public StoryStoreTest {
protected:
    EntityRelationshipData legacy(const EntityProfile* target, const QString& type, bool bidirectional = false)
    {
        EntityRelationshipData data;
        data.targetEntityId = target->id();
        data.relationshipType = type;
        data.bidirectional = bidirectional;
        data.confidence = 0.7;
        data.isVerified = true;
        data.startChapter = 2;
        return data;
    }
    std::vector<EntityRelationship*> relationships() { return *context().fetch<EntityRelationship>(); }

    std::unique_ptr<Settings> settings = Settings::inMemory();
};

TEST_F(RelationshipMigrationTest, ConvertsLegacyListsOnce)
{
    auto* series = context().create<WritingSeries>();
    auto* a = profile("A");
    a->series = series; // a series-bible profile
    auto* b = profile("B");
    b->documentId = std::optional<QString>("D1");
    auto* c = profile("C");
    auto* emptyList = profile("E");
    auto* gone = profile("G");
    EntityRelationshipData missing;
    missing.targetEntityId = "NO-SUCH-ID";
    // The six entries with an existing target give five records: "bestie" comes back as "knows",
    // and the two-way "ally" link, listed by both A and C, is made only once.
    a->setRelationships({legacy(b, "friend"), legacy(b, "rival"), legacy(c, "ally", true), legacy(b, "bestie")});
    b->setRelationships({legacy(a, "friend")});
    c->setRelationships({legacy(a, "ally", true)});
    emptyList->setRelationships({});
    gone->setRelationships({missing});
    ASSERT_TRUE(context().save());

    RelationshipMigrationService::migrateIfNeeded(context(), *settings);
    EXPECT_TRUE(RelationshipMigrationService::isMigrationCompleted(*settings));
    const auto made = relationships();
    // A->B friend, A->B rival, A<->C ally (once), A->B knows, B->A friend.
    ASSERT_EQ(made.size(), 5u);
    QStringList seen;
    for (const auto* r : made)
        seen << r->sourceName() + ">" + r->targetName() + ":" + r->relationshipTypeRaw();
    // Sorting frees this comparison from the fetch order. The front() and back() checks below
    // still depend on it, as they expect B's record last.
    seen.sort();
    EXPECT_EQ(seen, QStringList({"A>B:friend", "A>B:knows", "A>B:rival", "A>C:ally", "B>A:friend"}));
    const auto* first = made.front();
    EXPECT_EQ(first->series(), nullptr); // no series, even for a series-bible profile
    EXPECT_TRUE(first->isVerified());
    EXPECT_EQ(first->startChapter(), 2);
    EXPECT_DOUBLE_EQ(first->confidence(), 0.7);
    const auto* fromBook = made.back();
    EXPECT_EQ(fromBook->documentId(), "D1");
    EXPECT_EQ(a->relationshipsData(), std::nullopt);
    EXPECT_EQ(gone->relationshipsData(), std::nullopt);
    EXPECT_TRUE(emptyList->relationshipsData()); // an empty list stays as it was
    EXPECT_FALSE(context().hasChanges());

    // With the flag set, the new entry stays unconverted and the count stays 5. After the reset
    // only this entry is added, because A's first list was cleared when it was converted.
    a->setRelationships({legacy(c, "enemy")});
    RelationshipMigrationService::migrateIfNeeded(context(), *settings);
    EXPECT_EQ(relationships().size(), 5u); // the flag holds
    RelationshipMigrationService::resetMigrationFlag(*settings);
    RelationshipMigrationService::migrateIfNeeded(context(), *settings);
    EXPECT_EQ(relationships().size(), 6u);
}

} // namespace relationship_migration_service_tests

using namespace relationship_migration_service_tests;
