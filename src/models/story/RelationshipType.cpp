/*
 * Gives the translated label of a relationship type. The type's case position selects an English
 * source text, which is then looked up in the installed translations on each call.
 */
#include "models/story/RelationshipType.h"

#include <QCoreApplication>

namespace mirefell {

namespace {
// One text per type, in declaration order: a missing or swapped line would shift the labels of
// other types without a compile error. The texts equal the labels in the header's table, so a
// rename touches both places.
constexpr const char* displayNames[] = {
    QT_TRANSLATE_NOOP("RelationshipType", "Family"),
    QT_TRANSLATE_NOOP("RelationshipType", "Parent"),
    QT_TRANSLATE_NOOP("RelationshipType", "Child"),
    QT_TRANSLATE_NOOP("RelationshipType", "Sibling"),
    QT_TRANSLATE_NOOP("RelationshipType", "Spouse"),
    QT_TRANSLATE_NOOP("RelationshipType", "Partner"),
    QT_TRANSLATE_NOOP("RelationshipType", "Friend"),
    QT_TRANSLATE_NOOP("RelationshipType", "Rival"),
    QT_TRANSLATE_NOOP("RelationshipType", "Enemy"),
    QT_TRANSLATE_NOOP("RelationshipType", "Ally"),
    QT_TRANSLATE_NOOP("RelationshipType", "Mentor"),
    QT_TRANSLATE_NOOP("RelationshipType", "Student"),
    QT_TRANSLATE_NOOP("RelationshipType", "Employer"),
    QT_TRANSLATE_NOOP("RelationshipType", "Employee"),
    QT_TRANSLATE_NOOP("RelationshipType", "Colleague"),
    QT_TRANSLATE_NOOP("RelationshipType", "Subordinate"),
    QT_TRANSLATE_NOOP("RelationshipType", "Superior"),
    QT_TRANSLATE_NOOP("RelationshipType", "Member Of"),
    QT_TRANSLATE_NOOP("RelationshipType", "Leader Of"),
    QT_TRANSLATE_NOOP("RelationshipType", "Founder Of"),
    QT_TRANSLATE_NOOP("RelationshipType", "Lives In"),
    QT_TRANSLATE_NOOP("RelationshipType", "Works At"),
    QT_TRANSLATE_NOOP("RelationshipType", "Owns"),
    QT_TRANSLATE_NOOP("RelationshipType", "Frequents"),
    QT_TRANSLATE_NOOP("RelationshipType", "Knows"),
    QT_TRANSLATE_NOOP("RelationshipType", "Knows Of"),
    QT_TRANSLATE_NOOP("RelationshipType", "Custom"),
};
} // namespace

QString displayName(RelationshipType value)
{
    // The context string must equal the one in the marked texts, or no translation is found and
    // the English text is returned.
    return QCoreApplication::translate("RelationshipType", displayNames[caseIndex(value)]);
}

} // namespace mirefell
