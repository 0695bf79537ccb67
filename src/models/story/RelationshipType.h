#pragma once

#include "models/RawValueEnum.h"

#include <QString>

#include <array>

namespace mirefell {

// The kind of link between two profiles.
enum class RelationshipType {
    family,
    parent,
    child,
    sibling,
    spouse,
    partner,
    friend_, // a C++ keyword
    rival,
    enemy,
    ally,
    mentor,
    student,
    employer,
    employee,
    colleague,
    subordinate,
    superior,
    memberOf,
    leaderOf,
    founderOf,
    livesIn,
    worksAt,
    owns,
    frequents,
    knows,
    knowsOf,
    custom,
};

template <>
struct RawValueTable<RelationshipType> {
    static constexpr std::array<RawValueEntry<RelationshipType>, 27> entries{{
        {RelationshipType::family, u"family"},
        {RelationshipType::parent, u"parent"},
        {RelationshipType::child, u"child"},
        {RelationshipType::sibling, u"sibling"},
        {RelationshipType::spouse, u"spouse"},
        {RelationshipType::partner, u"partner"},
        {RelationshipType::friend_, u"friend"},
        {RelationshipType::rival, u"rival"},
        {RelationshipType::enemy, u"enemy"},
        {RelationshipType::ally, u"ally"},
        {RelationshipType::mentor, u"mentor"},
        {RelationshipType::student, u"student"},
        {RelationshipType::employer, u"employer"},
        {RelationshipType::employee, u"employee"},
        {RelationshipType::colleague, u"colleague"},
        {RelationshipType::subordinate, u"subordinate"},
        {RelationshipType::superior, u"superior"},
        {RelationshipType::memberOf, u"member_of"},
        {RelationshipType::leaderOf, u"leader_of"},
        {RelationshipType::founderOf, u"founder_of"},
        {RelationshipType::livesIn, u"lives_in"},
        {RelationshipType::worksAt, u"works_at"},
        {RelationshipType::owns, u"owns"},
        {RelationshipType::frequents, u"frequents"},
        {RelationshipType::knows, u"knows"},
        {RelationshipType::knowsOf, u"knows_of"},
        {RelationshipType::custom, u"custom"},
    }};
};

QString displayName(RelationshipType value);

} // namespace mirefell
