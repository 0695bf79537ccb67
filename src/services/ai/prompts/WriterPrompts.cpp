/*
 * Assembles what is sent to the model for writing help: a system prompt on its own, or a system
 * and user message pair for one task. Each system text starts from the same base prompt and then
 * gains either the manuscript context or the instructions of a task, while the author's passage
 * travels in the user message. Fixed wording comes from the line tables in WriterPromptTexts.h.
 * The base prompt, the closing reminder and the quick action list are built once and shared by
 * reference; task instructions are joined anew on each call.
 */
#include "services/ai/prompts/WriterPrompts.h"

#include "services/ai/prompts/WriterPromptTexts.h"

#include <QTextBoundaryFinder>

#include <iterator>

namespace mirefell::ai {

namespace {

// Takes the array by reference to keep its length, and decodes each line as UTF-8, so the tables
// may hold typographic quotes or dashes. The result has no newline at the end; callers add their
// own separators.
template <std::size_t N>
QString joinedPromptLines(const char* const (&lines)[N])
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return list.join(QLatin1Char('\n'));
}

// The system message comes first, then the user message. The task builders below return exactly
// this pair, with no earlier conversation in between.
std::vector<ChatMessageData> twoMessages(const QString& system, const QString& user)
{
    return {ChatMessageData(MessageRole::system, system), ChatMessageData(MessageRole::user, user)};
}

// An empty list gives an empty string, so callers test the list before they write a heading.
QString bulleted(const QStringList& items)
{
    QStringList lines;
    for (const QString& item : items)
        lines.append(QStringLiteral("- ") + item);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

const QString& mirefellBasePrompt()
{
    static const QString text = joinedPromptLines(prompts::basePromptLines);
    return text;
}

QString taskSystemPrompt(WritingTaskPrompt task)
{
    // There is no default label, so a compiler that checks enum switches can point out a new task
    // that lacks a case here.
    switch (task) {
    case WritingTaskPrompt::improveDialogue: return joinedPromptLines(prompts::textALines);
    case WritingTaskPrompt::expandDescription: return joinedPromptLines(prompts::textBLines);
    case WritingTaskPrompt::alternativePhrasing: return joinedPromptLines(prompts::textCLines);
    case WritingTaskPrompt::checkConsistency: return joinedPromptLines(prompts::textDLines);
    case WritingTaskPrompt::analyzePacing: return joinedPromptLines(prompts::textELines);
    case WritingTaskPrompt::developCharacter: return joinedPromptLines(prompts::textFLines);
    case WritingTaskPrompt::plotHoleFinder: return joinedPromptLines(prompts::textGLines);
    case WritingTaskPrompt::sceneStructure: return joinedPromptLines(prompts::textHLines);
    case WritingTaskPrompt::continueWriting: return joinedPromptLines(prompts::textILines);
    case WritingTaskPrompt::summarize: return joinedPromptLines(prompts::textJLines);
    }
    // Reached only by a value outside the cases above; the caller then gets an empty string and
    // the prompt carries no task instructions.
    return {};
}

const std::vector<QuickActionPrompt>& QuickActionPrompts::actions()
{
    // A chosen subset in a fixed order: six of the ten tasks handled above. A new task does not
    // show up here until it gets its own row, which pairs the title and icon name with the task to
    // run.
    static const std::vector<QuickActionPrompt> list{
        {QStringLiteral("Rewrite Dialogue"), QStringLiteral("quote.bubble"), WritingTaskPrompt::improveDialogue},
        {QStringLiteral("Add Detail"), QStringLiteral("text.word.spacing"), WritingTaskPrompt::expandDescription},
        {QStringLiteral("Rephrase"), QStringLiteral("arrow.triangle.branch"), WritingTaskPrompt::alternativePhrasing},
        {QStringLiteral("Check Continuity"), QStringLiteral("checkmark.shield"), WritingTaskPrompt::checkConsistency},
        {QStringLiteral("Review Pacing"), QStringLiteral("waveform.path"), WritingTaskPrompt::analyzePacing},
        {QStringLiteral("Summarize"), QStringLiteral("doc.text.magnifyingglass"), WritingTaskPrompt::summarize},
    };
    return list;
}

const QString& WriterPromptBuilder::closingReminder()
{
    static const QString text = joinedPromptLines(prompts::closingReminderLines);
    return text;
}

QString WriterPromptBuilder::buildSystemPrompt(const std::optional<QString>& manuscriptTitle,
                                               const std::optional<QString>& manuscriptGenre,
                                               const std::optional<QString>& chapterTitle,
                                               std::optional<qint64> chapterNumber,
                                               const std::optional<QString>& additionalContext)
{
    QString prompt = mirefellBasePrompt();
    // The genre is nested under the title, so a genre passed without a title is left out.
    if (manuscriptTitle) {
        prompt += QStringLiteral("\n\n## Current Manuscript Context:\n- **Title**: \"") + *manuscriptTitle
            + QLatin1Char('"');
        if (manuscriptGenre)
            prompt += QStringLiteral("\n- **Genre**: ") + *manuscriptGenre;
    }
    if (chapterTitle) {
        prompt += QStringLiteral("\n\n## Currently Editing:");
        // The number only refines the label and needs a chapter title to appear. Number 3 with
        // title "Ash" gives - **Chapter 3**: "Ash"; without the number it is - **Chapter**: "Ash".
        // Both branches leave the quote open for the shared line below to close.
        if (chapterNumber)
            prompt += QStringLiteral("\n- **Chapter ") + QString::number(*chapterNumber) + QStringLiteral("**: \"");
        else
            prompt += QStringLiteral("\n- **Chapter**: \"");
        prompt += *chapterTitle + QLatin1Char('"');
    }
    if (additionalContext && !additionalContext->isEmpty())
        prompt += QStringLiteral("\n\n## Additional Context:\n") + *additionalContext;
    // The reminder goes last, after all variable context. No separator is added here, so any line
    // break before it must come from its own table. The task builders below do not append it.
    return prompt + closingReminder();
}

std::vector<ChatMessageData> WriterPromptBuilder::buildTaskPrompt(WritingTaskPrompt task, const QString& selectedText,
                                                                  const std::optional<QString>& surroundingContext)
{
    // Context comes before the passage under its own heading, so the model can tell the text to
    // work on from the text around it.
    QString user;
    if (surroundingContext && !surroundingContext->isEmpty())
        user += QStringLiteral("## Surrounding Context:\n") + *surroundingContext + QStringLiteral("\n\n");
    user += QStringLiteral("## Text to Analyze:\n") + selectedText;
    return twoMessages(mirefellBasePrompt() + QStringLiteral("\n\n## Your Current Task:\n") + taskSystemPrompt(task),
                       user);
}

std::vector<ChatMessageData> WriterPromptBuilder::buildContinueWritingPrompt(const QString& textBeforeCursor,
                                                                             qint64 maxContextChars)
{
    // Count and cut whole user-perceived characters.
    std::vector<qsizetype> boundaries;
    // The finder starts at position 0, which is not recorded, so boundaries[i] is the end of
    // character i + 1 as a UTF-16 offset, and the vector's size is the character count. Empty text
    // yields no boundaries.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, textBeforeCursor);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        boundaries.push_back(at);
    const qint64 count = qint64(boundaries.size());
    QString context = textBeforeCursor;
    // A negative limit is treated as zero. With zero and non-empty text, the cut falls at the very
    // end and only "..." remains.
    const qint64 keep = std::max<qint64>(0, maxContextChars);
    if (keep < count) {
        // Skips the first count - keep characters by starting where the last skipped one ends. For
        // "abcde" with a limit of 2, count is 5, the index is 2, the boundary there is 3, and the
        // result is "...de". The dots come on top of the limit. Cutting at a boundary keeps an
        // accent or a joined emoji whole.
        const qsizetype start = count - keep == 0 ? 0 : boundaries[std::size_t(count - keep - 1)];
        context = QStringLiteral("...") + textBeforeCursor.mid(start);
    }
    return twoMessages(mirefellBasePrompt() + QStringLiteral("\n\n") + taskSystemPrompt(WritingTaskPrompt::continueWriting),
                       QStringLiteral("Continue writing from here:\n\n") + context);
}

std::vector<ChatMessageData> WriterPromptBuilder::buildDialoguePrompt(const QString& dialogue,
                                                                      const std::optional<QStringList>& characterNames)
{
    QString system = mirefellBasePrompt() + QStringLiteral("\n\n") + taskSystemPrompt(WritingTaskPrompt::improveDialogue);
    // The names go into the system message as background, which leaves the user message holding
    // just the dialogue to rework.
    if (characterNames && !characterNames->isEmpty())
        system += QStringLiteral("\n\n## Characters in this dialogue:\n") + bulleted(*characterNames);
    return twoMessages(system, QStringLiteral("## Dialogue to improve:\n\n") + dialogue);
}

std::vector<ChatMessageData> WriterPromptBuilder::buildCharacterPrompt(const QString& characterName,
                                                                       const std::optional<QString>& existingDescription,
                                                                       const std::optional<QStringList>& traits,
                                                                       const std::optional<QString>& focusArea)
{
    QString user = QStringLiteral("Help me develop the character: **") + characterName + QStringLiteral("**\n\n");
    if (existingDescription && !existingDescription->isEmpty())
        user += QStringLiteral("## Existing Description:\n") + *existingDescription + QStringLiteral("\n\n");
    if (traits && !traits->isEmpty())
        user += QStringLiteral("## Known Traits:\n") + bulleted(*traits) + QStringLiteral("\n\n");
    // Comes last and adds no trailing blank line, since nothing follows it in the message.
    if (focusArea)
        user += QStringLiteral("## Focus Area:\nPlease focus especially on: ") + *focusArea;
    return twoMessages(mirefellBasePrompt() + QStringLiteral("\n\n") + taskSystemPrompt(WritingTaskPrompt::developCharacter),
                       user);
}

} // namespace mirefell::ai
