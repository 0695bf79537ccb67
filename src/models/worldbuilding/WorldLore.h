/*
 * Defines how a piece of lore is stored and how it is read as typed values. The record's fields
 * hold plain values, raw text or JSON bytes; the views declared at its end are bound to some of
 * those fields and translate on each read and assignment. A view keeps no copy, so a direct write
 * to its field shows at the next read. What a view returns is detached: changing it alters nothing
 * in the record until it is assigned back.
 */
#pragma once

#include "models/worldbuilding/WorldbuildingRecord.h"

namespace mirefell {

enum class LoreType { myth, legend, history, prophecy, folktale, scripture, knowledge, secret, rumor, proverb, song, custom, other };

template <>
struct EnumTable<LoreType> {
    // The first text in a row is what loreTypeRaw stores, so it has to stay stable once records
    // exist. If "song" were renamed, stored songs would read as legend while their text stayed
    // "song".
    static constexpr EnumCase<LoreType> cases[] = {
        {LoreType::myth, "myth", "Myth", "sparkles", "purple"},
        {LoreType::legend, "legend", "Legend", "book.fill", "orange"},
        {LoreType::history, "history", "History", "scroll.fill", "brown"},
        {LoreType::prophecy, "prophecy", "Prophecy", "eye.fill", "indigo"},
        {LoreType::folktale, "folktale", "Folktale", "text.book.closed.fill", "green"},
        {LoreType::scripture, "scripture", "Scripture", "sun.max.fill", "yellow"},
        {LoreType::knowledge, "knowledge", "Knowledge", "graduationcap.fill", "blue"},
        {LoreType::secret, "secret", "Secret", "lock.fill", "gray"},
        {LoreType::rumor, "rumor", "Rumor", "bubble.left.and.bubble.right.fill", "pink"},
        {LoreType::proverb, "proverb", "Proverb/Saying", "quote.bubble.fill", "cyan"},
        {LoreType::song, "song", "Song/Ballad", "music.note", "teal"},
        {LoreType::custom, "custom", "Custom/Tradition", "person.3.fill", "red"},
        {LoreType::other, "other", "Other", "doc.text.fill", "gray"},
    };
};
// Has to come before WorldLore, whose constructor default and loreTypeRaw initializer both use it;
// the general template is only declared and has no value.
template <>
struct worldbuilding::DefaultCase<LoreType> {
    // Unknown text reads as legend, not as other: "Song" with a capital matches no row and gives
    // legend.
    static constexpr auto value = LoreType::legend;
};

// How true a lore entry is within the story.
enum class LoreVeracity { factual, mostlyTrue, partiallyTrue, uncertain, embellished, fiction, deliberateLie, metaphorical };

template <>
struct EnumTable<LoreVeracity> {
    // Raw texts differ from the case names where there are two words: veracityRaw holding
    // "mostlyTrue" instead of "mostly_true" reads as uncertain.
    static constexpr EnumCase<LoreVeracity> cases[] = {
        {LoreVeracity::factual, "factual", "Factual"},
        {LoreVeracity::mostlyTrue, "mostly_true", "Mostly True"},
        {LoreVeracity::partiallyTrue, "partially_true", "Partially True"},
        {LoreVeracity::uncertain, "uncertain", "Uncertain"},
        {LoreVeracity::embellished, "embellished", "Embellished"},
        {LoreVeracity::fiction, "fiction", "Fiction"},
        {LoreVeracity::deliberateLie, "deliberate_lie", "Deliberate Lie"},
        {LoreVeracity::metaphorical, "metaphorical", "Metaphorical"},
    };
};
template <>
struct worldbuilding::DefaultCase<LoreVeracity> {
    static constexpr auto value = LoreVeracity::uncertain;
};

// One version of the lore as a culture tells it; the culture is named as free text.
struct LoreVariant {
    // Made when a variant is default-constructed; copying a variant copies the id too, so a
    // duplicate meant to stand on its own needs a new one.
    QString id = Uuid::make();
    QString sourceCulture;
    QString differences;
    std::optional<QString> emphasis;
    std::optional<QString> omissions;
    MIREFELL_JSON_FIELDS(LoreVariant, id, sourceCulture, differences, emphasis, omissions)
};

// A myth, legend, prophecy, song or other lore of the world. Its display name is `title`.
// `mentionedInChapters` is opaque: it is kept and copied as stored, and nothing reads it.
class WorldLore final : public store::Record {
    MIREFELL_RECORD(WorldLore)
public:
    // Also the default constructor, giving an empty title, legend and no document. Explicit, so a
    // QString does not turn into a lore record unasked.
    explicit WorldLore(const QString& title = QString(), LoreType loreType = worldbuilding::DefaultCase<LoreType>::value,
                       const std::optional<QString>& documentId = std::nullopt);

    store::Field<QString> title{this, "title"};
    worldbuilding::DataField alternateTitles{this, "alternateTitles"};
    store::Field<std::optional<QString>> summary{this, "summary"};
    store::Field<std::optional<QString>> fullContent{this, "fullContent"};
    store::Field<QString> loreTypeRaw{this, "loreTypeRaw", worldbuilding::defaultRaw<LoreType>()};
    store::Field<QString> veracityRaw{this, "veracityRaw", worldbuilding::defaultRaw<LoreVeracity>()};
    store::Field<bool> isCommonKnowledge{this, "isCommonKnowledge", true}; // false: secret knowledge
    worldbuilding::DataField knownBy{this, "knownBy"};
    store::Field<std::optional<QString>> timePeriod{this, "timePeriod"};
    store::Field<std::optional<QString>> placeOfOrigin{this, "placeOfOrigin"};
    store::Field<std::optional<QString>> source{this, "source"};
    worldbuilding::DataField themes{this, "themes"};
    store::Field<std::optional<QString>> moral{this, "moral"};
    worldbuilding::DataField symbols{this, "symbols"};
    worldbuilding::DataField variantsData{this, "variantsData"};
    store::Field<std::optional<QString>> storyRelevance{this, "storyRelevance"};
    worldbuilding::DataField foreshadowing{this, "foreshadowing"};
    store::Field<bool> isPlotRelevant{this, "isPlotRelevant", false};
    worldbuilding::DataField mentionedInChapters{this, "mentionedInChapters"};
    // No view is bound to this field or to the linked id fields below; use idList() to read them
    // and idListData() to write them.
    worldbuilding::DataField tellerIds{this, "tellerIds"};
    // Declares documentId and series. The constructor sets only documentId, so a series link is
    // assigned separately.
    MIREFELL_WORLDBUILDING_SCOPE
    store::Field<std::optional<QString>> worldSettingId{this, "worldSettingId"};
    worldbuilding::DataField linkedCultureIds{this, "linkedCultureIds"};
    worldbuilding::DataField linkedReligionIds{this, "linkedReligionIds"};
    worldbuilding::DataField linkedCharacterIds{this, "linkedCharacterIds"};
    worldbuilding::DataField linkedLocationIds{this, "linkedLocationIds"};
    worldbuilding::DataField linkedEraIds{this, "linkedEraIds"};
    MIREFELL_WORLDBUILDING_TIMESTAMPS
    store::Field<std::optional<QString>> notes{this, "notes"};
    worldbuilding::DataField tags{this, "tags"};

    // Assigning LoreType::myth here writes "myth" into loreTypeRaw; reading looks the text up
    // again.
    worldbuilding::Kind<LoreType> loreType{loreTypeRaw};
    worldbuilding::Kind<LoreVeracity> veracity{veracityRaw};
    // To add a variant use modify(), which decodes the list, changes it and stores it whole;
    // pushing onto the result of variants() changes only a temporary. Test isUnreadable() first,
    // because modify() starts from an empty list when the bytes do not decode and then replaces
    // them.
    worldbuilding::ItemList<LoreVariant> variants{variantsData};
    worldbuilding::TextList themesList{themes};
    worldbuilding::TextList symbolsList{symbols};
    worldbuilding::TextList tagsList{tags};
    worldbuilding::TextList knownByList{knownBy};
    worldbuilding::TextList foreshadowingList{foreshadowing};
    worldbuilding::TextList alternateTitlesList{alternateTitles};
};

} // namespace mirefell
