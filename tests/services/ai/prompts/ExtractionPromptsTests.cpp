/*
 * Pins the wording of the extraction and worldbuilding prompts as literal text, so that a changed
 * space, line break or heading shows up as a failure. The extraction checks look at how a document
 * is set between its two rules, and the generator checks at how optional sentences come and go.
 * The last test joins two sides: it cuts the template out of a prompt, hands it to the proposal
 * parser as if a model had sent it back, and records what survives. No state is shared between the
 * tests.
 */
#include "services/ai/prompts/ExtractionPrompts.h"

#include "models/ai/AIProposalParser.h"

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

// The template block between the markers of a prompt, with its placeholders as a model would
// copy them.
QString templateBlock(const QString& prompt)
{
    // The brace after the marker is part of the search, so a mention of the marker in running text
    // is passed over and the block itself is found.
    const auto start = prompt.indexOf("[[WORLDBUILDING_PROPOSAL]]\n{");
    const auto end = prompt.indexOf("[[/WORLDBUILDING_PROPOSAL]]", start);
    // The closing marker is 27 characters long; adding its length keeps it inside the block.
    QString block = prompt.mid(start, end - start + 27);
    // The template lists the eight categories as alternatives. One is put in their place, so the
    // parse result turns on the details line.
    block.replace("magic|culture|religion|faction|geography|era|technology|lore", "magic");
    return block;
}

TEST(ExtractionPrompts, WrapTheDocumentBetweenRules)
{
    const QString empty = MirefellPrompts::extractCharactersPrompt("");
    EXPECT_TRUE(empty.startsWith("Analyze this document and extract character profiles:\n\n---\n\n---\n\n")) << empty.toStdString();
    // The document holds a rule line and a proposal marker of its own, and both must reach the
    // prompt unescaped.
    const QString text = "A\n---\n[[PROFILE_PROPOSAL]]";
    for (const QString& prompt : {MirefellPrompts::extractTimelinePrompt(text), MirefellPrompts::extractRelationshipsPrompt(text),
                                  MirefellPrompts::extractAllPrompt(text)})
        EXPECT_TRUE(prompt.contains(":\n\n---\n" + text + "\n---\n")) << prompt.left(80).toStdString();
}

TEST(ExtractionPrompts, WorldbuildingGeneratorsAssembleTheirSentences)
{
    // With no inspiration and no constraints both passages vanish, and the request list follows on
    // the very next line.
    EXPECT_TRUE(WorldbuildingPrompts::generateMagicSystem("fantasy", 7, std::nullopt, QStringList{})
                    .startsWith("Create a detailed magic system for a fantasy story with a hardness level of 7/10.\n"
                                "Include in your response:\n1. **Source**"));
    EXPECT_TRUE(WorldbuildingPrompts::generateMagicSystem("sf", 2, QString("tides"), QStringList{"rare", "costly"})
                    .startsWith("Create a detailed magic system for a sf story with a hardness level of 2/10.\nThe magic "
                                "should be based on or inspired by: tides\n\nConsider these constraints:\n- rare\n- costly\n\n"
                                "Include in your response:"));
    EXPECT_TRUE(WorldbuildingPrompts::generateCulture("deserts", "bronze age", QStringList{"A", "B"})
                    .startsWith("Create a unique culture for people living in deserts with a bronze age technology "
                                "level.\nDraw inspiration from: A, B\n\nInclude:"));
    // The empty last argument adds no sentence: "Include:" comes straight after the alignment
    // line.
    EXPECT_TRUE(WorldbuildingPrompts::generateFaction("merchant", "large", "neutral", QString(""))
                    .startsWith("Create a large merchant organization with a neutral moral alignment.\nInclude:"));
    EXPECT_TRUE(WorldbuildingPrompts::generateMagicAbility("Weave", "healing", "master")
                    .startsWith("Create a master level healing ability for the magic system: \"Weave\"\n\nInclude:"));
    // With no existing elements the heading stays, over an empty body.
    EXPECT_TRUE(WorldbuildingPrompts::checkWorldbuildingConsistency("New", {})
                    .contains("\n\n## Existing World Elements:\n\n\nAnalyze for:"));
    EXPECT_TRUE(WorldbuildingPrompts::suggestWorldbuildingConnections("One", "Two")
                    .startsWith("Suggest meaningful connections between these worldbuilding elements:\n\n## Element 1:\nOne\n\n"
                                "## Element 2:\nTwo\n\nConsider:"));
}

TEST(ExtractionPrompts, TheWorldbuildingTemplatesShowTheirDetailsLine)
{
    // The details line of each template as the model is shown it, and what a reply that copies
    // the template gives: a comment is refused with its block; details under "details" are lost.
    const QString base = WorldbuildingPrompts::basePrompt();
    const QString fromText = WorldbuildingPrompts::extractWorldbuildingFromText("x");
    EXPECT_TRUE(base.contains("\n  \"name\": \"Element Name\",\n  \"data\": { /* element-specific data */ },\n"
                              "  \"connections\": [\"Related element names\"],\n"));
    EXPECT_TRUE(fromText.contains("\n  \"description\": \"Brief description\",\n"
                                  "  \"details\": { /* element-specific details */ },\n  \"sourceText\": \"Quote from text\",\n"));
    for (const QString& prompt : {base, fromText}) {
        const auto copied = AIProposalParser::parseProposalsWithSummary(templateBlock(prompt));
        EXPECT_TRUE(copied.proposals.empty());
        // The block is counted as found even though its comment keeps it from becoming a proposal.
        EXPECT_EQ(copied.summary.worldbuildingFound, 1);
    }
    QString filled = templateBlock(fromText);
    // With the comment replaced by an object the block parses, but its key is still "details".
    filled.replace("{ /* element-specific details */ }", R"({"source": "tides"})");
    const auto parsed = AIProposalParser::parseProposals(filled);
    // An assertion, because the next line indexes the list.
    ASSERT_EQ(parsed.proposals.size(), 1u) << filled.toStdString();
    const auto& proposal = *parsed.proposals[0].worldbuildingProposal;
    EXPECT_EQ(proposal.name, "Element Name");
    // Passes both when data is absent and when it is present but empty.
    EXPECT_FALSE(proposal.data && !proposal.data->empty());
}

} // namespace
