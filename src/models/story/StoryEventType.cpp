/*
 * Supplies the label, icon name and colour name of a timeline event kind. Three lists of fourteen
 * entries run parallel to the enum, and the kind's case position picks the entry in each. Only the
 * label is translated; the other two are fixed identifiers.
 */
#include "models/story/StoryEventType.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// A new kind needs a line at the same position in all three lists, since their lengths are not
// checked against the enum.
constexpr const char* displayNames[] = {
    QT_TRANSLATE_NOOP("StoryEventType", "Battle"),
    QT_TRANSLATE_NOOP("StoryEventType", "Meeting"),
    QT_TRANSLATE_NOOP("StoryEventType", "Discovery"),
    QT_TRANSLATE_NOOP("StoryEventType", "Death"),
    QT_TRANSLATE_NOOP("StoryEventType", "Birth"),
    QT_TRANSLATE_NOOP("StoryEventType", "Wedding"),
    QT_TRANSLATE_NOOP("StoryEventType", "Betrayal"),
    QT_TRANSLATE_NOOP("StoryEventType", "Journey"),
    QT_TRANSLATE_NOOP("StoryEventType", "Ritual"),
    QT_TRANSLATE_NOOP("StoryEventType", "Catastrophe"),
    QT_TRANSLATE_NOOP("StoryEventType", "Founding"),
    QT_TRANSLATE_NOOP("StoryEventType", "Conflict"),
    QT_TRANSLATE_NOOP("StoryEventType", "Resolution"),
    QT_TRANSLATE_NOOP("StoryEventType", "Other"),
};
constexpr const char* icons[] = {
    "flame.fill",
    "person.2.fill",
    "magnifyingglass",
    "xmark.circle.fill",
    "star.fill",
    "heart.fill",
    "exclamationmark.triangle.fill",
    "figure.walk",
    "moon.stars.fill",
    "bolt.fill",
    "building.columns.fill",
    "bolt.horizontal.fill",
    "checkmark.circle.fill",
    "circle.fill",
};
// Colours repeat, so a colour alone does not identify a kind: birth and wedding are both "pink",
// battle and catastrophe both "red". The icon names above are all different.
constexpr const char* colorNames[] = {
    "red",
    "blue",
    "yellow",
    "gray",
    "pink",
    "pink",
    "orange",
    "green",
    "purple",
    "red",
    "brown",
    "orange",
    "green",
    "gray",
};
} // namespace

QString displayName(StoryEventType value)
{
    return QCoreApplication::translate("StoryEventType", displayNames[caseIndex(value)]);
}

QString icon(StoryEventType value)
{
    // The names are plain ASCII, which Latin-1 decodes unchanged.
    return QString::fromLatin1(icons[caseIndex(value)]);
}

QString colorName(StoryEventType value)
{
    return QString::fromLatin1(colorNames[caseIndex(value)]);
}

} // namespace mirefell
