/*
 * Checks how a proposed profile name finds its stored profile and how much the proposal then adds
 * to it. Names are compared in two forms: an exact form that folds case, accents and whitespace
 * but keeps punctuation, and a looser normalized form that turns punctuation into spaces. An exact
 * hit anywhere in the list beats a normalized one, and within a form the earlier profile wins. The
 * entity type must agree too. Classification builds on the same lookup, so a proposal without a
 * match is unique, and a matched one is weighed field by field.
 */
#include "services/story/AIProfileMatcher.h"

#include "../story/StoryTestSupport.h"

using namespace mirefell;
using namespace mirefell::story;
using namespace mirefell::test;

namespace ai_profile_matcher_tests {

// Stored profiles come from the base fixture's profile() and are characters unless a type is
// passed, the same default that proposal() uses.
class ProfileMatcherTest : public StoryStoreTest {
protected:
    // Fills in just the name and type. The other fields stay as constructed, so the result
    // suggests no change until a test sets one.
    static ProfileProposal proposal(const QString& name, EntityType type = EntityType::character)
    {
        ProfileProposal p;
        p.name = name;
        p.entityType = type;
        return p;
    }
};

TEST_F(ProfileMatcherTest, NormalizesNames)
{
    // The accent is dropped, both hyphens become spaces, and the final "!" leaves no trailing
    // space behind.
    EXPECT_EQ(AIProfileMatcher::normalizedName(QString::fromUtf8("Château-du-Lac!")), "chateau du lac");
    EXPECT_EQ(AIProfileMatcher::normalizedName(QString::fromUtf8("  \u00c9MILE\t  o'Neil 2 ")), "emile o neil 2");
    // Cyrillic letters have no place in the normalized form, so such a name normalizes to nothing.
    // The matching test below depends on this.
    EXPECT_EQ(AIProfileMatcher::normalizedName(QString::fromUtf8("Иван")), "");
}

TEST_F(ProfileMatcherTest, FindsExactAliasAndNormalizedMatches)
{
    // The double space collapses in the exact form, so this name and the next one both read "cafe
    // noir", and so does the accented query. List order alone decides between them.
    auto* cafe = profile("cafe  noir", EntityType::location);
    auto* dashed = profile("Cafe Noir", EntityType::location);
    const std::vector<EntityProfile*> locations{cafe, dashed};

    auto match = AIProfileMatcher::findMatchingProfile(QString::fromUtf8("Caf\u00e9 Noir"), EntityType::location, locations);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->profile, cafe);
    EXPECT_EQ(match->kind, AIProfileMatchKind::exactName);

    // The hyphen survives in the exact form, "cafe-noir" against "cafe noir", so the match comes
    // from the second, looser comparison.
    match = AIProfileMatcher::findMatchingProfile(QString::fromUtf8("Caf\u00e9-Noir"), EntityType::location, {dashed});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->kind, AIProfileMatchKind::normalizedName);
    // Both locations carry this very name, yet a query for a character must not see them.
    EXPECT_FALSE(AIProfileMatcher::findMatchingProfile("Cafe Noir", EntityType::character, locations));

    // A name that normalizes to nothing matches no profile, not even one spelled identically. The
    // empty form is shared by unrelated names, so it can't serve as a key.
    auto* cyrillic = profile(QString::fromUtf8("Иван"));
    EXPECT_FALSE(AIProfileMatcher::findMatchingProfile(QString::fromUtf8("Иван"), EntityType::character, {cyrillic}));
    auto* dots = profile("...");
    EXPECT_FALSE(AIProfileMatcher::findMatchingProfile("...", EntityType::character, {dots}));

    // An exact alias later in the list wins over a normalized match before it; among normalized
    // matches the first wins.
    auto* p1 = profile("The-Captain");
    auto* p2 = profile("Jonas");
    p2->setAliases({"the captain"});
    // Underscore and hyphen both separate words here, so this name and p1's both normalize to "the
    // captain" while their exact forms differ.
    auto* p3 = profile("the_captain");
    match = AIProfileMatcher::findMatchingProfile("The Captain", EntityType::character, {p1, p2});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->profile, p2);
    EXPECT_EQ(match->kind, AIProfileMatchKind::alias);
    match = AIProfileMatcher::findMatchingProfile("The Captain", EntityType::character, {p1, p3});
    EXPECT_EQ(match->profile, p1);
    EXPECT_EQ(match->kind, AIProfileMatchKind::normalizedName);
}

TEST_F(ProfileMatcherTest, FoldsAsciiAndOtherTextAlike)
{
    EXPECT_EQ(AIProfileMatcher::exactForm(QStringLiteral("  Mara\t\tOf  the\nVale ")), QStringLiteral("mara of the vale"));
    // The no-break space and the em space behind it form one whitespace run and shrink to a single
    // plain space.
    EXPECT_EQ(AIProfileMatcher::exactForm(QString::fromUtf8("Ma\u00a0\u2003ra  \u00c9MILE ")), QString::fromUtf8("ma ra emile"));
    // Punctuation staying in place is what sets the exact form apart from the normalized one.
    EXPECT_EQ(AIProfileMatcher::exactForm(QStringLiteral("Dr. O'Neil!")), QStringLiteral("dr. o'neil!"));
    EXPECT_EQ(AIProfileMatcher::exactForm(QStringLiteral(" \t ")), QString());
    EXPECT_EQ(AIProfileMatcher::folded(QStringLiteral("MARA of the Vale")), QStringLiteral("mara of the vale"));
    // Case folds fully: a letter that folds to several matches them.
    EXPECT_EQ(AIProfileMatcher::folded(QString::fromUtf8("STRASSE Stra\u00dfe \u1e9e")), QStringLiteral("strasse strasse ss"));
    // The ligature U+FB01 opens into "fi", giving "finn". U+01F0 folds to a j with a combining
    // caron, and the caron is then dropped like other accents.
    EXPECT_EQ(AIProfileMatcher::folded(QString::fromUtf8("\ufb01nn \u01f0")), QStringLiteral("finn j"));
    // Each sharp s folds to "ss", so the stored name has the exact form "gross weiss", and a query
    // typed without the letter still counts as an exact name match.
    auto* weiss = profile(QString::fromUtf8("Gro\u00df Wei\u00df"), EntityType::location);
    auto match = AIProfileMatcher::findMatchingProfile("gross weiss", EntityType::location, {weiss});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->kind, AIProfileMatchKind::exactName);
    match = AIProfileMatcher::findMatchingProfile("Gross-Weiss", EntityType::location, {weiss});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->kind, AIProfileMatchKind::normalizedName);
}

TEST_F(ProfileMatcherTest, TheFirstProfileToNameAFormWinsWithinItsType)
{
    auto* river = profile("Blackwater", EntityType::location);
    auto* first = profile("Jonas");
    // "Black water" with a space is what "black-water" normalizes to. The third profile's
    // "Blackwater" normalizes to one word and so never competes for that query.
    first->setAliases({"the captain", "Black water"});
    auto* second = profile("The Captain");
    auto* third = profile("Blackwater");
    // The order is part of the test: `first` has to stand before `second` for its alias to win
    // over the later name.
    const std::vector<EntityProfile*> all{river, first, second, third};
    // Built once and queried by every case below, in contrast to the overload that takes the plain
    // list.
    const AIProfileIndex index(all);

    const struct {
        const char* named;
        EntityType type;
        EntityProfile* profile;
        AIProfileMatchKind kind;
    } cases[] = {
        // An earlier alias beats a later name of the same form.
        {"THE CAPTAIN", EntityType::character, first, AIProfileMatchKind::alias},
        // The location of that name is not a character's match, nor the other way round.
        {"Blackwater", EntityType::character, third, AIProfileMatchKind::exactName},
        {"Blackwater", EntityType::location, river, AIProfileMatchKind::exactName},
        // No exact form anywhere: the first normalized one, an alias here.
        {"black-water", EntityType::character, first, AIProfileMatchKind::alias},
        {"the_captain", EntityType::character, first, AIProfileMatchKind::alias},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const auto match = AIProfileMatcher::findMatchingProfile(c.named, c.type, index);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->profile, c.profile);
        EXPECT_EQ(match->kind, c.kind);
        // The one-off form answers the same.
        const auto once = AIProfileMatcher::findMatchingProfile(c.named, c.type, all);
        ASSERT_TRUE(once);
        EXPECT_EQ(once->profile, c.profile);
    }
    // Jonas exists as a character, so asking for a location of that name finds nothing.
    EXPECT_FALSE(AIProfileMatcher::findMatchingProfile("Jonas", EntityType::location, index));
    EXPECT_FALSE(AIProfileMatcher::findMatchingProfile("  ", EntityType::character, index));
}

TEST_F(ProfileMatcherTest, ClassifiesAsUniqueIdenticalAdditiveOrConflicting)
{
    auto* mara = profile("Mara");
    mara->sexGender = std::optional<QString>("female");
    mara->manualDescription = std::optional<QString>("Tall and brave, loyal to the crown");
    // The "!" keeps this alias from equalling a proposed "The Captain" in exact form, so the
    // "alias again" case shows that aliases are compared more loosely than that.
    mara->setAliases({"the captain!"});
    const std::vector<EntityProfile*> tracked{mara};

    EXPECT_EQ(AIProfileMatcher::classify(proposal("Tomas"), tracked), AIProposalReviewKind::unique());

    // Builds a proposal for "MARA" and lets the case alter it. The capitals make each case go
    // through the folded lookup, while the expected results carry the stored spelling, "Mara".
    const auto with = [](std::function<void(ProfileProposal&)> change) {
        ProfileProposal p = proposal("MARA");
        change(p);
        return p;
    };
    // A proposal is identical when its values are already covered, additive when it brings
    // something new, and conflicting when it contradicts the recorded sex. The last case also adds
    // a trait, showing that a conflict outranks an addition.
    const struct {
        const char* label;
        ProfileProposal proposal;
        AIProposalReviewKind expected;
    } cases[] = {
        {"same sex, other case", with([](auto& p) { p.sexGender = "Female."; }), AIProposalReviewKind::identical("Mara")},
        {"description inside", with([](auto& p) { p.description = "tall and brave"; }), AIProposalReviewKind::identical("Mara")},
        {"alias again", with([](auto& p) { p.aliases = QStringList{"The Captain"}; }), AIProposalReviewKind::identical("Mara")},
        {"empty aliases", with([](auto& p) { p.aliases = QStringList{}; }), AIProposalReviewKind::identical("Mara")},
        {"active status", with([](auto& p) { p.status = EntityStatus::active; }), AIProposalReviewKind::identical("Mara")},
        {"new description", with([](auto& p) { p.description = "Sings at night"; }),
         AIProposalReviewKind::additive("Mara")},
        {"deceased", with([](auto& p) { p.status = EntityStatus::deceased; }), AIProposalReviewKind::additive("Mara")},
        {"role", with([](auto& p) { p.role = CharacterRole::minor; }), AIProposalReviewKind::additive("Mara")},
        {"trait", with([](auto& p) { p.traits = QStringList{"wry"}; }), AIProposalReviewKind::additive("Mara")},
        {"other sex", with([](auto& p) { p.sexGender = "male"; p.traits = QStringList{"wry"}; }),
         AIProposalReviewKind::conflicting(
             "Mara", "This suggestion labels Mara as male, but the tracked profile already records female. Ask the user "
                     "before changing sex, gender, or pronouns.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIProfileMatcher::classify(c.proposal, tracked), c.expected) << c.label;

    // A longer stored text holds a shorter proposed one, and the reverse; an empty stored sex is
    // filled in, not contradicted.
    auto* tall = profile("Tall One");
    tall->manualDescription = std::optional<QString>("Tall");
    auto grown = proposal("Tall One");
    grown.description = "Tall and brave";
    EXPECT_EQ(AIProfileMatcher::classify(grown, {tall}), AIProposalReviewKind::identical("Tall One"));
    // The longer description is still on the proposal and still counts as nothing new, so the
    // additive result comes from the sex alone.
    grown.sexGender = "female";
    EXPECT_EQ(AIProfileMatcher::classify(grown, {tall}), AIProposalReviewKind::additive("Tall One"));
}

} // namespace ai_profile_matcher_tests

using namespace ai_profile_matcher_tests;
