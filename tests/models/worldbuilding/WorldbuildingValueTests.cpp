/*
 * Tests the JSON form of the worldbuilding value types, first alone and then through the record
 * views that store them. A table of small texts fixes which inputs decode, and a second test fixes
 * what is encoded and what counts as equal. The last test pairs each listed view with its byte
 * field and a literal, writes and checks in memory, saves, opens the file again and runs the same
 * checks on the fetched records. The accessor helper builds both steps of such a pair, so a new
 * view needs only one more row.
 */
#include "support/TestFolders.h"
#include "WorldbuildingTestSupport.h"

#include <functional>

using namespace mirefell;
using test::storedJson;

namespace {

// Reduces decoding to yes or no. Each instance is a plain function with the same signature
// whatever T is, so the table below can hold its address in a function pointer.
template <class T>
bool reads(const char* text)
{
    return json::decode<T>(QByteArray(text)).hasValue();
}

// Gives the value a view of type V should hold for a literal. The literal must decode as that
// type, since the result is taken without a check.
template <class V>
struct ValueOf {
    static V from(const char* literal) { return json::decode<V>(QByteArray(literal)).value(); }
};
// Section views hold an optional because a section may be absent. The literal describes the
// section itself, so it is decoded as S and then wrapped; without this form the general one would
// ask for the optional type to be decoded.
template <class S>
struct ValueOf<std::optional<S>> {
    static std::optional<S> from(const char* literal) { return json::decode<S>(QByteArray(literal)).value(); }
};

// One typed JSON accessor of one record type, with the JSON it must store: every key the value
// type has, spelled as stored.
struct AccessorCase {
    // The address of the type object serves as the key that brings together the cases of one
    // record type, and the object also makes the record.
    const store::RecordType* type;
    const char* literal;
    // Both functions take the base record, which lets cases of different record types sit in one
    // table. Each one casts back to its own type, so it must only be given a record of the type
    // above.
    std::function<void(store::Record&)> write;
    // Run twice per case, once right after the write and once on the record fetched from the
    // reopened file, so it must not change the record.
    std::function<void(store::Record&)> check;
};

// The two member pointers must name a view and the byte field behind it. A view paired with
// another field compiles just as well, and shows up only when the stored JSON is compared.
template <class R, class V, class Coding>
AccessorCase accessor(worldbuilding::JsonView<V, Coding> R::*view, worldbuilding::DataField R::*field, const char* literal)
{
    // The lambdas copy the pointers because they are called long after this function has returned.
    // The literal is kept as a bare pointer, so it has to be a string literal or something else
    // that lives as long as the table.
    return {&R::staticType(), literal,
            [=](store::Record& r) { static_cast<R&>(r).*view = ValueOf<V>::from(literal); },
            [=](store::Record& r) {
                R& record = static_cast<R&>(r);
                // Catches a key that is misspelled or unknown to the value type: decoding ignores
                // it, encoding then leaves it out, and the stored JSON no longer equals the
                // literal. The comparison is by value, so spacing and key order in the literal do
                // not matter.
                EXPECT_EQ(storedJson((record.*field)()), json::Json::parse(literal));
                // Reads back through the view, which the line above does not do, and compares with
                // a value decoded afresh from the literal.
                EXPECT_EQ((record.*view)(), ValueOf<V>::from(literal));
            }};
}

} // namespace

// Required keys must be present with the right type; optional keys may be missing or null but
// not of another type; unknown keys are ignored.
TEST(WorldbuildingValues, DecodeByTheRulesOfRequiredAndOptionalKeys)
{
    // The name is printed when a row fails, and the function pointer fixes the value type the row
    // is decoded as.
    struct Case {
        const char* name;
        bool (*decode)(const char*);
        const char* json;
        bool ok;
    };
    // Most rows change one thing in an otherwise valid text, so a failure points at one rule. A
    // phrase needs id, phrase and actualMeaning: leaving one out or making it null fails, while a
    // null usage passes and a usage of 3 does not. Numbers are not converted either, so a case
    // count of 3 is read but 3.5 and "3" are refused. The rule reaches into maps, where one
    // numeric role text fails the hierarchy. The last row shows that rarity is free text, as "odd"
    // is accepted.
    const std::vector<Case> cases{
        {"phrase, required keys only", reads<CommonPhrase>, R"({"id":"a","phrase":"p","actualMeaning":"m"})", true},
        {"phrase without id", reads<CommonPhrase>, R"({"phrase":"p","actualMeaning":"m"})", false},
        {"phrase without actual meaning", reads<CommonPhrase>, R"({"id":"a","phrase":"p"})", false},
        {"phrase with null phrase", reads<CommonPhrase>, R"({"id":"a","phrase":null,"actualMeaning":"m"})", false},
        {"phrase with numeric id", reads<CommonPhrase>, R"({"id":3,"phrase":"p","actualMeaning":"m"})", false},
        {"phrase, optional of wrong type", reads<CommonPhrase>, R"({"id":"a","phrase":"p","actualMeaning":"m","usage":3})", false},
        {"phrase, null optional and unknown key", reads<CommonPhrase>,
         R"({"id":"a","phrase":"p","actualMeaning":"m","usage":null,"notes":"x"})", true},
        {"grammar, whole case count", reads<GrammarStructure>, R"({"casesCount":3})", true},
        {"grammar, fractional case count", reads<GrammarStructure>, R"({"casesCount":3.5})", false},
        {"grammar, case count as text", reads<GrammarStructure>, R"({"casesCount":"3"})", false},
        {"relation interbreeding as text", reads<InterspeciesRelation>,
         R"({"id":"a","speciesName":"s","relationship":"r","canInterbreed":"yes"})", false},
        {"relation with null species name", reads<InterspeciesRelation>, R"({"id":"a","speciesName":null,"relationship":"r"})", false},
        {"relation with null history", reads<InterspeciesRelation>, R"({"id":"a","speciesName":"s","relationship":"r","history":null})", true},
        {"subspecies population as number", reads<Subspecies>, R"({"id":"a","name":"n","population":3})", false},
        {"hierarchy role with numeric text", reads<ReligiousHierarchy>, R"({"ranks":["a"],"roles":{"a":"x","b":1}})", false},
        {"hierarchy with null roles", reads<ReligiousHierarchy>, R"({"ranks":["a"],"roles":null})", true},
        {"deity titles as one text", reads<Deity>, R"({"id":"a","name":"n","titles":"Mother"})", false},
        {"variant without differences", reads<LoreVariant>, R"({"id":"a","sourceCulture":"c"})", false},
        {"invention without name", reads<Invention>, R"({"id":"a"})", false},
        {"major event without id", reads<MajorEraEvent>, R"({"name":"n"})", false},
        {"conflict without type", reads<EraConflict>, R"({"id":"a","name":"n"})", false},
        {"point without type", reads<PointOfInterest>, R"({"id":"a","name":"n"})", false},
        {"naming convention without category", reads<NamingConvention>, R"({"id":"a"})", false},
        {"vocabulary word as number", reads<VocabularyDomain>, R"({"id":"a","domain":"d","words":{"a":1}})", false},
        {"section given an array", reads<MagicRules>, R"([])", false},
        {"ability with null limitations", reads<MagicAbility>, R"({"id":"a","name":"n","limitations":null,"rarity":"odd"})", true},
    };
    // EXPECT carries on after a failure, so one run reports all the rows that differ.
    for (const Case& c : cases)
        EXPECT_EQ(c.decode(c.json), c.ok) << c.name;
}

// Values made in code get ids of their own; absent optionals leave no key, empty lists and maps
// are written, and equality covers every field, the id included and list order too.
TEST(WorldbuildingValues, EncodeOnlyWhatIsPresentAndCompareEveryField)
{
    CommonPhrase phrase;
    phrase.phrase = QStringLiteral("Ka vel");
    phrase.actualMeaning = QStringLiteral("hello");
    // Three of the fields have a value, so exactly three keys must come out. The optional ones,
    // such as usage, may not appear as null.
    const json::Json encoded = phrase.toJson();
    EXPECT_EQ(encoded, json::Json({{"id", phrase.id.toStdString()}, {"phrase", "Ka vel"}, {"actualMeaning", "hello"}}));
    EXPECT_EQ(CommonPhrase::fromJson(encoded), phrase);
    // The copy takes the id along, so the two are equal until the next line gives the twin a new
    // one. Two phrases with the same text are therefore different values.
    CommonPhrase twin = phrase;
    twin.id = Uuid::make();
    EXPECT_NE(twin, phrase);
    // Two values made one after the other differ through their ids alone, as nothing else has been
    // set.
    EXPECT_NE(CommonPhrase{}.id, CommonPhrase{}.id);

    VocabularyDomain domain;
    domain.domain = QStringLiteral("water");
    // An absent map and an empty one are different states: the first leaves no key, the second
    // writes {}.
    EXPECT_FALSE(domain.toJson().contains("words"));
    domain.words = std::map<QString, QString>{};
    EXPECT_EQ(domain.toJson()["words"], json::Json::object());

    // The flag has three states. Unset leaves no key, so "not known" is not turned into false; a
    // stored false appears in the species row of the accessor table below.
    InterspeciesRelation relation;
    EXPECT_FALSE(relation.toJson().contains("canInterbreed"));
    relation.canInterbreed = true;
    EXPECT_EQ(relation.toJson()["canInterbreed"], json::Json(true));

    PhysicalCharacteristics physical;
    // This type has no id of its own, so a value with nothing set encodes as an empty object.
    EXPECT_EQ(physical.toJson(), json::Json::object());
    PhysicalCharacteristics emptySkins;
    emptySkins.skinTypes = QStringList{};
    EXPECT_EQ(emptySkins.toJson(), json::Json::parse(R"({"skinTypes":[]})"));
    // The difference between an empty list and no list has to survive encoding and decoding, or an
    // emptied list would come back as one never filled in.
    EXPECT_NE(PhysicalCharacteristics::fromJson(emptySkins.toJson()), physical);

    // The same two vowels in another order make another value, so a mere reordering counts as a
    // change.
    Phonology a;
    a.vowels = QStringList{"a", "e"};
    Phonology b;
    b.vowels = QStringList{"e", "a"};
    EXPECT_NE(a, b);
}

// Every typed JSON accessor of every record stores exactly the keys of its value type and reads
// back what it wrote, through a real store file.
TEST(WorldbuildingValues, AccessorsStoreTheirExactKeysThroughTheFile)
{
    // Each literal lists the keys exactly as stored, including the odd one out, bodies_of_water,
    // which has underscores where its neighbours use camel case. When a value type gains a key,
    // the key belongs in its literal too, because an optional key missing from here would go
    // untested. Rows with two items often give the second one only its required keys, which checks
    // that absent optionals stay absent. Repeated and empty texts, as in the moral code and the
    // environments, check that lists are stored without being tidied.
    const std::vector<AccessorCase> cases{
        accessor(&Culture::socialStructure, &Culture::socialStructureData,
                 R"({"classes":["nobles"],"mobilityLevel":"low","keyDistinctions":["birth"],"privilegedGroups":["priests"],"marginalizedGroups":["exiles"]})"),
        accessor(&Culture::values, &Culture::valuesData,
                 R"({"coreValues":["honor"],"virtues":["courage"],"vices":["greed"],"honorCodes":["oath"],"taboos":["lying"],"attitudes":{"strangers":"wary","sea":"awe"}})"),
        accessor(&Culture::traditions, &Culture::traditionsData,
                 R"({"greetings":["bow"],"ceremonies":["harvest"],"holidays":["midwinter"],"comingOfAge":"hunt","marriage":"by lot","death":"pyre","dailyRituals":["dawn song"],"foodCustoms":["no pork"]})"),
        accessor(&Culture::expression, &Culture::expressionData,
                 R"({"artForms":["weaving"],"musicStyles":["drums"],"dance":["circle"],"literature":["sagas"],"fashion":["furs"],"architecture":["longhouses"],"symbols":["raven"]})"),
        accessor(&Culture::economy, &Culture::economyData,
                 R"({"system":"barter","currency":"amber","majorIndustries":["fishing"],"trades":["smith"],"exports":["furs"],"imports":["salt"],"wealthIndicators":["cattle"]})"),
        accessor(&Culture::currentLeadersList, &Culture::currentLeaders, R"(["Queen Ysa","Ysa"])"),
        accessor(&Faction::goals, &Faction::goalsData,
                 R"({"primaryGoal":"rule","secondaryGoals":["gold"],"methods":["bribes"],"obstacles":["crown"],"redLines":["murder"],"timeline":"ten years"})"),
        accessor(&Faction::resources, &Faction::resourcesData,
                 R"({"wealth":"vast","militaryStrength":"small","politicalInfluence":"high","territory":["docks"],"keyAssets":["fleet"],"uniqueResources":["maps"],"weaknesses":["debt"]})"),
        accessor(&Faction::structure, &Faction::structureData,
                 R"({"hierarchy":["master"],"ranks":["apprentice"],"divisions":["east"],"decisionMaking":"vote","recruitment":"invitation","initiation":"oath","expulsion":"exile"})"),
        accessor(&Faction::relations, &Faction::relationsData,
                 R"([{"id":"R1","targetFactionId":"F9","targetFactionName":"Crown","relationshipType":"rival","description":"old feud","history":"war","stability":"shaky"},
                     {"id":"R2","targetFactionId":"","targetFactionName":"Guild","relationshipType":"ally"}])"),
        accessor(&GeographicRegion::geography, &GeographicRegion::geographyData,
                 R"({"terrain":["hills"],"landforms":["mesa"],"bodies_of_water":["Lake Mire"],"vegetation":["pine"],"wildlife":["elk"],"naturalResources":["iron"],"naturalHazards":["floods"],"seasons":["wet"]})"),
        accessor(&GeographicRegion::demographics, &GeographicRegion::demographicsData,
                 R"({"population":"2 million","populationDensity":"sparse","dominantRaces":["humans"],"minorities":["elves"],"languages":["Common"],"lifeExpectancy":"60"})"),
        accessor(&GeographicRegion::pointsOfInterest, &GeographicRegion::pointsOfInterestData,
                 R"([{"id":"P1","name":"Old Mill","type":"ruin","description":"burnt","significance":"battle","linkedEntityId":"E1"},{"id":"P2","name":"","type":""}])"),
        accessor(&HistoricalEra::characteristics, &HistoricalEra::characteristicsData,
                 R"({"technologyLevel":"iron","dominantPolitics":"kings","socialStructure":"feudal","economicSystem":"manor","culturalTrends":["chivalry"],"religiousClimate":"devout","militaryState":"at war","populationTrends":"falling"})"),
        accessor(&HistoricalEra::majorEvents, &HistoricalEra::majorEventsData,
                 R"([{"id":"M1","name":"Sack of Vel","date":"Year 300","description":"fire","significance":"end of kings","participants":["Vel"],"consequences":["exodus"],"linkedTimelineEventId":"T1"}])"),
        accessor(&HistoricalEra::conflicts, &HistoricalEra::conflictsData,
                 R"([{"id":"C1","name":"Long War","type":"civil","duration":"30 years","belligerents":["north","south"],"outcome":"stalemate","casualties":"many","consequences":["famine"]}])"),
        accessor(&HistoricalEra::linkedEventIds, &HistoricalEra::linkedTimelineEventIds, R"(["T1","T2"])"),
        accessor(&Language::phonology, &Language::phonologyData,
                 R"({"consonants":["k"],"vowels":["a"],"forbiddenCombinations":["tl"],"commonClusters":["st"],"tones":["high"],"stress":"first","rhythm":"even","soundChanges":["k>h"]})"),
        accessor(&Language::grammar, &Language::grammarData,
                 R"({"wordOrder":"SOV","casesCount":4,"cases":["nom"],"genders":["animate"],"tenses":["past"],"aspects":["perfect"],"moods":["irrealis"],"pluralization":"suffix","articles":"none","honorifics":["-san"],"uniqueFeatures":["evidentials"]})"),
        accessor(&Language::writingDetails, &Language::writingDetailsData,
                 R"({"name":"Runes","direction":"left to right","symbolCount":24,"materials":["stone"],"tools":["chisel"],"calligraphyStyles":["angular"],"numerals":"tally","punctuation":["dot"],"history":"carved"})"),
        accessor(&Language::namingConventions, &Language::namingConventionsData,
                 R"([{"id":"N1","category":"people","pattern":"root+suffix","prefixes":["al"],"suffixes":["ir"],"roots":["vel"],"meanings":{"vel":"river"},"examples":["Alvelir"],"genderRules":"-a feminine","honorificRules":"elder- prefix","taboos":["names of the dead"]}])"),
        accessor(&Language::commonPhrases, &Language::commonPhrasesData,
                 R"([{"id":"H1","phrase":"Ka vel","pronunciation":"kah vel","literalMeaning":"the river","actualMeaning":"hello","usage":"greeting","formality":"informal","category":"greeting"}])"),
        accessor(&Language::vocabularyDomains, &Language::vocabularyDomainsData,
                 R"([{"id":"V1","domain":"water","words":{"vel":"river"},"notes":"many words","loanwords":["aqua"]}])"),
        accessor(&Language::dialects, &Language::dialectsData,
                 R"([{"id":"D1","name":"Highland","region":"north","speakers":"herders","differences":["no tones"],"socialStatus":"rustic","examples":["Ka vél"]}])"),
        accessor(&Language::inspirations, &Language::inspirationsData, R"(["Finnish","birdsong"])"),
        accessor(&Language::relatedLanguageIdsList, &Language::relatedLanguageIds, R"(["L1"])"),
        accessor(&WorldSetting::rules, &WorldSetting::rulesData,
                 R"({"physicsRules":["no gravity at night"],"magicRules":["blood price"],"technologyLevel":"steam","socialNorms":["guest right"],"taboos":["kinslaying"],"uniqueMechanics":["two moons"]})"),
        accessor(&WorldSetting::overview, &WorldSetting::overviewData,
                 R"({"premise":"a drowned world","tone":"grim","themes":["loss"],"conflicts":["land vs sea"],"inspirations":["Atlantis"]})"),
        accessor(&MagicSystem::rules, &MagicSystem::rulesData,
                 R"({"fundamentalLaws":["equal exchange"],"costs":["blood"],"limitations":["no resurrection"],"prohibitions":["necromancy"],"consequences":["madness"],"balancingFactors":["fatigue"]})"),
        accessor(&MagicSystem::abilities, &MagicSystem::abilitiesData,
                 R"([{"id":"A1","name":"Flame","description":"fire","cost":"heat","limitations":["wet"],"sideEffects":["burns"],"rarity":"rarer than rare","prerequisites":["training"]}])"),
        accessor(&MagicSystem::practitionerTypes, &MagicSystem::practitionerTypesData,
                 R"([{"id":"P1","name":"Pyromancer","description":"burners","requirements":["spark"],"abilities":["Flame"],"restrictions":["no water"],"socialStatus":"feared"}])"),
        accessor(&MagicSystem::weaknessList, &MagicSystem::weaknesses, R"(["rain"])"),
        accessor(&MagicSystem::counterList, &MagicSystem::counters, R"(["iron","salt"])"),
        accessor(&Religion::deities, &Religion::deitiesData,
                 R"([{"id":"G1","name":"Vel","titles":["River Mother"],"domains":["water"],"symbols":["wave"],"appearance":"blue","personality":"calm","worshipPractices":["offerings"],"mythology":"born of rain","relationships":["wife of Sky"],"alignment":"good"},{"id":"G2","name":"Sky"}])"),
        accessor(&Religion::practices, &Religion::practicesData,
                 R"({"dailyPractices":["prayer"],"weeklyRituals":["feast"],"holyDays":["flood day"],"pilgrimages":["source"],"sacrifices":["fish"],"prayers":["river hymn"],"prohibitions":["dams"],"requirements":["bathing"]})"),
        accessor(&Religion::hierarchy, &Religion::hierarchyData,
                 R"({"ranks":["acolyte"],"titles":["Mother"],"roles":{"keeper":"tends the shrine"},"pathToLeadership":"election","centralAuthority":"the Source"})"),
        accessor(&Religion::sacredElements, &Religion::sacredElementsData,
                 R"({"holyTexts":["Flow"],"holyPlaces":["delta"],"holyObjects":["cup"],"sacredAnimals":["heron"],"sacredPlants":["reed"],"sacredNumbers":["7"],"sacredColors":["blue"]})"),
        accessor(&Religion::afterlife, &Religion::afterlifeData,
                 R"({"afterlifeDescription":"the sea","realmOfDead":"deep","judgmentProcess":"weighing","rewards":["rest"],"punishments":["drift"],"reincarnation":"as rain","funeralPractices":["boat burial"]})"),
        accessor(&Religion::moralCodeList, &Religion::moralCode, R"(["share water","",""])"),
        accessor(&Species::physical, &Species::physicalData,
                 R"({"averageHeight":"2 m","averageWeight":"90 kg","bodyType":"lean","skinTypes":["scales"],"colorations":["green"],"distinguishingFeatures":["gills"],"limbs":"four","senses":["smell"],"specialOrgans":["swim bladder"],"dimorphism":"none","variations":["dwarf"]})"),
        accessor(&Species::lifecycle, &Species::lifecycleData,
                 R"({"averageLifespan":"80","maxLifespan":"120","maturityAge":"15","elderAge":"60","agingRate":"slow","lifeStages":["egg"],"reproduction":"eggs","birthRate":"low","mortality":["drought"]})"),
        accessor(&Species::abilities, &Species::abilitiesData,
                 R"({"naturalAbilities":["swim"],"magicalAffinity":"water","physicalStrengths":["lungs"],"physicalWeaknesses":["heat"],"immunities":["cold"],"vulnerabilities":["salt"],"dietaryNeeds":["fish"],"environmentalNeeds":["damp"]})"),
        accessor(&Species::society, &Species::societyData,
                 R"({"socialStructure":"clans","familyUnit":"pods","genderRoles":"equal","leadership":"elders","values":["patience"],"taboos":["drying"],"traditions":["spawning"],"arts":["song"],"technology":"stone","warfare":"ambush"})"),
        accessor(&Species::interspeciesRelations, &Species::interspeciesRelationsData,
                 R"([{"id":"I1","speciesName":"Humans","relationship":"wary","history":"war","currentStatus":"truce","commonInteractions":["trade"],"prejudices":["smell"],"canInterbreed":false}])"),
        accessor(&Species::subspeciesList, &Species::subspeciesData,
                 R"([{"id":"S1","name":"Marsh","region":"fens","distinctiveTraits":["webbed"],"culturalDifferences":["no song"],"population":"few","status":"declining"}])"),
        accessor(&Species::environments, &Species::preferredEnvironments, R"(["swamp","swamp"])"),
        accessor(&Technology::inventions, &Technology::inventionsData,
                 R"([{"id":"I1","name":"Steam pump","description":"pumps","inventor":"Ada","dateInvented":"Year 12","prerequisites":["iron"],"materials":["brass"],"limitations":["fuel"],"socialImpact":"mines"}])"),
        accessor(&Technology::usedInRegionsList, &Technology::usedInRegions, R"(["north"])"),
        accessor(&WorldLore::variants, &WorldLore::variantsData,
                 R"([{"id":"V1","sourceCulture":"Highland","differences":"no flood","emphasis":"courage","omissions":"the death"},{"id":"V2","sourceCulture":"Delta","differences":"two floods"}])"),
        accessor(&WorldLore::alternateTitlesList, &WorldLore::alternateTitles, R"(["The Deluge"])"),
    };

    test::TemporaryDataFolder folder;
    const QString path = folder.filePath("world.store");
    {
        // The store closes at the end of this block, so the second half of the test can only see
        // what reached the file.
        auto store = test::openModelStore(path);
        auto& context = store->mainContext();
        // One record per type is shared by all its cases. The Culture rows, for instance, fill six
        // different fields of a single Culture.
        std::map<const store::RecordType*, store::Record*> records;
        for (const AccessorCase& c : cases) {
            // The reference points into the map, so the record made on first use is kept there. A
            // key not seen before starts as a null pointer, which is what the test on the next
            // line relies on.
            auto& record = records[c.type];
            if (!record)
                record = context.insert(c.type->make());
            // Written through the view, never through the raw field, so the stored bytes come from
            // the code being tested.
            c.write(*record);
            SCOPED_TRACE(c.literal);
            // Checking before the save separates the two kinds of failure: an error here lies in
            // the encoding or the view, while one that shows up only in the last loop comes from
            // the trip through the file.
            c.check(*record);
        }
        // Stops the test here if saving fails, since the checks on the reopened file would then
        // only repeat the same failure for case after case.
        ASSERT_TRUE(context.save());
    }
    auto store = test::openModelStore(path);
    auto& context = store->mainContext();
    // Starts a fresh map because the earlier pointers belonged to the first store, which is closed
    // by now.
    std::map<const store::RecordType*, store::Record*> records;
    test::forEachWorldbuildingType([&]<class T>() {
        auto all = context.fetch<T>().value();
        // WorldbuildingConnection has no row in the table, so no record of it was made and its
        // fetch comes back empty. For the other types the front record is the only one.
        if (!all.empty())
            records[&T::staticType()] = all.front();
    });
    // By now every case has been written, so this pass also shows that no view wrote over the
    // field of another one on the same record.
    for (const AccessorCase& c : cases) {
        SCOPED_TRACE(c.literal);
        // Has to come before the lookup below, because indexing the map with a missing type would
        // add a null pointer that is then dereferenced.
        ASSERT_TRUE(records.count(c.type));
        c.check(*records[c.type]);
    }
}
