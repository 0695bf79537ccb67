/*
 * Looks up a type's label, icon name and colour name in three parallel lists, indexed by the
 * case's position. An insertion or reordering in the enum must be repeated in all three.
 */
#include "models/story/EntityType.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// The macro only marks the texts for extraction; translation happens in displayName at each call,
// so a language change takes effect on the next one.
constexpr const char* displayNames[] = {
    QT_TRANSLATE_NOOP("EntityType", "Character"),
    QT_TRANSLATE_NOOP("EntityType", "Location"),
    QT_TRANSLATE_NOOP("EntityType", "Item"),
    QT_TRANSLATE_NOOP("EntityType", "Organization"),
    QT_TRANSLATE_NOOP("EntityType", "Event"),
    QT_TRANSLATE_NOOP("EntityType", "Creature"),
    QT_TRANSLATE_NOOP("EntityType", "Concept"),
    QT_TRANSLATE_NOOP("EntityType", "Custom"),
};
constexpr const char* icons[] = {
    "person.fill",
    "mappin.circle.fill",
    "cube.fill",
    "building.2.fill",
    "calendar",
    "hare.fill",
    "lightbulb.fill",
    "tag.fill",
};
// Creature, the sixth type, takes "brown" here and "hare.fill" above.
constexpr const char* colorNames[] = {
    "blue",
    "green",
    "orange",
    "purple",
    "red",
    "brown",
    "cyan",
    "gray",
};
} // namespace

QString displayName(EntityType value)
{
    return QCoreApplication::translate("EntityType", displayNames[caseIndex(value)]);
}

QString icon(EntityType value)
{
    return QString::fromLatin1(icons[caseIndex(value)]);
}

QString colorName(EntityType value)
{
    return QString::fromLatin1(colorNames[caseIndex(value)]);
}

} // namespace mirefell
