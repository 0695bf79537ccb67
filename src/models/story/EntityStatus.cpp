/*
 * Turns a status into its translated label by using its case position as an index into a list of
 * source texts.
 */
#include "models/story/EntityStatus.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// Must list the labels in the enum's declaration order.
constexpr const char* displayNames[] = {
    QT_TRANSLATE_NOOP("EntityStatus", "Active"),
    QT_TRANSLATE_NOOP("EntityStatus", "Deceased"),
    QT_TRANSLATE_NOOP("EntityStatus", "Unknown"),
    QT_TRANSLATE_NOOP("EntityStatus", "Mentioned"),
    QT_TRANSLATE_NOOP("EntityStatus", "Historical"),
};
} // namespace

QString displayName(EntityStatus value)
{
    return QCoreApplication::translate("EntityStatus", displayNames[caseIndex(value)]);
}

} // namespace mirefell
