/*
 * Models an invented language as a stored record with three enum kinds and a set of JSON sections
 * for sounds, grammar, script, names, phrases, vocabulary and dialects. Each kind is kept as a
 * string field, and each section in a DataField. Views declared at the end of the class wrap
 * these: Kind for enums, Section for a single struct, ItemList for repeated structs and TextList
 * for plain texts. Fields and views are two faces of the same state, so a section should be
 * thought of as one value reached by two names.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

#include <map>

namespace mirefell {

enum class LanguageFamily { constructed, inspired, pidgin, ancient, divine, trade, secret, gestural, telepathic, musical, other };

template <>
struct EnumTable<LanguageFamily> {
    // Four columns by position, the last a symbol name. Labels may join two terms, as in
    // "Pidgin/Creole" for the identifier "pidgin", so lookups by identifier must not be given a
    // label.
    static constexpr EnumCase<LanguageFamily> cases[] = {
        {LanguageFamily::constructed, "constructed", "Constructed", "hammer.fill"},
        {LanguageFamily::inspired, "inspired", "Inspired", "globe.americas.fill"},
        {LanguageFamily::pidgin, "pidgin", "Pidgin/Creole", "arrow.triangle.merge"},
        {LanguageFamily::ancient, "ancient", "Ancient/Classical", "scroll.fill"},
        {LanguageFamily::divine, "divine", "Divine/Sacred", "sun.max.fill"},
        {LanguageFamily::trade, "trade", "Trade Language", "bag.fill"},
        {LanguageFamily::secret, "secret", "Secret/Coded", "lock.fill"},
        {LanguageFamily::gestural, "gestural", "Sign/Gestural", "hand.raised.fill"},
        {LanguageFamily::telepathic, "telepathic", "Telepathic", "brain.head.profile"},
        {LanguageFamily::musical, "musical", "Musical/Tonal", "music.note"},
        {LanguageFamily::other, "other", "Other", "textformat"},
    };
};
template <>
struct worldbuilding::DefaultCase<LanguageFamily> {
    // Feeds the constructor's default argument as well as the initial `familyRaw`, which keeps a
    // language created without a family consistent with the field's own default.
    static constexpr auto value = LanguageFamily::constructed;
};

// `none` is a real choice, labelled as oral only, and not a marker for a value yet to be given.
// New languages start as alphabetic, not as `none`.
enum class WritingSystemType { alphabetic, syllabary, logographic, abjad, abugida, pictographic, runic, ideographic, none, mixed, other };

template <>
struct EnumTable<WritingSystemType> {
    // Only identifier and label are given; the symbol and colour columns fall back to the defaults
    // of EnumCase.
    static constexpr EnumCase<WritingSystemType> cases[] = {
        {WritingSystemType::alphabetic, "alphabetic", "Alphabetic"},
        {WritingSystemType::syllabary, "syllabary", "Syllabary"},
        {WritingSystemType::logographic, "logographic", "Logographic"},
        {WritingSystemType::abjad, "abjad", "Abjad"},
        {WritingSystemType::abugida, "abugida", "Abugida"},
        {WritingSystemType::pictographic, "pictographic", "Pictographic"},
        {WritingSystemType::runic, "runic", "Runic"},
        {WritingSystemType::ideographic, "ideographic", "Ideographic"},
        {WritingSystemType::none, "none", "None (Oral Only)"},
        {WritingSystemType::mixed, "mixed", "Mixed System"},
        {WritingSystemType::other, "other", "Other"},
    };
};
template <>
struct worldbuilding::DefaultCase<WritingSystemType> {
    // Used for the field's starting value alone: the constructor takes no writing system, so
    // another kind has to be set after construction.
    static constexpr auto value = WritingSystemType::alphabetic;
};

// How alive and how widespread a language is.
enum class LanguageStatus { dominant, common, regional, minority, endangered, dead, reviving, sacred, forbidden };

template <>
struct EnumTable<LanguageStatus> {
    // The nullptr holds the place of the symbol so that the colour lands in the fifth column;
    // without it "blue" would be taken as a symbol name. Code reading symbols has to expect null
    // for statuses. Endangered and forbidden are both "red", so colour alone does not tell them
    // apart.
    static constexpr EnumCase<LanguageStatus> cases[] = {
        {LanguageStatus::dominant, "dominant", "Dominant", nullptr, "blue"},
        {LanguageStatus::common, "common", "Common", nullptr, "green"},
        {LanguageStatus::regional, "regional", "Regional", nullptr, "orange"},
        {LanguageStatus::minority, "minority", "Minority", nullptr, "yellow"},
        {LanguageStatus::endangered, "endangered", "Endangered", nullptr, "red"},
        {LanguageStatus::dead, "dead", "Dead/Extinct", nullptr, "gray"},
        {LanguageStatus::reviving, "reviving", "Reviving", nullptr, "cyan"},
        {LanguageStatus::sacred, "sacred", "Sacred/Liturgical", nullptr, "purple"},
        {LanguageStatus::forbidden, "forbidden", "Forbidden", nullptr, "red"},
    };
};
template <>
struct worldbuilding::DefaultCase<LanguageStatus> {
    static constexpr auto value = LanguageStatus::common;
};

// The sound system of a language.
struct Phonology {
    // Spelling out `= std::nullopt` gives the same value as a bare optional. For tones and the
    // other lists, nullopt means not described, while an empty list can say that the language has
    // none.
    std::optional<QStringList> consonants = std::nullopt;
    std::optional<QStringList> vowels = std::nullopt;
    std::optional<QStringList> forbiddenCombinations = std::nullopt;
    std::optional<QStringList> commonClusters = std::nullopt;
    std::optional<QStringList> tones = std::nullopt;
    std::optional<QString> stress = std::nullopt;
    std::optional<QString> rhythm = std::nullopt;
    std::optional<QStringList> soundChanges = std::nullopt;
    // The names listed here become the JSON keys; a member left off the list takes no part in the
    // conversion.
    MIREFELL_JSON_FIELDS(Phonology, consonants, vowels, forbiddenCombinations, commonClusters, tones, stress, rhythm,
                         soundChanges)
};

struct GrammarStructure {
    std::optional<QString> wordOrder = std::nullopt;
    // For instance, a count of 7 beside a list of two names is a valid state. Nullopt leaves the
    // number open, whereas 0 states that there are no cases.
    std::optional<qint64> casesCount = std::nullopt; // kept apart from `cases`; nothing keeps the two in step
    std::optional<QStringList> cases = std::nullopt;
    std::optional<QStringList> genders = std::nullopt;
    std::optional<QStringList> tenses = std::nullopt;
    std::optional<QStringList> aspects = std::nullopt;
    std::optional<QStringList> moods = std::nullopt;
    std::optional<QString> pluralization = std::nullopt;
    std::optional<QString> articles = std::nullopt;
    std::optional<QStringList> honorifics = std::nullopt;
    std::optional<QStringList> uniqueFeatures = std::nullopt;
    MIREFELL_JSON_FIELDS(GrammarStructure, wordOrder, casesCount, cases, genders, tenses, aspects, moods, pluralization,
                         articles, honorifics, uniqueFeatures)
};

// The script of a language; independent of the record's writing-system kind.
struct WritingSystemDetails {
    // Names the script, which may differ from the language's own `name`. As the section is
    // separate from the kind, it can still hold details when `writingSystem` is `none`.
    std::optional<QString> name = std::nullopt;
    std::optional<QString> direction = std::nullopt;
    // A whole number or nothing; an estimate such as "several thousand" does not fit here, unlike
    // in `speakerCount`.
    std::optional<qint64> symbolCount = std::nullopt;
    std::optional<QStringList> materials = std::nullopt;
    std::optional<QStringList> tools = std::nullopt;
    std::optional<QStringList> calligraphyStyles = std::nullopt;
    std::optional<QString> numerals = std::nullopt;
    std::optional<QStringList> punctuation = std::nullopt;
    std::optional<QString> history = std::nullopt;
    MIREFELL_JSON_FIELDS(WritingSystemDetails, name, direction, symbolCount, materials, tools, calligraphyStyles,
                         numerals, punctuation, history)
};

// In the `meanings` of a naming convention and the `words` of a vocabulary domain alike, the key
// is the word or name part of the language and the value its gloss.
struct NamingConvention {
    // Generated when no id is supplied and kept by copies, so a convention cloned as a starting
    // point for another needs a fresh id to be told apart.
    QString id = Uuid::make();
    QString category;
    std::optional<QString> pattern;
    std::optional<QStringList> prefixes;
    std::optional<QStringList> suffixes;
    std::optional<QStringList> roots;
    // A std::map holds one gloss per key and sorts by key, so entry order is lost. If "mor" is
    // stored as "dark" and then assigned "sea", only "sea" remains; two senses have to share one
    // gloss text.
    std::optional<std::map<QString, QString>> meanings;
    std::optional<QStringList> examples;
    std::optional<QString> genderRules;
    std::optional<QString> honorificRules;
    std::optional<QStringList> taboos;
    MIREFELL_JSON_FIELDS(NamingConvention, id, category, pattern, prefixes, suffixes, roots, meanings, examples,
                         genderRules, honorificRules, taboos)
};

// Only the phrase and its actual meaning are plain strings; they can be empty but not absent. A
// literal meaning is optional because it need not differ from the actual one.
struct CommonPhrase {
    QString id = Uuid::make();
    QString phrase;
    std::optional<QString> pronunciation;
    std::optional<QString> literalMeaning;
    QString actualMeaning;
    std::optional<QString> usage;
    std::optional<QString> formality;
    std::optional<QString> category;
    MIREFELL_JSON_FIELDS(CommonPhrase, id, phrase, pronunciation, literalMeaning, actualMeaning, usage, formality,
                         category)
};

struct VocabularyDomain {
    QString id = Uuid::make();
    QString domain;
    // Follows the same one-gloss-per-key rule as `meanings`. A word may still appear in two
    // domains with different glosses, since each domain has its own map.
    std::optional<std::map<QString, QString>> words;
    std::optional<QString> notes;
    // A separate list without glosses; a loanword gets a gloss only by being entered in `words`
    // too.
    std::optional<QStringList> loanwords;
    MIREFELL_JSON_FIELDS(VocabularyDomain, id, domain, words, notes, loanwords)
};

struct Dialect {
    QString id = Uuid::make();
    QString name;
    // Free text for one dialect, tied neither to the language's `regions` nor to the ids in
    // `linkedRegionIds`.
    std::optional<QString> region;
    std::optional<QString> speakers;
    std::optional<QStringList> differences;
    std::optional<QString> socialStatus;
    std::optional<QStringList> examples;
    MIREFELL_JSON_FIELDS(Dialect, id, name, region, speakers, differences, socialStatus, examples)
};

// An invented language: its kinds, speakers, relatives and seven detail sections. It has no
// world setting of its own; it belongs to a world through its book or series scope.
class Language final : public store::Record {
    MIREFELL_RECORD(Language)
public:
    // Only the family can be chosen here; writing system and status begin at their DefaultCase
    // values, alphabetic and common. `explicit` keeps a bare QString from converting into a
    // language.
    explicit Language(const QString& name = QString(),
                      LanguageFamily family = worldbuilding::DefaultCase<LanguageFamily>::value,
                      const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> name{this, "name"};
    store::Field<std::optional<QString>> nativeName{this, "nativeName"};
    store::Field<std::optional<QString>> languageDescription{this, "languageDescription"};
    store::Field<std::optional<QString>> history{this, "history"};
    // The three raw strings are the backing for `family`, `writingSystem` and `status` below. Each
    // starts from the default of its own enum, so a new record never begins with a blank kind.
    store::Field<QString> familyRaw{this, "familyRaw", worldbuilding::defaultRaw<LanguageFamily>()};
    store::Field<QString> writingSystemRaw{this, "writingSystemRaw", worldbuilding::defaultRaw<WritingSystemType>()};
    store::Field<QString> statusRaw{this, "statusRaw", worldbuilding::defaultRaw<LanguageStatus>()};
    worldbuilding::DataField inspirationsData{this, "inspirationsData"};
    worldbuilding::DataField phonologyData{this, "phonologyData"};
    worldbuilding::DataField grammarData{this, "grammarData"};
    worldbuilding::DataField writingDetailsData{this, "writingDetailsData"};
    worldbuilding::DataField namingConventionsData{this, "namingConventionsData"};
    worldbuilding::DataField commonPhrasesData{this, "commonPhrasesData"};
    worldbuilding::DataField vocabularyDomainsData{this, "vocabularyDomainsData"};
    worldbuilding::DataField dialectsData{this, "dialectsData"};
    store::Field<std::optional<QString>> speakerCount{this, "speakerCount"}; // free text, not a number
    worldbuilding::DataField speakerGroups{this, "speakerGroups"};
    worldbuilding::DataField regions{this, "regions"}; // free names, not region ids
    // One parent at most, held by id. `relatedLanguageIds` is a field of its own, so naming a
    // parent here does not add it to that list.
    store::Field<std::optional<QString>> parentLanguageId{this, "parentLanguageId"};
    worldbuilding::DataField relatedLanguageIds{this, "relatedLanguageIds"};
    MIREFELL_WORLDBUILDING_SCOPE
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedRegionIds{this, "linkedRegionIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};

    // All views have to follow the fields passed to them, because C++ initialises members in
    // declaration order, whatever their use later on.
    worldbuilding::Kind<LanguageFamily> family{familyRaw};
    worldbuilding::Kind<WritingSystemType> writingSystem{writingSystemRaw};
    worldbuilding::Kind<LanguageStatus> status{statusRaw};
    // Takes the plain name since its field ends in `Data`. With `speakerGroups`, `regions` and
    // `relatedLanguageIds` it is the other way round: the plain name is the raw field and the view
    // ends in `List`.
    worldbuilding::TextList inspirations{inspirationsData};
    worldbuilding::Section<Phonology> phonology{phonologyData};
    worldbuilding::Section<GrammarStructure> grammar{grammarData};
    worldbuilding::Section<WritingSystemDetails> writingDetails{writingDetailsData};
    // Entries in these four lists carry their own ids, so an entry can be recognised by id even
    // after its name or position in the list changes.
    worldbuilding::ItemList<NamingConvention> namingConventions{namingConventionsData};
    worldbuilding::ItemList<CommonPhrase> commonPhrases{commonPhrasesData};
    worldbuilding::ItemList<VocabularyDomain> vocabularyDomains{vocabularyDomainsData};
    worldbuilding::ItemList<Dialect> dialects{dialectsData};
    worldbuilding::TextList speakerGroupsList{speakerGroups};
    worldbuilding::TextList regionsList{regions};
    worldbuilding::TextList relatedLanguageIdsList{relatedLanguageIds};
};

} // namespace mirefell
