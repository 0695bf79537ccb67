/*
 * Gives a scope's translated label, picked by case position from a list that must keep the enum's
 * order.
 */
#include "models/story/StoryMemoryScope.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
constexpr const char* scopeDisplayNames[] = {
    QT_TRANSLATE_NOOP("StoryMemoryScope", "Manuscript"),
    QT_TRANSLATE_NOOP("StoryMemoryScope", "Series"),
};
} // namespace

QString displayName(StoryMemoryScope value)
{
    return QCoreApplication::translate("StoryMemoryScope", scopeDisplayNames[caseIndex(value)]);
}

} // namespace mirefell
