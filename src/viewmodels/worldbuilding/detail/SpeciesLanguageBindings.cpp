/*
 * Declares, as data, how the species and language sheets map their edit buffers to stored members.
 * Each row pairs a string key with a pointer to a record member, and section rows add a second
 * pointer to the field inside that section. The tables do no reading or writing themselves: an
 * EditBufferSet built from one runs its rows in order on load and on commit. The helper chosen for
 * a row therefore decides how its value is edited, when it counts as empty and what is stored.
 */
#include "viewmodels/worldbuilding/detail/SpeciesLanguageBindings.h"

#include "models/worldbuilding/Language.h"
#include "models/worldbuilding/Species.h"
#include "viewmodels/worldbuilding/detail/DetailBindings.h"

namespace mirefell::worldbuilding {

using namespace bind;
// K stands for the QStringLiteral macro, so its argument must be a string literal and not a
// variable. It is undefined again after the last table, which keeps so short a name from reaching
// code that might follow in the same translation unit.
#define K QStringLiteral

// Each call builds a new table, so the edit buffers made from it share no rows with another sheet.
// The aliases are local to the function because they only shorten the member pointers. In a
// section row both pointers must agree: the second has to belong to the type held by the section
// that the first one names, as P does for Sp::physical.
std::vector<BufferBinding> speciesBindings()
{
    using Sp = Species;
    using P = PhysicalCharacteristics;
    using L = LifecycleInfo;
    using A = AbilitiesAndWeaknesses;
    using So = SpeciesSociety;
    // Row order is also commit order. Many rows point into the same section, physical for one, and
    // each carries a single field of it, so a new field needs its own row here to be loaded and
    // saved. Keys are matched as plain strings at run time: a misspelt one compiles, then makes
    // the buffer lookup throw std::logic_error. The last row's keep key means that a relation
    // whose speciesName is still "", as newItem creates it, is not stored, while a subspecies with
    // a blank name is.
    return {
        name(K("name"), &Sp::name),
        raw(K("type"), &Sp::typeRaw),
        raw(K("origin"), &Sp::originRaw),
        raw(K("rarity"), &Sp::rarityRaw),
        raw(K("intelligence"), &Sp::intelligenceRaw),
        flag(K("isPlayable"), &Sp::isPlayable),
        text(K("editDescription"), &Sp::speciesDescription),
        text(K("editOriginStory"), &Sp::originStory),
        text(K("editHistory"), &Sp::history),
        text(K("editHomeland"), &Sp::homeland),
        text(K("editFormalName"), &Sp::formalName),
        text(K("editNotes"), &Sp::notes),
        sectionText(K("editAvgHeight"), &Sp::physical, &P::averageHeight),
        sectionText(K("editAvgWeight"), &Sp::physical, &P::averageWeight),
        sectionText(K("editBodyType"), &Sp::physical, &P::bodyType),
        sectionText(K("editLimbs"), &Sp::physical, &P::limbs),
        sectionText(K("editDimorphism"), &Sp::physical, &P::dimorphism),
        sectionList(K("editSkinTypes"), &Sp::physical, &P::skinTypes),
        sectionList(K("editColorations"), &Sp::physical, &P::colorations),
        sectionList(K("editDistinguishingFeatures"), &Sp::physical, &P::distinguishingFeatures),
        sectionList(K("editSenses"), &Sp::physical, &P::senses),
        sectionList(K("editSpecialOrgans"), &Sp::physical, &P::specialOrgans),
        sectionList(K("editVariations"), &Sp::physical, &P::variations),
        sectionText(K("editAvgLifespan"), &Sp::lifecycle, &L::averageLifespan),
        sectionText(K("editMaxLifespan"), &Sp::lifecycle, &L::maxLifespan),
        sectionText(K("editMaturityAge"), &Sp::lifecycle, &L::maturityAge),
        sectionText(K("editElderAge"), &Sp::lifecycle, &L::elderAge),
        sectionText(K("editAgingRate"), &Sp::lifecycle, &L::agingRate),
        sectionText(K("editReproduction"), &Sp::lifecycle, &L::reproduction),
        sectionText(K("editBirthRate"), &Sp::lifecycle, &L::birthRate),
        sectionList(K("editLifeStages"), &Sp::lifecycle, &L::lifeStages),
        sectionList(K("editMortality"), &Sp::lifecycle, &L::mortality),
        sectionList(K("editNaturalAbilities"), &Sp::abilities, &A::naturalAbilities),
        sectionList(K("editPhysicalStrengths"), &Sp::abilities, &A::physicalStrengths),
        sectionList(K("editPhysicalWeaknesses"), &Sp::abilities, &A::physicalWeaknesses),
        sectionList(K("editImmunities"), &Sp::abilities, &A::immunities),
        sectionList(K("editVulnerabilities"), &Sp::abilities, &A::vulnerabilities),
        sectionList(K("editDietaryNeeds"), &Sp::abilities, &A::dietaryNeeds),
        sectionList(K("editEnvironmentalNeeds"), &Sp::abilities, &A::environmentalNeeds),
        sectionText(K("editMagicalAffinity"), &Sp::abilities, &A::magicalAffinity),
        sectionText(K("editSocialStructure"), &Sp::society, &So::socialStructure),
        sectionText(K("editFamilyUnit"), &Sp::society, &So::familyUnit),
        sectionText(K("editGenderRoles"), &Sp::society, &So::genderRoles),
        sectionText(K("editLeadership"), &Sp::society, &So::leadership),
        sectionText(K("editTechnology"), &Sp::society, &So::technology),
        sectionText(K("editWarfare"), &Sp::society, &So::warfare),
        sectionList(K("editValues"), &Sp::society, &So::values),
        sectionList(K("editTaboos"), &Sp::society, &So::taboos),
        sectionList(K("editTraditions"), &Sp::society, &So::traditions),
        sectionList(K("editArts"), &Sp::society, &So::arts),
        // Variants are kept whatever their name; relations without a species name are dropped.
        items(K("editSubspeciesList"), &Sp::subspeciesList, QString()),
        text(K("editSelfName"), &Sp::selfName),
        list(K("editPreferredEnvironments"), &Sp::environments),
        text(K("editPrimaryLanguageId"), &Sp::primaryLanguageId),
        text(K("editPrimaryReligionId"), &Sp::primaryReligionId),
        text(K("editAncestorSpeciesId"), &Sp::ancestorSpeciesId),
        items(K("editInterspeciesRelations"), &Sp::interspeciesRelations, K("speciesName")),
    };
}

// Same scheme as the species table, with grammar, phonology and writing details as its sections.
// Keys such as "name", "editDescription" and "editNotes" occur in both tables without clashing,
// since each table fills its own buffer set; a key has to be unique only within one table.
std::vector<BufferBinding> languageBindings()
{
    using La = Language;
    using G = GrammarStructure;
    using Ph = Phonology;
    using W = WritingSystemDetails;
    // Two members called history and two called name are bound here, so the ones in the writing
    // section take the longer keys "editWritingHistory" and "editWritingName"; reusing
    // "editHistory" would hide one buffer behind the other. The two count rows differ in their
    // last argument: with the minimum of 1, a cases count of 0 ends up as none, whereas a symbol
    // count of 0 or -3 stays as entered. Related language ids are edited as one comma list, so an
    // id must hold no comma to come back whole after an edit. All nested items here have an empty
    // keep key, so a blank text does not drop a phrase or dialect.
    return {
        name(K("name"), &La::name),
        raw(K("family"), &La::familyRaw),
        raw(K("status"), &La::statusRaw),
        raw(K("writingSystem"), &La::writingSystemRaw),
        text(K("editDescription"), &La::languageDescription),
        text(K("editHistory"), &La::history),
        text(K("editNativeName"), &La::nativeName),
        text(K("editNotes"), &La::notes),
        list(K("editInspirations"), &La::inspirations),
        text(K("editSpeakerCount"), &La::speakerCount),
        list(K("editSpeakerGroups"), &La::speakerGroupsList),
        list(K("editRegions"), &La::regionsList),
        text(K("editParentLanguageId"), &La::parentLanguageId),
        list(K("editRelatedLanguageIds"), &La::relatedLanguageIdsList),
        sectionText(K("editWordOrder"), &La::grammar, &G::wordOrder),
        sectionText(K("editPluralization"), &La::grammar, &G::pluralization),
        sectionText(K("editArticles"), &La::grammar, &G::articles),
        sectionList(K("editCases"), &La::grammar, &G::cases),
        sectionList(K("editGenders"), &La::grammar, &G::genders),
        sectionList(K("editTenses"), &La::grammar, &G::tenses),
        sectionList(K("editAspects"), &La::grammar, &G::aspects),
        sectionList(K("editMoods"), &La::grammar, &G::moods),
        sectionList(K("editHonorifics"), &La::grammar, &G::honorifics),
        sectionList(K("editUniqueFeatures"), &La::grammar, &G::uniqueFeatures),
        // A cases count below one means none; a symbol count is kept whatever its sign.
        sectionCount(K("editCasesCount"), &La::grammar, &G::casesCount, qint64(1)),
        sectionList(K("editConsonants"), &La::phonology, &Ph::consonants),
        sectionList(K("editVowels"), &La::phonology, &Ph::vowels),
        sectionList(K("editForbiddenCombinations"), &La::phonology, &Ph::forbiddenCombinations),
        sectionList(K("editCommonClusters"), &La::phonology, &Ph::commonClusters),
        sectionList(K("editTones"), &La::phonology, &Ph::tones),
        sectionText(K("editStress"), &La::phonology, &Ph::stress),
        sectionText(K("editRhythm"), &La::phonology, &Ph::rhythm),
        sectionList(K("editSoundChanges"), &La::phonology, &Ph::soundChanges),
        items(K("editNamingConventions"), &La::namingConventions, QString()),
        items(K("editCommonPhrases"), &La::commonPhrases, QString()),
        items(K("editDialects"), &La::dialects, QString()),
        sectionText(K("editWritingName"), &La::writingDetails, &W::name),
        sectionText(K("editWritingDirection"), &La::writingDetails, &W::direction),
        sectionCount(K("editSymbolCount"), &La::writingDetails, &W::symbolCount),
        sectionList(K("editWritingMaterials"), &La::writingDetails, &W::materials),
        sectionList(K("editWritingTools"), &La::writingDetails, &W::tools),
        sectionList(K("editCalligraphyStyles"), &La::writingDetails, &W::calligraphyStyles),
        sectionText(K("editNumerals"), &La::writingDetails, &W::numerals),
        sectionList(K("editPunctuation"), &La::writingDetails, &W::punctuation),
        sectionText(K("editWritingHistory"), &La::writingDetails, &W::history),
        items(K("editVocabularyDomains"), &La::vocabularyDomains, QString()),
    };
}

#undef K

} // namespace mirefell::worldbuilding
