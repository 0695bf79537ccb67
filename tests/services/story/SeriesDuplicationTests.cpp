// Duplicating a series: the copy's title, that every record of the bible comes across with its
// content and with every stored reference pointing at the copies, that the original is left
// exactly as it was, and that a failure leaves nothing behind.
#include "models/story/EntityProfile.h"
#include "models/story/EntityRelationship.h"
#include "models/story/TimelineEvent.h"
#include "models/writing/WritingSeries.h"
#include "services/story/SeriesDuplicationService.h"
#include "services/story/SeriesIdentifierRemapping.h"
#include "support/StoreFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::story;

namespace series_duplication_tests {

// Encodes ids the way the records store their id lists. The optional is dereferenced unchecked,
// and each caller passes at least one id.
QByteArray ids(const QStringList& list)
{
    return *worldbuilding::idListData(list);
}

// A record's stored fields as JSON text, with JSON data fields as their text (so the ids inside
// them show) and without the inverse lists.
QString recordText(const store::Record& record)
{
    auto json = record.toJson();
    // Data fields come out of toJson() as base64, where a search for an id would find nothing, so
    // they are decoded back to text. An unset data field is not a string and stays as it is.
    for (const store::FieldBase* field : record.fields()) {
        if (field->kind() == store::FieldKind::ToMany)
            json.erase(field->name());
        else if (field->kind() == store::FieldKind::Data && json[field->name()].is_string())
            json[field->name()] = QByteArray::fromBase64(QByteArray::fromStdString(json[field->name()].get<std::string>()))
                                      .toStdString();
    }
    return QString::fromStdString(json.dump());
}

// Every record of the store as JSON text, by id.
std::map<QString, QString> storeContents(store::ModelContext& context)
{
    std::map<QString, QString> all;
    // The map is keyed by id alone across all kinds, so the ids have to differ between kinds as
    // well; a repeated id would overwrite the earlier entry.
    const auto add = [&](const auto& records) {
        for (const auto* r : records)
            all[r->id()] = recordText(*r);
    };
    // A kind that is not listed here drops out of every before-and-after comparison without any
    // test failing, so a new kind of bible record needs its own line.
    add(test::fetchAll<WritingSeries>(context));
    add(test::fetchAll<EntityProfile>(context));
    add(test::fetchAll<EntityRelationship>(context));
    add(test::fetchAll<TimelineEvent>(context));
    add(test::fetchAll<WorldSetting>(context));
    add(test::fetchAll<MagicSystem>(context));
    add(test::fetchAll<Culture>(context));
    add(test::fetchAll<Religion>(context));
    add(test::fetchAll<Faction>(context));
    add(test::fetchAll<GeographicRegion>(context));
    add(test::fetchAll<HistoricalEra>(context));
    add(test::fetchAll<Technology>(context));
    add(test::fetchAll<WorldLore>(context));
    add(test::fetchAll<Language>(context));
    add(test::fetchAll<Species>(context));
    add(test::fetchAll<WorldbuildingConnection>(context));
    return all;
}

// SetUp opens an empty store only. saga, bookProfile and the two lists are filled by fillBible(),
// which the title test does without.
class SeriesDuplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        container = test::openModelStore(storePath());
        ASSERT_TRUE(container);
    }
    store::ModelContext& context() { return container->mainContext(); }
    QString storePath() const { return root.filePath(QStringLiteral("store.sqlite")); }

    // Returns the record it was given so that a create() call can be wrapped in place. It reads
    // saga, which therefore has to be set before the first use.
    template <class T>
    T* inBible(T* record)
    {
        record->series = saga;
        return record;
    }

    // A bible with every kind, referring to each other through every kind of reference field.
    void fillBible(int scale)
    {
        // The references below reach up to profiles[6] and events[1], so scale must be at least 7.
        // The tests use 40 and 8.
        saga = context().create<WritingSeries>(QStringLiteral("Saga"));
        saga->subtitle = std::optional<QString>(QStringLiteral("Tides"));
        auto* book = context().create<Manuscript>(QStringLiteral("Book"));
        book->series = saga;
        book->documentId = std::optional<QString>(QStringLiteral("DOC-1"));
        // The fixed seed gives the same links on each run, so a failure can be repeated.
        QRandomGenerator random(11);
        for (int i = 0; i < scale; ++i) {
            // Indexes 0, 3 and 6 become locations and the others up to 7 characters, which suits
            // the location and character fields filled in below.
            auto* p = inBible(context().create<EntityProfile>(i % 3 ? EntityType::character : EntityType::location,
                                                             QStringLiteral("Person %1").arg(i)));
            profiles.push_back(p);
        }
        // This profile has no series, only the book's document id. The bible reaches it through
        // the two relationships below, once as target and once as source.
        bookProfile = context().create<EntityProfile>(EntityType::character, QStringLiteral("Stranger"), QStringLiteral("DOC-1"));
        // A second loop is needed because each profile names the next one, which has to exist
        // first. The last names the first: with a scale of 8, index 7 gives (7 + 1) % 8 = 0.
        for (int i = 0; i < scale; ++i) {
            EntityRelationshipData legacy;
            legacy.targetEntityId = profiles[(i + 1) % scale]->id();
            legacy.relationshipType = QStringLiteral("friend");
            profiles[i]->relationshipsData = store::encoded(std::vector<EntityRelationshipData>{legacy});
        }
        // Both ends are drawn independently, so a profile may be linked to itself and a pair may
        // occur twice. Neither may be dropped by the duplication, as the number of copied
        // relationships is checked.
        for (int i = 0; i < scale * 2; ++i) {
            auto* r = inBible(context().create<EntityRelationship>(profiles[random.bounded(scale)],
                                                                  profiles[random.bounded(scale)], RelationshipType::ally));
            r->customType = std::optional<QString>(QStringLiteral("sworn"));
        }
        inBible(context().create<EntityRelationship>(profiles[0], bookProfile, RelationshipType::enemy));
        inBible(context().create<EntityRelationship>(bookProfile, profiles[1], RelationshipType::rival));
        inBible(context().create<EntityRelationship>(profiles[0], nullptr, RelationshipType::rival)); // left out

        for (int i = 0; i < scale; ++i) {
            auto* e = inBible(context().create<TimelineEvent>(QStringLiteral("Event %1").arg(i), StoryEventType::battle));
            e->locationId = std::optional<QString>(profiles[0]->id());
            // The repeated id and the id from outside the bible check that rewriting keeps the
            // order and the repetitions and leaves unknown ids alone.
            e->participantIdsData = ids({profiles[1]->id(), QStringLiteral("elsewhere"), profiles[1]->id()});
            events.push_back(e);
        }
        // Names are distinct within each kind, because the test later pairs the copies with their
        // originals by name or title.
        auto* world = inBible(context().create<WorldSetting>(QStringLiteral("The Vale")));
        auto* magic = inBible(context().create<MagicSystem>(QStringLiteral("Tidecraft")));
        auto* culture = inBible(context().create<Culture>(QStringLiteral("Vale Folk")));
        auto* otherCulture = inBible(context().create<Culture>(QStringLiteral("Hill Folk")));
        auto* religion = inBible(context().create<Religion>(QStringLiteral("The Tide")));
        auto* faction = inBible(context().create<Faction>(QStringLiteral("Wardens")));
        auto* rival = inBible(context().create<Faction>(QStringLiteral("Raiders")));
        auto* region = inBible(context().create<GeographicRegion>(QStringLiteral("Lowlands")));
        auto* child = inBible(context().create<GeographicRegion>(QStringLiteral("Marsh")));
        auto* era = inBible(context().create<HistoricalEra>(QStringLiteral("Age of Salt")));
        auto* tech = inBible(context().create<Technology>(QStringLiteral("Sluice")));
        auto* lore = inBible(context().create<WorldLore>(QStringLiteral("The Drowning")));
        auto* language = inBible(context().create<Language>(QStringLiteral("Valespeak")));
        auto* parentLanguage = inBible(context().create<Language>(QStringLiteral("Old Vale")));
        auto* species = inBible(context().create<Species>(QStringLiteral("Marshfolk")));
        auto* ancestor = inBible(context().create<Species>(QStringLiteral("Firstfolk")));

        world->linkedMagicSystemIds = ids({magic->id()});
        world->linkedCultureIds = ids({culture->id(), QStringLiteral("elsewhere"), culture->id()});
        world->linkedFactionIds = ids({faction->id()});
        world->linkedRegionIds = ids({region->id()});
        world->linkedEraIds = ids({era->id()});
        // The setting and the magic system refer to each other, so whichever is copied first
        // refers to a copy that does not exist yet. The references can be rewritten only once both
        // copies are there.
        magic->worldSettingId = std::optional<QString>(world->id());
        magic->linkedEntityIds = ids({profiles[2]->id()});
        culture->worldSettingId = std::optional<QString>(world->id());
        culture->linkedReligionIds = ids({religion->id()});
        culture->linkedCharacterIds = ids({profiles[1]->id()});
        culture->linkedLocationIds = ids({profiles[0]->id()});
        // Here the ids are the keys of a dictionary. The culture's id has to be replaced, while
        // "x" is no known id and has to stay with its value.
        culture->foreignRelations = QByteArray("{\"" + otherCulture->id().toUtf8() + "\":\"wary\",\"x\":\"y\"}");
        otherCulture->foreignRelations = QByteArray("[\"plain\",\"list\"]"); // kept byte for byte
        religion->linkedCultureIds = ids({culture->id()});
        // Text that is not JSON has to reach the copy unchanged and must not make the duplication
        // fail.
        religion->interfaithRelations = QByteArray("not json");
        faction->headquartersLocationId = std::optional<QString>(profiles[0]->id());
        faction->linkedReligionIds = ids({religion->id()});
        FactionRelation relation;
        relation.targetFactionId = rival->id();
        relation.targetFactionName = QStringLiteral("Raiders");
        relation.relationshipType = QStringLiteral("war");
        // Starts as a copy of the first relation, so only the target's id and name differ. That id
        // is not in the bible and has to be kept.
        FactionRelation outside = relation;
        outside.targetFactionId = QStringLiteral("elsewhere");
        outside.targetFactionName = QStringLiteral("Far Off");
        faction->relations = std::vector<FactionRelation>{relation, outside};
        region->rulingFactionId = std::optional<QString>(faction->id());
        region->linkedChildRegionIds = ids({child->id()});
        // The region lists its child and the child names its parent, so this pair too refers both
        // ways.
        child->parentRegionId = std::optional<QString>(region->id());
        child->linkedLocationIds = ids({profiles[3]->id()});
        era->linkedTimelineEventIds = ids({events[0]->id()});
        era->keyFigures = ids({profiles[4]->id()});
        MajorEraEvent major;
        major.name = QStringLiteral("Flood");
        major.linkedTimelineEventId = events[1]->id();
        major.participants = QStringList{QStringLiteral("Everyone")};
        // This event has no linked timeline event, which has to remain so in the copy. Beside it,
        // "Everyone" among the participants of the first event is plain text and not an id.
        MajorEraEvent unlinked;
        unlinked.name = QStringLiteral("Quiet");
        era->majorEvents = std::vector<MajorEraEvent>{major, unlinked};
        tech->accessibleTo = ids({faction->id()});
        tech->usedInRegions = ids({region->id()});
        tech->linkedItemIds = ids({profiles[5]->id()});
        lore->tellerIds = ids({profiles[6]->id()});
        lore->linkedEraIds = ids({era->id()});
        language->parentLanguageId = std::optional<QString>(parentLanguage->id());
        language->relatedLanguageIds = ids({parentLanguage->id()});
        species->primaryLanguageId = std::optional<QString>(language->id());
        species->primaryReligionId = std::optional<QString>(religion->id());
        species->ancestorSpeciesId = std::optional<QString>(ancestor->id());
        species->linkedRegionIds = QByteArray("[1,2]"); // not ids: kept as it is

        // The names are passed apart from the ids because a connection stores its own copy of each
        // name, which can differ from the record's present one.
        auto connect = [&](WorldbuildingNodeType st, const QString& s, const QString& sn, WorldbuildingNodeType tt,
                           const QString& t, const QString& tn) {
            auto* connection = context().create<WorldbuildingConnection>(st, s, sn, tt, t, tn, ConnectionType::allies,
                                                                         ConnectionStrength::strong, std::nullopt);
            connection->series = saga;
        };
        // The faction is really called Wardens. The outdated name lets the test see that the
        // copied connection takes the name from the copied record.
        connect(WorldbuildingNodeType::faction, faction->id(), QStringLiteral("Old Name"), WorldbuildingNodeType::culture,
                culture->id(), QStringLiteral("Vale Folk"));
        connect(WorldbuildingNodeType::culture, culture->id(), QStringLiteral("Vale Folk"), WorldbuildingNodeType::faction,
                QStringLiteral("elsewhere"), QStringLiteral("Far Off"));
        // A failed assertion here returns from this function alone, and the calling test runs on
        // with whatever was set up.
        ASSERT_TRUE(context().save());
    }

    QTemporaryDir root;
    std::unique_ptr<store::ModelContainer> container;
    WritingSeries* saga = nullptr;
    EntityProfile* bookProfile = nullptr;
    std::vector<EntityProfile*> profiles;
    std::vector<TimelineEvent*> events;
};

TEST_F(SeriesDuplication, TheCopyIsTitledAfterTheOriginalUnderAFreeName)
{
    SeriesDuplicationService service(context());
    // The title is trimmed before the suffix is added, so the expected result is "Saga Copy"
    // without the space or the line break.
    auto* s = context().create<WritingSeries>(QStringLiteral(" Saga\n"));
    const auto title = [&](const QString& of) { return *service.makeDuplicateTitle(of); };
    EXPECT_EQ(title(s->title()), QStringLiteral("Saga Copy"));
    // Blanks and case do not make a title free: this one takes "Saga Copy", so the count starts at
    // 2.
    context().create<WritingSeries>(QStringLiteral("  saga copy "));
    EXPECT_EQ(title(s->title()), QStringLiteral("Saga Copy 2"));
    context().create<WritingSeries>(QStringLiteral("Saga Copy 2"));
    EXPECT_EQ(title(s->title()), QStringLiteral("Saga Copy 3"));
    // An existing suffix is not recognised or counted up; a copy of a copy simply gets another
    // "Copy".
    EXPECT_EQ(title(QStringLiteral("Saga Copy")), QStringLiteral("Saga Copy Copy"));
    EXPECT_EQ(title(QStringLiteral("  ")), QStringLiteral("Untitled Series Copy"));
    // A canonically equal spelling is a taken title.
    context().create<WritingSeries>(QStringLiteral("Cafe\u0301 Copy"));
    EXPECT_EQ(title(QStringLiteral("Caf\u00e9")), QStringLiteral("Caf\u00e9 Copy 2"));

    // With "Saga Copy" and "Saga Copy 2" taken, the series is saved under number 3. It has no
    // bible records, which is no error, and nothing is left pending although the test itself calls
    // no save.
    const auto empty = service.duplicate(*s);
    ASSERT_TRUE(empty);
    EXPECT_EQ((*empty)->title(), QStringLiteral("Saga Copy 3"));
    EXPECT_EQ((*empty)->bookCount(), 0);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(SeriesDuplication, EveryRecordComesAcrossWithItsReferencesPointingAtTheCopies)
{
    fillBible(40);
    // The snapshot has to be taken before the duplication, since it serves both as proof that the
    // old records are unchanged and as the expected content of the copies.
    const auto before = storeContents(context());

    SeriesDuplicationService service(context());
    const auto duplicated = service.duplicate(*saga);
    ASSERT_TRUE(duplicated) << duplicated.error().description().toStdString();
    WritingSeries* copy = *duplicated;
    EXPECT_EQ(copy->title(), QStringLiteral("Saga Copy"));
    EXPECT_EQ(copy->subtitle(), QStringLiteral("Tides"));
    // The saga has one book, and books are not part of the copy.
    EXPECT_EQ(copy->bookCount(), 0);

    // The original records are exactly as they were, in memory and on disk.
    auto after = storeContents(context());
    // Looks up the old ids only, so the new copies do not disturb it. A record that had vanished
    // would read as empty text and fail too.
    for (const auto& [id, json] : before)
        EXPECT_EQ(after[id], json) << id.toStdString();
    auto reopened = test::openModelStore(storePath());
    auto onDisk = storeContents(reopened->mainContext());
    // Comparing the whole maps also covers the new copies: what is in memory has to be on disk,
    // with nothing more and nothing less.
    EXPECT_EQ(onDisk, after);

    // Old id -> new id, read back from the store: every bible record and the one book profile a
    // relationship reaches.
    WritingSeries* stored = nullptr;
    for (WritingSeries* s : test::fetchAll<WritingSeries>(reopened->mainContext()))
        if (s->id() == copy->id())
            stored = s;
    ASSERT_TRUE(stored);
    // The extra profile is the stranger from the book, copied into the new bible because
    // relationships there need it.
    EXPECT_EQ(stored->sharedProfiles.size(), profiles.size() + 1);
    EXPECT_EQ(stored->sharedTimelineEvents.size(), events.size());
    // One fewer than in the original, as the relationship without a target is left out.
    EXPECT_EQ(stored->sharedEntityRelationships.size(), saga->sharedEntityRelationships.size() - 1);
    EXPECT_EQ(stored->sharedConnections.size(), 2u);
    EXPECT_EQ(stored->sharedRegions.size(), 2u);

    QHash<QString, QString> newToOld;
    // Matches each copy to its original by name or title and records the ids. A copy must match
    // exactly one original; with equal names the map would hold the wrong pairs and the content
    // checks below would mean nothing.
    const auto pair = [&](const auto& olds, const auto& news, auto key) {
        ASSERT_EQ(olds.size(), news.size());
        for (const auto* n : news) {
            int matches = 0;
            for (const auto* o : olds)
                if (key(*o) == key(*n)) {
                    newToOld.insert(n->id(), o->id());
                    ++matches;
                }
            EXPECT_EQ(matches, 1) << key(*n).toStdString();
        }
    };
    const auto name = [](const auto& r) { return r.name(); };
    const auto title = [](const auto& r) { return r.title(); };
    // This is a list of its own, so adding the stranger does not touch the series. Without it the
    // sizes would differ by one and pair() would stop.
    auto oldProfiles = saga->sharedProfiles();
    oldProfiles.push_back(bookProfile);
    pair(oldProfiles, stored->sharedProfiles(), name);
    pair(saga->sharedTimelineEvents(), stored->sharedTimelineEvents(), title);
    pair(saga->sharedWorldSettings(), stored->sharedWorldSettings(), name);
    pair(saga->sharedMagicSystems(), stored->sharedMagicSystems(), name);
    pair(saga->sharedCultures(), stored->sharedCultures(), name);
    pair(saga->sharedReligions(), stored->sharedReligions(), name);
    pair(saga->sharedFactions(), stored->sharedFactions(), name);
    pair(saga->sharedRegions(), stored->sharedRegions(), name);
    pair(saga->sharedHistoricalEras(), stored->sharedHistoricalEras(), name);
    pair(saga->sharedTechnology(), stored->sharedTechnology(), name);
    pair(saga->sharedLoreEntries(), stored->sharedLoreEntries(), title);
    pair(saga->sharedLanguages(), stored->sharedLanguages(), name);
    pair(saga->sharedSpecies(), stored->sharedSpecies(), name);

    // No copy names a copied original any more; with the new ids read back as the old ones each
    // copy holds exactly its original's content.
    const QStringList volatileKeys = {QStringLiteral("id"), QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                                      QStringLiteral("series"), QStringLiteral("documentId"), QStringLiteral("manuscript")};
    // Replaces the ids in the raw text, which also catches those inside decoded data fields. Both
    // sides are then parsed, stripped and written out alike, so only a real difference in content
    // remains.
    auto comparable = [&](const QString& json, bool translate) {
        QString text = json;
        if (translate)
            for (auto it = newToOld.cbegin(); it != newToOld.cend(); ++it)
                text.replace(it.key(), it.value());
        auto parsed = json::Json::parse(text.toStdString());
        for (const QString& key : volatileKeys)
            parsed.erase(key.toStdString());
        return parsed.dump();
    };
    // Iterating over a QHash yields its values, so this set holds the old ids and not the new
    // ones.
    const auto reverseOld = QSet<QString>(newToOld.cbegin(), newToOld.cend());
    // Each copy is searched for every old id, not just its own, so a single reference left
    // pointing into the old bible is caught wherever it is stored. At a scale of 40 there are 97
    // copies to go through.
    for (auto it = newToOld.cbegin(); it != newToOld.cend(); ++it) {
        const QString copyJson = onDisk[it.key()];
        for (const QString& oldId : reverseOld)
            EXPECT_FALSE(copyJson.contains(oldId)) << copyJson.toStdString();
        EXPECT_EQ(comparable(copyJson, true), comparable(before.at(it.value()), false)) << copyJson.toStdString();
    }

    // Relationships join the profile copies; the book profile was copied once for both of its.
    for (const EntityRelationship* r : stored->sharedEntityRelationships()) {
        ASSERT_TRUE(r->sourceProfile() && r->targetProfile());
        // Both pointers come from the reopened container, so comparing them is meaningful. The
        // copy returned by duplicate() lives in another context and would not compare equal.
        EXPECT_EQ(r->sourceProfile()->series(), stored);
        EXPECT_EQ(r->targetProfile()->series(), stored);
    }
    // Connections: copied ends get the copies' ids and current names; an outside end is kept.
    for (const WorldbuildingConnection* c : stored->sharedConnections()) {
        EXPECT_TRUE(newToOld.contains(c->sourceId()));
        // Tells the two connections apart. The one between copied records was stored with "Old
        // Name" and has to read "Wardens" now.
        if (c->targetId() == QStringLiteral("elsewhere"))
            EXPECT_EQ(c->targetName(), QStringLiteral("Far Off"));
        else
            EXPECT_EQ(c->sourceName(), QStringLiteral("Wardens"));
    }
}

TEST_F(SeriesDuplication, AFailureKeepsTheSeriesAndTheCopiesSavedSoFar)
{
    fillBible(8);
    const auto before = storeContents(context());
    // Finds the unfinished copy by title, since a failed duplication returns no pointer to it.
    // Gives null when there is none.
    const auto seriesTitled = [](store::ModelContext& c, const QString& title) -> WritingSeries* {
        for (WritingSeries* s : test::fetchAll<WritingSeries>(c))
            if (s->title() == title)
                return s;
        return nullptr;
    };
    // The old records are untouched by a failed duplication.
    const auto oldRecordsKept = [&](store::ModelContext& c) {
        // Allows for additional records, because a failed run leaves copies behind, and asks only
        // that each old record is present with the same text.
        const auto now = storeContents(c);
        for (const auto& [id, text] : before) {
            const auto it = now.find(id);
            ASSERT_NE(it, now.end()) << text.toStdString();
            EXPECT_EQ(it->second, text);
        }
    };
    SeriesDuplicationService service(context());

    // Refused in the middle of the copies: the profiles, settings and magic systems were copied
    // and saved one by one before the first culture; nothing after it is made.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "CREATE TRIGGER refuse BEFORE INSERT ON Culture "
                                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto failed = service.duplicate(*saga);
    ASSERT_FALSE(failed);
    // The message wraps the series title in a fixed opening and appends the error's own
    // description, where the trigger's text has to show up.
    const QString message = duplicationFailureMessage(saga->title(), failed.error());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn’t duplicate “Saga”. ")));
    EXPECT_TRUE(message.contains(QStringLiteral("refused")));
    EXPECT_FALSE(context().hasChanges()); // nothing left pending for the next save
    {
        // Reads the file afresh to see which copies were saved before the refusal.
        auto reopened = test::openModelStore(storePath());
        store::ModelContext& c = reopened->mainContext();
        oldRecordsKept(c);
        WritingSeries* copy = seriesTitled(c, QStringLiteral("Saga Copy"));
        ASSERT_NE(copy, nullptr);
        // Just the bible's own 8 profiles. The stranger is copied later, when the relationships
        // call for it, and this run did not get that far.
        EXPECT_EQ(copy->sharedProfiles().size(), 8u);
        EXPECT_EQ(copy->sharedWorldSettings().size(), 1u);
        EXPECT_EQ(copy->sharedMagicSystems().size(), 1u);
        EXPECT_TRUE(copy->sharedCultures().empty());
        // Events are copied after the cultures, so the refusal comes before the first of them.
        EXPECT_TRUE(copy->sharedTimelineEvents().empty());
        EXPECT_TRUE(copy->sharedEntityRelationships().empty());
    }

    // Refused at the last save: every copy stays saved, but the relationships, connections and
    // rewritten references of that save are put back.
    ASSERT_TRUE(test::execOnStoreFile(storePath(), "DROP TRIGGER refuse; CREATE TRIGGER refuse BEFORE INSERT ON "
                                                   "WorldbuildingConnection BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The unfinished copy from the first run holds the title "Saga Copy", so this run works under
    // "Saga Copy 2". Both are still in the store when the old records are checked again.
    ASSERT_FALSE(service.duplicate(*saga));
    EXPECT_FALSE(context().hasChanges());
    auto reopened = test::openModelStore(storePath());
    store::ModelContext& c = reopened->mainContext();
    oldRecordsKept(c);
    WritingSeries* copy = seriesTitled(c, QStringLiteral("Saga Copy 2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sharedProfiles().size(), 9u); // with the book profile a relationship reached
    EXPECT_EQ(copy->sharedCultures().size(), 2u);
    EXPECT_EQ(copy->sharedTimelineEvents().size(), saga->sharedTimelineEvents().size());
    EXPECT_TRUE(copy->sharedEntityRelationships().empty());
    EXPECT_TRUE(copy->sharedConnections().empty());
}

TEST(SeriesIdentifierRemapping, RewritersKeepWhatTheyCannotRead)
{
    const IdMap cultures{{QStringLiteral("old"), QStringLiteral("new")}};
    // value_or() turns a missing result into the text "absent", so a rewriter that dropped its
    // data would fail the comparison visibly.
    const auto list = [&](const char* bytes) {
        return remapStringArrayData(QByteArray(bytes), {&cultures}).value_or("absent");
    };
    EXPECT_EQ(list(R"(["old","other","old"])"), QByteArray(R"(["new","other","new"])"));
    EXPECT_EQ(list("[]"), QByteArray("[]"));
    // A list of numbers is valid JSON but holds no ids, so the bytes come back as they were, as
    // they do for text that is not JSON at all.
    EXPECT_EQ(list("[1,2]"), QByteArray("[1,2]"));
    EXPECT_EQ(list("nope"), QByteArray("nope"));
    EXPECT_FALSE(remapStringArrayData(std::nullopt, {&cultures}));
    EXPECT_EQ(remapStringDictionaryKeysData(QByteArray(R"({"old":"a","new":"b"})"), cultures),
              QByteArray(R"({"old":"a","new":"b"})")); // two keys would become one
    EXPECT_EQ(remapStringDictionaryKeysData(QByteArray(R"({"old":"a"})"), cultures), QByteArray(R"({"new":"a"})"));

    // Legacy relationships: only the target id changes; every other member keeps its stored value,
    // a creation date with microseconds included.
    const QByteArray legacy(R"([{"id":"r1","targetEntityId":"old","relationshipType":"friend","bidirectional":true,)"
                            R"("confidence":0.7,"isVerified":false,"createdAt":789123456.123456},)"
                            R"({"id":"r2","targetEntityId":"gone","relationshipType":"ally","bidirectional":false,)"
                            R"("confidence":1.0,"isVerified":true,"createdAt":1.5}])");
    // The expected bytes come from a plain text replacement, so the comparison also covers member
    // order and the spelling of numbers such as 1.0. The second entry's target "gone" is not in
    // the map and stays.
    QByteArray expected = legacy;
    expected.replace(R"("targetEntityId":"old")", R"("targetEntityId":"new")");
    EXPECT_EQ(remapProfileRelationshipData(legacy, cultures), expected);
    // This entry cannot be read as a relationship, so the data is returned unchanged instead of
    // being emptied.
    EXPECT_EQ(remapProfileRelationshipData(QByteArray(R"([{"id":1}])"), cultures), QByteArray(R"([{"id":1}])"));

    // With nothing copied yet the index knows no ids: an unknown id is returned as it is, and a
    // missing one stays missing.
    CopyState state;
    const RemapIndex index(state);
    EXPECT_EQ(index.remapAnyID(std::nullopt), std::nullopt);
    EXPECT_EQ(index.remapAnyID(QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace series_duplication_tests

using namespace series_duplication_tests;
