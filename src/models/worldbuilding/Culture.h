/*
 * Defines the stored record of a culture, its forms of government and the structs for its grouped
 * details. The record keeps the government as raw text and the lists and grouped details in data
 * fields; the typed members at its end are built on those fields and give access to them as enums,
 * structs and lists. The enum's table and default case come before the record because its
 * declarations use them.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

#include <map>

namespace mirefell {

// A culture's form of government.
enum class GovernmentType {
    // Records hold a case's text from the table below, not its number, so adding a case here does
    // not shift the meaning of stored records. A new case needs a table row as well.
    monarchy,
    democracy,
    republic,
    oligarchy,
    theocracy,
    dictatorship,
    anarchy,
    tribal,
    council,
    meritocracy,
    feudal,
    corporatocracy,
    communal,
    hive,
    other,
};

// This specialization has to stand before the first code that uses the table for this enum, or the
// program is ill-formed.
template <>
struct EnumTable<GovernmentType> {
    // Each row pairs a case with its raw text, its label and a symbol name. The raw text is what
    // records store, so changing it cuts existing records off from their case, while a label can
    // change freely: "hive" is shown as "Hive Mind".
    static constexpr EnumCase<GovernmentType> cases[] = {
        {GovernmentType::monarchy, "monarchy", "Monarchy", "crown.fill"},
        {GovernmentType::democracy, "democracy", "Democracy", "person.3.fill"},
        {GovernmentType::republic, "republic", "Republic", "building.columns.fill"},
        {GovernmentType::oligarchy, "oligarchy", "Oligarchy", "person.2.fill"},
        {GovernmentType::theocracy, "theocracy", "Theocracy", "sun.max.fill"},
        {GovernmentType::dictatorship, "dictatorship", "Dictatorship", "figure.stand"},
        {GovernmentType::anarchy, "anarchy", "Anarchy", "circle.slash"},
        {GovernmentType::tribal, "tribal", "Tribal", "leaf.fill"},
        {GovernmentType::council, "council", "Council", "rectangle.3.group.fill"},
        {GovernmentType::meritocracy, "meritocracy", "Meritocracy", "star.fill"},
        {GovernmentType::feudal, "feudal", "Feudal", "shield.fill"},
        {GovernmentType::corporatocracy, "corporatocracy", "Corporatocracy", "building.2.fill"},
        {GovernmentType::communal, "communal", "Communal", "hands.sparkles.fill"},
        {GovernmentType::hive, "hive", "Hive Mind", "hexagon.fill"},
        {GovernmentType::other, "other", "Other", "questionmark.circle.fill"},
    };
};
// The government of a culture made without one. Both the constructor's default argument and the
// raw field's default draw on the worldbuilding defaults, so they are changed here, in one place.
template <>
struct worldbuilding::DefaultCase<GovernmentType> {
    static constexpr auto value = GovernmentType::monarchy;
};

// Ranks and divisions within the culture's society. Every member is optional, so a detail never
// entered stays distinct from a list that was entered and is empty.
struct SocialStructure {
    std::optional<QStringList> classes;
    std::optional<QString> mobilityLevel;
    std::optional<QStringList> keyDistinctions;
    std::optional<QStringList> privilegedGroups;
    std::optional<QStringList> marginalizedGroups;
    // The macro sees only the names passed to it, so a new member must be added to this list as
    // well as declared.
    MIREFELL_JSON_FIELDS(SocialStructure, classes, mobilityLevel, keyDistinctions, privilegedGroups,
                         marginalizedGroups)
};

// What the culture prizes, condemns and forbids, kept as one unit in the record's valuesData.
struct CulturalValues {
    std::optional<QStringList> coreValues;
    std::optional<QStringList> virtues;
    std::optional<QStringList> vices;
    std::optional<QStringList> honorCodes;
    std::optional<QStringList> taboos;
    // A map holds one text per subject and orders subjects by key, so the order of entry is lost.
    // Keys are case-sensitive: "Magic" and "magic" are two subjects.
    std::optional<std::map<QString, QString>> attitudes; // text keyed by subject
    MIREFELL_JSON_FIELDS(CulturalValues, coreValues, virtues, vices, honorCodes, taboos, attitudes)
};

// Customs of the culture. The three life events are single texts, while the other customs are
// lists of separate entries.
struct CulturalTraditions {
    std::optional<QStringList> greetings;
    std::optional<QStringList> ceremonies;
    std::optional<QStringList> holidays;
    std::optional<QString> comingOfAge;
    std::optional<QString> marriage;
    std::optional<QString> death;
    std::optional<QStringList> dailyRituals;
    std::optional<QStringList> foodCustoms;
    MIREFELL_JSON_FIELDS(CulturalTraditions, greetings, ceremonies, holidays, comingOfAge, marriage, death,
                         dailyRituals, foodCustoms)
};

// Arts and outward style of the culture, all as lists, so that several forms or styles can stand
// side by side.
struct CulturalExpression {
    std::optional<QStringList> artForms;
    std::optional<QStringList> musicStyles;
    std::optional<QStringList> dance;
    std::optional<QStringList> literature;
    std::optional<QStringList> fashion;
    std::optional<QStringList> architecture;
    std::optional<QStringList> symbols;
    MIREFELL_JSON_FIELDS(CulturalExpression, artForms, musicStyles, dance, literature, fashion, architecture,
                         symbols)
};

// How the culture makes its living. The system and the currency are one text each; the rest are
// lists.
struct EconomyDetails {
    std::optional<QString> system;
    std::optional<QString> currency;
    std::optional<QStringList> majorIndustries;
    std::optional<QStringList> trades;
    std::optional<QStringList> exports;
    std::optional<QStringList> imports;
    std::optional<QStringList> wealthIndicators;
    MIREFELL_JSON_FIELDS(EconomyDetails, system, currency, majorIndustries, trades, exports, imports,
                         wealthIndicators)
};

// A culture or people of the world: government and leaders, languages, society, values,
// traditions, expression and economy.
class Culture final : public store::Record {
    MIREFELL_RECORD(Culture)
public:
    // All arguments have defaults, so a culture can be made with none; explicit keeps a plain
    // string from turning into a culture unnoticed.
    explicit Culture(const QString& name = QString(),
                     GovernmentType governmentType = worldbuilding::DefaultCase<GovernmentType>::value,
                     const std::optional<QString>& documentId = std::nullopt);

    // In this and the following fields the quoted name is given apart from the member's name, so
    // renaming the member in C++ leaves the quoted name as it was.
    store::Field<QString> name{this, "name"};
    worldbuilding::DataField alternateNames{this, "alternateNames"};
    store::Field<std::optional<QString>> cultureDescription{this, "cultureDescription"};
    store::Field<std::optional<QString>> history{this, "history"};
    // Starts with the default case's raw text. Typed code goes through governmentType below, as
    // the constructor does.
    store::Field<QString> governmentTypeRaw{this, "governmentTypeRaw", worldbuilding::defaultRaw<GovernmentType>()};
    store::Field<std::optional<QString>> governmentDescription{this, "governmentDescription"};
    worldbuilding::DataField currentLeaders{this, "currentLeaders"};
    worldbuilding::DataField socialStructureData{this, "socialStructureData"};
    worldbuilding::DataField valuesData{this, "valuesData"};
    worldbuilding::DataField linkedReligionIds{this, "linkedReligionIds"};
    worldbuilding::DataField traditionsData{this, "traditionsData"};
    worldbuilding::DataField expressionData{this, "expressionData"};
    // One language as plain text; further ones go into otherLanguages, which is a list.
    store::Field<std::optional<QString>> primaryLanguage{this, "primaryLanguage"};
    worldbuilding::DataField otherLanguages{this, "otherLanguages"};
    worldbuilding::DataField commonPhrases{this, "commonPhrases"};
    worldbuilding::DataField economyData{this, "economyData"};
    worldbuilding::DataField foreignRelations{this, "foreignRelations"};
    // Free text, so an entry such as "about 40,000" fits, but nothing can calculate with it
    // directly.
    store::Field<std::optional<QString>> population{this, "population"};
    worldbuilding::DataField predominantRaces{this, "predominantRaces"};
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    // These three id lists have no typed list member below, unlike linkedReligionIds.
    worldbuilding::DataField linkedCharacterIds{this, "linkedCharacterIds"};
    worldbuilding::DataField linkedLocationIds{this, "linkedLocationIds"};
    worldbuilding::DataField linkedFactionIds{this, "linkedFactionIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // The typed members from here on are built from the fields above. Members are initialised in
    // order of declaration, so each must stay below the field it is given.
    worldbuilding::Kind<GovernmentType> governmentType{governmentTypeRaw};
    // Each section pairs one struct with one data field; two sections on the same field would
    // compete for its content.
    worldbuilding::Section<SocialStructure> socialStructure{socialStructureData};
    worldbuilding::Section<CulturalValues> values{valuesData};
    worldbuilding::Section<CulturalTraditions> traditions{traditionsData};
    worldbuilding::Section<CulturalExpression> expression{expressionData};
    worldbuilding::Section<EconomyDetails> economy{economyData};
    worldbuilding::TextList alternateNamesList{alternateNames};
    worldbuilding::TextList otherLanguagesList{otherLanguages};
    worldbuilding::TextList commonPhrasesList{commonPhrases};
    worldbuilding::TextList foreignRelationsList{foreignRelations};
    worldbuilding::TextList predominantRacesList{predominantRaces};
    worldbuilding::TextList currentLeadersList{currentLeaders};
    worldbuilding::TextList linkedReligionIdsList{linkedReligionIds};
};

} // namespace mirefell
