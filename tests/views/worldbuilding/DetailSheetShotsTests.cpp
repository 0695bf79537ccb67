// Pictures of every tab of the magic system, culture, religion, faction, region, era,
// technology, lore, language and species sheets, reading and editing,
// light and dark, on records with something in every section. MIREFELL_SHOTS_DIR names a folder
// to keep them in for looking at; without it they are still taken into a scratch folder.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Species.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "views/worldbuilding/detail/CultureDetailSheet.h"
#include "views/worldbuilding/detail/FactionDetailSheet.h"
#include "views/worldbuilding/detail/MagicSystemDetailSheet.h"
#include "views/worldbuilding/detail/GeographyDetailSheet.h"
#include "views/worldbuilding/detail/HistoricalEraDetailSheet.h"
#include "views/worldbuilding/detail/LanguageDetailSheet.h"
#include "views/worldbuilding/detail/SpeciesDetailSheet.h"
#include "views/worldbuilding/detail/LoreDetailSheet.h"
#include "views/worldbuilding/detail/ReligionDetailSheet.h"
#include "views/worldbuilding/detail/TechnologyDetailSheet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

// Turns one literal into a list by cutting at every comma. Nothing is trimmed and empty parts are
// kept: "Iron,Salt" gives two entries, "Iron, Salt" would give a second entry with a leading
// space, and an empty text gives a list of one empty string. A phrase that contains a comma can't
// be passed through here, as it would come out as two entries.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(','));
}

// One of ten overloads, picked by the type of the record, so the test can call fill on each record
// alike. They set fields only: the name is given when the record is created, and saving is left to
// the caller.
void fill(MagicSystem& m)
{
    // Text held directly by a record is assigned as an optional string, here and in the other
    // overloads, while text inside the nested groups takes a plain string.
    m.systemDescription = std::optional<QString>(QStringLiteral("Threads of light drawn from the loom of the sky."));
    m.lore = std::optional<QString>(QStringLiteral("The first weavers were blind monks of the northern shore."));
    m.visualManifestation = std::optional<QString>(QStringLiteral("Silver threads"));
    m.otherSensoryEffects = std::optional<QString>(QStringLiteral("A smell of rain"));
    m.sourceType = MagicSourceType::learned;
    m.rarity = MagicRarity::rare;
    m.hardnessScale = 70;
    // A nested group is filled in a local first and then assigned to the record as a whole, a
    // pattern the other overloads follow as well.
    MagicRules rules;
    rules.fundamentalLaws = words("Nothing from nothing,Threads fray");
    rules.costs = words("Breath,Memory");
    rules.balancingFactors = words("Iron cuts threads");
    m.rules = rules;
    MagicAbility blink;
    blink.name = QStringLiteral("Blink");
    blink.description = QStringLiteral("Step through a thread to a place in sight.");
    blink.cost = QStringLiteral("A held breath");
    blink.rarity = QStringLiteral("Common");
    blink.limitations = words("Line of sight,Once an hour");
    // Kept sparse on purpose of contrast with the entry above: it has a name and side effects but
    // no description, cost or limitations, so the tab is pictured with a full ability and a nearly
    // bare one.
    MagicAbility ward;
    ward.name = QStringLiteral("Ward");
    ward.sideEffects = words("Chills");
    m.abilities = {blink, ward};
    PractitionerType weaver;
    weaver.name = QStringLiteral("Weaver");
    weaver.socialStatus = QStringLiteral("Respected");
    weaver.requirements = words("Ten years of study");
    m.practitionerTypes = {weaver};
    m.weaknessList = words("Iron,Salt");
    m.counterList = words("Cold iron nets");
}

// The government type is not set here, because the test passes it when it creates the culture.
void fill(Culture& c)
{
    c.population = std::optional<QString>(QStringLiteral("About two million"));
    c.cultureDescription = std::optional<QString>(QStringLiteral("River folk who trade along the Vell."));
    c.history = std::optional<QString>(QStringLiteral("Settled after the long flood."));
    c.primaryLanguage = std::optional<QString>(QStringLiteral("Vellish"));
    c.alternateNamesList = words("Vellan,River Folk");
    c.currentLeadersList = words("Queen Asta");
    c.otherLanguagesList = words("Trade Cant");
    c.commonPhrasesList = words("May the river carry you");
    CulturalValues values;
    values.coreValues = words("Hospitality,Thrift");
    values.virtues = words("Patience");
    values.taboos = words("Damming a river");
    c.values = values;
    CulturalTraditions traditions;
    traditions.greetings = words("Open palm");
    traditions.marriage = QStringLiteral("Exchange of oars");
    traditions.foodCustoms = words("Fish on feast days");
    c.traditions = traditions;
    CulturalExpression expression;
    expression.musicStyles = words("Reed pipes,Drums");
    expression.symbols = words("Heron");
    c.expression = expression;
    EconomyDetails economy;
    economy.system = QStringLiteral("Guild trade");
    economy.currency = QStringLiteral("Shell rings");
    economy.exports = words("Fish,Reeds");
    c.economy = economy;
    SocialStructure society;
    society.mobilityLevel = QStringLiteral("Moderate");
    // Only commas separate entries, so this makes three classes and "Reed cutters" stays one of
    // them.
    society.classes = words("Boatmasters,Fishers,Reed cutters");
    c.socialStructure = society;
}

void fill(Religion& r)
{
    r.religionType = ReligionType::monotheistic;
    r.isDominant = true;
    r.followerCount = std::optional<QString>(QStringLiteral("Most of the coast"));
    r.religionDescription = std::optional<QString>(QStringLiteral("The worship of the rising sun."));
    r.coreBeliefs = std::optional<QString>(QStringLiteral("Every dawn is a promise kept."));
    r.moralCodeList = words("Honesty,Charity");
    r.sinsList = words("Greed");
    ReligiousHierarchy hierarchy;
    hierarchy.centralAuthority = QStringLiteral("The Conclave");
    hierarchy.ranks = words("Acolyte,Priest,High Priest");
    // A std::map is ordered by its keys, so walking it gives Keeper before Oracle whatever order
    // they are written in here.
    hierarchy.roles = std::map<QString, QString>{{"Oracle", "Reads the dawn"}, {"Keeper", "Guards the flame"}};
    r.hierarchy = hierarchy;
    Deity sol;
    sol.name = QStringLiteral("Sol");
    sol.alignment = QStringLiteral("Good");
    sol.titles = words("The Bright,The First");
    // Three domains and two titles on one deity, so both fields are pictured with several entries,
    // while symbols has a single one.
    sol.domains = words("Sun,Dawn,Truth");
    sol.personality = QStringLiteral("Warm and unyielding.");
    sol.symbols = words("Disc");
    r.deities = {sol};
    ReligiousPractices practices;
    practices.dailyPractices = words("Dawn prayer");
    practices.prayers = words("The Greeting");
    r.practices = practices;
    SacredElements sacred;
    sacred.holyTexts = words("Book of Mornings");
    sacred.sacredColors = words("Gold,White");
    r.sacredElements = sacred;
    AfterlifeBeliefs afterlife;
    afterlife.afterlifeDescription = QStringLiteral("The faithful rise with the sun.");
    afterlife.realmOfDead = QStringLiteral("The Bright Fields");
    afterlife.rewards = words("Warmth,Light");
    r.afterlife = afterlife;
}

void fill(GeographicRegion& g)
{
    g.regionDescription = std::optional<QString>(QStringLiteral("Salt flats and reed marshes between two seas."));
    g.size = std::optional<QString>(QStringLiteral("About 300 leagues"));
    g.currentRuler = std::optional<QString>(QStringLiteral("Mara, Queen of Ash"));
    g.borders = std::optional<QString>(QStringLiteral("The Grey Sea to the north"));
    g.alternateNamesList = words("The Marches,Saltland");
    g.knownForList = words("Salt,Glass");
    g.dangersList = words("Bog wolves");
    GeographyDetails geo;
    geo.terrain = words("Flats,Marsh");
    geo.bodies_of_water = words("Grey Sea");
    geo.seasons = words("Wet,Dry");
    g.geography = geo;
    RegionDemographics people;
    // Assigned directly because of its comma: words() would split it into "40" and "000".
    people.population = QStringLiteral("40,000");
    people.populationDensity = QStringLiteral("Sparse");
    people.languages = words("Old Vell,Trade");
    g.demographics = people;
    PointOfInterest gate;
    gate.name = QStringLiteral("Salt Gate");
    gate.type = QStringLiteral("Fortress");
    gate.description = QStringLiteral("The only road across the flats.");
    gate.significance = QStringLiteral("Toll of the crown");
    // The list is replaced as a whole, so another point of interest has to be added between these
    // braces.
    g.pointsOfInterest = {gate};
}

void fill(HistoricalEra& e)
{
    e.eraType = EraType::wartime;
    e.isCurrentEra = true;
    // Start, end and duration are three separate texts and nothing here derives one from another.
    // They agree only because they were written to: Year 1 to Year 90, both counted, is ninety
    // years. Change them together.
    e.startDate = std::optional<QString>(QStringLiteral("Year 1"));
    e.endDate = std::optional<QString>(QStringLiteral("Year 90"));
    e.duration = std::optional<QString>(QStringLiteral("Ninety years"));
    e.eraDescription = std::optional<QString>(QStringLiteral("The long war of the two crowns."));
    e.timelineOrder = 3;
    e.beginningEvent = std::optional<QString>(QStringLiteral("The Burning of Vell"));
    EraCharacteristics traits;
    traits.technologyLevel = QStringLiteral("Iron");
    traits.dominantPolitics = QStringLiteral("Feudal");
    traits.culturalTrends = words("Ballads,Austerity");
    e.characteristics = traits;
    // Events and conflicts are separate lists with their own entry types. The event's date repeats
    // the start of the era by hand, so it has to be kept in step with startDate.
    MajorEraEvent burning;
    burning.name = QStringLiteral("The Burning");
    burning.date = QStringLiteral("Year 1");
    burning.participants = words("Ana,Boris");
    e.majorEvents = {burning};
    EraConflict siege;
    siege.name = QStringLiteral("Siege of Ash");
    siege.type = QStringLiteral("Siege");
    siege.outcome = QStringLiteral("The city held");
    siege.belligerents = words("Ash Court,Tide Guild");
    e.conflicts = {siege};
    e.legacyDescription = std::optional<QString>(QStringLiteral("Ruins and songs."));
    e.keyFiguresList = words("Mara,Orin");
}

// Besides the fields of the technology itself, this adds one invention with its own inventor, date
// and materials, so that the list of inventions is not empty in the pictures.
void fill(Technology& t)
{
    t.technologyDescription = std::optional<QString>(QStringLiteral("Presses driven by steam from salt-fired boilers."));
    t.mechanics = std::optional<QString>(QStringLiteral("Boiling brine turns a wheel."));
    t.availability = std::optional<QString>(QStringLiteral("Rare"));
    t.controlledBy = std::optional<QString>(QStringLiteral("The Guild of Smiths"));
    t.requiredResourcesList = words("Coal,Iron");
    t.dangersList = words("Explosions");
    t.accessibleToList = words("Guild members");
    Invention press;
    press.name = QStringLiteral("The Great Press");
    press.inventor = QStringLiteral("Orin");
    press.dateInvented = QStringLiteral("Year 40");
    press.materials = words("Steel,Oak");
    t.inventions = {press};
}

void fill(WorldLore& l)
{
    l.loreType = LoreType::myth;
    l.veracity = LoreVeracity::embellished;
    // The two flags get opposite values, so the pictures cover one that is set and one that is
    // not.
    l.isPlotRelevant = true;
    l.isCommonKnowledge = false;
    l.summary = std::optional<QString>(QStringLiteral("A king drowned to save his city, and sleeps under the sea."));
    l.timePeriod = std::optional<QString>(QStringLiteral("Before the war"));
    l.themesList = words("Sacrifice,Return");
    l.fullContent = std::optional<QString>(QStringLiteral("When the waters rose, the king walked into them."));
    l.moral = std::optional<QString>(QStringLiteral("A crown is a debt."));
    LoreVariant vell;
    // The culture is given as plain text. It matches the name of the culture record made in the
    // test, but nothing here links the two.
    vell.sourceCulture = QStringLiteral("Vell");
    vell.differences = QStringLiteral("The king is a queen.");
    l.variants = {vell};
    l.storyRelevance = std::optional<QString>(QStringLiteral("Mara believes she is the heir."));
    l.foreshadowingList = words("The bell under the waves");
}

// The faction type is passed at creation, not set here.
void fill(Faction& f)
{
    f.factionDescription = std::optional<QString>(QStringLiteral("The old nobility of the burned city, sworn to rebuild it."));
    f.motto = std::optional<QString>(QStringLiteral("Ash remembers"));
    f.secrecyLevel = 6;
    f.memberCount = std::optional<QString>(QStringLiteral("About 200"));
    f.headquarters = std::optional<QString>(QStringLiteral("The Cinder Hall"));
    FactionGoals goals;
    goals.primaryGoal = QStringLiteral("Rebuild the city");
    goals.methods = words("Patronage,Old oaths");
    goals.redLines = words("No pact with the Tide Guild");
    f.goals = goals;
    FactionResources resources;
    resources.wealth = QStringLiteral("Old money, little coin");
    resources.territory = words("The Cinder Quarter,Ash Road");
    f.resources = resources;
    FactionStructure structure;
    structure.ranks = words("Ember,Flame,Pyre");
    structure.decisionMaking = QStringLiteral("A council of the three oldest houses");
    f.structure = structure;
    FactionRelation rivals;
    // The other faction is named by text alone. The test creates no faction called Tide Guild, so
    // this relation has no record of that name behind it.
    rivals.targetFactionName = QStringLiteral("Tide Guild");
    rivals.relationshipType = QStringLiteral("Rivals");
    rivals.description = QStringLiteral("They bought the burned docks.");
    f.relations = {rivals};
}

void fill(Language& l)
{
    // The accented letter relies on this source being read as UTF-8, as do the phrase below and
    // any accented text given to words().
    l.nativeName = std::optional<QString>(QStringLiteral("Vellë"));
    l.languageDescription = std::optional<QString>(QStringLiteral("The river tongue of the Vell, sung more than spoken."));
    l.history = std::optional<QString>(QStringLiteral("Carried north by the reed boats."));
    l.inspirations = words("Finnish,Welsh");
    NamingConvention given;
    given.category = QStringLiteral("Given names");
    given.pattern = QStringLiteral("Root + virtue suffix");
    given.prefixes = words("Ael,Cor");
    given.suffixes = words("wen,dor");
    // The examples pair the prefixes and suffixes by position: Ael with wen gives Aelwen, and Cor
    // with dor gives Cordor. They are typed out and not generated, so a change to either list
    // calls for a change here.
    given.examples = words("Aelwen,Cordor");
    l.namingConventions = {given};
    CommonPhrase evening;
    evening.phrase = QStringLiteral("Síra tolo");
    evening.pronunciation = QStringLiteral("SEE-rah TOH-loh");
    evening.actualMeaning = QStringLiteral("Good evening");
    evening.literalMeaning = QStringLiteral("the reeds are quiet");
    evening.category = QStringLiteral("Greeting");
    evening.formality = QStringLiteral("Formal");
    l.commonPhrases = {evening};
    VocabularyDomain river;
    river.domain = QStringLiteral("River");
    river.notes = QStringLiteral("Forty words for mud.");
    river.loanwords = words("barge,lock");
    l.vocabularyDomains = {river};
    Dialect hill;
    hill.name = QStringLiteral("Hill Vellish");
    hill.region = QStringLiteral("The Uplands");
    hill.speakers = QStringLiteral("Shepherds");
    hill.differences = words("Drops final vowels");
    l.dialects = {hill};
}

// The name comes from the creation call, so a description, one relation and one subspecies are
// what this adds.
void fill(Species& s)
{
    s.speciesDescription = std::optional<QString>(QStringLiteral("Tall, slow to anger, long of memory."));
    InterspeciesRelation humans;
    humans.speciesName = QStringLiteral("Humans");
    humans.relationship = QStringLiteral("Wary allies");
    s.interspeciesRelations = {humans};
    Subspecies high;
    high.name = QStringLiteral("High Elves");
    high.region = QStringLiteral("The Silver Coast");
    high.distinctiveTraits = words("Pale,Tall");
    high.population = QStringLiteral("Thousands");
    high.status = QStringLiteral("Declining");
    s.subspeciesList = {high};
}

} // namespace

// Fills one record of each kind, saves them together, then walks every kind, every tab and both
// modes. Each combination gets newly built sheets, so no editing state or chosen tab carries over
// from one set of pictures to the next.
TEST(DetailSheetShots, EveryTabReadingAndEditingInBothAppearances)
{
    // Has to stay above the container: the store's file lies in this folder, and reverse
    // destruction lets the store go before the folder is deleted.
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    auto container = test::openModelStore(scratch.filePath(QStringLiteral("store.sqlite")));
    // Stops the test at once, because the next line dereferences the container.
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    auto* magic = context.create<MagicSystem>(QStringLiteral("The Weave"));
    fill(*magic);
    // The second argument sets the government type, which fill() leaves alone. The faction below
    // gets its type the same way.
    auto* culture = context.create<Culture>(QStringLiteral("Vell"), GovernmentType::council);
    fill(*culture);
    auto* religion = context.create<Religion>(QStringLiteral("Sun Path"));
    fill(*religion);
    auto* faction = context.create<Faction>(QStringLiteral("Ash Court"), FactionType::military);
    fill(*faction);
    auto* region = context.create<GeographicRegion>(QStringLiteral("Vell Marches"));
    fill(*region);
    auto* era = context.create<HistoricalEra>(QStringLiteral("Age of Ash"));
    fill(*era);
    auto* technology = context.create<Technology>(QStringLiteral("Steam Press"));
    fill(*technology);
    auto* lore = context.create<WorldLore>(QStringLiteral("The Drowned King"));
    fill(*lore);
    auto* language = context.create<Language>(QStringLiteral("Vellish"));
    fill(*language);
    auto* species = context.create<Species>(QStringLiteral("Elf"));
    fill(*species);
    // One save covers all ten records, and it comes after the last fill so that the sheets open on
    // complete, stored data. If it fails, no picture is taken.
    ASSERT_TRUE(context.save());

    // Pairs a short name, used in file names and failure messages, with a builder. The builder
    // returns the common base type, which lets a single loop handle ten different sheet classes.
    struct Kind {
        QString name;
        std::function<detailsheet::DetailSheet*()> build;
    };
    // The builders capture the context and the record pointers by reference, which holds because
    // the table is used only within this function. Each call makes a new sheet. A new kind needs
    // one row here, and the loop then finds its tabs by itself.
    const Kind kinds[] = {
        {QStringLiteral("magic"), [&] { return new MagicSystemDetailSheet(context, *magic); }},
        {QStringLiteral("culture"), [&] { return new CultureDetailSheet(context, *culture); }},
        {QStringLiteral("religion"), [&] { return new ReligionDetailSheet(context, *religion); }},
        {QStringLiteral("faction"), [&] { return new FactionDetailSheet(context, *faction); }},
        {QStringLiteral("region"), [&] { return new GeographyDetailSheet(context, *region); }},
        {QStringLiteral("era"), [&] { return new HistoricalEraDetailSheet(context, *era); }},
        {QStringLiteral("technology"), [&] { return new TechnologyDetailSheet(context, *technology); }},
        {QStringLiteral("lore"), [&] { return new LoreDetailSheet(context, *lore); }},
        {QStringLiteral("language"), [&] { return new LanguageDetailSheet(context, *language); }},
        {QStringLiteral("species"), [&] { return new SpeciesDetailSheet(context, *species); }},
    };
    for (const Kind& kind : kinds) {
        // A throwaway sheet, built just to learn how many tabs this kind has, so no tab counts are
        // written down in the test.
        std::unique_ptr<detailsheet::DetailSheet> probe(kind.build());
        // Read before the reset, since the descriptor is reached through the probe. The cast gives
        // the same type as the loop counter and the tab index.
        const int tabs = int(probe->descriptor().tabs.size());
        // Frees the probe now, so that it is not alive while the pictures of this kind are taken.
        probe.reset();
        // Tabs are numbered from zero and each is pictured in both modes. A kind with three tabs
        // gives six sets, from tab 0 reading to tab 2 editing.
        for (int tab = 0; tab < tabs; ++tab) {
            for (const bool editing : {false, true}) {
                // The builder can only return the widget, so it reports through this captured
                // flag. It starts false for each combination, which also makes the check fail if
                // the builder never runs. Should it run more than once, the flag tells of the last
                // sheet built.
                bool shownAsAsked = false;
                const auto shots = test::shootInAppearances(
                    [&]() -> QWidget* {
                        auto* sheet = kind.build();
                        // A new sheet is expected to open for reading, so one toggle is enough to
                        // reach editing. If a sheet opened in editing instead, the flag below
                        // would come out false in both modes.
                        if (editing)
                            sheet->toggleEdit();
                        sheet->selectTab(tab);
                        // Read after both the toggle and the tab choice, so it covers their
                        // combined result: the mode is the one asked for, the tab is the one asked
                        // for, and there is a page to show. Without it, a sheet that ignored the
                        // request would still give pictures, only of the wrong tab.
                        shownAsAsked = sheet->isEditing() == editing && sheet->selectedTab() == tab && sheet->currentPage();
                        return sheet;
                    },
                    QSize(700, 600));
                // An expectation and not an assertion, so one failing tab is reported by name and
                // the remaining tabs and kinds are still pictured.
                EXPECT_TRUE(shownAsAsked) << kind.name.toStdString() << " tab " << tab;
                EXPECT_NE(shots.light, shots.dark);
                // A sheet switched while it is open has to end up the same as the dark picture. A
                // colour fixed when the sheet was built, and not updated on the switch, would show
                // up here as a difference.
                EXPECT_EQ(shots.dark, shots.switched) << kind.name.toStdString() << " tab " << tab << " does not follow a live switch";
                // The three markers are filled in order by kind, tab and mode, as in
                // detail-culture-0-reading. All three are needed to keep the names distinct, or
                // one set would take the name of another.
                const QString name = QStringLiteral("detail-%1-%2-%3").arg(kind.name).arg(tab).arg(editing ? "editing" : "reading");
                EXPECT_TRUE(test::saveShots(shots, folder, name));
            }
        }
    }
}
