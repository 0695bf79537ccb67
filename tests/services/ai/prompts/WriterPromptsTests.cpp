/*
 * Pins the writer's system prompts and the message lists built from them. Expected values are put
 * together from the same base text, task text and closing reminder that the builder uses, so the
 * checks fix the order and spacing of the sections without repeating the long texts. Much of the
 * work lies in telling an absent argument from an empty one, since the builders do not treat the
 * two alike everywhere. The tests need no setup and can run in any order.
 */
#include "services/ai/prompts/WriterPrompts.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace mirefell;
using namespace mirefell::ai;

namespace {

using B = WriterPromptBuilder;

TEST(WriterPrompts, BaseTextsAndTasks)
{
    const QString& base = mirefellBasePrompt();
    EXPECT_TRUE(base.startsWith("You are an expert creative writing assistant integrated into Mirefell, a professional"));
    EXPECT_TRUE(base.contains("\n[[PROFILE_PROPOSAL]]\n{\n  \"entityType\": \"character|location|item|organization\",\n"));
    EXPECT_TRUE(base.contains("\n    \"sexGender\": \"Only when explicitly stated or confirmed\",\n"));
    // The dash is given by its code point, so the count does not depend on how this source is
    // encoded.
    EXPECT_EQ(base.count(QChar(0x2014)), 2); // two em dashes
    EXPECT_FALSE(base.endsWith('\n'));
    EXPECT_EQ(B::closingReminder(),
              "\n---\nRemember: Use this context to provide story-aware assistance. Reference characters by name, "
              "maintain consistency with established lore, and help the author stay true to their creative vision.");
    EXPECT_TRUE(taskSystemPrompt(WritingTaskPrompt::summarize).endsWith("Keep the summary brief but comprehensive."));
    EXPECT_EQ(displayName(WritingTaskPrompt::plotHoleFinder), "Find Plot Holes");
    EXPECT_EQ(symbolName(WritingTaskPrompt::summarize), "doc.text.magnifyingglass");
    // Raw values are matched exactly; the capitalised word is not one, and the lookup gives
    // nothing instead of a default.
    EXPECT_EQ(fromRaw<WritingTaskPrompt>(QStringLiteral("Summarize")), std::nullopt);
    ASSERT_EQ(QuickActionPrompts::actions().size(), 6u);
    EXPECT_EQ(QuickActionPrompts::actions()[3].name, "Check Continuity");
    EXPECT_EQ(QuickActionPrompts::actions()[3].task, WritingTaskPrompt::checkConsistency);
}

TEST(WriterPrompts, SystemPromptSections)
{
    const QString& base = mirefellBasePrompt();
    const QString& end = B::closingReminder();
    EXPECT_EQ(B::buildSystemPrompt(), base + end);
    // A genre without a title and a chapter number without a chapter title open no section, so the
    // result equals the call with no arguments.
    EXPECT_EQ(B::buildSystemPrompt(std::nullopt, QString("Fantasy"), std::nullopt, 12), base + end);
    // An empty title still counts as given and shows as a pair of quotes, while the empty
    // additional context drops its section.
    EXPECT_EQ(B::buildSystemPrompt(QString(""), QString("Fantasy"), QString("Storm"), 12, QString("")),
              base + "\n\n## Current Manuscript Context:\n- **Title**: \"\"\n- **Genre**: Fantasy"
                     "\n\n## Currently Editing:\n- **Chapter 12**: \"Storm\"" + end);
    // Without a number the chapter label stands alone, and the manuscript section is left out
    // because there is no title.
    EXPECT_EQ(B::buildSystemPrompt(std::nullopt, std::nullopt, QString("Storm"), std::nullopt, QString("More")),
              base + "\n\n## Currently Editing:\n- **Chapter**: \"Storm\"\n\n## Additional Context:\nMore" + end);
}

TEST(WriterPrompts, MessageBuilders)
{
    // The null context adds no surrounding section to the user message.
    auto task = B::buildTaskPrompt(WritingTaskPrompt::summarize, "Text", QString());
    ASSERT_EQ(task.size(), 2u);
    EXPECT_EQ(task[0].role, MessageRole::system);
    // A task prompt ends with its task text; the closing reminder belongs to buildSystemPrompt.
    EXPECT_EQ(task[0].content, mirefellBasePrompt() + "\n\n## Your Current Task:\n" + taskSystemPrompt(WritingTaskPrompt::summarize));
    EXPECT_EQ(task[1].content, "## Text to Analyze:\nText");
    EXPECT_EQ(B::buildTaskPrompt(WritingTaskPrompt::summarize, "T", QString("C"))[1].content,
              "## Surrounding Context:\nC\n\n## Text to Analyze:\nT");

    // The default limit is 2000 characters: a text of exactly that length goes in whole, and one
    // more character cuts the front and puts an ellipsis there.
    const QString exact(2000, 'a');
    EXPECT_EQ(B::buildContinueWritingPrompt(exact)[1].content, "Continue writing from here:\n\n" + exact);
    EXPECT_EQ(B::buildContinueWritingPrompt("b" + exact)[1].content, "Continue writing from here:\n\n..." + exact);
    // A limit of 0 cuts everything and leaves the bare ellipsis; the empty text on the next line
    // loses nothing and so gets none.
    EXPECT_EQ(B::buildContinueWritingPrompt("abc", 0)[1].content, "Continue writing from here:\n\n...");
    EXPECT_EQ(B::buildContinueWritingPrompt("", 0)[1].content, "Continue writing from here:\n\n");
    // The limit counts characters as a reader sees them. The last one here is an e with a
    // combining accent, two code units, and a limit of 1 keeps both together.
    EXPECT_EQ(B::buildContinueWritingPrompt(QString::fromUtf8("xe\u0301e\u0301"), 1)[1].content,
              QString::fromUtf8("Continue writing from here:\n\n...e\u0301"));

    EXPECT_EQ(B::buildDialoguePrompt("\"Hi\"", QStringList{})[0].content,
              mirefellBasePrompt() + "\n\n" + taskSystemPrompt(WritingTaskPrompt::improveDialogue));
    EXPECT_TRUE(B::buildDialoguePrompt("x", QStringList{"Ann", "Bo"})[0].content.endsWith(
        "\n\n## Characters in this dialogue:\n- Ann\n- Bo"));
    // With a name alone the message still ends in the blank line that would part it from the next
    // section.
    EXPECT_EQ(B::buildCharacterPrompt("Mara")[1].content, "Help me develop the character: **Mara**\n\n");
    // Here a null string as focus still writes its section with nothing after the colon, unlike
    // the null context of buildTaskPrompt.
    EXPECT_EQ(B::buildCharacterPrompt("Mara", QString("Tall"), QStringList{"brave", "odd"}, QString())[1].content,
              "Help me develop the character: **Mara**\n\n## Existing Description:\nTall\n\n## Known Traits:\n- brave\n- odd"
              "\n\n## Focus Area:\nPlease focus especially on: ");

    // Three rounds of two messages must give six different ids, though the contents are equal.
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i)
        for (const auto& message : B::buildCharacterPrompt("M"))
            ids.insert(message.id);
    EXPECT_EQ(ids.size(), 6);
}

} // namespace
