/*
 * Builds the tables that tie the edit buffers of eight record types to the places their values are
 * stored. Each row is a key with callbacks that load a buffer from a record and write it back; the
 * helper chosen for the row decides how the value is converted and what an empty buffer stores.
 * Rows hold member pointers but no record, so one table can serve many records. The callbacks cast
 * the record without a check, so a table must only meet records of the type it was built for.
 * Factions and regions extend a shorter header table.
 */
#include "viewmodels/worldbuilding/detail/DetailKindBindings.h"

#include "models/worldbuilding/Culture.h"
#include "models/worldbuilding/Faction.h"
#include "models/worldbuilding/GeographicRegion.h"
#include "models/worldbuilding/MagicSystem.h"
#include "models/worldbuilding/HistoricalEra.h"
#include "models/worldbuilding/Religion.h"
#include "models/worldbuilding/Technology.h"
#include "models/worldbuilding/WorldLore.h"
#include "viewmodels/worldbuilding/detail/DetailBindings.h"

namespace mirefell::worldbuilding {

using namespace bind;
// Short because it stands in every row. QStringLiteral builds the string data at compile time and
// accepts only a literal, so a key cannot be passed through K as a variable. The definition comes
// after the includes and is undone at the end, so that a one-letter macro does not rewrite names
// in other code.
#define K QStringLiteral

// Six rows edit members of the one `rules` section. Each write reads the stored section afresh,
// past the ReadPass cache, sets its own member and stores the whole section again. Writing costs
// and then limitations therefore keeps both: the second write starts from the section the first
// one left.
std::vector<BufferBinding> magicSystemBindings()
{
    using M = MagicSystem;
    using Rl = MagicRules;
    // The helper sets what an empty buffer means. `text` and `sectionList` store absent, `list`
    // stores an empty list, and `name` and `raw` store the empty text itself. So clearing
    // "editCosts" leaves no costs value in the rules, while clearing "editWeaknesses" leaves a
    // list with no entries. Hardness travels through the buffer's number slot and is copied as it
    // is, with no range applied here.
    return {
        name(K("name"), &M::name),
        raw(K("sourceType"), &M::sourceTypeRaw),
        raw(K("rarity"), &M::rarityRaw),
        number(K("hardness"), &M::hardnessScale),
        text(K("editDescription"), &M::systemDescription),
        text(K("editLore"), &M::lore),
        text(K("editNotes"), &M::notes),
        text(K("editVisual"), &M::visualManifestation),
        text(K("editAuditory"), &M::auditoryManifestation),
        text(K("editOtherSensory"), &M::otherSensoryEffects),
        sectionList(K("editFundamentalLaws"), &M::rules, &Rl::fundamentalLaws),
        sectionList(K("editCosts"), &M::rules, &Rl::costs),
        sectionList(K("editLimitations"), &M::rules, &Rl::limitations),
        sectionList(K("editProhibitions"), &M::rules, &Rl::prohibitions),
        sectionList(K("editConsequences"), &M::rules, &Rl::consequences),
        sectionList(K("editBalancingFactors"), &M::rules, &Rl::balancingFactors),
        items(K("editAbilities"), &M::abilities, K("name")),
        items(K("editPractitionerTypes"), &M::practitionerTypes, K("name")),
        list(K("editWeaknesses"), &M::weaknessList),
        list(K("editCounters"), &M::counterList),
    };
}

// The aliases are local to each function on purpose: the same letter names other types elsewhere,
// such as `E`, which is CulturalExpression here and HistoricalEra in eraBindings. Rows moved
// between functions need their aliases checked, although a member the other type lacks fails to
// compile.
std::vector<BufferBinding> cultureBindings()
{
    using C = Culture;
    using V = CulturalValues;
    using T = CulturalTraditions;
    using E = CulturalExpression;
    using Ec = EconomyDetails;
    using S = SocialStructure;
    // Rows fall into values on the record itself, then five sections: values, traditions,
    // expression, economy and social structure. Writing a section row hands back a present section
    // even when the buffer is empty. On a culture without an economy, writing an empty
    // "editCurrency" thus stores an economy whose fields are all absent, which differs from having
    // no economy; a caller that wants to keep that difference should write only changed buffers.
    // Unreadable bytes in one section are reported by every row of that section, since they share
    // its reading.
    return {
        name(K("name"), &C::name),
        raw(K("governmentType"), &C::governmentTypeRaw),
        text(K("editDescription"), &C::cultureDescription),
        text(K("editHistory"), &C::history),
        text(K("editGovDescription"), &C::governmentDescription),
        text(K("editPrimaryLanguage"), &C::primaryLanguage),
        text(K("editPopulation"), &C::population),
        text(K("editNotes"), &C::notes),
        list(K("editAlternateNames"), &C::alternateNamesList),
        list(K("editCurrentLeaders"), &C::currentLeadersList),
        list(K("editOtherLanguages"), &C::otherLanguagesList),
        list(K("editCommonPhrases"), &C::commonPhrasesList),
        list(K("editForeignRelations"), &C::foreignRelationsList),
        list(K("editPredominantRaces"), &C::predominantRacesList),
        list(K("editLinkedReligionIds"), &C::linkedReligionIdsList),
        sectionList(K("editCoreValues"), &C::values, &V::coreValues),
        sectionList(K("editVirtues"), &C::values, &V::virtues),
        sectionList(K("editVices"), &C::values, &V::vices),
        sectionList(K("editHonorCodes"), &C::values, &V::honorCodes),
        sectionList(K("editTaboos"), &C::values, &V::taboos),
        sectionList(K("editGreetings"), &C::traditions, &T::greetings),
        sectionList(K("editCeremonies"), &C::traditions, &T::ceremonies),
        sectionList(K("editHolidays"), &C::traditions, &T::holidays),
        sectionText(K("editComingOfAge"), &C::traditions, &T::comingOfAge),
        sectionText(K("editMarriage"), &C::traditions, &T::marriage),
        sectionText(K("editDeath"), &C::traditions, &T::death),
        sectionList(K("editDailyRituals"), &C::traditions, &T::dailyRituals),
        sectionList(K("editFoodCustoms"), &C::traditions, &T::foodCustoms),
        sectionList(K("editArtForms"), &C::expression, &E::artForms),
        sectionList(K("editMusicStyles"), &C::expression, &E::musicStyles),
        sectionList(K("editDance"), &C::expression, &E::dance),
        sectionList(K("editLiterature"), &C::expression, &E::literature),
        sectionList(K("editFashion"), &C::expression, &E::fashion),
        sectionList(K("editArchitecture"), &C::expression, &E::architecture),
        sectionList(K("editSymbols"), &C::expression, &E::symbols),
        sectionText(K("editEconSystem"), &C::economy, &Ec::system),
        sectionText(K("editCurrency"), &C::economy, &Ec::currency),
        sectionList(K("editMajorIndustries"), &C::economy, &Ec::majorIndustries),
        sectionList(K("editTrades"), &C::economy, &Ec::trades),
        sectionList(K("editExports"), &C::economy, &Ec::exports),
        sectionList(K("editImports"), &C::economy, &Ec::imports),
        sectionList(K("editWealthIndicators"), &C::economy, &Ec::wealthIndicators),
        sectionList(K("editClasses"), &C::socialStructure, &S::classes),
        sectionText(K("editMobilityLevel"), &C::socialStructure, &S::mobilityLevel),
        sectionList(K("editKeyDistinctions"), &C::socialStructure, &S::keyDistinctions),
        sectionList(K("editPrivilegedGroups"), &C::socialStructure, &S::privilegedGroups),
        sectionList(K("editMarginalizedGroups"), &C::socialStructure, &S::marginalizedGroups),
    };
}

// Besides texts and lists this table has two flags, a list of nested items and the one map row
// among these tables. The flags use the buffer's bool slot, so they have no absent state: a
// religion is either organized or not.
std::vector<BufferBinding> religionBindings()
{
    using R = Religion;
    using P = ReligiousPractices;
    using Sa = SacredElements;
    using H = ReligiousHierarchy;
    using A = AfterlifeBeliefs;
    // The roles row edits only the names of the map, and the texts behind them survive by exact
    // name. With Abbot = "leads" and Monk = "prays" stored, the buffer "Monk, Novice" writes Monk
    // = "prays" and Novice = "", and Abbot goes with its text. Renaming a role therefore counts as
    // removing one and adding another, and the old text does not follow. The follower count is a
    // plain optional text, so words such as "a few thousand" are kept as typed.
    return {
        name(K("name"), &R::name),
        raw(K("religionType"), &R::religionTypeRaw),
        flag(K("isOrganized"), &R::isOrganized),
        flag(K("isDominant"), &R::isDominant),
        text(K("editDescription"), &R::religionDescription),
        text(K("editCoreBeliefs"), &R::coreBeliefs),
        text(K("editHistory"), &R::history),
        text(K("editFollowerCount"), &R::followerCount),
        text(K("editPathToSalvation"), &R::pathToSalvation),
        text(K("editNotes"), &R::notes),
        list(K("editMoralCode"), &R::moralCodeList),
        list(K("editSects"), &R::sectsList),
        list(K("editAlternateNames"), &R::alternateNamesList),
        list(K("editSins"), &R::sinsList),
        list(K("editInterfaithRelations"), &R::interfaithRelationsList),
        items(K("editDeities"), &R::deities, K("name")),
        sectionList(K("editDailyPractices"), &R::practices, &P::dailyPractices),
        sectionList(K("editWeeklyRituals"), &R::practices, &P::weeklyRituals),
        sectionList(K("editHolyDays"), &R::practices, &P::holyDays),
        sectionList(K("editPilgrimages"), &R::practices, &P::pilgrimages),
        sectionList(K("editSacrifices"), &R::practices, &P::sacrifices),
        sectionList(K("editPrayers"), &R::practices, &P::prayers),
        sectionList(K("editPracticeProhibitions"), &R::practices, &P::prohibitions),
        sectionList(K("editRequirements"), &R::practices, &P::requirements),
        sectionList(K("editHolyTexts"), &R::sacredElements, &Sa::holyTexts),
        sectionList(K("editHolyPlaces"), &R::sacredElements, &Sa::holyPlaces),
        sectionList(K("editHolyObjects"), &R::sacredElements, &Sa::holyObjects),
        sectionList(K("editSacredAnimals"), &R::sacredElements, &Sa::sacredAnimals),
        sectionList(K("editSacredPlants"), &R::sacredElements, &Sa::sacredPlants),
        sectionList(K("editSacredNumbers"), &R::sacredElements, &Sa::sacredNumbers),
        sectionList(K("editSacredColors"), &R::sacredElements, &Sa::sacredColors),
        sectionList(K("editRanks"), &R::hierarchy, &H::ranks),
        sectionList(K("editTitles"), &R::hierarchy, &H::titles),
        mapKeys(K("editHierarchyRoles"), &R::hierarchy, &H::roles),
        sectionText(K("editPathToLeadership"), &R::hierarchy, &H::pathToLeadership),
        sectionText(K("editCentralAuthority"), &R::hierarchy, &H::centralAuthority),
        sectionText(K("editAfterlifeDesc"), &R::afterlife, &A::afterlifeDescription),
        sectionText(K("editRealmOfDead"), &R::afterlife, &A::realmOfDead),
        sectionText(K("editJudgmentProcess"), &R::afterlife, &A::judgmentProcess),
        sectionList(K("editRewards"), &R::afterlife, &A::rewards),
        sectionList(K("editPunishments"), &R::afterlife, &A::punishments),
        sectionText(K("editReincarnation"), &R::afterlife, &A::reincarnation),
        sectionList(K("editFuneralPractices"), &R::afterlife, &A::funeralPractices),
    };
}

// Can be used alone for the header values, and is also the start of factionBindings. A row added
// here reaches both tables, so it must not be listed again there, or the full table would hold two
// rows with the same key.
std::vector<BufferBinding> factionHeaderBindings()
{
    return {
        name(K("name"), &Faction::name),
        raw(K("factionType"), &Faction::factionTypeRaw),
        raw(K("status"), &Faction::statusRaw),
        number(K("secrecyLevel"), &Faction::secrecyLevel),
        text(K("editMotto"), &Faction::motto),
    };
}

// Plays the same part for regions as factionHeaderBindings does for factions: regionBindings
// begins with these four rows. All of them edit fields of the record directly, so using this table
// alone decodes no geography or demographics section.
std::vector<BufferBinding> regionHeaderBindings()
{
    return {
        name(K("name"), &GeographicRegion::name),
        raw(K("regionType"), &GeographicRegion::regionTypeRaw),
        raw(K("climateType"), &GeographicRegion::climateTypeRaw),
        text(K("editSize"), &GeographicRegion::size),
    };
}

// Mixes two kinds of list. Symbols, colors, alternate names and the membership lists are stored
// views of the record, while goals, resources and structure are sections whose lists are optional
// members. Moving a list from one kind to the other means changing the helper as well, because the
// pointer types differ and an empty buffer is stored differently.
std::vector<BufferBinding> factionBindings()
{
    using F = Faction;
    using G = FactionGoals;
    using Rs = FactionResources;
    using S = FactionStructure;
    // Each call returns a new vector by value, so the table can be extended here without touching
    // one that another caller holds.
    std::vector<BufferBinding> table = factionHeaderBindings();
    // Relations have no "name" to test, so their keep key is "targetFactionName": a relation card
    // whose target name is empty is dropped on writing. The keep key must match the item's JSON
    // key exactly, because an item in which that key is not found is dropped as well. The test is
    // for an empty text only, so a name of one space counts as filled in.
    std::vector<BufferBinding> rest{
        text(K("editDescription"), &F::factionDescription),
        text(K("editFoundingHistory"), &F::foundingHistory),
        text(K("editHeadquarters"), &F::headquarters),
        text(K("editMemberCount"), &F::memberCount),
        text(K("editAlignment"), &F::alignment),
        text(K("editNotes"), &F::notes),
        list(K("editSymbols"), &F::symbolsList),
        list(K("editColors"), &F::colorsList),
        list(K("editAlternateNames"), &F::alternateNamesList),
        list(K("editMembershipRequirements"), &F::membershipRequirementsList),
        list(K("editMembershipBenefits"), &F::membershipBenefitsList),
        sectionText(K("editPrimaryGoal"), &F::goals, &G::primaryGoal),
        sectionList(K("editSecondaryGoals"), &F::goals, &G::secondaryGoals),
        sectionList(K("editMethods"), &F::goals, &G::methods),
        sectionList(K("editObstacles"), &F::goals, &G::obstacles),
        sectionList(K("editRedLines"), &F::goals, &G::redLines),
        sectionText(K("editTimeline"), &F::goals, &G::timeline),
        sectionText(K("editWealth"), &F::resources, &Rs::wealth),
        sectionText(K("editMilitaryStrength"), &F::resources, &Rs::militaryStrength),
        sectionText(K("editPoliticalInfluence"), &F::resources, &Rs::politicalInfluence),
        sectionList(K("editTerritory"), &F::resources, &Rs::territory),
        sectionList(K("editKeyAssets"), &F::resources, &Rs::keyAssets),
        sectionList(K("editUniqueResources"), &F::resources, &Rs::uniqueResources),
        sectionList(K("editWeaknesses"), &F::resources, &Rs::weaknesses),
        sectionList(K("editHierarchy"), &F::structure, &S::hierarchy),
        sectionList(K("editRanks"), &F::structure, &S::ranks),
        sectionList(K("editDivisions"), &F::structure, &S::divisions),
        sectionText(K("editDecisionMaking"), &F::structure, &S::decisionMaking),
        sectionText(K("editRecruitment"), &F::structure, &S::recruitment),
        sectionText(K("editInitiation"), &F::structure, &S::initiation),
        sectionText(K("editExpulsion"), &F::structure, &S::expulsion),
        items(K("editRelations"), &F::relations, K("targetFactionName")),
    };
    // The move iterators hand over each row's strings and std::function callbacks instead of
    // copying them. `rest` holds moved-from rows afterwards and must not be read again. Appending
    // at the end keeps the five header rows at positions 0 to 4, with "editDescription" following
    // at 5.
    table.insert(table.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return table;
}

// Keys are unique within a table but not across tables, and the same key can lead to different
// storage. "editPopulation" is a member of the demographics section here, whereas in
// cultureBindings it is a text field of the record. A key therefore has a meaning only together
// with the record's type.
std::vector<BufferBinding> regionBindings()
{
    using G = GeographicRegion;
    using Geo = GeographyDetails;
    using D = RegionDemographics;
    std::vector<BufferBinding> table = regionHeaderBindings();
    // Population, density and life expectancy use `sectionText`, not `sectionCount`, so they take
    // free wording such as "about 70 years" and no number is parsed. Points of interest without a
    // name are left out on writing, and those kept stay in their stored order.
    std::vector<BufferBinding> rest{
        text(K("editDescription"), &G::regionDescription),
        text(K("editHistory"), &G::history),
        text(K("editGovDescription"), &G::governmentDescription),
        text(K("editCurrentRuler"), &G::currentRuler),
        text(K("editBorders"), &G::borders),
        text(K("editCurrentStatus"), &G::currentStatus),
        text(K("editNotes"), &G::notes),
        list(K("editKnownFor"), &G::knownForList),
        list(K("editDangers"), &G::dangersList),
        list(K("editAlternateNames"), &G::alternateNamesList),
        sectionList(K("editTerrain"), &G::geography, &Geo::terrain),
        sectionList(K("editLandforms"), &G::geography, &Geo::landforms),
        sectionList(K("editBodiesOfWater"), &G::geography, &Geo::bodies_of_water),
        sectionList(K("editVegetation"), &G::geography, &Geo::vegetation),
        sectionList(K("editWildlife"), &G::geography, &Geo::wildlife),
        sectionList(K("editNaturalResources"), &G::geography, &Geo::naturalResources),
        sectionList(K("editNaturalHazards"), &G::geography, &Geo::naturalHazards),
        sectionList(K("editSeasons"), &G::geography, &Geo::seasons),
        sectionText(K("editPopulation"), &G::demographics, &D::population),
        sectionText(K("editPopulationDensity"), &G::demographics, &D::populationDensity),
        sectionText(K("editLifeExpectancy"), &G::demographics, &D::lifeExpectancy),
        sectionList(K("editDominantRaces"), &G::demographics, &D::dominantRaces),
        sectionList(K("editMinorities"), &G::demographics, &D::minorities),
        sectionList(K("editLanguages"), &G::demographics, &D::languages),
        items(K("editPOIs"), &G::pointsOfInterest, K("name")),
    };
    // Takes the rows over by moving them, so `rest` is spent after this line. The region's four
    // header rows stay in front, and "editDescription" lands at position 4.
    table.insert(table.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return table;
}

// The timeline order is the only row in these tables that edits a number as text. Start, end and
// duration are optional texts and are not compared with each other or with that order.
std::vector<BufferBinding> eraBindings()
{
    using E = HistoricalEra;
    using Ch = EraCharacteristics;
    // For "editTimelineOrder", 0 and "nothing entered" are the same value: a stored 0 loads as the
    // empty text, and the empty text writes 0. "+12" writes 12 and then loads as "12", while "1.5"
    // writes 0. Setting "isCurrentEra" changes this record alone; the row does not touch the flag
    // of another era.
    return {
        name(K("name"), &E::name),
        raw(K("eraType"), &E::eraTypeRaw),
        flag(K("isCurrentEra"), &E::isCurrentEra),
        text(K("editDescription"), &E::eraDescription),
        text(K("editDetailedHistory"), &E::detailedHistory),
        text(K("editStartDate"), &E::startDate),
        text(K("editEndDate"), &E::endDate),
        text(K("editDuration"), &E::duration),
        text(K("editBeginningEvent"), &E::beginningEvent),
        text(K("editEndingEvent"), &E::endingEvent),
        text(K("editLegacy"), &E::legacyDescription),
        text(K("editNotes"), &E::notes),
        list(K("editAlternateNames"), &E::alternateNamesList),
        wholeNumber(K("editTimelineOrder"), &E::timelineOrder),
        list(K("editKeyFigures"), &E::keyFiguresList),
        list(K("editLastingImpacts"), &E::lastingImpactsList),
        list(K("editArtifacts"), &E::artifactsList),
        sectionText(K("editTechLevel"), &E::characteristics, &Ch::technologyLevel),
        sectionText(K("editPolitics"), &E::characteristics, &Ch::dominantPolitics),
        sectionText(K("editSocialStructure"), &E::characteristics, &Ch::socialStructure),
        sectionText(K("editEconomicSystem"), &E::characteristics, &Ch::economicSystem),
        sectionList(K("editCulturalTrends"), &E::characteristics, &Ch::culturalTrends),
        sectionText(K("editReligiousClimate"), &E::characteristics, &Ch::religiousClimate),
        sectionText(K("editMilitaryState"), &E::characteristics, &Ch::militaryState),
        sectionText(K("editPopulationTrends"), &E::characteristics, &Ch::populationTrends),
        items(K("editMajorEvents"), &E::majorEvents, K("name")),
        items(K("editConflicts"), &E::conflicts, K("name")),
    };
}

// Has no sections: its values are fields or stored views of the record, and inventions are the
// only nested items. Writing one row therefore leaves the stored values of the others alone, with
// no shared section to read and store again.
std::vector<BufferBinding> technologyBindings()
{
    using T = Technology;
    // The nine list rows store an empty list when their buffer is empty, whereas the eight `text`
    // rows store absent. "editLimitations" is such a list here, but in magicSystemBindings the
    // same key edits an optional member of the rules section and becomes absent when cleared.
    return {
        name(K("name"), &T::name),
        raw(K("level"), &T::levelRaw),
        raw(K("category"), &T::categoryRaw),
        text(K("editDescription"), &T::technologyDescription),
        text(K("editMechanics"), &T::mechanics),
        text(K("editDevelopmentHistory"), &T::developmentHistory),
        text(K("editAvailability"), &T::availability),
        text(K("editControlledBy"), &T::controlledBy),
        text(K("editNotes"), &T::notes),
        text(K("editSocialImpact"), &T::socialImpact),
        text(K("editEconomicImpact"), &T::economicImpact),
        list(K("editRequiredResources"), &T::requiredResourcesList),
        list(K("editRequiredSkills"), &T::requiredSkillsList),
        list(K("editLimitations"), &T::limitationsList),
        list(K("editDangers"), &T::dangersList),
        list(K("editVulnerabilities"), &T::vulnerabilitiesList),
        list(K("editMilitaryApps"), &T::militaryApplicationsList),
        list(K("editCivilianApps"), &T::civilianApplicationsList),
        list(K("editAccessibleTo"), &T::accessibleToList),
        list(K("editUsedInRegions"), &T::usedInRegionsList),
        items(K("editInventions"), &T::inventions, K("name")),
    };
}

// Lore is headed by a title, so its first key is "title" where the other tables have "name". The
// `name` helper still gives that row BufferKind::name, so code that looks for the required name
// should go by the kind and not by the key.
std::vector<BufferBinding> loreBindings()
{
    using L = WorldLore;
    // Variants are kept by "sourceCulture": a variant with other fields filled in but no source
    // culture is dropped when the buffer is written. The type and veracity rows carry the stored
    // raw text unchanged, so a value that matches no known kind survives loading and writing.
    return {
        name(K("title"), &L::title),
        raw(K("loreType"), &L::loreTypeRaw),
        raw(K("veracity"), &L::veracityRaw),
        flag(K("isCommonKnowledge"), &L::isCommonKnowledge),
        flag(K("isPlotRelevant"), &L::isPlotRelevant),
        text(K("editSummary"), &L::summary),
        text(K("editFullContent"), &L::fullContent),
        text(K("editTimePeriod"), &L::timePeriod),
        text(K("editPlaceOfOrigin"), &L::placeOfOrigin),
        text(K("editSource"), &L::source),
        text(K("editMoral"), &L::moral),
        text(K("editStoryRelevance"), &L::storyRelevance),
        text(K("editNotes"), &L::notes),
        list(K("editThemes"), &L::themesList),
        list(K("editSymbols"), &L::symbolsList),
        list(K("editKnownBy"), &L::knownByList),
        list(K("editTags"), &L::tagsList),
        list(K("editForeshadowing"), &L::foreshadowingList),
        list(K("editAlternateTitles"), &L::alternateTitlesList),
        items(K("editVariants"), &L::variants, K("sourceCulture")),
    };
}

#undef K

} // namespace mirefell::worldbuilding
