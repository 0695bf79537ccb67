#pragma once

// The twelve kinds of story-bible and worldbuilding record that can be linked, one chosen link
// as its owner keeps it, and one row of the link picker. None of them is stored in the model
// store: they live in the views and in the list the picker's caller owns.

#include "platform/RawEnum.h"

#include <QString>

namespace mirefell {

// The raw value is also the label shown for the kind.
enum class LinkableCategory {
    characters,
    locations,
    organizations,
    items,
    cultures,
    religions,
    factions,
    magic,
    geography,
    eras,
    technology,
    lore
};

// The colour column names a standard colour, or "entity.<type>" for the theme's colour of an
// entity type (see linkColor in the views).
template <>
struct EnumTable<LinkableCategory> {
    static constexpr EnumCase<LinkableCategory> cases[] = {
        {LinkableCategory::characters, "Characters", "Characters", "person.fill", "entity.character"},
        {LinkableCategory::locations, "Locations", "Locations", "mappin.and.ellipse", "entity.location"},
        {LinkableCategory::organizations, "Organizations", "Organizations", "building.2.fill", "entity.organization"},
        {LinkableCategory::items, "Items", "Items", "cube.fill", "entity.item"},
        {LinkableCategory::cultures, "Cultures", "Cultures", "person.3.fill", "purple"},
        {LinkableCategory::religions, "Religions", "Religions", "sun.max.fill", "orange"},
        {LinkableCategory::factions, "Factions", "Factions", "flag.fill", "indigo"},
        {LinkableCategory::magic, "Magic Systems", "Magic Systems", "wand.and.stars", "cyan"},
        {LinkableCategory::geography, "Geography", "Geography", "map.fill", "green"},
        {LinkableCategory::eras, "Historical Eras", "Historical Eras", "clock.arrow.circlepath", "brown"},
        {LinkableCategory::technology, "Technology", "Technology", "gearshape.2.fill", "gray"},
        {LinkableCategory::lore, "Lore", "Lore", "book.fill", "pink"},
    };
};

inline size_t qHash(LinkableCategory category, size_t seed = 0) noexcept
{
    return ::qHash(int(category), seed);
}

// One chosen link: the record's id, its name (a lore entry's title) as it was when chosen, and
// the kind it was chosen under. Equal only when all three are; hashed by id alone, since a
// picker matches links by id.
struct SelectedLink {
    QString id;
    QString name;
    LinkableCategory category = LinkableCategory::characters;

    friend bool operator==(const SelectedLink&, const SelectedLink&) = default;
};

inline size_t qHash(const SelectedLink& link, size_t seed = 0) noexcept
{
    return ::qHash(link.id, seed);
}

// One selectable record as the picker lists it. `icon` comes from the record's own type and
// `color` is a colour name as in the category table.
struct LinkResult {
    QString id;
    QString name;
    LinkableCategory category = LinkableCategory::characters;
    QString icon;
    QString color;
};

} // namespace mirefell
