/*
 * Pairs each relationship type and group with its stored text and label, and declares the
 * functions that move between the two enums. One leads from a type to its group, another from a
 * group to its types, and a third turns a type round to the target's side.
 */
#pragma once

// The 27 kinds of link between two profiles and their five groups, stored as raw text in
// relationship records and in the older relationship list inside a profile.

#include "platform/RawEnum.h"

#include <vector>

namespace mirefell {

// The groups a type can fall into; unlike the types, they have icons in their table.
enum class RelationshipCategory { personal, professional, organizational, locationBased, other };

// The order matters twice: it is the order in which a group's types are listed, and the order the
// label list in the source file follows.
enum class RelationshipType {
    // The underscore in friend_ avoids the C++ keyword; the stored text is plain "friend".
    family, parent, child, sibling, spouse, partner, friend_, rival, enemy, ally, mentor, student,
    employer, employee, colleague, subordinate, superior,
    memberOf, leaderOf, founderOf,
    livesIn, worksAt, owns, frequents,
    knows, knowsOf, custom,
};

template <>
struct EnumTable<RelationshipCategory> {
    // Columns are the case, its stored text, its label and its icon name. Text and label can
    // differ: locationBased is stored as "location_based" but labelled "Location".
    static constexpr EnumCase<RelationshipCategory> cases[] = {
        {RelationshipCategory::personal, "personal", "Personal", "heart.fill"},
        {RelationshipCategory::professional, "professional", "Professional", "briefcase.fill"},
        {RelationshipCategory::organizational, "organizational", "Organizational", "building.2.fill"},
        {RelationshipCategory::locationBased, "location_based", "Location", "mappin.circle.fill"},
        {RelationshipCategory::other, "other", "Other", "link"},
    };
};

template <>
struct EnumTable<RelationshipType> {
    // The second column is what saved records contain, so changing it would leave existing data
    // unmatched, while the label can change freely. Names of several words are stored with
    // underscores, as memberOf is with "member_of".
    static constexpr EnumCase<RelationshipType> cases[] = {
        {RelationshipType::family, "family", "Family"},
        {RelationshipType::parent, "parent", "Parent"},
        {RelationshipType::child, "child", "Child"},
        {RelationshipType::sibling, "sibling", "Sibling"},
        {RelationshipType::spouse, "spouse", "Spouse"},
        {RelationshipType::partner, "partner", "Partner"},
        {RelationshipType::friend_, "friend", "Friend"},
        {RelationshipType::rival, "rival", "Rival"},
        {RelationshipType::enemy, "enemy", "Enemy"},
        {RelationshipType::ally, "ally", "Ally"},
        {RelationshipType::mentor, "mentor", "Mentor"},
        {RelationshipType::student, "student", "Student"},
        {RelationshipType::employer, "employer", "Employer"},
        {RelationshipType::employee, "employee", "Employee"},
        {RelationshipType::colleague, "colleague", "Colleague"},
        {RelationshipType::subordinate, "subordinate", "Subordinate"},
        {RelationshipType::superior, "superior", "Superior"},
        {RelationshipType::memberOf, "member_of", "Member Of"},
        {RelationshipType::leaderOf, "leader_of", "Leader Of"},
        {RelationshipType::founderOf, "founder_of", "Founder Of"},
        {RelationshipType::livesIn, "lives_in", "Lives In"},
        {RelationshipType::worksAt, "works_at", "Works At"},
        {RelationshipType::owns, "owns", "Owns"},
        {RelationshipType::frequents, "frequents", "Frequents"},
        {RelationshipType::knows, "knows", "Knows"},
        {RelationshipType::knowsOf, "knows_of", "Knows Of"},
        {RelationshipType::custom, "custom", "Custom"},
    };
};

// Returns a single group, so a type is never counted under two.
RelationshipCategory category(RelationshipType type);
// The kind as read from the target's side (parent <-> child, mentor <-> student, ...).
RelationshipType reverseType(RelationshipType type);
// The types of a category, in declaration order.
std::vector<RelationshipType> relationshipTypes(RelationshipCategory category);

} // namespace mirefell
