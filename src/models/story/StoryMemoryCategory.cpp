/*
 * Provides the translated label and the icon name of a story-memory category, each read from a
 * list at the category's case position.
 */
#include "models/story/StoryMemoryCategory.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
constexpr const char* categoryDisplayNames[] = {
    QT_TRANSLATE_NOOP("StoryMemoryCategory", "Canon"),
    QT_TRANSLATE_NOOP("StoryMemoryCategory", "Creative Direction"),
    QT_TRANSLATE_NOOP("StoryMemoryCategory", "Constraint"),
    QT_TRANSLATE_NOOP("StoryMemoryCategory", "Open Question"),
    QT_TRANSLATE_NOOP("StoryMemoryCategory", "Discarded Idea"),
};
// Follows the same order as the labels: openQuestion, the fourth category, gets
// "questionmark.circle.fill" here and "Open Question" above.
constexpr const char* categoryIcons[] = {
    "checkmark.seal.fill",
    "sparkles",
    "exclamationmark.shield.fill",
    "questionmark.circle.fill",
    "archivebox.fill",
};
} // namespace

QString displayName(StoryMemoryCategory value)
{
    // Without an installed translation this returns the English text.
    return QCoreApplication::translate("StoryMemoryCategory", categoryDisplayNames[caseIndex(value)]);
}

QString icon(StoryMemoryCategory value)
{
    return QString::fromLatin1(categoryIcons[caseIndex(value)]);
}

} // namespace mirefell
