/*
 * Supplies the card texts, the category lists and the colour fallback of the worldbuilding window.
 * The offered list is assembled from the listed one, so a kind added to listed() is offered too,
 * in the same position. Both lists are built on first use and handed out by reference for the rest
 * of the program's run.
 */
#include "viewmodels/worldbuilding/WorldbuildingCategory.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirefell {

QString WorldbuildingCategories::description(WorldbuildingCategory category)
{
    // Starts as an empty string, not null, because the return reads its first character even when
    // no case matched.
    const char* text = "";
    switch (category) {
    case WorldbuildingCategory::overview: text = ""; break;
    case WorldbuildingCategory::species: text = "Races, creatures, and intelligent beings"; break;
    case WorldbuildingCategory::languages: text = "Tongues, naming conventions, and communication"; break;
    case WorldbuildingCategory::magic: text = "Power systems, abilities, and supernatural forces"; break;
    case WorldbuildingCategory::cultures: text = "Societies, traditions, and ways of life"; break;
    case WorldbuildingCategory::religions: text = "Belief systems, deities, and spiritual practices"; break;
    case WorldbuildingCategory::factions: text = "Groups, organizations, and political powers"; break;
    case WorldbuildingCategory::geography: text = "Lands, regions, and places of interest"; break;
    case WorldbuildingCategory::history: text = "Eras, ages, and historical periods"; break;
    case WorldbuildingCategory::technology: text = "Inventions, tools, and technological progress"; break;
    case WorldbuildingCategory::lore: text = "Legends, myths, and world knowledge"; break;
    case WorldbuildingCategory::connections: text = "Relationships between worldbuilding elements"; break;
    }
    // The literal is the lookup key for the translation, so rewording one in the switch also
    // detaches it from its translations. Empty text skips the lookup.
    return *text ? QCoreApplication::translate("mirefell::CategoryCard", text) : QString();
}

const std::vector<WorldbuildingCategory>& WorldbuildingCategories::listed()
{
    static const std::vector<WorldbuildingCategory> categories{
        WorldbuildingCategory::species,   WorldbuildingCategory::languages,
        WorldbuildingCategory::magic,     WorldbuildingCategory::cultures,  WorldbuildingCategory::religions,
        WorldbuildingCategory::factions,  WorldbuildingCategory::geography, WorldbuildingCategory::history,
        WorldbuildingCategory::technology, WorldbuildingCategory::lore};
    return categories;
}

const std::vector<WorldbuildingCategory>& WorldbuildingCategories::offered()
{
    static const std::vector<WorldbuildingCategory> categories = [] {
        // Runs once, on the first call: one overview, the ten listed kinds and the connections
        // make twelve entries.
        std::vector<WorldbuildingCategory> list{WorldbuildingCategory::overview};
        const auto& kinds = listed();
        list.insert(list.end(), kinds.begin(), kinds.end());
        list.push_back(WorldbuildingCategory::connections);
        return list;
    }();
    return categories;
}

QString storyColorName(const QString& name)
{
    static const QStringList known{QStringLiteral("blue"),  QStringLiteral("green"),  QStringLiteral("orange"),
                                   QStringLiteral("purple"), QStringLiteral("red"),   QStringLiteral("brown"),
                                   QStringLiteral("cyan"),  QStringLiteral("pink"),   QStringLiteral("yellow")};
    // The lower-case form is both what is compared and what is returned, so "Blue" gives "blue",
    // while "Indigo" and an empty name give "gray".
    const QString lower = name.toLower();
    return known.contains(lower) ? lower : QStringLiteral("gray");
}

} // namespace mirefell
