#pragma once
// The categories of the worldbuilding window, in sidebar order, with label, symbol, colour name
// and the one-line description of their overview card.

#include "platform/RawEnum.h"

#include <QString>

#include <vector>

namespace mirefell {

enum class WorldbuildingCategory {
    overview,
    species,
    languages,
    magic,
    cultures,
    religions,
    factions,
    geography,
    history,
    technology,
    lore,
    connections,
};

template <>
struct EnumTable<WorldbuildingCategory> {
    static constexpr EnumCase<WorldbuildingCategory> cases[] = {
        {WorldbuildingCategory::overview, "overview", "Overview", "globe.europe.africa.fill", "teal"},
        {WorldbuildingCategory::species, "species", "Species & Races", "pawprint.fill", "brown"},
        {WorldbuildingCategory::languages, "languages", "Languages", "textformat", "cyan"},
        {WorldbuildingCategory::magic, "magic", "Magic Systems", "wand.and.stars", "purple"},
        {WorldbuildingCategory::cultures, "cultures", "Cultures", "person.3.fill", "blue"},
        {WorldbuildingCategory::religions, "religions", "Religions", "sun.max.fill", "yellow"},
        {WorldbuildingCategory::factions, "factions", "Factions", "flag.fill", "red"},
        {WorldbuildingCategory::geography, "geography", "Geography", "map.fill", "green"},
        {WorldbuildingCategory::history, "history", "History", "clock.arrow.circlepath", "orange"},
        {WorldbuildingCategory::technology, "technology", "Technology", "gearshape.2.fill", "gray"},
        {WorldbuildingCategory::lore, "lore", "Lore", "book.fill", "indigo"},
        {WorldbuildingCategory::connections, "connections", "Connections", "point.3.connected.trianglepath.dotted",
         "pink"},
    };
};

namespace WorldbuildingCategories {
// The card's description ("Power systems, abilities, and supernatural forces"); empty for the
// overview.
QString description(WorldbuildingCategory category);
// The categories this window offers, in sidebar order: the overview, the listed kinds, then the
// connections.
const std::vector<WorldbuildingCategory>& offered();
// The ten categories with a record list.
const std::vector<WorldbuildingCategory>& listed();
} // namespace WorldbuildingCategories

// The colour of a colour name as the story-bible screens read stored kinds: the nine names
// "blue", "green", "orange", "purple", "red", "brown", "cyan", "pink" and "yellow" (any case)
// keep their colour; every other name, "indigo" and "teal" included, reads as "gray".
QString storyColorName(const QString& name);

} // namespace mirefell
