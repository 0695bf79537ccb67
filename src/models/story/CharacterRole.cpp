/*
 * Gives each character role its translated display name, looked up by the role's index in a fixed
 * list.
 */
#include "models/story/CharacterRole.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// The order must match the index from caseIndex(): supporting, at index 3, reads "Supporting". The
// macro only marks a text for translation; displayName() translates it on each call.
constexpr const char* displayNames[] = {
    QT_TRANSLATE_NOOP("CharacterRole", "Protagonist"),
    QT_TRANSLATE_NOOP("CharacterRole", "Antagonist"),
    QT_TRANSLATE_NOOP("CharacterRole", "Deuteragonist"),
    QT_TRANSLATE_NOOP("CharacterRole", "Supporting"),
    QT_TRANSLATE_NOOP("CharacterRole", "Minor"),
    QT_TRANSLATE_NOOP("CharacterRole", "Mentioned"),
    QT_TRANSLATE_NOOP("CharacterRole", "Background"),
};
} // namespace

QString displayName(CharacterRole value)
{
    return QCoreApplication::translate("CharacterRole", displayNames[caseIndex(value)]);
}

} // namespace mirefell
