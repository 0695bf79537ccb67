/*
 * Feeds model replies to AIProposalParser and checks what comes back: the decoded proposals, the
 * reply with its marked blocks cut out, and a summary counting blocks found and parsed. A block is
 * a JSON body between a start and an end marker; one that fails to decode is still counted and
 * still removed, so found minus parsed gives the losses. stripAllProposalMarkers and
 * hasUnclosedProposalMarker look at markers alone, and their rules for matching names differ from
 * each other. The small builders at the top assemble replies from the parser's own marker
 * constants.
 */
#include "models/ai/AIProposalParser.h"

#include <gtest/gtest.h>

using namespace mirefell;
using Parser = AIProposalParser;

namespace {

QString block(QStringView start, const QString& body, QStringView end)
{
    // Nothing is added between markers and body, so a test decides on each character inside the
    // block, whitespace included.
    return start.toString() + body + end.toString();
}

QString profileBlock(const QString& body)
{
    return block(Parser::profileMarkerStart, body, Parser::profileMarkerEnd);
}

// Builds the smallest profile body that decodes: a kind and a name. Both are pasted in unescaped,
// so a quote or backslash in either would break the JSON. The kind is not checked, which lets a
// test ask for one that must fail, such as "Character".
QString profileBody(const char* name, const char* type = "character")
{
    return QStringLiteral(R"({"entityType":"%1","name":"%2"})").arg(QLatin1String(type), QLatin1String(name));
}

} // namespace

TEST(AIProposalParser, ReplyWithoutMarkersIsOnlyTrimmed)
{
    const auto result = Parser::parseProposalsWithSummary(QStringLiteral("  \n A plain [answer].\n\n"));
    EXPECT_EQ(result.cleanText, QStringLiteral("A plain [answer]."));
    EXPECT_TRUE(result.proposals.empty());
    // Comparing with a default summary pins all the counts at zero in one go. The single brackets
    // around "answer" are ordinary text and must not be taken for a marker.
    EXPECT_EQ(result.summary, Parser::ParseSummary{});
    EXPECT_EQ(result.summary.message(), std::nullopt);
    EXPECT_FALSE(result.summary.hadFailures());
}

TEST(AIProposalParser, CanonicalBlocksComeFirstThenAliasesAndTheTextAroundStays)
{
    // The reply holds Cai, Ann, Siege and Bo in that order, but the proposals come out as Ann, Bo,
    // Siege, Cai: canonical profile blocks first, then the timeline block, then the
    // CHARACTER_PROPOSAL alias. An index in the result therefore says nothing about the position
    // in the text.
    const QString reply = QStringLiteral("Intro.\n\n")
                          + block(u"[[CHARACTER_PROPOSAL]]", profileBody("Cai"), u"[[/CHARACTER_PROPOSAL]]")
                          + QStringLiteral("\n\n") + profileBlock(profileBody("Ann"))
                          + block(Parser::timelineMarkerStart,
                                  QStringLiteral(R"({"title":"Siege","eventType":"battle","isFlashback":true})"),
                                  Parser::timelineMarkerEnd)
                          + QStringLiteral("Middle.") + profileBlock(profileBody("Bo", "location"))
                          + QStringLiteral("\n\nOutro.");
    const auto result = Parser::parseProposalsWithSummary(reply);

    ASSERT_EQ(result.proposals.size(), 4u);
    EXPECT_EQ(result.proposals[0].profileProposal->name, QStringLiteral("Ann"));
    EXPECT_EQ(result.proposals[1].profileProposal->name, QStringLiteral("Bo"));
    EXPECT_EQ(result.proposals[1].profileProposal->entityType, EntityType::location);
    EXPECT_EQ(result.proposals[2].type, AIProposalType::timelineEvent);
    EXPECT_EQ(result.proposals[3].profileProposal->name, QStringLiteral("Cai"));
    for (const auto& p : result.proposals) {
        EXPECT_TRUE(p.isProactive);
        EXPECT_EQ(p.aiMessage, std::nullopt);
        EXPECT_EQ(p.status, AIProposalStatus::pending);
    }
    // The alias block is counted as a profile too: Ann, Bo and Cai make three.
    EXPECT_EQ(result.summary.profilesFound, 3);
    EXPECT_EQ(result.summary.profilesParsed, 3);
    EXPECT_EQ(result.summary.timelineEventsParsed, 1);
    EXPECT_FALSE(result.summary.hadFailures());
    // Cutting a block leaves the line breaks beside it alone. Two stood before Cai's block and two
    // after it, so four remain between "Intro." and "Middle.".
    EXPECT_EQ(result.cleanText, QStringLiteral("Intro.\n\n\n\nMiddle.\n\nOutro."));
}

TEST(AIProposalParser, ABlockBetweenParagraphsKeepsBothBlankLines)
{
    const auto result = Parser::parseProposals(QStringLiteral("First.\n\n") + profileBlock(profileBody("Ann"))
                                               + QStringLiteral("\n\nSecond."));
    EXPECT_EQ(result.cleanText, QStringLiteral("First.\n\n\n\nSecond."));
    EXPECT_EQ(result.proposals.size(), 1u);
}

TEST(AIProposalParser, BodiesThatAreAlmostJsonAreRepaired)
{
    struct Case {
        const char* what;
        QString body;
        bool decodes;
    };
    // Each body is wrapped in profile markers, so one block is found in every round, even for the
    // empty body, and just the decoding differs. A fence is removed with a lower-case "json" or no
    // word, not with "JSON". Single quotes are repaired around keys and around values directly
    // after a key, but not around list items, so ['K'] remains invalid. The array is refused
    // although each of its two objects would decode alone.
    const Case cases[] = {
        {"fenced json", QStringLiteral("\n```json\n{\"entityType\":\"item\",\"name\":\"Key\"}\n```\n"), true},
        {"plain fence", QStringLiteral("```{\"entityType\":\"item\",\"name\":\"Key\"}```"), true},
        {"fence with capital word", QStringLiteral("```JSON\n{\"entityType\":\"item\",\"name\":\"Key\"}\n```"), false},
        {"trailing comma", QStringLiteral("{\"entityType\":\"item\",\"name\":\"Key\", \n}"), true},
        {"trailing comma in list", QStringLiteral("{\"entityType\":\"item\",\"name\":\"Key\",\"aliases\":[\"K\",],}"), true},
        {"single quotes", QStringLiteral("{'entityType': 'item', 'name' : 'Key', 'description':''}"), true},
        {"single-quoted list items stay", QStringLiteral("{'entityType':'item','name':'Key','aliases':['K']}"), false},
        {"array of two objects", QStringLiteral("[%1,%2]").arg(profileBody("A"), profileBody("B")), false},
        {"not json at all", QStringLiteral("name: Key"), false},
        {"empty body", QString(), false},
    };
    for (const auto& c : cases) {
        const auto result = Parser::parseProposalsWithSummary(profileBlock(c.body));
        EXPECT_EQ(result.summary.profilesFound, 1) << c.what;
        EXPECT_EQ(result.summary.profilesParsed, c.decodes ? 1 : 0) << c.what;
        EXPECT_EQ(result.proposals.size(), c.decodes ? 1u : 0u) << c.what;
        EXPECT_TRUE(result.cleanText.isEmpty()) << c.what;
    }
}

// The repairs look like trailing commas and quoted keys wherever they occur, string values
// included; a body that is already JSON must reach the decoder untouched.
TEST(AIProposalParser, ValidJsonIsNeverRewrittenByTheRepairs)
{
    // The sentence imitates what the repairs look for: 'run': resembles a single-quoted key, while
    // ", ]" and ",}" resemble trailing commas. Repairing before a plain decode was tried would
    // drop those commas and change the description.
    const QString description = QStringLiteral("She said 'run': now, ]and ,} left");
    json::Json body = {{"entityType", "character"}, {"name", "Ann"}, {"description", description.toStdString()}};
    const auto result = Parser::parseProposals(profileBlock(QString::fromStdString(body.dump())));
    ASSERT_EQ(result.proposals.size(), 1u);
    EXPECT_EQ(result.proposals[0].profileProposal->description, description);
}

TEST(AIProposalParser, UndecodableBlockIsCountedRemovedAndSilent)
{
    // The capital letter alone breaks this block, since raw kinds must match exactly. The failure
    // shows in the counts and in hadFailures(), but message() stays empty because the block was
    // properly closed; a reply that is cut off does get a message.
    const auto result = Parser::parseProposalsWithSummary(
        QStringLiteral("Before ") + profileBlock(profileBody("Ann", "Character")) + QStringLiteral(" after"));
    EXPECT_EQ(result.summary.profilesFound, 1);
    EXPECT_EQ(result.summary.profilesParsed, 0);
    EXPECT_TRUE(result.summary.hadFailures());
    EXPECT_EQ(result.summary.message(), std::nullopt);
    EXPECT_EQ(result.cleanText, QStringLiteral("Before  after"));
}

// What small local models send: optional keys left out or null, pretty-printed bodies, and now
// and then a block missing a required key or naming an unknown kind. The sparse blocks read;
// each broken one is dropped on its own, and the summary tells how many were.
TEST(AIProposalParser, SparseLocalModelBlocksReadAndBrokenOnesAreCounted)
{
    // Two of the six blocks must fail. "The wreck" has no isFlashback, which is required, and
    // Ilse's role "hero" is not a known raw value. An optional key with a bad value thus loses the
    // whole block, while an explicit null, as in Mara's, counts as absent.
    const QString reply =
        QStringLiteral("Here is what I found.\n")
        + profileBlock(QStringLiteral("{\n  \"entityType\": \"character\",\n  \"name\": \"Mara\",\n  \"aliases\": null,\n"
                                      "  \"role\": null,\n  \"confidence\": null\n}"))
        + block(Parser::timelineMarkerStart, QStringLiteral(R"({"title":"The crossing","eventType":"journey","isFlashback":false,"chapterNumber":null})"),
                Parser::timelineMarkerEnd)
        + block(Parser::timelineMarkerStart, QStringLiteral(R"({"title":"The wreck","eventType":"catastrophe"})"),
                Parser::timelineMarkerEnd)
        + block(Parser::relationshipMarkerStart,
                QStringLiteral(R"({"sourceEntityName":"Mara","targetEntityName":"Ilse","relationshipType":"sibling","isBidirectional":true})"),
                Parser::relationshipMarkerEnd)
        + block(Parser::storyMemoryMarkerStart,
                QStringLiteral(R"({"category":"canon","title":"Tide","body":"The tide turns at dusk.","isPinned":false})"),
                Parser::storyMemoryMarkerEnd)
        + profileBlock(QStringLiteral(R"({"entityType":"character","name":"Ilse","role":"hero"})"));
    const auto result = Parser::parseProposalsWithSummary(reply);
    ASSERT_EQ(result.proposals.size(), 4u);
    EXPECT_EQ(result.proposals[0].profileProposal->name, "Mara");
    EXPECT_EQ(result.proposals[0].profileProposal->role, std::nullopt);
    EXPECT_EQ(result.proposals[1].timelineEventProposal->title, "The crossing");
    EXPECT_EQ(result.proposals[1].timelineEventProposal->chapterNumber, std::nullopt);
    EXPECT_TRUE(result.proposals[2].relationshipProposal);
    EXPECT_EQ(result.proposals[3].storyMemoryProposal->scope, std::nullopt);
    EXPECT_EQ(result.summary.totalFound(), 6);
    EXPECT_EQ(result.summary.totalParsed(), 4);
    EXPECT_EQ(result.summary.timelineEventsFound - result.summary.timelineEventsParsed, 1);
    EXPECT_EQ(result.summary.profilesFound - result.summary.profilesParsed, 1);
    EXPECT_EQ(result.cleanText, "Here is what I found.");
}

TEST(AIProposalParser, ReplyCutOffInsideABlock)
{
    const auto cut = Parser::parseProposalsWithSummary(
        QStringLiteral("Here is what I found.\n\n") + Parser::timelineMarkerStart.toString()
        + QStringLiteral("{\"title\":\"Siege\",\"event"));
    // With no end marker the block runs to the end of the reply: it is counted as found, cannot be
    // decoded and is cut from the text. Since nothing was parsed, the message says just that the
    // reply was cut short.
    EXPECT_EQ(cut.summary.timelineEventsFound, 1);
    EXPECT_EQ(cut.summary.timelineEventsParsed, 0);
    EXPECT_TRUE(cut.summary.wasTruncated);
    EXPECT_EQ(cut.cleanText, QStringLiteral("Here is what I found."));
    EXPECT_EQ(cut.summary.message(),
              QStringLiteral("The response was cut short \u2014 try extracting fewer items at a time."));

    const auto partial = Parser::parseProposalsWithSummary(
        profileBlock(profileBody("A")) + profileBlock(profileBody("B"))
        + block(Parser::timelineMarkerStart,
                QStringLiteral(R"({"title":"Siege","eventType":"battle","isFlashback":false})"),
                Parser::timelineMarkerEnd)
        + Parser::profileMarkerStart.toString() + QStringLiteral("{\"entityType\""));
    // The blocks completed before the cut are kept. The third profile marker has no end, giving 3
    // found and 2 parsed, and the message now lists what was extracted, with "characters" in the
    // plural and "event" in the singular.
    EXPECT_EQ(partial.summary.profilesFound, 3);
    EXPECT_EQ(partial.summary.profilesParsed, 2);
    EXPECT_EQ(partial.summary.message(),
              QStringLiteral("Extracted 2 characters, 1 event. Some items may have been cut off \u2014 try "
                             "extracting a smaller batch for complete results."));

    // An unclosed alias block is cut from the text but does not count as a cut-off reply.
    const auto alias = Parser::parseProposalsWithSummary(QStringLiteral("Text [[ITEM_PROPOSAL]] {\"entityType\":"));
    EXPECT_EQ(alias.cleanText, QStringLiteral("Text"));
    EXPECT_EQ(alias.summary.profilesFound, 1);
    EXPECT_FALSE(alias.summary.wasTruncated);
}

TEST(AIProposalParser, StrayAndForeignMarkers)
{
    struct Case {
        const char* what;
        QString reply;
        QString clean;
    };
    // None of these replies contains an opening marker of a known kind, so the totals stay at zero
    // and the reply does not count as truncated, even where text is cut. The start of a marker at
    // the very end goes, and so does a block with an unknown name, closed or not. A closing marker
    // with nothing to close stays, as do double brackets around lower-case words, digits or names.
    const Case cases[] = {
        {"half marker at the end", QStringLiteral("Thinking [[PROF"), QStringLiteral("Thinking")},
        {"bare brackets at the end", QStringLiteral("Thinking [["), QStringLiteral("Thinking")},
        {"lone closing marker stays", QStringLiteral("Done [[/PROFILE_PROPOSAL]]"), QStringLiteral("Done [[/PROFILE_PROPOSAL]]")},
        {"unknown name, complete block", QStringLiteral("A[[SPELL_PROPOSAL]]{}[[/SPELL_PROPOSAL]]B"), QStringLiteral("AB")},
        {"unknown name, unclosed", QStringLiteral("A [[SPELL_PROPOSAL]] {\"x\":1}"), QStringLiteral("A")},
        {"lower-case marker is text", QStringLiteral("A [[profile_proposal]] B"), QStringLiteral("A [[profile_proposal]] B")},
        {"brackets in prose", QStringLiteral("See [[1]] and [[Ann]]."), QStringLiteral("See [[1]] and [[Ann]].")},
    };
    for (const auto& c : cases) {
        const auto result = Parser::parseProposalsWithSummary(c.reply);
        EXPECT_EQ(result.cleanText, c.clean) << c.what;
        EXPECT_EQ(result.summary.totalFound(), 0) << c.what;
        EXPECT_FALSE(result.summary.wasTruncated) << c.what;
    }
}

TEST(AIProposalParser, StripAllProposalMarkersWhileStreaming)
{
    struct Case {
        QString text;
        QString stripped;
    };
    // Nothing is trimmed, so the space after "there" stays. An opening marker is paired with the
    // next closing one whatever its name, hence A closed by B is removed. In the last row the
    // first X opening ends at the first closing, which takes "1", the second opening and "2" with
    // it and leaves "3" and the second closing. A half marker at the end is cut even with one line
    // break after it, and the break is kept; after two it is left as text. A name needs at least
    // one character before _PROPOSAL.
    const Case cases[] = {
        {QStringLiteral("Hi [[A_PROPOSAL]]x[[/B_PROPOSAL]] there "), QStringLiteral("Hi  there ")},
        {QStringLiteral("Hi [[PROFILE_PROPOSAL]]{\"na"), QStringLiteral("Hi ")},
        {QStringLiteral("Hi [[PROFILE_PRO"), QStringLiteral("Hi ")},
        {QStringLiteral("Hi [[PROF\n"), QStringLiteral("Hi \n")},
        {QStringLiteral("Hi [[PROF\r\n"), QStringLiteral("Hi \r\n")},
        {QStringLiteral("Hi [[PROF\n\n"), QStringLiteral("Hi [[PROF\n\n")},
        {QStringLiteral("Hi [[[PROF"), QStringLiteral("Hi [")},
        {QStringLiteral("[[_PROPOSAL]]x[[/_PROPOSAL]]"), QStringLiteral("[[_PROPOSAL]]x[[/_PROPOSAL]]")},
        {QStringLiteral("a[[X_PROPOSAL]]1[[X_PROPOSAL]]2[[/X_PROPOSAL]]3[[/X_PROPOSAL]]b"), QStringLiteral("a3[[/X_PROPOSAL]]b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parser::stripAllProposalMarkers(c.text), c.stripped) << c.text.toStdString();
}

TEST(AIProposalParser, UnclosedMarkerDetection)
{
    struct Case {
        QString text;
        bool unclosed;
    };
    // An opening marker counts as closed when a closing marker of the same name follows somewhere
    // later. A closing one that comes earlier does not help, and one of another name does not
    // either, although stripAllProposalMarkers would accept that pair. A half marker is not an
    // opening one yet, so "[[PROF" gives false.
    const Case cases[] = {
        {QStringLiteral("No markers"), false},
        {QStringLiteral("Half [[PROF"), false},
        {QStringLiteral("Ends [[RELATIONSHIP_PROPOSAL]]"), true},
        {QStringLiteral("[[RELATIONSHIP_PROPOSAL]] {\"a\":"), true},
        {QStringLiteral("[[A_PROPOSAL]]x[[/A_PROPOSAL]]"), false},
        {QStringLiteral("[[A_PROPOSAL]]x[[/B_PROPOSAL]]"), true},
        {QStringLiteral("[[/A_PROPOSAL]][[A_PROPOSAL]]x"), true},
        {QStringLiteral("[[A_PROPOSAL]][[A_PROPOSAL]]x[[/A_PROPOSAL]]"), false}, // names only, no pairing
        {QStringLiteral("[[/A_PROPOSAL]]"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parser::hasUnclosedProposalMarker(c.text), c.unclosed) << c.text.toStdString();
}

// Removing a block can join the text on either side into a new marker; the parse goes on as if
// it searched the shortened reply from its start again.
TEST(AIProposalParser, MarkerJoinedByARemovedBlockIsParsedToo)
{
    // Removing Inner's block brings "[[PROFILE_PRO" and "POSAL]]" together into a complete start
    // marker, and Outer's body with the last end marker then forms a second block. A search
    // resumed at the place of the cut would miss it, because the joined marker begins before that
    // place.
    const QString reply = QStringLiteral("[[PROFILE_PRO") + profileBlock(profileBody("Inner"))
                          + QStringLiteral("POSAL]]") + profileBody("Outer") + Parser::profileMarkerEnd.toString()
                          + QStringLiteral(" tail");
    const auto result = Parser::parseProposals(reply);
    ASSERT_EQ(result.proposals.size(), 2u);
    EXPECT_EQ(result.proposals[0].profileProposal->name, QStringLiteral("Inner"));
    EXPECT_EQ(result.proposals[1].profileProposal->name, QStringLiteral("Outer"));
    EXPECT_EQ(result.cleanText, QStringLiteral("tail"));
}

// Replies are written by a model: broken, truncated and hostile ones must come back as text.
TEST(AIProposalParser, HostileRepliesNeverBreakTheParser)
{
    // The brackets balance, so this is valid JSON; its depth of 100,000 is the problem. A reader
    // that recursed without a limit could exhaust the stack. Both bodies made from it must fail to
    // decode in the ordinary way, the second one although its data is an object as required.
    const QString deep = QString(100000, u'[') + QString(100000, u']');
    const QString deepObject = QStringLiteral(R"({"elementType":"magic","name":"M","data":{"x":)") + deep
                               + QStringLiteral("}}");
    // Half of a UTF-16 pair without its partner has no valid UTF-8 form, so converting the body
    // for a JSON reader has to cope with it. The block is expected to parse all the same. The
    // quote and brace close the name and the object in the case below.
    QString lone;
    lone += QChar(0xD800);
    lone += QStringLiteral("\"}");
    // Each round adds two opening markers and the beginning of a closing one, and nothing is ever
    // closed. A parser that searched to the end of the text anew for each of the 40,000 openings
    // would slow down quadratically.
    QString manyHalfMarkers;
    for (int i = 0; i < 20000; ++i)
        manyHalfMarkers += QStringLiteral("[[PROFILE_PROPOSAL]][[A_PROPOSAL]][[/");
    // Every good block is followed by an opening marker of an unknown kind. All 2,000 profiles
    // must still be decoded, and the unclosed leftovers must vanish from the text without being
    // counted as profiles.
    QString manyBlocks;
    for (int i = 0; i < 2000; ++i)
        manyBlocks += profileBlock(profileBody("N")) + QStringLiteral("[[X_PROPOSAL]]");

    struct Case {
        const char* what;
        QString reply;
        std::int64_t parsed;
    };
    // The number is how many proposals survive; with 0 the bad content is lost but the call
    // returns normally. In the row with unbalanced quotes, the apostrophe in 'it's' looks like the
    // end of the value, and the repairs do not rescue it.
    const Case cases[] = {
        {"deeply nested body", profileBlock(deep), 0},
        {"deeply nested free-form data",
         block(Parser::worldbuildingMarkerStart, deepObject, Parser::worldbuildingMarkerEnd), 0},
        {"lone surrogate in a name", profileBlock(QStringLiteral("{\"entityType\":\"item\",\"name\":\"") + lone), 1},
        {"unbalanced quotes", profileBlock(QStringLiteral("{'name': 'it's', 'entityType':'item'}")), 0},
        {"thousands of unclosed markers", manyHalfMarkers, 0},
        {"nul characters", profileBlock(QString(3, QChar(0))), 0},
    };
    for (const auto& c : cases) {
        const auto result = Parser::parseProposalsWithSummary(c.reply);
        EXPECT_EQ(result.summary.totalParsed(), c.parsed) << c.what;
        // The results of these two calls are ignored: what matters is that they return at all on
        // the same input.
        Parser::stripAllProposalMarkers(c.reply);
        Parser::hasUnclosedProposalMarker(c.reply);
    }
    const auto blocks = Parser::parseProposalsWithSummary(manyBlocks);
    EXPECT_EQ(blocks.proposals.size(), 2000u);
    EXPECT_EQ(blocks.summary.profilesFound, 2000);
    EXPECT_TRUE(blocks.cleanText.isEmpty());
    EXPECT_TRUE(Parser::hasUnclosedProposalMarker(manyHalfMarkers));
}
