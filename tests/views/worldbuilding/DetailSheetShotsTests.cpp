// Pictures of every tab of the magic system, culture and religion sheets, reading and editing,
// light and dark, on records with something in every section. MIREFELL_SHOTS_DIR names a folder
// to keep them in for looking at; without it they are still taken into a scratch folder.
#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/Religion.h"
#include "support/AppearanceShots.h"
#include "support/StoreFile.h"
#include "views/worldbuilding/detail/CultureDetailSheet.h"
#include "views/worldbuilding/detail/MagicSystemDetailSheet.h"
#include "views/worldbuilding/detail/ReligionDetailSheet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirefell;

namespace {

QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(','));
}

void fill(MagicSystem& m)
{
    m.systemDescription = std::optional<QString>(QStringLiteral("Threads of light drawn from the loom of the sky."));
    m.lore = std::optional<QString>(QStringLiteral("The first weavers were blind monks of the northern shore."));
    m.visualManifestation = std::optional<QString>(QStringLiteral("Silver threads"));
    m.otherSensoryEffects = std::optional<QString>(QStringLiteral("A smell of rain"));
    m.sourceType = MagicSourceType::learned;
    m.rarity = MagicRarity::rare;
    m.hardnessScale = 70;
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
    hierarchy.roles = std::map<QString, QString>{{"Oracle", "Reads the dawn"}, {"Keeper", "Guards the flame"}};
    r.hierarchy = hierarchy;
    Deity sol;
    sol.name = QStringLiteral("Sol");
    sol.alignment = QStringLiteral("Good");
    sol.titles = words("The Bright,The First");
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

} // namespace

TEST(DetailSheetShots, EveryTabReadingAndEditingInBothAppearances)
{
    QTemporaryDir scratch;
    QString folder = qEnvironmentVariable("MIREFELL_SHOTS_DIR");
    if (folder.isEmpty())
        folder = scratch.path();
    auto container = test::openModelStore(scratch.filePath(QStringLiteral("store.sqlite")));
    ASSERT_TRUE(container);
    store::ModelContext& context = container->mainContext();
    auto* magic = context.create<MagicSystem>(QStringLiteral("The Weave"));
    fill(*magic);
    auto* culture = context.create<Culture>(QStringLiteral("Vell"), GovernmentType::council);
    fill(*culture);
    auto* religion = context.create<Religion>(QStringLiteral("Sun Path"));
    fill(*religion);
    ASSERT_TRUE(context.save());

    struct Kind {
        QString name;
        std::function<detailsheet::DetailSheet*()> build;
    };
    const Kind kinds[] = {
        {QStringLiteral("magic"), [&] { return new MagicSystemDetailSheet(context, *magic); }},
        {QStringLiteral("culture"), [&] { return new CultureDetailSheet(context, *culture); }},
        {QStringLiteral("religion"), [&] { return new ReligionDetailSheet(context, *religion); }},
    };
    for (const Kind& kind : kinds) {
        std::unique_ptr<detailsheet::DetailSheet> probe(kind.build());
        const int tabs = int(probe->descriptor().tabs.size());
        probe.reset();
        for (int tab = 0; tab < tabs; ++tab) {
            for (const bool editing : {false, true}) {
                bool shownAsAsked = false;
                const auto shots = test::shootInAppearances(
                    [&]() -> QWidget* {
                        auto* sheet = kind.build();
                        if (editing)
                            sheet->toggleEdit();
                        sheet->selectTab(tab);
                        shownAsAsked = sheet->isEditing() == editing && sheet->selectedTab() == tab && sheet->currentPage();
                        return sheet;
                    },
                    QSize(700, 600));
                EXPECT_TRUE(shownAsAsked) << kind.name.toStdString() << " tab " << tab;
                EXPECT_NE(shots.light, shots.dark);
                EXPECT_EQ(shots.dark, shots.switched) << kind.name.toStdString() << " tab " << tab << " does not follow a live switch";
                const QString name = QStringLiteral("detail-%1-%2-%3").arg(kind.name).arg(tab).arg(editing ? "editing" : "reading");
                EXPECT_TRUE(test::saveShots(shots, folder, name));
            }
        }
    }
}
