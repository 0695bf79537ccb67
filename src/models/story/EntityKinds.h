/*
 * Defines three enums for entity profiles, each with a table that ties its enumerators to their
 * texts. EntityProfile stores the raw string and turns it back into the enum on reading, so the
 * raw strings are part of the saved data while the labels are for display.
 */
#pragma once

// The kind, story status and narrative role of an entity profile.

#include "platform/RawEnum.h"

namespace mirefell {

// The underscore in concept_ avoids the C++20 keyword; its raw string has none.
enum class EntityType { character, location, item, organization, event, creature, concept_, custom };
enum class EntityStatus { active, deceased, unknown, mentioned, historical };
enum class CharacterRole { protagonist, antagonist, deuteragonist, supporting, minor, mentioned, background };

template <>
struct EnumTable<EntityType> {
    // The symbol and colour names are what displayIcon() and displayColor() of a profile fall back
    // on when it has none of its own.
    static constexpr EnumCase<EntityType> cases[] = {
        {EntityType::character, "character", "Character", "person.fill", "blue"},
        {EntityType::location, "location", "Location", "mappin.circle.fill", "green"},
        {EntityType::item, "item", "Item", "cube.fill", "orange"},
        {EntityType::organization, "organization", "Organization", "building.2.fill", "purple"},
        {EntityType::event, "event", "Event", "calendar", "red"},
        {EntityType::creature, "creature", "Creature", "hare.fill", "brown"},
        {EntityType::concept_, "concept", "Concept", "lightbulb.fill", "cyan"},
        {EntityType::custom, "custom", "Custom", "tag.fill", "gray"},
    };
};

template <>
struct EnumTable<EntityStatus> {
    // EntityProfile reads a status text missing from this table as active.
    static constexpr EnumCase<EntityStatus> cases[] = {
        {EntityStatus::active, "active", "Active"},
        {EntityStatus::deceased, "deceased", "Deceased"},
        {EntityStatus::unknown, "unknown", "Unknown"},
        {EntityStatus::mentioned, "mentioned", "Mentioned"},
        {EntityStatus::historical, "historical", "Historical"},
    };
};

template <>
struct EnumTable<CharacterRole> {
    // No row acts as a default: a profile without a stored role has no role.
    static constexpr EnumCase<CharacterRole> cases[] = {
        {CharacterRole::protagonist, "protagonist", "Protagonist"},
        {CharacterRole::antagonist, "antagonist", "Antagonist"},
        {CharacterRole::deuteragonist, "deuteragonist", "Deuteragonist"},
        {CharacterRole::supporting, "supporting", "Supporting"},
        {CharacterRole::minor, "minor", "Minor"},
        {CharacterRole::mentioned, "mentioned", "Mentioned"},
        {CharacterRole::background, "background", "Background"},
    };
};

} // namespace mirefell
