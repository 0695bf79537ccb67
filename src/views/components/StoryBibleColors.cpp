/*
 * Maps raw kind strings to theme colours through chains of exact comparisons, each ending in a
 * fallback, so every string, even an empty one, gets a colour. No raw value occurs twice within a
 * chain, so the order of the tests doesn't affect the result.
 */
#include "views/components/StoryBibleColors.h"

#include "theme/AppTheme.h"

namespace mirefell::StoryBibleColors {

namespace C = AppTheme::Colors;

namespace {
// Compares whole strings and minds case: "Knows" does not match "knows".
bool in(QStringView raw, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (raw == QStringView(name))
            return true;
    }
    return false;
}
} // namespace

ThemeColor entityType(QStringView raw)
{
    if (raw == u"location") return C::location;
    if (raw == u"item") return C::item;
    if (raw == u"organization") return C::organization;
    if (raw == u"event") return C::event;
    if (raw == u"creature") return ThemeColor::named(u"brown");
    if (raw == u"concept") return ThemeColor::named(u"cyan");
    if (raw == u"custom") return ThemeColor::named(u"gray");
    // Serves "character" itself as well as unknown values, so a new kind shows as a character
    // until it gets a line above.
    return C::character;
}

ThemeColor relationshipType(QStringView raw)
{
    if (in(raw, {u"family", u"parent", u"child", u"sibling"})) return ThemeColor::named(u"pink");
    if (in(raw, {u"spouse", u"partner"})) return ThemeColor::named(u"red");
    if (in(raw, {u"friend", u"ally"})) return ThemeColor::named(u"blue");
    if (in(raw, {u"rival", u"enemy"})) return ThemeColor::named(u"orange");
    if (in(raw, {u"mentor", u"student"})) return ThemeColor::named(u"purple");
    if (in(raw, {u"member_of", u"leader_of", u"founder_of"})) return ThemeColor::named(u"brown");
    if (in(raw, {u"lives_in", u"works_at", u"owns", u"frequents"})) return ThemeColor::named(u"green");
    // Uses the secondary text colour, unlike the named gray that unknown relationships get below.
    if (in(raw, {u"knows", u"knows_of"})) return C::textSecondary;
    return ThemeColor::named(u"gray");
}

bool relationshipTypeIsDashed(QStringView raw)
{
    // Independent of the colour groups: "frequents" shares its green with "owns" but is dashed,
    // while "owns" is solid. Unknown kinds are solid.
    return in(raw, {u"frequents", u"knows", u"knows_of"});
}

ThemeColor storyEventType(QStringView raw)
{
    if (in(raw, {u"battle", u"catastrophe"})) return ThemeColor::named(u"red");
    if (raw == u"meeting") return ThemeColor::named(u"blue");
    if (raw == u"discovery") return ThemeColor::named(u"yellow");
    if (in(raw, {u"birth", u"wedding"})) return ThemeColor::named(u"pink");
    if (in(raw, {u"betrayal", u"conflict"})) return ThemeColor::named(u"orange");
    if (in(raw, {u"journey", u"resolution"})) return ThemeColor::named(u"green");
    if (raw == u"ritual") return ThemeColor::named(u"purple");
    if (raw == u"founding") return ThemeColor::named(u"brown");
    // Event types without a test above, "other" among them, end here.
    return ThemeColor::named(u"gray");
}

ThemeColor issueSeverity(QStringView raw)
{
    if (raw == u"error") return C::error;
    if (raw == u"info") return C::info;
    // "warning" has no test of its own; it arrives here together with unknown severities.
    return C::warning;
}

} // namespace mirefell::StoryBibleColors
