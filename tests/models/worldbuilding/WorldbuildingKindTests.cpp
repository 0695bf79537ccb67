/*
 * Checks the contract between the worldbuilding records' typed values and the text or JSON stored
 * behind them. A view reads and writes an enum through a raw string field of the same record, so
 * the tests write on one side and read on the other. Expected texts, case counts and defaults are
 * spelled out here instead of being taken from the models, so a changed raw value or default makes
 * a test fail. Record defaults are compared as JSON, limited to the fields that a row names. The
 * connection tests also rely on object lifetime, since a link leaves its series' list when it is
 * destroyed.
 */
#include "WorldbuildingTestSupport.h"

#include <QSet>

#include <unordered_set>

using namespace mirefell;
using test::storedJson;

namespace {

// A record made by its initializer holds the kind's default; any text that is not exactly a raw
// value (other letter case, a label, a case name, spaces, nothing) reads as that default and stays
// stored as it is; every case written stores its raw value and reads back.
template <class R, class E>
void expectKind(const char* name, worldbuilding::Kind<E> R::*view, store::Field<QString> R::*raw, E expectedDefault,
                std::size_t caseCount, QStringList unknown = {})
{
    // All kinds run through the same lines below, so the trace is what tells which call failed.
    SCOPED_TRACE(name);
    // One record serves the whole function. The checks of the initial value must therefore come
    // before the loops, which overwrite the raw field.
    R record;
    // The count is written out at each call, so adding or removing an enum case fails here until
    // the call is updated as well.
    EXPECT_EQ(allCases<E>().size(), caseCount);
    EXPECT_EQ((record.*raw)(), toRaw(expectedDefault));
    EXPECT_EQ((record.*view)(), expectedDefault);
    unknown << QString() << QStringLiteral("no such kind");
    for (E value : allCases<E>()) {
        // Variants of the default's own text would read as the default even if matching were
        // lenient, so they would prove nothing.
        if (value == expectedDefault)
            continue;
        // For postApocalyptic this adds "POST_APOCALYPTIC" and "post_apocalyptic " with a trailing
        // space. The upper-case variant relies on raw values holding at least one lower-case
        // letter; otherwise it would be a valid raw value and the fallback check would fail.
        unknown << toRaw(value).toUpper() << toRaw(value) + QLatin1Char(' ');
        // A label spelled exactly like the raw value is a known text and would not fall back, so
        // it must stay out of the list.
        if (displayName(value) != toRaw(value))
            unknown << displayName(value);
    }
    for (const QString& text : unknown) {
        // The text goes in through the raw field, as a stored value would, because the view can
        // only write known cases.
        record.*raw = text;
        EXPECT_EQ((record.*view)(), expectedDefault) << text.toStdString();
        // Checked after the view has been read: falling back must not write the default over the
        // stored text. With "no such kind" in eraTypeRaw the view gives medieval and the field
        // still holds "no such kind".
        EXPECT_EQ((record.*raw)(), text);
    }
    // The default is included this time. The field still holds the last unknown text, so even
    // writing the default has to replace something.
    for (E value : allCases<E>()) {
        record.*view = value;
        EXPECT_EQ((record.*raw)(), toRaw(value));
        EXPECT_EQ((record.*view)(), value);
    }
}

// Only the key names of the second argument matter; its values are ignored. This lets a row list
// just the fields it cares about, and new fields on a record do not break it.
json::Json subset(const store::Record& record, const json::Json& keys)
{
    // Going through text puts the record's values through the same parser as the expected literal.
    const json::Json all = json::Json::parse(record.toJson().dump());
    json::Json picked = json::Json::object();
    // A missing key gets a marker string, not null. Otherwise a misspelt name in a row that
    // expects null, such as "worldSettingId":null, would pass unnoticed.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        picked[it.key()] = all.contains(it.key()) ? all[it.key()] : json::Json("<no such field>");
    return picked;
}

} // namespace

// Every kind with its number of cases and its default, which is the raw field's value at
// creation and what any unknown stored text reads as (often not the first case).
TEST(WorldbuildingKinds, FallBackToTheirOwnDefaultCase)
{
    // The view and the raw field must be a matching pair. The compiler cannot check this, because
    // every raw field has the same type; a wrong pair shows up as a failed default check.
    expectKind("government", &Culture::governmentType, &Culture::governmentTypeRaw, GovernmentType::monarchy, 15);
    expectKind("faction type", &Faction::factionType, &Faction::factionTypeRaw, FactionType::political, 14);
    expectKind("faction status", &Faction::status, &Faction::statusRaw, FactionStatus::stable, 7);
    expectKind("region", &GeographicRegion::regionType, &GeographicRegion::regionTypeRaw, RegionType::country, 17);
    expectKind("climate", &GeographicRegion::climateType, &GeographicRegion::climateTypeRaw, ClimateType::temperate, 11,
               {"desert"});
    // The extra text is the case name. The generated variants are built from the raw value
    // "post_apocalyptic" and the label, so they do not cover this spelling.
    expectKind("era", &HistoricalEra::eraType, &HistoricalEra::eraTypeRaw, EraType::medieval, 16, {"postApocalyptic"});
    expectKind("family", &Language::family, &Language::familyRaw, LanguageFamily::constructed, 11);
    expectKind("writing system", &Language::writingSystem, &Language::writingSystemRaw, WritingSystemType::alphabetic, 11);
    expectKind("language status", &Language::status, &Language::statusRaw, LanguageStatus::common, 9);
    expectKind("genre", &WorldSetting::genre, &WorldSetting::genreRaw, WorldGenre::fantasy, 10, {"scienceFiction"});
    expectKind("scale", &WorldSetting::scale, &WorldSetting::scaleRaw, WorldScale::regional, 7, {"multi-world"});
    expectKind("magic source", &MagicSystem::sourceType, &MagicSystem::sourceTypeRaw, MagicSourceType::innate, 11);
    expectKind("magic rarity", &MagicSystem::rarity, &MagicSystem::rarityRaw, MagicRarity::uncommon, 6);
    expectKind("religion", &Religion::religionType, &Religion::religionTypeRaw, ReligionType::polytheistic, 13);
    expectKind("species type", &Species::type, &Species::typeRaw, SpeciesType::humanoid, 13);
    expectKind("species origin", &Species::origin, &Species::originRaw, SpeciesOrigin::natural, 11);
    // Both case names differ from their raw values, "animal" and "hive_mind", and so must read as
    // sapient.
    expectKind("intelligence", &Species::intelligence, &Species::intelligenceRaw, IntelligenceLevel::sapient, 9,
               {"animalLevel", "hiveMind"});
    expectKind("species rarity", &Species::rarity, &Species::rarityRaw, SpeciesRarity::common, 8, {"veryRare"});
    expectKind("technology level", &Technology::level, &Technology::levelRaw, TechnologyLevel::medieval, 11,
               {"earlyModern"});
    expectKind("technology category", &Technology::category, &Technology::categoryRaw, TechnologyCategory::other, 13);
    expectKind("lore type", &WorldLore::loreType, &WorldLore::loreTypeRaw, LoreType::legend, 13);
    expectKind("veracity", &WorldLore::veracity, &WorldLore::veracityRaw, LoreVeracity::uncertain, 8, {"deliberateLie"});
    // Source and target share one enum but are stored in separate fields, so each pair is checked
    // by itself.
    expectKind("connection source", &WorldbuildingConnection::sourceType, &WorldbuildingConnection::sourceTypeRaw,
               WorldbuildingNodeType::culture, 13, {"magicSystem"});
    expectKind("connection target", &WorldbuildingConnection::targetType, &WorldbuildingConnection::targetTypeRaw,
               WorldbuildingNodeType::culture, 13);
    expectKind("connection type", &WorldbuildingConnection::connectionType, &WorldbuildingConnection::connectionTypeRaw,
               ConnectionType::related, 27, {"dependsOn"});
    expectKind("strength", &WorldbuildingConnection::strength, &WorldbuildingConnection::strengthRaw,
               ConnectionStrength::moderate, 4);
}

// The raw values, labels, icons and colours that differ from their case names or are shared.
TEST(WorldbuildingKinds, KeepTheirIrregularRawValuesAndLabels)
{
    // The actual text is computed while the table is built, which lets one table mix functions and
    // enums of different types.
    struct Case {
        QString actual;
        const char* expected;
    };
    const std::vector<Case> cases{
        {toRaw(EraType::postApocalyptic), "post_apocalyptic"},
        {toRaw(WorldGenre::scienceFiction), "science_fiction"},
        {toRaw(WorldScale::multiWorld), "multi_world"},
        {toRaw(IntelligenceLevel::animalLevel), "animal"},
        {toRaw(IntelligenceLevel::hiveMind), "hive_mind"},
        {toRaw(SpeciesRarity::veryRare), "very_rare"},
        {toRaw(TechnologyLevel::earlyModern), "early_modern"},
        {toRaw(LoreVeracity::deliberateLie), "deliberate_lie"},
        {toRaw(ConnectionType::nativeSpecies), "native_species"},
        {toRaw(WorldbuildingNodeType::worldSetting), "world_setting"},
        {displayName(GovernmentType::hive), "Hive Mind"},
        {displayName(ReligionType::cultic), "Cult"},
        {displayName(ReligionType::mystery), "Mystery Religion"},
        {icon(ReligionType::mystery), "questionmark.circle.fill"},
        {displayName(LanguageStatus::dead), "Dead/Extinct"},
        {displayName(TechnologyLevel::magical), "Magitech"},
        {displayName(WritingSystemType::none), "None (Oral Only)"},
        {displayName(ConnectionType::related), "Related to"},
        {colorName(LanguageStatus::forbidden), "red"},
        {colorName(LanguageStatus::endangered), "red"},
        {colorName(LoreType::secret), "gray"},
        {colorName(LoreType::other), "gray"},
        {colorName(SpeciesRarity::unique), "gold"},
        {colorName(WorldbuildingNodeType::timeline), "mint"},
        {colorName(ConnectionType::allies), "teal"},
        {colorName(FactionType::noble), "indigo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    // Pins the order of the cases too: common is the default for a language's status, yet it
    // stands second.
    EXPECT_EQ(allCases<LanguageStatus>()[1], LanguageStatus::common);
}

// What each record's initializer sets and what its own fields start as.
TEST(WorldbuildingKinds, RecordsStartWithTheirOwnValues)
{
    // Each row makes its record through a function returning the base type, since the rows build
    // different classes. The lambdas that capture doc by reference run while it is still in scope.
    struct Case {
        std::function<std::unique_ptr<store::Record>()> make;
        const char* expected;
    };
    const QString doc = QStringLiteral("DOC-1");
    const std::vector<Case> cases{
        {[&] { return std::make_unique<Culture>(QString(), GovernmentType::monarchy, doc); },
         R"({"name":"","governmentTypeRaw":"monarchy","documentId":"DOC-1","worldSettingId":null,"series":null})"},
        {[] { return std::make_unique<Faction>(QStringLiteral("Veil")); },
         R"({"name":"Veil","factionTypeRaw":"political","statusRaw":"stable","secrecyLevel":1,"documentId":null})"},
        {[&] { return std::make_unique<GeographicRegion>(QStringLiteral("Mire"), RegionType::forest, doc); },
         R"({"regionTypeRaw":"forest","climateTypeRaw":"temperate","displayOrder":0,"parentRegionId":null})"},
        {[&] { return std::make_unique<HistoricalEra>(QString(), EraType::medieval, doc); },
         R"({"name":"","eraTypeRaw":"medieval","timelineOrder":0,"isCurrentEra":false,"documentId":"DOC-1"})"},
        {[&] { return std::make_unique<Language>(QStringLiteral("Veli"), LanguageFamily::musical, doc); },
         R"({"name":"Veli","familyRaw":"musical","writingSystemRaw":"alphabetic","statusRaw":"common","documentId":"DOC-1"})"},
        {[] { return std::make_unique<WorldSetting>(); },
         R"({"name":"Untitled World","genreRaw":"fantasy","scaleRaw":"regional","documentId":null})"},
        {[] { return std::make_unique<MagicSystem>(); },
         R"({"name":"","sourceTypeRaw":"innate","rarityRaw":"uncommon","hardnessScale":50})"},
        {[] { return std::make_unique<Religion>(); },
         R"({"name":"","religionTypeRaw":"polytheistic","isOrganized":true,"isDominant":false})"},
        {[] { return std::make_unique<Species>(QStringLiteral("Selkie")); },
         R"({"typeRaw":"humanoid","originRaw":"natural","intelligenceRaw":"sapient","rarityRaw":"common","isPlayable":true})"},
        {[&] { return std::make_unique<Technology>(QStringLiteral("Pump"), TechnologyLevel::earlyModern, TechnologyCategory::magical, doc); },
         R"({"name":"Pump","levelRaw":"early_modern","categoryRaw":"magical","documentId":"DOC-1"})"},
        {[&] { return std::make_unique<WorldLore>(QString(), LoreType::legend, doc); },
         R"({"title":"","loreTypeRaw":"legend","veracityRaw":"uncertain","isCommonKnowledge":true,"isPlotRelevant":false})"},
        {[] {
             // Relation and strength are left out, so the row shows their defaults, related and
             // moderate. The two-way flag is true because related is a symmetric relation.
             return std::make_unique<WorldbuildingConnection>(WorldbuildingNodeType::region, "R1", "Mire",
                                                              WorldbuildingNodeType::faction, "F1", "Veil");
         },
         R"({"sourceTypeRaw":"region","sourceId":"R1","sourceName":"Mire","targetTypeRaw":"faction","targetId":"F1",
             "targetName":"Veil","connectionTypeRaw":"related","strengthRaw":"moderate","isBidirectional":true,
             "connectionDescription":null,"notes":null})"},
    };
    for (const Case& c : cases) {
        const auto record = c.make();
        const json::Json expected = json::Json::parse(c.expected);
        // The expected object is also the list of keys to pick, so both sides hold the same keys
        // and differ only in values.
        EXPECT_EQ(subset(*record, expected), expected) << record->recordType().name().toStdString();
    }
}

// A connection is two-way exactly for the symmetric relations, as made; later relation changes
// keep the flag. Graph nodes are one per entity id; line widths grow with strength.
TEST(WorldbuildingKinds, ConnectionsTakeTheirTwoWayFlagFromTheRelation)
{
    // Five of the 27 relations are symmetric. The list is kept here so that isDirectional and the
    // initializer are both checked against something independent of them.
    const std::vector<ConnectionType> symmetric{ConnectionType::related, ConnectionType::borders, ConnectionType::allies,
                                                ConnectionType::enemies, ConnectionType::trades};
    // Declared outside the loop so that it outlives every link, each of which is destroyed at the
    // end of its pass.
    WritingSeries series;
    for (ConnectionType type : allCases<ConnectionType>()) {
        WorldbuildingConnection link(WorldbuildingNodeType::culture, "C", "Culture", WorldbuildingNodeType::religion, "R",
                                     "Faith", type, ConnectionStrength::critical, std::nullopt, &series);
        const bool twoWay = std::find(symmetric.begin(), symmetric.end(), type) != symmetric.end();
        EXPECT_EQ(isDirectional(type), !twoWay) << toRaw(type).toStdString();
        EXPECT_EQ(link.isBidirectional(), twoWay) << toRaw(type).toStdString();
        // Critical is not the default strength, so this shows that the argument was stored.
        EXPECT_EQ(link.strengthRaw(), QStringLiteral("critical"));
        EXPECT_TRUE(series.sharedConnections.contains(&link));
    }
    EXPECT_TRUE(series.sharedConnections.isEmpty()); // each left the list when it went

    WorldbuildingConnection border(WorldbuildingNodeType::region, "A", "North", WorldbuildingNodeType::region, "B",
                                   "South", ConnectionType::borders);
    // Governs is directional, but the flag was set from borders and stays true. After such a
    // change the flag and isDirectional disagree, so neither can stand in for the other.
    border.connectionType = ConnectionType::governs;
    EXPECT_TRUE(border.isBidirectional());
    EXPECT_EQ(border.connectionTypeRaw(), QStringLiteral("governs"));

    EXPECT_EQ(lineWidth(ConnectionStrength::weak), 1.0);
    EXPECT_EQ(lineWidth(ConnectionStrength::moderate), 2.0);
    EXPECT_EQ(lineWidth(ConnectionStrength::strong), 3.0);
    EXPECT_EQ(lineWidth(ConnectionStrength::critical), 4.0);

    const WorldbuildingNode node("X", "Mire", WorldbuildingNodeType::region);
    // Differs from the first node in name, type, position and count, and shares only the id, which
    // alone decides equality.
    const WorldbuildingNode moved("X", "Renamed", WorldbuildingNodeType::era, QPointF(3, 4), 7);
    EXPECT_EQ(node, moved);
    EXPECT_EQ(node.connectionCount, 0);
    EXPECT_FALSE(node.position);
    // Three nodes go in and two remain, X and Y. Y has the same name and type as the first node,
    // so only its id sets it apart.
    EXPECT_EQ(QSet<WorldbuildingNode>({node, moved, WorldbuildingNode("Y", "Mire", WorldbuildingNodeType::region)}).size(), 2);
    // QSet and the standard set look up different hash functions, and both must agree with
    // equality by id. A hash that included the name could keep X twice.
    EXPECT_EQ((std::unordered_set<WorldbuildingNode>{node, moved}).size(), 1u);

    // Built after the relation was changed, so the edge reports governs, not the borders the
    // connection was made with.
    const WorldbuildingEdge edge(border.id(), border.sourceId(), border.targetId(), border.connectionType(),
                                 border.strength(), border.isBidirectional(), border.connectionDescription());
    EXPECT_EQ(edge.targetId(), QStringLiteral("B"));
    EXPECT_EQ(edge.connectionType(), ConnectionType::governs);
    EXPECT_EQ(edge.description(), std::nullopt);
}

// The geography section's one snake-case key is read only as written; a camel-case spelling is
// ignored on reading and dropped by the next write.
TEST(WorldbuildingKinds, GeographyKeepsItsSnakeCaseKey)
{
    GeographicRegion region;
    region.geographyData = QByteArray(R"({"bodiesOfWater":["Mire"],"terrain":["fen"]})");
    // Must stop the test on failure, because the lines below dereference the value.
    ASSERT_TRUE(region.geography());
    EXPECT_EQ(region.geography()->bodies_of_water, std::nullopt);
    // The callback edits the decoded value, which is then encoded back into the bytes. The terrain
    // was decoded and so survives, while the camel-case key never reached the struct and is gone
    // from the result.
    region.geography.modify([](std::optional<GeographyDetails>& g) { g->bodies_of_water = QStringList{"Mire"}; });
    EXPECT_EQ(storedJson(region.geographyData()), json::Json::parse(R"({"bodies_of_water":["Mire"],"terrain":["fen"]})"));
}
