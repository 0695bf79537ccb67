/*
 * Defines the character roles and ties each to a raw text that, unlike its display name, does not
 * depend on the interface language.
 */
#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The narrative role of a character.
enum class CharacterRole {
    protagonist,
    antagonist,
    deuteragonist,
    supporting,
    minor,
    mentioned,
    background,
};

// A new role needs an enumerator, an entry here with the array size raised, and a name at the
// matching place in displayNames.
template <>
struct RawValueTable<CharacterRole> {
    static constexpr std::array<RawValueEntry<CharacterRole>, 7> entries{{
        {CharacterRole::protagonist, u"protagonist"},
        {CharacterRole::antagonist, u"antagonist"},
        {CharacterRole::deuteragonist, u"deuteragonist"},
        {CharacterRole::supporting, u"supporting"},
        {CharacterRole::minor, u"minor"},
        {CharacterRole::mentioned, u"mentioned"},
        {CharacterRole::background, u"background"},
    }};
};

QString displayName(CharacterRole value);

} // namespace mirefell
