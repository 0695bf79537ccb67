/*
 * Checks the text that tells an AI chat which story facts are already tracked, mostly by exact
 * comparison, since order and separators are part of the result. buildContext starts with a fixed
 * opening and adds headed sections of one-line entries, whose fields are shortened first. Limits
 * therefore work on three levels: the length of a field, the number of entries in a section and
 * the length of the whole text. Creation order matters in the tests, because entries that
 * otherwise tie are listed newest first.
 */
#include "services/story/AIChatGroundingContextBuilder.h"

#include "../story/StoryTestSupport.h"

using namespace mirefell;
using namespace mirefell::ai;
using namespace mirefell::test;

namespace ai_chat_grounding_context_builder_tests {

using Builder = AIChatGroundingContextBuilder;

// Must match the builder's opening character for character, as expected values below are built
// onto it. It ends without a newline; each section brings its own blank line.
const QString opening = QStringLiteral(
    "## Established Story Facts\n"
    "Treat these tracked facts as authoritative. Reuse existing entities instead of inventing alternate profiles, "
    "do not merge multiple tracked characters into one replacement profile, and ask for clarification when the "
    "manuscript is ambiguous.\n"
    "Do not infer or change a character's sex, gender, or pronouns without explicit user confirmation.");

class GroundingTest : public StoryStoreTest {};

TEST_F(GroundingTest, CompactsFieldsToOneCappedLine)
{
    // The budget of 450 in the last test rests on this length, so a changed opening needs a new
    // number there too.
    EXPECT_EQ(Builder::perceivedLength(opening), 364);
    const QString exactly120(120, QLatin1Char('a'));
    // The limit does not count the ellipsis: 200 letters at limit 120 give 123 characters, while
    // exactly 120 stay as they are.
    const struct {
        std::optional<QString> text;
        qint64 limit;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, 10, std::nullopt},
        {" \n\t ", 10, std::nullopt},
        {"two\n\nlines  here", 40, "two lines here"},
        {exactly120, 120, exactly120},
        {QString(200, QLatin1Char('b')), 120, QString(120, QLatin1Char('b')) + "..."},
        {"abcd efgh", 5, "abcd..."}, // the prefix is trimmed before the ellipsis
        {QString::fromUtf8("e\u0301e\u0301e\u0301"), 2, QString::fromUtf8("e\u0301e\u0301...")}, // graphemes
    };
    for (const auto& c : cases)
        EXPECT_EQ(Builder::compact(c.text, c.limit), c.expected) << c.text.value_or("<none>").toStdString();
    // Blank items are dropped before the limit is applied; otherwise the empty second item would
    // take a place and leave "a, b".
    EXPECT_EQ(Builder::compactList(QStringList{" a ", "", "b", "c", "d"}, 3), "a, b, c");
    EXPECT_EQ(Builder::compactList(QStringList{" ", ""}, 3), std::nullopt);
}

TEST_F(GroundingTest, NothingTrackedGivesNothingAndATinyBudgetKeepsTheOpeningLines)
{
    // With no entries even the opening is left out.
    EXPECT_EQ(Builder::buildContext({}, {}, {}), std::nullopt);

    const std::vector<AITrackedWorldbuildingFact> facts{{"Region", "The Marches", QString(" windswept\nmoors ")},
                                                        {"Religion", "The Old Faith", std::nullopt}};
    EXPECT_EQ(Builder::buildContext({}, {}, facts),
              opening + "\n\n### Worldbuilding Anchors\n- The Marches [Region]; windswept moors\n- The Old Faith [Religion]");

    auto* mara = profile("Mara");
    Builder::Limits none;
    // A budget of 0 shuts out the headings and entries, but not the opening.
    none.maxCharacters = 0;
    EXPECT_EQ(Builder::buildContext({mara}, {}, facts, none), opening);
}

TEST_F(GroundingTest, WritesACharacterEntryWithEveryPart)
{
    auto* mara = profile("Mara");
    mara->setRole(CharacterRole::protagonist);
    mara->setAliases({"The Wren", "M", "Captain", "Ghost", "Fifth"});
    mara->sexGender = std::optional<QString>("female");
    CharacterPhysical physical;
    physical.appearance = "tall";
    physical.eyeColor = "green";
    // A blank field is skipped, so it leaves no empty item between the commas.
    physical.age = "  ";
    mara->setPhysical(physical);
    mara->manualDescription = std::optional<QString>(QString(200, QLatin1Char('x')));
    CharacterPersonality personality;
    // The blank trait is skipped before the limit of three, so "kind" stays and "loud" goes.
    // Motivations stop at two.
    personality.traits = QStringList{"brave", " ", "stubborn", "kind", "loud"};
    personality.motivations = QStringList{"home", "revenge", "gold"};
    mara->setPersonality(personality);
    auto* tomas = profile("Tomas");
    tomas->setStatus(EntityStatus::deceased);
    relate(mara, tomas, RelationshipType::sibling);
    // Each summary lists both relationships, first the one that starts at its own character, then
    // the one that points to it.
    relate(tomas, mara, RelationshipType::enemy, true);

    EXPECT_EQ(Builder::characterSummary(*mara),
              "- Mara; [Protagonist; Active]; aliases: The Wren, M, Captain, Ghost; sex/gender: female; "
              "appearance: tall, green; notes: " + QString(120, QLatin1Char('x')) + "...; traits: brave, stubborn, kind; "
              "motivations: home, revenge; relationships: Tomas (Sibling), Tomas (Enemy)");
    // With no role set, the brackets hold the status alone, and parts without a value vanish with
    // their labels.
    EXPECT_EQ(Builder::characterSummary(*tomas), "- Tomas; [Deceased]; relationships: Mara (Enemy), Mara (Sibling)");

    // Both ends are passed in, so each relationship could be reached twice; the exact ending shows
    // it is written once.
    const QString text = *Builder::buildContext({mara, tomas}, {}, {});
    EXPECT_TRUE(text.endsWith("### Relationship Anchors\n- Tomas \u2194 Mara [Enemy]\n- Mara \u2192 Tomas [Sibling]"))
        << text.toStdString();
}

TEST_F(GroundingTest, OrdersCapsAndSkipsEntries)
{
    std::vector<EntityProfile*> profiles;
    // One more than the section's limit of 12, with equal scores, so the update order ranks them.
    for (int i = 0; i < 13; ++i) {
        auto* p = profile(QStringLiteral("C%1").arg(i));
        p->completenessScore = 90;
        profiles.push_back(p);
    }
    profiles[0]->isPinned = true;
    // The low score makes sure that only the pin can put C0 first.
    profiles[0]->completenessScore = 10;
    auto* oddKind = profile("Odd");
    oddKind->typeRaw = QStringLiteral("spaceship");
    profiles.push_back(oddKind);
    auto* blank = profile("   ");
    for (int i = 0; i < 7; ++i)
        profiles.push_back(profile(QStringLiteral("L%1").arg(i), EntityType::location));
    relate(blank, profiles[1], RelationshipType::rival);
    profiles.push_back(blank);
    std::vector<TimelineEvent*> events{event("Late", 2), event("Early", 1), event("Tie-old", 1.5), event("Tie-new", 1.5)};

    const QString text = *Builder::buildContext(profiles, events, {});
    const QStringList lines = text.split('\n');
    const auto at = lines.indexOf("### Tracked Characters");
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines[at + 1], "- C0; [Active]"); // pinned beats completeness
    EXPECT_EQ(lines[at + 2], "- C12; [Active]"); // then most recently updated
    // C0 and then C12 down to C2 fill the twelve places, so the notice is the thirteenth line.
    EXPECT_EQ(lines[at + 13], "- Additional tracked characters omitted for brevity.");
    EXPECT_FALSE(text.contains("- Odd;")); // an unknown kind is a character, cut by the limit of 12
    const auto others = lines.indexOf("### Other Tracked Entities");
    // Of L0 to L6, newest first, L1 is the sixth and last; L0 is dropped with no notice.
    EXPECT_EQ(lines[others + 6], "- L1 [Location]");
    EXPECT_EQ(lines[others + 7], "");
    const auto timeline = lines.indexOf("### Timeline Anchors");
    // The two events at 1.5 are ordered by creation, the newer one first.
    EXPECT_EQ(lines.mid(timeline + 1, 4),
              QStringList({"- Early [Battle]", "- Tie-new [Battle]", "- Tie-old [Battle]", "- Late [Battle]"}));
    // C1 has no place among the twelve characters either, yet the relationship still names it.
    EXPECT_TRUE(text.contains("-     \u2192 C1 [Rival]")); // a blank-named character's relationship stays
    EXPECT_LE(Builder::perceivedLength(text), 3500);

    // A long entry that does not fit ends its section; the next heading still comes.
    auto* verbose = profile("Verbose");
    // S is created later and would otherwise come first; the pin makes the long entry the one that
    // meets the limit.
    verbose->isPinned = true;
    verbose->manualDescription = std::optional<QString>(QString(120, QLatin1Char('v')));
    auto* shortOne = profile("S");
    auto* place = profile("Harbour", EntityType::location);
    Builder::Limits tight;
    // The opening and first heading take 364 + 24 = 388 characters. The long entry adds over 120
    // and does not fit; S would, but its section has ended. The next heading (28) and Harbour (21)
    // bring the text to 437.
    tight.maxCharacters = 450; // room for the headings and short lines, not for the long entry
    EXPECT_EQ(*Builder::buildContext({verbose, shortOne, place}, {}, {}, tight),
              opening + "\n\n### Tracked Characters\n\n### Other Tracked Entities\n- Harbour [Location]");
}

} // namespace ai_chat_grounding_context_builder_tests

using namespace ai_chat_grounding_context_builder_tests;
